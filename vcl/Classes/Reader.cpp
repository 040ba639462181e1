// TReader: the binary form of a form file into components.
#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "vcl/Classes/FilerCodec.h"
#include "vcl/Classes/Filer.h"
#include "vcl/SysUtils.h"

namespace vcl {

using filer::IsIdent;
using filer::kMaxDepth;
using filer::LoadLE;

namespace {

// Turns a value tag into the words used in error messages. The several integer, number and string
// encodings share one word each. The final return covers bytes that match no enumerator.
const char* TypeName(TValueType t) {
    switch (t) {
    case vaNull: return "the end of a list";
    case vaList: return "a list";
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return "an integer";
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate: return "a number";
    case vaString:
    case vaLString:
    case vaWString: return "a string";
    case vaIdent: return "an identifier";
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaBinary: return "binary data";
    case vaSet: return "a set";
    case vaNil: return "nil";
    case vaCollection: return "a collection";
    }
    return "an unknown value";
}

// A component is named in messages by its name, or by its class name when it has none.
std::string Where(const TComponent& c) { return c.GetName().empty() ? c.ClassName() : c.GetName(); }

} // namespace

// A positive line takes precedence over the offset in the message. The bare reason, offset and
// line are kept apart, so ReadComponentText can raise the same reason again with a text line.
EFormError::EFormError(std::string reason, int64_t offset, int line)
    : EReadError(line > 0 ? Format("Error in form file at line %d: %s", {line, reason})
                          : Format("Error in form file at offset %d: %s", {offset, reason})),
      FReason(std::move(reason)), FOffset(offset), FLine(line) {}

// A component reference held back until every component of the form exists. It keeps the object
// and property to set, the name as written, the message prefix, and the offset of the value for
// errors.
struct TReader::TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
    std::string Where;
    int64_t Offset;
};

// Copies everything from the stream's current position to its end into FData, and all parsing
// works on that copy. FStreamStart is kept so that, after a successful read, ReadRootComponent can
// place the stream just past the consumed bytes. A stream already at its end leaves FData empty,
// and ReadSignature then fails.
TReader::TReader(TStream& Stream) : FStream(Stream) {
    FStreamStart = Stream.Position();
    const int64_t size = Stream.Size() - FStreamStart;
    if (size > 0) {
        FData.resize(static_cast<size_t>(size));
        Stream.ReadBuffer(FData.data(), size);
    }
}

TReader::~TReader() = default;

// Reports at FValueStart, the start of the value being read, not at FPos, which may already be
// past its tag or length.
void TReader::Error(const std::string& Reason) const { throw EFormError(Reason, FValueStart); }

// Negative counts and reads past the end both fail. The offset reported is the size of the data,
// which is where the form ran out.
void TReader::Need(int64_t count) const {
    if (count < 0 || FPos + count > static_cast<int64_t>(FData.size()))
        throw EFormError("The form file ends unexpectedly", static_cast<int64_t>(FData.size()));
}

// Returns a pointer into FData and advances FPos; the bytes are checked to exist before either
// happens.
const uint8_t* TReader::Take(int64_t count) {
    Need(count);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(FData.data()) + FPos;
    FPos += count;
    return p;
}

// A single length byte followed by that many bytes, so at most 255 characters.
std::string TReader::ReadShortString() {
    const uint8_t n = *Take(1);
    return std::string(reinterpret_cast<const char*>(Take(n)), n);
}

// Peeks at the next tag without moving FPos or FValueStart.
TValueType TReader::NextValue() {
    Need(1);
    return static_cast<TValueType>(static_cast<uint8_t>(FData[static_cast<size_t>(FPos)]));
}

// Records where the value starts for any later error. Tag bytes above vaInt64 are refused before
// they are cast to the enumeration.
TValueType TReader::ReadValue() {
    FValueStart = FPos;
    const uint8_t t = *Take(1);
    if (t > vaInt64) Error(Format("Invalid value type %d", {static_cast<int>(t)}));
    return static_cast<TValueType>(t);
}

// A vaNull tag closes a list. Reaching the end of the data here raises instead of counting as the
// end of the list.
bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() {
    const TValueType t = ReadValue();
    if (t != vaList) Error(Format("A list was expected, found %s", {TypeName(t)}));
}

void TReader::ReadListEnd() {
    const TValueType t = ReadValue();
    if (t != vaNull) Error(Format("The end of a list was expected, found %s", {TypeName(t)}));
}

