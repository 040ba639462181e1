// The text form of a form file into its binary form.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "vcl/Classes/FilerCodec.h"
#include "vcl/Classes/FormFile.h"
#include "vcl/SysUtils.h"

namespace vcl {

using filer::IsIdentChar;
using filer::IsIdentStart;
using filer::kMaxDepth;
using filer::StoreLE;

namespace {

// Callers check isxdigit first. 'A' | 0x20 gives 'a', so upper and lower case letters map alike,
// with 'F' giving 15.
int HexDigit(char d) { return d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10; }

enum class TTok { End, Ident, Int, Float, String, Symbol };

// One scanned token; only the fields of its Kind are set, and Line is the line where the token
// starts.
struct TToken {
    TTok Kind = TTok::End;
    std::string Text;  // identifier, decoded string, symbol
    int64_t Int = 0;
    double Float = 0;
    char Suffix = 0;   // S, C, D or 0 for a float
    int Line = 1;
};

// Scans the text with one token of lookahead: Peek scans once and caches the token, Next hands it
// over and clears the cache. Lines are counted at each LF character.
class TLexer {
public:
    explicit TLexer(const std::string& text) : FText(text) {}

    const TToken& Peek() {
        if (!FHave) {
            FNext = Scan();
            FHave = true;
        }
        return FNext;
    }
    // Returns a copy, because the next Peek overwrites FNext.
    TToken Next() {
        Peek();
        FHave = false;
        return FNext;
    }
    // Peeks, so it reports the line of the next token rather than of the last one taken.
    int Line() { return Peek().Line; }
    [[noreturn]] void Error(const std::string& reason, int line) const { throw EFormError(reason, 0, line); }

