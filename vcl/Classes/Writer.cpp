// TWriter: components into the binary form of a form file.
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "vcl/Classes/FilerCodec.h"
#include "vcl/Classes/Filer.h"
#include "vcl/SysUtils.h"

namespace vcl {

using filer::StoreLE;

namespace {
// Runs Fn when the object goes out of scope, so the cleanup happens both on a normal return and
// while an exception unwinds; WriteComponent uses it to put the csWriting flags back.
struct TScopeExit {
    std::function<void()> Fn;
    ~TScopeExit() { Fn(); }
};

// Called before any tag byte is appended, so a NaN or infinity raises EWriteError with nothing
// written for that value.
void RequireFinite(double Value) {
    if (!std::isfinite(Value)) throw EWriteError("A value that is not a finite number cannot be stored");
}

// A float or double as the form stores it: its bytes as they are.
template <class T>
void AppendRaw(std::string& Data, T Value) {
    // The value is copied byte for byte in host order; unlike StoreLE, no byte-order conversion is
    // done here.
    char b[sizeof Value];
    std::memcpy(b, &Value, sizeof Value);
    Data.append(b, sizeof Value);
}
} // namespace

TWriter::TWriter(TStream& Stream) : FStream(Stream) {}

TWriter::~TWriter() = default;

void TWriter::WriteValue(TValueType Value) { FData.push_back(static_cast<char>(Value)); }

// Picks the narrowest tag that holds the value: 100 gives vaInt8 and one byte, 200 and -129 give
// vaInt16 and two bytes, 70000 gives vaInt32. The cast to uint64_t keeps the two's complement
// bits, so the low bytes of a negative value still carry its sign.
void TWriter::WriteInteger(int64_t Value) {
    if (Value >= INT8_MIN && Value <= INT8_MAX) {
        WriteValue(vaInt8);
        StoreLE(FData, static_cast<uint64_t>(Value), 1);
    } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
        WriteValue(vaInt16);
        StoreLE(FData, static_cast<uint64_t>(Value), 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        StoreLE(FData, static_cast<uint64_t>(Value), 4);
    } else {
        WriteValue(vaInt64);
        StoreLE(FData, static_cast<uint64_t>(Value), 8);
    }
}

// Strings up to 255 bytes get vaString and a one-byte length; longer ones get vaLString and a
// four-byte length, so a 300-byte string is written as vaLString, 300, then the bytes. Lengths
// count bytes, not characters.
void TWriter::WriteString(const std::string& Value) {
    if (Value.size() <= 255) {
        WriteValue(vaString);
        FData.push_back(static_cast<char>(Value.size()));
    } else {
        // This check keeps the four-byte length from being truncated.
        if (Value.size() > UINT32_MAX) throw EWriteError("A string is too long for a form file");
        WriteValue(vaLString);
        StoreLE(FData, Value.size(), 4);
    }
    FData += Value;
}

// Unlike WriteString, no type tag is written, only a length byte and the text. This form is used
// for names, and the error quotes at most the first 40 characters.
void TWriter::WriteShortString(const std::string& s, const char* what) {
    if (s.size() > 255) throw EWriteError(Format("The %s %s is longer than 255 characters", {what, s.substr(0, 40)}));
    FData.push_back(static_cast<char>(s.size()));
    FData += s;
}

// These four words get their own value tags instead of vaIdent. The comparison is case-sensitive,
// so "true" is written as an ordinary identifier.
void TWriter::WriteIdent(const std::string& Value) {
    if (Value == "False") return WriteValue(vaFalse);
    if (Value == "True") return WriteValue(vaTrue);
    if (Value == "nil") return WriteValue(vaNil);
    if (Value == "Null") return WriteValue(vaNull);
    WriteValue(vaIdent);
    WriteShortString(Value, "identifier");
}

void TWriter::WriteFloat(double Value) {
    RequireFinite(Value);
    WriteValue(vaExtended);
    filer::EncodeExtended(FData, Value);
}

void TWriter::WriteSingle(float Value) {
    RequireFinite(Value);
    WriteValue(vaSingle);
    AppendRaw(FData, Value);
}

// Currency is stored as a whole count of ten-thousandths: 1.2345 becomes 12345. The bound keeps
// the rounded value inside the int64_t range, so the cast below is defined, and the isfinite test
// rejects NaN and infinities.
void TWriter::WriteCurrency(double Value) {
    const double scaled = std::nearbyint(Value * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw EWriteError("A currency value is out of range");
    WriteValue(vaCurrency);
    StoreLE(FData, static_cast<uint64_t>(static_cast<int64_t>(scaled)), 8);
}

void TWriter::WriteDate(double Value) {
    RequireFinite(Value);
    WriteValue(vaDate);
    AppendRaw(FData, Value);
}

// The payload is a four-byte length followed by the bytes; empty data gives a length of zero and
// no payload.
void TWriter::WriteBinary(const std::string& Bytes) {
    if (Bytes.size() > UINT32_MAX) throw EWriteError("Binary data is too long for a form file");
    WriteValue(vaBinary);
    StoreLE(FData, Bytes.size(), 4);
    FData += Bytes;
}

// Each item's properties sit between a list begin and a list end, and a final list end closes the
// collection. Items are written with no ancestor, so each is compared against its declared
// defaults.
void TWriter::WriteCollection(const TCollection& Collection) {
    WriteValue(vaCollection);
    // Item properties are named without the enclosing object's prefix; the old path is saved here
    // and restored afterwards.
    const std::string path = std::exchange(FPropPath, "");
    // A nested WriteProperties leaves FAncestor null, so the caller's value is kept here for its
    // own DefineProperties step.
    TPersistent* ancestor = FAncestor;
    for (int i = 0; i < Collection.CollectionCount(); ++i) {
        WriteListBegin();
        WriteProperties(*Collection.CollectionItem(i), nullptr);
        WriteListEnd();
    }
    WriteListEnd();
    FPropPath = path;
    FAncestor = ancestor;
}

// FPropPath turns a nested property into a dotted name such as "Font.Height"; the whole dotted
// name must fit in 255 bytes.
void TWriter::WritePropName(const std::string& Name) { WriteShortString(FPropPath + Name, "property name"); }

void TWriter::DefineProperty(const std::string& Name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& WriteData, bool HasData) {
    // The reader callback is ignored. Nothing is written, not even the name, when HasData is false
    // or no writer is given.
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    WriteData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>&,
                                   const std::function<void(TStream&)>& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    TMemoryStream data;
    // The name is written only after WriteData returns, so a writer that throws leaves no name
    // without a value.
    WriteData(data);
    std::string bytes(static_cast<size_t>(data.Size()), '\0');
    if (!bytes.empty()) std::memcpy(bytes.data(), data.Memory(), bytes.size());
    WritePropName(Name);
    WriteBinary(bytes);
}

// A null or unnamed component gives "". The root and anything the root owns give the bare name. A
// component owned by another named owner gives "Owner.Name", for example "DataModule1.Table1". Any
// other case gives "".
std::string TWriter::ReferenceName(TComponent* Component) const {
    if (!Component || Component->GetName().empty()) return "";
    if (Component == FRoot || Component->Owner() == FRoot) return Component->GetName();
    // Another root's component: named through its owner.
    if (Component->Owner() && !Component->Owner()->GetName().empty())
        return Component->Owner()->GetName() + "." + Component->GetName();
    return "";
}

void TWriter::WriteProperty(TPersistent& obj, TPersistent* anc, const TPropInfo& p) {
    switch (p.Kind) {
    case TPropKind::Ordinal:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set: {
        const int64_t v = p.GetOrd(obj);
        // With an ancestor, a value equal to the ancestor's is skipped. Without one, only a value
        // equal to a declared Default is skipped, so an ordinal with no Default is always written.
        if (anc ? v == p.GetOrd(*anc) : (p.Default && v == *p.Default)) return;
        WritePropName(p.Name);
        if (p.Kind == TPropKind::Ordinal) {
            WriteInteger(v);
        } else if (p.Kind == TPropKind::Boolean) {
            WriteBoolean(v != 0);
        } else if (p.Kind == TPropKind::Enum) {
            // The name is already appended when this throws; WriteDescendent then never copies
            // FData to the stream.
            if (v < 0 || v >= static_cast<int64_t>(p.Names.size()))
                throw EWriteError(Format("%s holds %d, which has no name", {p.Name, v}));
            WriteIdent(p.Names[static_cast<size_t>(v)]);
        } else {
            // A set is vaSet, then one short string per set bit, then a zero byte that ends the
            // list. For example, v = 5 with Names {A, B, C} gives "A", "C". Bits above 63, or with
            // no name, are dropped.
            WriteValue(vaSet);
            for (size_t i = 0; i < p.Names.size() && i < 64; ++i)
                if (v & (int64_t(1) << i)) WriteShortString(p.Names[i], "set element");
            FData.push_back('\0');
        }
        return;
    }
    case TPropKind::Float: {
        const double v = p.GetFloat(obj);
        if (anc ? v == p.GetFloat(*anc) : v == 0.0) return;
        WritePropName(p.Name);
        WriteFloat(v);
        return;
    }
    case TPropKind::String: {
        const std::string v = p.GetStr(obj);
        if (anc ? v == p.GetStr(*anc) : v.empty()) return;
        WritePropName(p.Name);
        WriteString(v);
        return;
    }
    case TPropKind::Object: {
        TPersistent* sub = p.GetObject(obj);
        if (!sub) return;
        // A sub-object has no value of its own. Its properties are written under the "Name."
        // prefix and compared against the ancestor's matching sub-object, so an unchanged one
        // writes nothing.
        TPersistent* subAnc = anc ? p.GetObject(*anc) : nullptr;
        const std::string path = FPropPath;
        FPropPath += p.Name + ".";
        WriteProperties(*sub, subAnc);
        FPropPath = path;
        return;
    }
    case TPropKind::Collection: {
        TCollection* c = p.GetCollection(obj);
        if (!c) return;
        TCollection* ac = anc ? p.GetCollection(*anc) : nullptr;
        // Without an ancestor, only an empty collection is skipped.
        if (ac ? c->CollectionEqual(*ac) : c->CollectionCount() == 0) return;
        WritePropName(p.Name);
        WriteCollection(*c);
        return;
    }
    case TPropKind::Component: {
        const std::string v = ReferenceName(p.GetRef(obj));
        // References are compared by name, not by pointer, so a reference to a same-named
        // component in the ancestor counts as unchanged. Losing the ancestor's reference writes
        // vaNil.
        if (anc ? v == ReferenceName(p.GetRef(*anc)) : v.empty()) return;
        WritePropName(p.Name);
        if (v.empty())
            WriteValue(vaNil);
        else
            WriteIdent(v);
        return;
    }
    case TPropKind::Method: {
        auto name = [&p](TPersistent& o) {
            auto* c = dynamic_cast<TComponent*>(&o);
            // A designed component names its handlers before any exists.
            return c && (p.IsAssigned(o) || c->HasState(csDesigning)) ? c->EventHandlerName(p.Name) : std::string();
        };
        const std::string v = name(obj);
        if (anc ? v == name(*anc) : v.empty()) return;
        WritePropName(p.Name);
        if (v.empty())
            WriteValue(vaNil);
        else
            WriteIdent(v);
        return;
    }
    case TPropKind::Custom:
        // Custom kinds decide equality, emptiness and their own encoding through their Equal,
        // HasValue and Write callbacks.
        if (anc ? p.Equal(obj, *anc) : !p.HasValue(obj)) return;
        WritePropName(p.Name);
        p.Write(*this, obj);
        return;
    }
}

void TWriter::WriteProperties(TPersistent& Instance, TPersistent* AncestorInstance) {
    for (const TPropInfo* p : Instance.ClassInfo().AllProps()) {
        // A property is skipped when its Stored flag is off or when its IsStored test returns
        // false for this instance.
        if (!p->Stored || (p->IsStored && !p->IsStored(Instance))) continue;
        WriteProperty(Instance, AncestorInstance, *p);
    }
    // FAncestor is set only for DefineProperties, so the defining code can compare against the
    // ancestor; it is reset to null afterwards.
    FAncestor = AncestorInstance;
    Instance.DefineProperties(this);
    FAncestor = nullptr;
}

void TWriter::WriteComponent(TComponent* Component, TComponent* AncestorComponent) {
    // The ancestor is compared in the same state: values that read
    // differently while streamed (a query's SQLText) then compare equal.
    const bool wasWriting = Component->HasState(csWriting);
    const bool ancestorWasWriting = AncestorComponent && AncestorComponent->HasState(csWriting);
    Component->SetComponentStateFlag(csWriting, true);
    if (AncestorComponent) AncestorComponent->SetComponentStateFlag(csWriting, true);
    TScopeExit restore{[&] {
        Component->SetComponentStateFlag(csWriting, wasWriting);
        if (AncestorComponent) AncestorComponent->SetComponentStateFlag(csWriting, ancestorWasWriting);
    }};
    // The root is written as itself, never marked inherited.
    if (AncestorComponent && Component != FRoot) FData.push_back(static_cast<char>(0xF0 | ffInherited));
    WriteShortString(Component->ClassName(), "class name");
    WriteShortString(Component->GetName(), "component name");
    WriteProperties(*Component, AncestorComponent);
    WriteListEnd();
    std::vector<TComponent*> children;
    // Children are collected first and written afterwards, so no writing happens inside the
    // GetChildren callback.
    Component->GetChildren([&children](TComponent* c) { children.push_back(c); }, FRoot);
    for (TComponent* child : children) {
        // A child's ancestor is looked up by name in the ancestor root. It is used only when the
        // class names match; otherwise the child is written in full against its defaults.
        TComponent* anc = FAncestorRoot ? FAncestorRoot->FindComponent(child->GetName()) : nullptr;
        if (anc && anc->ClassInfo().Name != child->ClassInfo().Name) anc = nullptr;
        WriteComponent(child, anc);
    }
    WriteListEnd();
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
    // The whole form is built in FData behind the "TPF0" signature and reaches the stream in a
    // single WriteBuffer, so a write that throws leaves the stream untouched. Clearing first
    // discards anything left by an earlier failed write.
    FData.clear();
    FRoot = Root;
    FAncestorRoot = Ancestor;
    FData += "TPF0";
    WriteComponent(Root, Ancestor);
    FStream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
    FData.clear();
}

} // namespace vcl