// The tag selects the width, and LoadLE sign-extends it; for example, vaInt8 followed by 0xFF
// gives -1.
int64_t TReader::ReadInteger() {
    const TValueType t = ReadValue();
    switch (t) {
    case vaInt8: return LoadLE(Take(1), 1);
    case vaInt16: return LoadLE(Take(2), 2);
    case vaInt32: return LoadLE(Take(4), 4);
    case vaInt64: return LoadLE(Take(8), 8);
    default: Error(Format("An integer was expected, found %s", {TypeName(t)}));
    }
}

bool TReader::ReadBoolean() {
    const TValueType t = ReadValue();
    if (t != vaTrue && t != vaFalse) Error(Format("True or False was expected, found %s", {TypeName(t)}));
    return t == vaTrue;
}

std::string TReader::ReadString() {
    const TValueType t = ReadValue();
    switch (t) {
    case vaString: return ReadShortString();
    case vaLString: {
        // The cast to uint32_t undoes LoadLE's sign extension, so a length with the top bit set
        // becomes a large positive count that Take then refuses, rather than a negative one.
        const int64_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
        return std::string(reinterpret_cast<const char*>(Take(n)), static_cast<size_t>(n));
    }
    // Sixteen-bit little-endian units, each of which must fit one byte: 0x00E9 becomes the byte
    // 0xE9, while 0x20AC raises an error.
    case vaWString: {
        const int64_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
        const uint8_t* p = Take(n * 2);
        std::string s;
        s.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            const unsigned c = p[2 * i] | (p[2 * i + 1] << 8);
            if (c > 0xFF) Error(Format("The character %d does not fit single-byte text", {static_cast<int>(c)}));
            s.push_back(static_cast<char>(c));
        }
        return s;
    }
    default: Error(Format("A string was expected, found %s", {TypeName(t)}));
    }
}

// True, False, nil and Null have their own tags rather than vaIdent; they are returned as those
// words, so callers see one identifier form.
std::string TReader::ReadIdent() {
    const TValueType t = ReadValue();
    switch (t) {
    case vaIdent: return ReadShortString();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: Error(Format("An identifier was expected, found %s", {TypeName(t)}));
    }
}

// Integer tags are only peeked here, so that ReadInteger can consume the tag itself; integers are
// therefore accepted wherever a float is expected.
double TReader::ReadFloat() {
    switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return static_cast<double>(ReadInteger());
    default: break;
    }
    const TValueType t = ReadValue();
    double v = 0;
    switch (t) {
    // DecodeExtended already refuses infinities, NaNs and values beyond a double, so this case
    // returns without the finiteness check below.
    case vaExtended:
        if (!filer::DecodeExtended(Take(10), v)) Error("Invalid floating point value");
        return v;
    case vaSingle: {
        float f;
        std::memcpy(&f, Take(4), 4);
        v = f;
        break;
    }
    // Currency is a fixed-point integer scaled by 10000; for example, 12345 gives 1.2345. It is
    // always finite, so it skips the check.
    case vaCurrency: return static_cast<double>(LoadLE(Take(8), 8)) / 10000.0;
    // A date is the eight raw bytes of a double, copied in host byte order, as the single case
    // above copies a float.
    case vaDate: std::memcpy(&v, Take(8), 8); break;
    default: Error(Format("A number was expected, found %s", {TypeName(t)}));
    }
    if (!std::isfinite(v)) Error("Invalid floating point value");
    return v;
}

std::string TReader::ReadBinary() {
    const TValueType t = ReadValue();
    if (t != vaBinary) Error(Format("Binary data was expected, found %s", {TypeName(t)}));
    // A four-byte length read as unsigned, as in ReadString, followed by that many bytes.
    const int64_t n = static_cast<uint32_t>(LoadLE(Take(4), 4));
    return std::string(reinterpret_cast<const char*>(Take(n)), static_cast<size_t>(n));
}

// FDepth limits how deeply collections may nest. Each item is an optional integer followed by a
// list of that item's properties; the whole collection ends with vaNull.
void TReader::ReadCollection(TCollection& Collection) {
    if (++FDepth > kMaxDepth) Error("Values are nested too deeply");
    // Existing items are cleared only when the form holds at least one item, so an empty
    // collection in the form leaves the current items in place.
    if (!EndOfList()) Collection.CollectionClear();
    for (int index = 0; !EndOfList(); ++index) {
        const TValueType t = NextValue();
        if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadInteger();  // the item's order: not kept
        ReadListBegin();
        TPersistent* item = Collection.CollectionAdd();
        // Items are named in messages by their class name and their position in the form, for
        // example "TItem item 2".
        const std::string where = Format("%s item %d", {item->ClassName(), index});
        while (!EndOfList()) ReadProperty(*item, where);
        ReadListEnd();
    }
    ReadListEnd();
    --FDepth;
}