    // Binary data after "{": hex digit pairs up to "}".
    std::string Hex() {
        // The "{" was already scanned as the peeked token and FPos sits just past it, so the cache
        // is dropped and raw characters are read from there. Whitespace and line breaks may fall
        // anywhere, even inside a pair: "0 A" gives one byte of value 10.
        FHave = false;
        std::string bytes;
        int high = -1;
        while (true) {
            if (FPos >= FText.size()) Error("Binary data is not closed with }", FLine);
            const char c = FText[FPos++];
            if (c == '}') break;
            if (c == '\n') ++FLine;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else
                Error("Invalid binary data: hexadecimal digits expected", FLine);
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) Error("Invalid binary data: an odd number of hexadecimal digits", FLine);
        return bytes;
    }

private:
    // Skips blanks and line breaks, then picks the token kind from the first remaining character;
    // at the end of the text it returns an End token.
    TToken Scan() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++FPos;
            } else {
                break;
            }
        }
        TToken t;
        t.Line = FLine;
        if (FPos >= FText.size()) return t;
        const unsigned char c = static_cast<unsigned char>(FText[FPos]);
        if (IsIdentStart(c)) {
            t.Kind = TTok::Ident;
            size_t end = FPos;
            while (true) {
                while (end < FText.size() && IsIdentChar(static_cast<unsigned char>(FText[end]))) ++end;
                // Dotted paths: SQL.Strings, Module1.Query1.
                if (end + 1 < FText.size() && FText[end] == '.' &&
                    IsIdentStart(static_cast<unsigned char>(FText[end + 1]))) {
                    ++end;
                    continue;
                }
                break;
            }
            t.Text = FText.substr(FPos, end - FPos);
            FPos = end;
            return t;
        }
        // A string token starts with a quote or with # and may chain both, as in 'ab'#13#10'cd'.
        if (c == '\'' || c == '#') return StringToken(t);
        // A sign belongs to a number only when a digit or $ follows it; otherwise + is the
        // string-join symbol, and - is rejected below.
        if ((c >= '0' && c <= '9') || c == '$' ||
            ((c == '-' || c == '+') && FPos + 1 < FText.size() &&
             ((FText[FPos + 1] >= '0' && FText[FPos + 1] <= '9') || FText[FPos + 1] == '$')))
            return Number(t);
        // strchr also matches the terminating zero, so a zero byte has to be excluded separately.
        if (std::strchr("=:()[]<>{},+", c) && c != 0) {
            t.Kind = TTok::Symbol;
            t.Text = std::string(1, static_cast<char>(c));
            ++FPos;
            return t;
        }
        Error(Format("Invalid character %s", {c >= 32 && c < 127 ? std::string(1, static_cast<char>(c))
                                                                 : "#" + std::to_string(c)}),
              FLine);
    }

    // Concatenates quoted segments and #codes until any other character. Inside quotes a doubled
    // quote yields one quote, and a line break or the end of the text is an error.
    TToken StringToken(TToken& t) {
        t.Kind = TTok::String;
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\'') {
                ++FPos;
                while (true) {
                    if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
                        Error("Unterminated string", FLine);
                    const char d = FText[FPos++];
                    if (d == '\'') {
                        if (FPos < FText.size() && FText[FPos] == '\'') {
                            t.Text += '\'';
                            ++FPos;
                            continue;
                        }
                        break;
                    }
                    t.Text += d;
                }
            } else if (c == '#') {
                ++FPos;
                size_t end = FPos;
                int64_t code = 0;
                // Digits stop being read once the code exceeds 0xFFFF, which keeps the value from
                // overflowing. Any code over 255 is then rejected.
                if (end < FText.size() && FText[end] == '$') {
                    ++end;
                    const size_t digits = end;
                    while (end < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[end])) &&
                           code <= 0xFFFF)
                        code = code * 16 + HexDigit(FText[end++]);
                    if (end == digits) Error("A character code was expected after #", FLine);
                } else {
                    const size_t digits = end;
                    while (end < FText.size() && FText[end] >= '0' && FText[end] <= '9' && code <= 0xFFFF)
                        code = code * 10 + (FText[end++] - '0');
                    if (end == digits) Error("A character code was expected after #", FLine);
                }
                if (code > 255) Error(Format("The character code %d does not fit single-byte text", {code}), FLine);
                t.Text += static_cast<char>(code);
                FPos = end;
            } else {
                break;
            }
        }
        return t;
    }

    // Reads $hex, decimal integers or floats, each with an optional sign.
    TToken Number(TToken& t) {
        const size_t start = FPos;
        bool negative = false;
        if (FText[FPos] == '-' || FText[FPos] == '+') negative = FText[FPos++] == '-';
        if (FText[FPos] == '$') {
            ++FPos;
            const size_t digits = FPos;
            uint64_t v = 0;
            while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) {
                // Refuses a further digit as soon as the next multiply by 16 would push bits past
                // the top of 64 bits.
                if (v >> 60) Error("Number out of range", FLine);
                const char d = FText[FPos++];
                v = v * 16 + static_cast<uint64_t>(HexDigit(d));
            }
            if (FPos == digits) Error("Hexadecimal digits were expected after $", FLine);
            t.Kind = TTok::Int;
            t.Int = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            return t;
        }
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
        bool isFloat = false;
        // A dot makes a float only when a digit follows, so in "1." the dot is not consumed.
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && FText[FPos + 1] >= '0' && FText[FPos + 1] <= '9') {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
        }
        // An exponent is taken only when digits follow the e and its optional sign; otherwise the
        // e is left and rejected as an identifier character below.
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            size_t e = FPos + 1;
            if (e < FText.size() && (FText[e] == '+' || FText[e] == '-')) ++e;
            if (e < FText.size() && FText[e] >= '0' && FText[e] <= '9') {
                isFloat = true;
                FPos = e;
                while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
            }
        }
        const std::string digits = FText.substr(start, FPos - start);
        char suffix = 0;
        if (FPos < FText.size()) {
            // Clearing bit 0x20 upper-cases the letter, so s, c and d also match. A suffix must
            // not run into further identifier characters, and it turns even a whole number into a
            // float: 5C becomes currency.
            const char s = static_cast<char>(FText[FPos] & ~0x20);
            if ((s == 'S' || s == 'C' || s == 'D') &&
                (FPos + 1 >= FText.size() || !IsIdentChar(static_cast<unsigned char>(FText[FPos + 1])))) {
                suffix = s;
                isFloat = true;
                ++FPos;
            }
        }
        if (FPos < FText.size() && IsIdentChar(static_cast<unsigned char>(FText[FPos])))
            Error(Format("Invalid number %s", {FText.substr(start, FPos - start + 1)}), FLine);
        // from_chars does not accept a leading plus, so it is skipped; a minus stays in and is
        // parsed.
        const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
        const char* last = digits.data() + digits.size();
        if (isFloat) {
            t.Kind = TTok::Float;
            t.Suffix = suffix;
            auto r = std::from_chars(first, last, t.Float);
            if (r.ec != std::errc() || r.ptr != last || !std::isfinite(t.Float))
                Error(Format("Invalid number %s", {digits}), FLine);
        } else {
            t.Kind = TTok::Int;
            auto r = std::from_chars(first, last, t.Int);
            if (r.ec != std::errc() || r.ptr != last) Error(Format("Number %s is out of range", {digits}), FLine);
        }
        return t;
    }

    const std::string& FText;
    size_t FPos = 0;
    int FLine = 1;
    TToken FNext;
    bool FHave = false;
};

