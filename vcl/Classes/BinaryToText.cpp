// The binary form of a form file into its text form.
#include <charconv>
#include <cmath>
#include <cstring>

#include "vcl/Classes/FilerCodec.h"
#include "vcl/Classes/FormFile.h"
#include "vcl/SysUtils.h"

namespace vcl {

using filer::IsIdent;
using filer::IsPropPath;
using filer::kMaxDepth;
using filer::LoadLE;

namespace {

// Characters of a string written on one line before it continues after " +".
constexpr size_t kStringLine = 64;
// Bytes of binary data per line, which is 64 hex digits.
constexpr size_t kBinaryLine = 32;

// FPos is the read offset into FIn. It is used for the offsets of errors, and Position reports
// where the root object ended. FOut collects the text.
class TBinaryToText {
public:
    explicit TBinaryToText(const std::string& in) : FIn(in) {}

    std::string Convert() {
        if (FIn.size() < 4 || std::memcmp(FIn.data(), "TPF0", 4) != 0)
            throw EFormError("Invalid stream format: a binary form file begins with TPF0", 0);
        FPos = 4;
        // Only one root object is read, and bytes after it are left unread.
        Object(0, 0);
        return FOut;
    }
    size_t Position() const { return FPos; }

private:
    [[noreturn]] void Error(const std::string& reason, size_t at) const {
        throw EFormError(reason, static_cast<int64_t>(at));
    }
    const uint8_t* Take(size_t n) {
        // Because FPos never passes the input size, this comparison cannot overflow the way FPos +
        // n could. The error names the end of the input.
        if (n > FIn.size() - FPos) Error("The form file ends unexpectedly", FIn.size());
        const uint8_t* p = reinterpret_cast<const uint8_t*>(FIn.data()) + FPos;
        FPos += n;
        return p;
    }
    uint8_t Peek() {
        if (FPos >= FIn.size()) Error("The form file ends unexpectedly", FIn.size());
        return static_cast<uint8_t>(FIn[FPos]);
    }
    std::string Short() {
        // The length takes one byte, so a short string holds at most 255 bytes.
        const uint8_t n = *Take(1);
        return std::string(reinterpret_cast<const char*>(Take(n)), n);
    }
    void Indent(int n) { FOut.append(static_cast<size_t>(n), ' '); }

    void Object(int indent, int depth) {
        if (depth > kMaxDepth) Error("Components are nested too deeply", FPos);
        const size_t at = FPos;
        uint8_t flags = 0;
        int64_t childPos = 0;
        // A first byte with all four high bits set carries flags in its low bits. With the
        // child-position flag, an integer follows, led by its own type byte.
        if ((Peek() & 0xF0) == 0xF0) {
            flags = *Take(1) & 0x0F;
            if (flags & ffChildPos) childPos = Integer(*Take(1));
        }
        const std::string className = Short();
        if (!IsIdent(className)) Error("Invalid class name in a component header", at);
        const std::string name = Short();
        if (!name.empty() && !IsIdent(name)) Error(Format("Invalid component name %s", {name}), at);
        Indent(indent);
        // When both flags are set, inherited wins over inline. An empty name leaves just the
        // class, e.g. "object TPanel".
        FOut += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
        if (!name.empty()) FOut += name + ": ";
        FOut += className;
        if (flags & ffChildPos) FOut += " [" + std::to_string(childPos) + "]";
        FOut += "\n";
        while (Peek() != vaNull) Property(indent + 2, depth);
        Take(1);
        while (Peek() != vaNull) Object(indent + 2, depth + 1);
        Take(1);
        Indent(indent);
        FOut += "end\n";
    }

    void Property(int indent, int depth) {
        const size_t at = FPos;
        const std::string name = Short();
        if (!IsPropPath(name)) Error("Invalid property name", at);
        Indent(indent);
        FOut += name + " = ";
        Value(indent, depth);
        FOut += "\n";
    }