// Called from the instance's DefineProperties while ReadProperty waits for one pending name. Only
// the first definition whose name matches FDefineName, ignoring case, reads the value. Clearing
// the name keeps a later definition with the same name from reading again. The writer callback is
// not used when reading.
void TReader::DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                             const std::function<void(TWriter&)>&, bool) {
    if (FDefineFound || FDefineName.empty() || UpperCase(Name) != UpperCase(FDefineName)) return;
    FDefineFound = true;
    FDefineName.clear();
    if (ReadData) ReadData(*this);
}

void TReader::DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                                   const std::function<void(TStream&)>&, bool) {
    if (FDefineFound || FDefineName.empty() || UpperCase(Name) != UpperCase(FDefineName)) return;
    FDefineFound = true;
    FDefineName.clear();
    // The binary value is consumed even when ReadData is null, so the position still moves past
    // it. The callback receives a separate memory stream rewound to 0.
    const std::string bytes = ReadBinary();
    TMemoryStream data;
    if (!bytes.empty()) data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    data.SetPosition(0);
    if (ReadData) ReadData(data);
}

// FValueStart is set to 0 so a bad signature is reported at offset 0. Reading then continues right
// after the four signature bytes.
void TReader::ReadSignature() {
    FValueStart = 0;
    if (FData.size() < 4 || std::memcmp(FData.data(), "TPF0", 4) != 0)
        Error("Invalid stream format: a binary form file begins with TPF0");
    FPos = 4;
}

// An optional prefix byte whose high four bits are all set carries flags in its low four bits; for
// example, 0xF3 gives flags 3. A child position that may follow is read and then discarded. The
// class name must be an identifier, while the component name may be empty.
void TReader::ReadHeader(uint8_t& flags, std::string& className, std::string& name) {
    FValueStart = FPos;
    flags = 0;
    const uint8_t b = static_cast<uint8_t>(NextValue());
    if ((b & 0xF0) == 0xF0) {
        Take(1);
        flags = b & 0x0F;
        if (flags & ffChildPos) ReadInteger();
    }
    // Moved past the prefix, so a bad class name is reported at the name itself.
    FValueStart = FPos;
    className = ReadShortString();
    if (!IsIdent(className)) Error("Invalid class name in a component header");
    name = ReadShortString();
    if (!name.empty() && !IsIdent(name)) Error(Format("Invalid component name %s", {name}));
}

namespace {
// A component's name and creation may be refused (duplicate names, a
// connection name already taken): that is a fault of the form at this place.
template <typename F>
auto Guard(TReader& reader, const std::string& where, F fn) {
    // Form errors pass through unchanged. Any other Exception, such as a refused name, is raised
    // again as a form error at the current value, prefixed by where when where is not empty.
    try {
        return fn();
    } catch (const EFormError&) {
        throw;
    } catch (const Exception& e) {
        reader.Error(where.empty() ? e.Message() : Format("%s: %s", {where, e.Message()}));
    }
}
} // namespace

