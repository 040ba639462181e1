/*
 * Converts a published property's value to one line of text and parses typed text back, with one
 * case for each property kind. PropertyText builds the display text. PropertyTypable decides
 * whether the list lets a row be typed into. SetPropertyText trims the text, parses it by kind,
 * and throws through Refuse or vcl::Exception before any setter runs, so a refused text leaves the
 * value unchanged. String lists round-trip through JoinLines and SplitLines. NewComponentName
 * counts upward from 1 until it finds a name that neither Root nor any component of Root already
 * uses.
 */
#include "tools/kestrel-designer/PropertyText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "vcl/Classes/Strings.h"
#include "vcl/SysUtils.h"

namespace KestrelDesigner {

namespace {

using vcl::Exception;
using vcl::Format;
using vcl::TPropKind;

// The message quotes the text as typed, before trimming, together with the property name and what
// the property accepts.
[[noreturn]] void Refuse(const std::string& Text, const vcl::TPropInfo& Prop, const std::string& Expected) {
    throw Exception(Format("'%s' is not a valid value for %s: %s", {Text, Prop.Name, Expected}));
}

// The index of Name in Names without regard to ASCII case; -1 when absent.
int IndexOfName(const std::vector<std::string>& Names, const std::string& Name) {
    const std::string key = vcl::UpperCase(Name);
    for (size_t i = 0; i < Names.size(); ++i)
        if (vcl::UpperCase(Names[i]) == key) return static_cast<int>(i);
    return -1;
}

// Example: {"a", "b", "c"} gives "a, b, c", and an empty vector gives "".
std::string NameList(const std::vector<std::string>& Names) {
    std::string out;
    for (const std::string& n : Names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Returns true only when the whole of Text is a base-10 integer. A leftover character ("12x") or a
// value outside long long (errno set) fails. On failure Value is left untouched.
bool ParseInteger(const std::string& Text, int64_t& Value) {
    if (Text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(Text.c_str(), &end, 10);
    if (errno != 0 || end != Text.c_str() + Text.size()) return false;
    Value = v;
    return true;
}

// The first character must be an ASCII letter or "_", and digits are allowed only after it:
// "Edit1" and "_x" pass, while "1Edit", "" and "a-b" fail.
bool ValidIdent(const std::string& Name) {
    if (Name.empty()) return false;
    for (size_t i = 0; i < Name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Name[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

// Null for any kind other than Object, and null when the object is not a TStrings, so callers can
// test "is this a string list".
vcl::TStrings* StringsOf(vcl::TPersistent& Instance, const vcl::TPropInfo& Prop) {
    return Prop.Kind == TPropKind::Object ? dynamic_cast<vcl::TStrings*>(Prop.GetObject(Instance)) : nullptr;
}

// One line of text for a string list, and back: lines apart by \n, a
// backslash doubled, so that any text comes back as it was.
std::string JoinLines(const vcl::TStrings& Lines) {
    std::string out;
    for (int i = 0; i < Lines.Count(); ++i) {
        if (i > 0) out += "\\n";
        for (char c : Lines.Get(i)) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return out;
}

// Reads `\n` as a line break and `\\` as one backslash; any other backslash stays as it is. Empty
// text clears the list completely instead of leaving one empty line.
void SplitLines(const std::string& Text, vcl::TStrings& Lines) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\\' && i + 1 < Text.size() && (Text[i + 1] == 'n' || Text[i + 1] == '\\')) {
            if (Text[++i] == 'n')
                lines.emplace_back();
            else
                lines.back() += '\\';
        } else {
            lines.back() += Text[i];
        }
    }
    // EndUpdate runs on both the normal and the throwing path, so BeginUpdate never stays
    // unmatched.
    Lines.BeginUpdate();
    try {
        Lines.Clear();
        if (!(lines.size() == 1 && lines[0].empty()))
            for (const std::string& line : lines) Lines.Add(line);
    } catch (...) {
        Lines.EndUpdate();
        throw;
    }
    Lines.EndUpdate();
}

} // namespace

std::string PropertyText(vcl::TPersistent& Instance, const vcl::TPropInfo& Prop) {
    switch (Prop.Kind) {
    case TPropKind::Ordinal: return std::to_string(Prop.GetOrd(Instance));
    case TPropKind::Boolean: return Prop.GetOrd(Instance) ? "True" : "False";
    case TPropKind::Enum: {
        const int64_t v = Prop.GetOrd(Instance);
        // An ordinal with no name at its index is shown as its number, for example 7 for an
        // enumeration with three names.
        return v >= 0 && static_cast<size_t>(v) < Prop.Names.size() ? Prop.Names[static_cast<size_t>(v)]
                                                                     : std::to_string(v);
    }
    case TPropKind::Set: {
        const int64_t v = Prop.GetOrd(Instance);
        std::string out;
        // Only the first 63 names are read, so the shift stays within int64. Example: value 5 with
        // names a, b, c gives "[a, c]", and 0 gives "[]".
        for (size_t i = 0; i < Prop.Names.size() && i < 63; ++i)
            if (v & (int64_t(1) << i)) out += (out.empty() ? "" : ", ") + Prop.Names[i];
        return "[" + out + "]";
    }
    case TPropKind::Float: {
        std::ostringstream s;
        // Fifteen significant digits, so 0.1 shows as "0.1" and not as the longer binary
        // expansion.
        s.precision(15);
        s << Prop.GetFloat(Instance);
        return s.str();
    }
    case TPropKind::String: return Prop.GetStr(Instance);
    case TPropKind::Component: {
        vcl::TComponent* ref = Prop.GetRef(Instance);
        return ref ? ref->GetName() : "";
    }
    case TPropKind::Method: {
        auto* component = dynamic_cast<vcl::TComponent*>(&Instance);
        return component ? component->EventHandlerName(Prop.Name) : "";
    }
    case TPropKind::Object: {
        if (vcl::TStrings* lines = StringsOf(Instance, Prop)) return JoinLines(*lines);
        vcl::TPersistent* object = Prop.GetObject(Instance);
        return object ? "(" + object->ClassName() + ")" : "";
    }
    case TPropKind::Collection: {
        vcl::TCollection* items = Prop.GetCollection(Instance);
        return items ? "(" + std::to_string(items->CollectionCount()) + " items)" : "";
    }
    // HasValue is tested before it is called, so a Custom property without that function shows "".
    case TPropKind::Custom: return Prop.HasValue && Prop.HasValue(Instance) ? "(value)" : "";
    }
    return "";
}

// Collections, Custom and any other kind fall to the default and are never typed into. Events can
// be typed only on a component in the csDesigning state.
bool PropertyTypable(vcl::TPersistent& Instance, const vcl::TPropInfo& Prop) {
    switch (Prop.Kind) {
    case TPropKind::Method: {
        auto* component = dynamic_cast<vcl::TComponent*>(&Instance);
        return component && component->HasState(vcl::csDesigning);
    }
    case TPropKind::Object: return StringsOf(Instance, Prop) != nullptr;
    case TPropKind::Ordinal:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
    case TPropKind::Float:
    case TPropKind::String:
    case TPropKind::Component: return true;
    default: return false;
    }
}

void SetPropertyText(vcl::TComponent& Root, vcl::TPersistent& Instance, const vcl::TPropInfo& Prop,
                     const std::string& Text) {
    // The trimmed text is what gets parsed, but String and Object properties receive Text with its
    // blanks kept.
    const std::string text = vcl::Trim(Text);
    switch (Prop.Kind) {
    case TPropKind::Ordinal: {
        int64_t v = 0;
        // Min and Max are both inclusive: with 0 to 10, "10" is set and "11" or "1.5" is refused.
        if (!ParseInteger(text, v) || v < Prop.Min || v > Prop.Max)
            Refuse(Text, Prop, Format("expected an integer from %d to %d", {Prop.Min, Prop.Max}));
        Prop.SetOrd(Instance, v);
        return;
    }
    case TPropKind::Boolean: {
        // The name's index is the value itself: "true" sets 1 and "FALSE" sets 0.
        const int i = IndexOfName({"False", "True"}, text);
        if (i < 0) Refuse(Text, Prop, "expected True or False");
        Prop.SetOrd(Instance, i);
        return;
    }
    case TPropKind::Enum: {
        int i = IndexOfName(Prop.Names, text);
        int64_t n = 0;
        // A name is tried first and then an index: with names a, b, c, "b" and "1" both set 1, and
        // "3" is refused.
        if (i < 0 && ParseInteger(text, n) && n >= 0 && static_cast<size_t>(n) < Prop.Names.size())
            i = static_cast<int>(n);
        if (i < 0) Refuse(Text, Prop, "expected one of " + NameList(Prop.Names));
        Prop.SetOrd(Instance, i);
        return;
    }
    // The brackets are optional, and empty items are skipped. "[b, a]" and "a,b" both set bits 0
    // and 1, "[]" clears all, and repeating a name changes nothing.
    case TPropKind::Set: {
        std::string inner = text;
        if (!inner.empty() && inner.front() == '[') {
            if (inner.back() != ']') Refuse(Text, Prop, "expected [" + NameList(Prop.Names) + "]");
            inner = inner.substr(1, inner.size() - 2);
        }
        int64_t v = 0;
        std::stringstream items(inner);
        std::string item;
        while (std::getline(items, item, ',')) {
            item = vcl::Trim(item);
            if (item.empty()) continue;
            const int i = IndexOfName(Prop.Names, item);
            if (i < 0) Refuse(Text, Prop, "expected names of " + NameList(Prop.Names));
            v |= int64_t(1) << i;
        }
        Prop.SetOrd(Instance, v);
        return;
    }
    case TPropKind::Float: {
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Empty text, leftover characters, overflow, infinities and NaN are all refused.
        if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
            Refuse(Text, Prop, "expected a number");
        Prop.SetFloat(Instance, v);
        return;
    }
    case TPropKind::String:
        // A component's name must stay an identifier: form files name it bare.
        if (Prop.Name == "Name" && dynamic_cast<vcl::TComponent*>(&Instance) && !ValidIdent(Text))
            throw Exception(Format("'%s' is not a valid component name", {Text}));
        Prop.SetStr(Instance, Text);
        return;
    case TPropKind::Component: {
        // Empty text clears the reference instead of looking up a component with no name.
        if (text.empty()) {
            Prop.SetRef(Instance, nullptr);
            return;
        }
        vcl::TComponent* ref = Root.FindComponent(text);
        if (!ref) throw Exception(Format("No component named '%s' for %s", {text, Prop.Name}));
        // Accepts is tested before it is called; when present it can refuse a component of the
        // wrong class even though the name was found.
        if (Prop.Accepts && !Prop.Accepts(ref))
            throw Exception(Format("%s is not a %s: it cannot be %s", {ref->GetName(), Prop.RefClass, Prop.Name}));
        Prop.SetRef(Instance, ref);
        return;
    }
    case TPropKind::Method:
        // The name of the handler the program that loads the form supplies.
        if (auto* component = dynamic_cast<vcl::TComponent*>(&Instance);
            component && component->HasState(vcl::csDesigning)) {
            // Empty text passes the name check and clears the handler name.
            if (!text.empty() && !ValidIdent(text))
                throw Exception(Format("'%s' is not a valid handler name for %s", {Text, Prop.Name}));
            component->SetEventHandlerName(Prop.Name, text);
            return;
        }
        throw Exception(Format("%s cannot be typed into", {Prop.Name}));
    case TPropKind::Object:
        if (vcl::TStrings* lines = StringsOf(Instance, Prop)) {
            SplitLines(Text, *lines);
            return;
        }
        [[fallthrough]];
    default: throw Exception(Format("%s cannot be typed into", {Prop.Name}));
    }
}

// Strips a leading T or t only when at least one character remains, and checks each candidate
// against Root's own name without regard to case. Example: "TButton" gives "Button1", or "Button2"
// when Button1 exists, and "T" gives "T1".
std::string NewComponentName(const vcl::TComponent& Root, const std::string& ClassName) {
    std::string base = ClassName;
    if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!Root.FindComponent(name) && vcl::UpperCase(Root.GetName()) != vcl::UpperCase(name)) return name;
    }
}

} // namespace KestrelDesigner