    int64_t Integer(uint8_t type) {
        switch (type) {
        case vaInt8: return LoadLE(Take(1), 1);
        case vaInt16: return LoadLE(Take(2), 2);
        case vaInt32: return LoadLE(Take(4), 4);
        case vaInt64: return LoadLE(Take(8), 8);
        // FPos - 1 is the type byte every caller has just taken. Error never returns, so no value
        // is needed.
        default: Error("An integer was expected", FPos - 1);
        }
    }

    void Float(double v, size_t at, const char* suffix) {
        // Infinities and NaN cannot be written in the text form. to_chars gives the shortest text
        // that reads back the same, and ".0" is added when there is no dot or exponent, e.g. 2
        // gives "2.0" while 1e+20 stays as it is.
        if (!std::isfinite(v)) Error("Invalid floating point value", at);
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string s(buf, r.ptr);
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        FOut += s + suffix;
    }

    void String(const std::string& s, int indent) {
        if (s.empty()) {
            FOut += "''";
            return;
        }
        bool quoted = false;
        size_t onLine = 0;
        // onLine counts characters of s, not output columns. After every 64, the line breaks with
        // " +" and continues two blanks deeper.
        for (size_t i = 0; i < s.size(); ++i) {
            if (onLine >= kStringLine) {
                if (quoted) FOut += '\'';
                quoted = false;
                FOut += " +\n";
                Indent(indent + 2);
                onLine = 0;
            }
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // Printable ASCII other than the quote goes inside a quoted run; anything else is
            // written as #code outside quotes, e.g. "it's" gives 'it'#39's'.
            if (c >= 32 && c < 127 && c != '\'') {
                if (!quoted) FOut += '\'';
                quoted = true;
                FOut += static_cast<char>(c);
            } else {
                if (quoted) FOut += '\'';
                quoted = false;
                FOut += "#" + std::to_string(c);
            }
            ++onLine;
        }
        if (quoted) FOut += '\'';
    }