// An inherited component must already be owned by the root, with the class the form names,
// ignoring case. Any other component is created from the registry, with the root as owner. Its
// parent is then set, and its properties and children are read. It is appended to FLoaded only
// after its children, so children come before their parents in that list.
TComponent* TReader::ReadComponent(TComponent* Parent, int depth) {
    if (depth > kMaxDepth) Error("Components are nested too deeply");
    uint8_t flags;
    std::string className, name;
    ReadHeader(flags, className, name);
    TComponent* c = nullptr;
    if (flags & ffInherited) {
        c = FRoot->FindComponent(name);
        if (!c) Error(Format("Inherited component %s not found", {name}));
        if (UpperCase(c->ClassName()) != UpperCase(className))
            Error(Format("Inherited component %s is a %s, not a %s", {name, c->ClassName(), className}));
    } else {
        const TClassInfo* info = GetClass(className);
        if (!info) Error(Format("Class %s not found", {className}));
        if (!info->Create) Error(Format("Class %s cannot be created from a form file", {className}));
        // A new component may not take the root's own name, which FindComponent on the root would
        // not catch.
        if (!name.empty() && UpperCase(name) == UpperCase(FRoot->GetName()))
            Error(Format("A component named %s already exists", {name}));
        c = Guard(*this, "", [&] { return info->Create(FRoot); });
        // Recorded before SetName, so a component whose name is refused is still deleted by
        // Abandon.
        FCreated.push_back(c);
        Guard(*this, "", [&] {
            c->SetName(name);
            return 0;
        });
    }
    // A control is placed in the one it is written inside before its own
    // properties are read (it takes the parent's font, its bounds are the
    // parent's coordinates).
    Guard(*this, Where(*c), [&] {
        c->SetParentComponent(Parent);
        return 0;
    });
    // Set before any property is read, so csLoading holds while the setters run.
    c->SetComponentStateFlag(csLoading, true);
    ReadComponentData(c, depth);
    FLoaded.push_back(c);
    return c;
}

// Reads the properties up to the first vaNull, then child components up to the second vaNull.
// csReading is set only while the properties are read, and is cleared even when reading them
// raises.
void TReader::ReadComponentData(TComponent* Instance, int depth) {
    Instance->SetComponentStateFlag(csReading, true);
    try {
        while (!EndOfList()) ReadProperty(*Instance, Where(*Instance));
        ReadListEnd();
    } catch (...) {
        Instance->SetComponentStateFlag(csReading, false);
        throw;
    }
    Instance->SetComponentStateFlag(csReading, false);
    while (!EndOfList()) ReadComponent(Instance, depth + 1);
    ReadListEnd();
}

// Splits the path on dots. Every part except the last must be an Object property that yields an
// object, for example "SQL" in "SQL.Strings". The last part is looked up in that object's class; a
// name not in the table is offered to its DefineProperties. Unknown names are reported at the
// start of the path.
void TReader::ReadProperty(TPersistent& Instance, const std::string& where) {
    const int64_t at = FValueStart = FPos;
    const std::string path = ReadShortString();
    if (!filer::IsPropPath(path)) {
        FValueStart = at;
        Error("Invalid property name");
    }
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    auto unknown = [&] {
        FValueStart = at;
        Error(Format("Property %s does not exist in %s (%s)", {path, where, Instance.ClassName()}));
    };
    TPersistent* obj = &Instance;
    std::string objWhere = where;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const TPropInfo* p = obj->ClassInfo().FindProp(parts[i]);
        if (!p || p->Kind != TPropKind::Object) unknown();
        TPersistent* sub = p->GetObject(*obj);
        if (!sub) unknown();
        obj = sub;
        objWhere += "." + p->Name;
    }
    try {
        if (const TPropInfo* p = obj->ClassInfo().FindProp(parts.back())) {
            ReadPropValue(*obj, *p, objWhere + "." + p->Name);
            return;
        }
        // The outer pending name and found flag are saved and restored, even when DefineProperties
        // raises. This keeps a defined property that reads nested values, which may start another
        // such lookup, from losing the outer state.
        const std::string savedName = std::exchange(FDefineName, parts.back());
        const bool savedFound = std::exchange(FDefineFound, false);
        try {
            obj->DefineProperties(this);
        } catch (...) {
            FDefineName = savedName;
            FDefineFound = savedFound;
            throw;
        }
        const bool found = FDefineFound;
        FDefineName = savedName;
        FDefineFound = savedFound;
        // No definition claimed the name, so the property does not exist.
        if (!found) unknown();
    } catch (const EFormError&) {
        throw;
    } catch (const Exception& e) {
        // A setter refused the value.
        throw EFormError(Format("%s.%s: %s", {where, path, e.Message()}), at);
    }
}