// Identifiers compare without regard to case and symbols exactly; a string or number never
// matches.
bool Is(const TToken& t, const char* text) {
    return t.Kind == TTok::Ident ? UpperCase(t.Text) == UpperCase(text)
                                 : t.Kind == TTok::Symbol && t.Text == text;
}

// A recursive-descent parser that writes the binary form into FOut as it reads. FLines, when
// given, gets an (output offset, source line) pair at each object, property, value and collection
// item.
class TTextToBinary {
public:
    TTextToBinary(const std::string& text, TFormLineMap* lines) : FLex(text), FLines(lines) {}

    // The output is the TPF0 signature followed by one root object; any token after its end is an
    // error.
    std::string Convert() {
        FOut = "TPF0";
        Object(0);
        if (FLex.Peek().Kind != TTok::End) FLex.Error("Text after the end of the form", FLex.Line());
        return FOut;
    }

private:
    void Mark() {
        if (FLines) FLines->emplace_back(static_cast<int64_t>(FOut.size()), FLex.Line());
    }
    [[noreturn]] void Expected(const char* what) {
        const TToken& t = FLex.Peek();
        std::string found = t.Kind == TTok::End      ? "the end of the text"
                            : t.Kind == TTok::String ? "a string"
                            : t.Kind == TTok::Int || t.Kind == TTok::Float ? "a number"
                                                                            : t.Text;
        FLex.Error(Format("%s expected but %s found", {what, found}), t.Line);
    }
    std::string Ident(const char* what) {
        if (FLex.Peek().Kind != TTok::Ident) Expected(what);
        return FLex.Next().Text;
    }
    // The expected symbol appears quoted in the error message.
    void Symbol(const char* s) {
        if (!Is(FLex.Peek(), s)) Expected((std::string("\"") + s + "\"").c_str());
        FLex.Next();
    }
    // Writes a length byte and then the bytes, which is why names are limited to 255 characters.
    void Short(const std::string& s, int line) {
        if (s.size() > 255) FLex.Error("A name is longer than 255 characters", line);
        FOut.push_back(static_cast<char>(s.size()));
        FOut += s;
    }
    // Picks the smallest signed width that holds the value: 100 takes vaInt8 and one byte, 200
    // takes vaInt16 and two bytes, and 70000 takes vaInt32.
    void Integer(int64_t v) {
        if (v >= INT8_MIN && v <= INT8_MAX) {
            FOut.push_back(vaInt8);
            StoreLE(FOut, static_cast<uint64_t>(v), 1);
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            FOut.push_back(vaInt16);
            StoreLE(FOut, static_cast<uint64_t>(v), 2);
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            FOut.push_back(vaInt32);
            StoreLE(FOut, static_cast<uint64_t>(v), 4);
        } else {
            FOut.push_back(vaInt64);
            StoreLE(FOut, static_cast<uint64_t>(v), 8);
        }
    }
    static bool IsObjectWord(const TToken& t) { return Is(t, "object") || Is(t, "inherited") || Is(t, "inline"); }