    void Value(int indent, int depth) {
        // The depth check bounds the recursion through nested lists.
        if (depth > kMaxDepth) Error("Values are nested too deeply", FPos);
        const size_t at = FPos;
        const uint8_t t = *Take(1);
        switch (t) {
        case vaNull: FOut += "Null"; return;
        case vaList: {
            FOut += "(";
            // Each element goes on its own line, one step deeper; an empty list gives "()".
            while (Peek() != vaNull) {
                FOut += "\n";
                Indent(indent + 2);
                Value(indent + 2, depth + 1);
            }
            Take(1);
            FOut += ")";
            return;
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: FOut += std::to_string(Integer(t)); return;
        case vaExtended: {
            double v = 0;
            if (!filer::DecodeExtended(Take(10), v)) Error("Invalid floating point value", at);
            Float(v, at, "");
            return;
        }
        case vaSingle: {
            float f;
            std::memcpy(&f, Take(4), 4);
            if (!std::isfinite(f)) Error("Invalid floating point value", at);
            char buf[64];
            // The value is formatted as a float rather than widened to double, so 0.1f gives
            // "0.1S" instead of the widened double's longer digits.
            auto r = std::to_chars(buf, buf + sizeof buf, f);
            std::string s(buf, r.ptr);
            if (s.find_first_of(".e") == std::string::npos) s += ".0";
            FOut += s + "S";
            return;
        }
        case vaCurrency: {
            const int64_t c = LoadLE(Take(8), 8);
            // The value counts ten-thousandths. The magnitude is taken in unsigned arithmetic, so
            // the most negative value also works, e.g. -12345 gives "-1.2345C" and 5 gives
            // "0.0005C".
            const uint64_t mag = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
            std::string frac = std::to_string(mag % 10000);
            frac.insert(0, 4 - frac.size(), '0');
            FOut += (c < 0 ? "-" : "") + std::to_string(mag / 10000) + "." + frac + "C";
            return;
        }
        case vaDate: {
            double v;
            std::memcpy(&v, Take(8), 8);
            Float(v, at, "D");
            return;
        }
        case vaString: String(Short(), indent); return;
        case vaLString: {
            // A little-endian 32-bit length, taken as unsigned.
            const size_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
            String(std::string(reinterpret_cast<const char*>(Take(n)), n), indent);
            return;
        }
        case vaWString: {
            const size_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
            const uint8_t* p = Take(n * 2);
            std::string s;
            for (size_t i = 0; i < n; ++i) {
                // Each 16-bit little-endian unit must fit one byte and becomes that byte.
                const unsigned c = p[2 * i] | (p[2 * i + 1] << 8);
                if (c > 0xFF) Error(Format("The character %d does not fit single-byte text", {c}), at);
                s.push_back(static_cast<char>(c));
            }
            String(s, indent);
            return;
        }
        case vaIdent: {
            const std::string s = Short();
            // Written bare, without quotes.
            if (!IsPropPath(s)) Error("Invalid identifier", at);
            FOut += s;
            return;
        }
        case vaFalse: FOut += "False"; return;
        case vaTrue: FOut += "True"; return;
        case vaNil: FOut += "nil"; return;
        case vaBinary: {
            const size_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
            const uint8_t* p = Take(n);
            static const char* hex = "0123456789ABCDEF";
            FOut += "{";
            for (size_t i = 0; i < n; ++i) {
                // A new line opens before every 32 bytes; an empty value gives "{}".
                if (i % kBinaryLine == 0) {
                    FOut += "\n";
                    Indent(indent + 2);
                }
                FOut += hex[p[i] >> 4];
                FOut += hex[p[i] & 15];
            }
            FOut += "}";
            return;
        }
        case vaSet: {
            FOut += "[";
            bool first = true;
            while (true) {
                const size_t el = FPos;
                const std::string s = Short();
                // Names are read until a zero-length one, which ends the set; an empty set gives
                // "[]".
                if (s.empty()) break;
                if (!IsIdent(s)) Error("Invalid set element", el);
                if (!first) FOut += ", ";
                FOut += s;
                first = false;
            }
            FOut += "]";
            return;
        }
        case vaCollection: {
            FOut += "<";
            while (Peek() != vaNull) {
                const uint8_t it = Peek();
                // An item may be led by an 8-, 16- or 32-bit integer. It is read to skip it and is
                // not written.
                if (it == vaInt8 || it == vaInt16 || it == vaInt32) Integer(*Take(1));
                const size_t itemAt = FPos;
                if (*Take(1) != vaList) Error("A collection item was expected", itemAt);
                FOut += "\n";
                Indent(indent + 2);
                FOut += "item\n";
                while (Peek() != vaNull) Property(indent + 4, depth + 1);
                Take(1);
                Indent(indent + 2);
                FOut += "end";
            }
            // Consumes the vaNull that ends the collection; with no items the result is "<>".
            Take(1);
            FOut += ">";
            return;
        }
        default: Error(Format("Invalid value type %d", {static_cast<int>(t)}), at);
        }
    }

    const std::string& FIn;
    size_t FPos = 0;
    std::string FOut;
};

std::string ReadAll(TStream& Input) {
    // Only the bytes from the current position to the end are converted; with none, the string is
    // empty and Convert rejects it for lacking TPF0.
    const int64_t n = Input.Size() - Input.Position();
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) Input.ReadBuffer(s.data(), n);
    return s;
}

} // namespace

std::string ObjectBinaryToText(const std::string& Binary) { return TBinaryToText(Binary).Convert(); }

void ObjectBinaryToText(TStream& Input, TStream& Output) {
    const int64_t start = Input.Position();
    const std::string binary = ReadAll(Input);
    TBinaryToText converter(binary);
    const std::string text = converter.Convert();
    // ReadAll took the whole rest of the stream, so Input is set back to just after the converted
    // object. Output is written only once conversion succeeds.
    Input.Seek(start + static_cast<int64_t>(converter.Position()), soBeginning);
    Output.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

} // namespace vcl