void TReader::ReadPropValue(TPersistent& obj, const TPropInfo& p, const std::string& where) {
    switch (p.Kind) {
    case TPropKind::Ordinal: {
        const int64_t v = ReadInteger();
        // Checked against the property's own bounds; for example, with 0..100 the value 150 raises
        // "150 is out of range (0..100)".
        if (v < p.Min || v > p.Max)
            Error(Format("%s: %d is out of range (%d..%d)", {where, v, p.Min, p.Max}));
        p.SetOrd(obj, v);
        return;
    }
    case TPropKind::Boolean: {
        const TValueType t = ReadValue();
        if (t != vaTrue && t != vaFalse) Error(Format("%s expects True or False, found %s", {where, TypeName(t)}));
        p.SetOrd(obj, t == vaTrue ? 1 : 0);
        return;
    }
    case TPropKind::Enum: {
        const TValueType t = ReadValue();
        if (t != vaIdent) Error(Format("%s expects an identifier, found %s", {where, TypeName(t)}));
        const std::string ident = ReadShortString();
        // Matched ignoring case, and the index in Names is stored; for example, with Names
        // {"alNone", "alTop"} the text "ALTOP" stores 1.
        for (size_t i = 0; i < p.Names.size(); ++i)
            if (UpperCase(p.Names[i]) == UpperCase(ident)) {
                p.SetOrd(obj, static_cast<int64_t>(i));
                return;
            }
        Error(Format("%s is not a valid value of %s", {ident, where}));
    }
    case TPropKind::Set: {
        const TValueType t = ReadValue();
        if (t != vaSet) Error(Format("%s expects a set, found %s", {where, TypeName(t)}));
        // Elements are short strings ended by an empty one, and element i sets bit i. For example,
        // with Names {"a", "b", "c"}, [a, c] gives 5. A repeated element sets the same bit again.
        int64_t bits = 0;
        while (true) {
            const std::string ident = ReadShortString();
            if (ident.empty()) break;
            size_t i = 0;
            while (i < p.Names.size() && UpperCase(p.Names[i]) != UpperCase(ident)) ++i;
            if (i == p.Names.size()) Error(Format("%s is not a valid element of %s", {ident, where}));
            bits |= int64_t(1) << i;
        }
        p.SetOrd(obj, bits);
        return;
    }
    case TPropKind::Float: p.SetFloat(obj, ReadFloat()); return;
    case TPropKind::String: p.SetStr(obj, ReadString()); return;
    // An Object property takes no value of its own, only paths such as "Prop.Sub". FPos is still
    // at the value's tag here, so that is where the error points.
    case TPropKind::Object:
        FValueStart = FPos;
        Error(Format("%s holds an object: give its properties instead", {where}));
    case TPropKind::Collection: {
        const TValueType t = ReadValue();
        if (t != vaCollection) Error(Format("%s expects a collection, found %s", {where, TypeName(t)}));
        TCollection* c = p.GetCollection(obj);
        if (!c) Error(Format("%s has no collection to read into", {where}));
        ReadCollection(*c);
        return;
    }
    // nil clears the reference at once. A name is only recorded, with the offset of its value, so
    // a reference may name a component that appears later in the form.
    case TPropKind::Component: {
        const TValueType t = ReadValue();
        if (t == vaNil) {
            p.SetRef(obj, nullptr);
            return;
        }
        if (t != vaIdent) Error(Format("%s expects a component name, found %s", {where, TypeName(t)}));
        const int64_t at = FValueStart;
        FFixups.push_back(TFixup{&obj, &p, ReadShortString(), where, at});
        return;
    }
    // nil clears the handler and the recorded handler name. Otherwise the handler is looked up
    // from the root through its chain of owners, and the first FindHandler result that is not null
    // is used. Assign returning false means the handler is of another type.
    case TPropKind::Method: {
        auto* component = dynamic_cast<TComponent*>(&obj);
        const TValueType t = ReadValue();
        if (t == vaNil) {
            p.Assign(obj, nullptr);
            if (component) component->SetEventHandlerName(p.Name, "");
            return;
        }
        if (t != vaIdent) Error(Format("%s expects a handler name, found %s", {where, TypeName(t)}));
        const std::string name = ReadShortString();
        // The root read supplies its handlers (a form owned by the
        // application); else the first of its owners that does.
        const std::any* handler = nullptr;
        for (TComponent* root = FRoot; root && !handler; root = root->Owner()) handler = root->FindHandler(name);
        // A designed form keeps the name for the program that will supply
        // the handler.
        if (!handler && component && component->HasState(csDesigning)) {
            // In a designed form, an unknown handler leaves the event unassigned and only keeps
            // the name.
            component->SetEventHandlerName(p.Name, name);
            return;
        }
        if (!handler) Error(Format("Handler %s for %s not found", {name, where}));
        if (!p.Assign(obj, handler)) Error(Format("Handler %s does not fit %s", {name, where}));
        if (component) component->SetEventHandlerName(p.Name, name);
        return;
    }
    case TPropKind::Custom: p.Read(*this, obj); return;
    }
}