    // A header reads "object Name: TClass", or "object TClass", which writes an empty name. The
    // prefix byte 0xF0 with flag bits is written only for inherited, inline or a [position]. Then
    // come the class and the name, the properties ended by vaNull, the child objects ended by
    // vaNull, and end.
    void Object(int depth) {
        if (depth > kMaxDepth) FLex.Error("Components are nested too deeply", FLex.Line());
        Mark();
        if (!IsObjectWord(FLex.Peek())) Expected("object");
        const std::string word = UpperCase(FLex.Next().Text);
        uint8_t flags = word == "INHERITED" ? ffInherited : word == "INLINE" ? ffInline : 0;
        const int line = FLex.Line();
        std::string name = Ident("A component name");
        std::string className;
        if (Is(FLex.Peek(), ":")) {
            FLex.Next();
            className = Ident("A class name");
        } else {
            className = name;
            name.clear();
        }
        // Dotted paths, which the lexer accepts, are refused in component and class names.
        if (className.find('.') != std::string::npos || name.find('.') != std::string::npos)
            FLex.Error("Invalid name in an object header", line);
        int64_t childPos = 0;
        if (Is(FLex.Peek(), "[")) {
            FLex.Next();
            if (FLex.Peek().Kind != TTok::Int) Expected("A child position");
            childPos = FLex.Next().Int;
            Symbol("]");
            flags |= ffChildPos;
        }
        if (flags) {
            FOut.push_back(static_cast<char>(0xF0 | flags));
            if (flags & ffChildPos) Integer(childPos);
        }
        Short(className, line);
        Short(name, line);
        while (!Is(FLex.Peek(), "end") && !IsObjectWord(FLex.Peek())) Property(depth);
        FOut.push_back(vaNull);
        while (IsObjectWord(FLex.Peek())) Object(depth + 1);
        FOut.push_back(vaNull);
        if (!Is(FLex.Peek(), "end")) Expected("end");
        FLex.Next();
    }

    void Property(int depth) {
        Mark();
        const int line = FLex.Line();
        Short(Ident("A property name"), line);
        Symbol("=");
        Value(depth);
    }