// A name without a dot is either the root's own name or a component the root finds. "Root.Child"
// is accepted only when the prefix is the root's name, and any other dotted name finds nothing.
// The errors are raised directly with each reference's saved offset, because FValueStart no longer
// points at it.
void TReader::ResolveFixups() {
    for (const TFixup& f : FFixups) {
        TComponent* target = nullptr;
        const size_t dot = f.Name.find('.');
        if (dot == std::string::npos) {
            target = UpperCase(f.Name) == UpperCase(FRoot->GetName()) ? FRoot : FRoot->FindComponent(f.Name);
        } else if (UpperCase(f.Name.substr(0, dot)) == UpperCase(FRoot->GetName())) {
            target = FRoot->FindComponent(f.Name.substr(dot + 1));
        }
        if (!target) throw EFormError(Format("Component %s referred to by %s not found", {f.Name, f.Where}), f.Offset);
        if (!f.Prop->Accepts(target))
            throw EFormError(Format("Component %s referred to by %s is a %s, not a %s",
                                    {f.Name, f.Where, target->ClassName(), f.Prop->RefClass}),
                             f.Offset);
        try {
            f.Prop->SetRef(*f.Instance, target);
        } catch (const Exception& e) {
            throw EFormError(Format("%s: %s", {f.Where, e.Message()}), f.Offset);
        }
    }
}

// A root created by this read is deleted. Otherwise the created components are deleted, newest
// first, and the caller's root has its reading and loading flags cleared. All three lists are
// emptied either way.
void TReader::Abandon(bool createdRoot) {
    if (createdRoot) {
        delete FRoot;
    } else {
        while (!FCreated.empty()) {
            TComponent* c = FCreated.back();
            FCreated.pop_back();
            delete c;
        }
        if (FRoot) {
            FRoot->SetComponentStateFlag(csReading, false);
            FRoot->SetComponentStateFlag(csLoading, false);
        }
    }
    FCreated.clear();
    FLoaded.clear();
    FFixups.clear();
}

// With no Root, the class the form names is created with no owner. With a Root, a class name that
// is registered but not an ancestor of the root's class is refused, while an unregistered name is
// accepted. Any failure before the Loaded calls abandons the read and raises the error again.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
    bool createdRoot = false;
    FRoot = Root;
    try {
        ReadSignature();
        uint8_t flags;
        std::string className, name;
        ReadHeader(flags, className, name);
        if (!FRoot) {
            const TClassInfo* info = GetClass(className);
            if (!info) Error(Format("Class %s not found", {className}));
            if (!info->Create) Error(Format("Class %s cannot be created from a form file", {className}));
            FRoot = Guard(*this, "", [&] { return info->Create(nullptr); });
            createdRoot = true;
        } else if (const TClassInfo* named = GetClass(className); named && !FRoot->ClassInfo().InheritsFrom(*named)) {
            // An application's own root class need not be registered; a
            // registered class the root is not is another form.
            Error(Format("The form holds a %s, which a %s is not", {className, FRoot->ClassName()}));
        }
        FRoot->SetComponentStateFlag(csLoading, true);
        Guard(*this, "", [&] {
            FRoot->SetName(name);
            return 0;
        });
        // The root is first in FLoaded; nested components follow, each child before its parent.
        // For example, root R holding A, which holds B, gives R, B, A.
        FLoaded.push_back(FRoot);
        ReadComponentData(FRoot, 0);
        // Runs only after every component of the form exists, so forward references can be
        // resolved.
        ResolveFixups();
    } catch (...) {
        Abandon(createdRoot);
        throw;
    }
    // Only a successful read moves the caller's stream, placing it just after the bytes that were
    // consumed.
    FStream.Seek(FStreamStart + FPos, soBeginning);
    // Every component gets its Loaded, even after one raised.
    std::exception_ptr failure;
    for (TComponent* c : FLoaded) {
        try {
            c->Loaded();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // The first exception from a Loaded call is raised again only after every component has had
    // its Loaded and the read has been abandoned.
    if (failure) {
        Abandon(createdRoot);
        std::rethrow_exception(failure);
    }
    TComponent* result = FRoot;
    // FCreated is emptied without deleting its components, so they stay with their owner. The
    // emptied lists also let the reader be used again.
    FCreated.clear();
    FLoaded.clear();
    FFixups.clear();
    return result;
}

} // namespace vcl