    // Writes one type marker byte followed by the encoded value. depth grows with list and
    // collection nesting, so deeply nested input stops with an error.
    void Value(int depth) {
        if (depth > kMaxDepth) FLex.Error("Values are nested too deeply", FLex.Line());
        Mark();
        const TToken& t = FLex.Peek();
        switch (t.Kind) {
        // Expected never returns, so this case needs no break.
        case TTok::End: Expected("A value");
        case TTok::Int: Integer(FLex.Next().Int); return;
        case TTok::Float: {
            const TToken f = FLex.Next();
            // S stores a 4-byte float; a value that becomes infinite on narrowing is refused.
            if (f.Suffix == 'S') {
                const float v = static_cast<float>(f.Float);
                if (!std::isfinite(v)) FLex.Error("Number out of range", f.Line);
                FOut.push_back(vaSingle);
                char b[4];
                std::memcpy(b, &v, 4);
                FOut.append(b, 4);
            } else if (f.Suffix == 'C') {
                // C stores a 64-bit integer of ten-thousandths: 12.5C is written as 125000. The
                // 9.2e18 limit keeps the scaled value inside int64.
                const double scaled = std::nearbyint(f.Float * 10000.0);
                if (std::fabs(scaled) >= 9.2e18) FLex.Error("Number out of range", f.Line);
                FOut.push_back(vaCurrency);
                StoreLE(FOut, static_cast<uint64_t>(static_cast<int64_t>(scaled)), 8);
            } else if (f.Suffix == 'D') {
                // D copies the double's bytes as they lie in memory.
                FOut.push_back(vaDate);
                char b[8];
                std::memcpy(b, &f.Float, 8);
                FOut.append(b, 8);
            } else {
                FOut.push_back(vaExtended);
                filer::EncodeExtended(FOut, f.Float);
            }
            return;
        }
        case TTok::String: {
            // Strings joined by + become one value. Up to 255 bytes get vaString and a one-byte
            // length; longer ones get vaLString and a 4-byte length, so 300 bytes carry the length
            // 2C 01 00 00.
            std::string s = FLex.Next().Text;
            while (Is(FLex.Peek(), "+")) {
                FLex.Next();
                if (FLex.Peek().Kind != TTok::String) Expected("A string");
                s += FLex.Next().Text;
            }
            if (s.size() <= 255) {
                FOut.push_back(vaString);
                FOut.push_back(static_cast<char>(s.size()));
            } else {
                FOut.push_back(vaLString);
                StoreLE(FOut, s.size(), 4);
            }
            FOut += s;
            return;
        }
        case TTok::Ident: {
            const TToken id = FLex.Next();
            const std::string u = UpperCase(id.Text);
            // True, False, Nil and Null match in any case and become single marker bytes. Any
            // other identifier, dotted ones included, is stored after vaIdent with its spelling
            // kept.
            if (u == "TRUE")
                FOut.push_back(vaTrue);
            else if (u == "FALSE")
                FOut.push_back(vaFalse);
            else if (u == "NIL")
                FOut.push_back(vaNil);
            else if (u == "NULL")
                FOut.push_back(vaNull);
            else {
                FOut.push_back(vaIdent);
                Short(id.Text, id.Line);
            }
            return;
        }
        case TTok::Symbol: break;
        }
        // Set elements are written as short strings and closed by a zero byte, so [] writes only
        // vaSet and 0.
        if (Is(t, "[")) {
            FLex.Next();
            FOut.push_back(vaSet);
            if (!Is(FLex.Peek(), "]")) {
                while (true) {
                    const int line = FLex.Line();
                    const std::string e = Ident("A set element");
                    if (e.find('.') != std::string::npos) FLex.Error("Invalid set element", line);
                    Short(e, line);
                    if (!Is(FLex.Peek(), ",")) break;
                    FLex.Next();
                }
            }
            Symbol("]");
            FOut.push_back(0);
        } else if (Is(t, "(")) {
            FLex.Next();
            FOut.push_back(vaList);
            while (!Is(FLex.Peek(), ")")) Value(depth + 1);
            FLex.Next();
            FOut.push_back(vaNull);
        } else if (Is(t, "<")) {
            FLex.Next();
            FOut.push_back(vaCollection);
            while (!Is(FLex.Peek(), ">")) {
                Mark();
                if (!Is(FLex.Peek(), "item")) Expected("item");
                FLex.Next();
                if (Is(FLex.Peek(), "[")) {
                    FLex.Next();
                    if (FLex.Peek().Kind != TTok::Int) Expected("An item order");
                    Integer(FLex.Next().Int);
                    Symbol("]");
                }
                FOut.push_back(vaList);
                while (!Is(FLex.Peek(), "end")) Property(depth + 1);
                FLex.Next();
                FOut.push_back(vaNull);
            }
            FLex.Next();
            FOut.push_back(vaNull);
        } else if (Is(t, "{")) {
            const std::string bytes = FLex.Hex();
            FOut.push_back(vaBinary);
            StoreLE(FOut, bytes.size(), 4);
            FOut += bytes;
        } else {
            Expected("A value");
        }
    }

    TLexer FLex;
    TFormLineMap* FLines;
    std::string FOut;
};

} // namespace

// Lines, when non-null, receives the offset and line pairs in output order.
std::string ObjectTextToBinary(const std::string& Text, TFormLineMap* Lines) {
    return TTextToBinary(Text, Lines).Convert();
}

// Converts the input from its current position to its end and writes the whole result with one
// WriteBuffer; no line map is kept.
void ObjectTextToBinary(TStream& Input, TStream& Output) {
    const int64_t n = Input.Size() - Input.Position();
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) Input.ReadBuffer(text.data(), n);
    const std::string binary = ObjectTextToBinary(text);
    Output.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
}

} // namespace vcl
