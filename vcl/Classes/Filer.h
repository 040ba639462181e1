// Component streaming: TReader reads a component (with its owned components)
// from the binary form of a form file, TWriter writes one. The binary form is
// the signature "TPF0", then per component its class name and name, its
// properties (name, value type, value) ended by a zero byte, its children and
// a zero byte.
//
// Reading. Properties are set in the order stored; a published property that
// holds an object (a string list) is changed in place through dotted paths
// ("SQL.Strings"); anything else is offered to the instance's
// DefineProperties. References to other components are resolved after the
// whole form is read, then Loaded runs once on every component read, the root
// first. A component written inside another is given it as its parent
// (SetParentComponent) before its properties are read. While a component's
// own properties are read it is csReading, and
// csLoading until its Loaded.
//
// What can go wrong: any fault of the form (unknown class or property, a value
// of the wrong type, a truncated form, a missing component, a duplicate name,
// an unknown handler (except in a component being designed, which keeps the
// handler's name), a value a property refuses) raises EFormError naming the
// byte offset; nothing the read created is left: the components it created
// are destroyed (a given root keeps the properties already set). When a
// Loaded raises (a dataset stored Active that fails to open), the other
// components still get their Loaded, then the same clean-up runs and the first
// exception continues unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Classes/Component.h"
#include "vcl/Classes/Persistent.h"
#include "vcl/Classes/Streams.h"

namespace vcl {

enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
};

// Flags of a component header (a prefix byte 0xF0 | flags).
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// A fault of a form file. Offset is the byte offset in the binary form, Line
// the line of the text form (0 when the fault was found in a binary form);
// Reason is the message without the place.
class EFormError : public EReadError {
public:
    EFormError(std::string reason, int64_t offset, int line = 0);
    const std::string& Reason() const { return FReason; }
    int64_t Offset() const { return FOffset; }
    int Line() const { return FLine; }

private:
    std::string FReason;
    int64_t FOffset;
    int FLine;
};

class TFiler : public TObject {
public:
    // While a descendant is written, the component or object of the ancestor
    // that corresponds to the one being written; null otherwise.
    TPersistent* Ancestor() const { return FAncestor; }
    TComponent* Root() const { return FRoot; }

    // A value stored under Name beyond the published properties. The reader
    // calls ReadData when the form holds Name; the writer writes Name and
    // calls WriteData when HasData.
    virtual void DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                                const std::function<void(TWriter&)>& WriteData, bool HasData) = 0;
    // The same for a block of bytes (stored as binary data).
    virtual void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                                      const std::function<void(TStream&)>& WriteData, bool HasData) = 0;

protected:
    TPersistent* FAncestor = nullptr;
    TComponent* FRoot = nullptr;
};

class TReader : public TFiler {
public:
    // Reads from the stream's position; afterwards the position stands after
    // the form.
    explicit TReader(TStream& Stream);
    ~TReader() override;

    // Reads the form into Root, or, with Root null, creates the root from the
    // registered class the form names (it then has no owner and belongs to
    // the caller). Returns the root.
    TComponent* ReadRootComponent(TComponent* Root);

    void DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                        const std::function<void(TWriter&)>& WriteData, bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override;

    // Values, for the readers of defined and custom properties. Each raises
    // EFormError when the next value is not of a fitting type.
    TValueType NextValue();
    TValueType ReadValue();
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    int64_t ReadInteger();
    bool ReadBoolean();
    // vaString, vaLString, vaWString.
    std::string ReadString();
    std::string ReadIdent();
    // Integers and every float type; a value that is not finite is refused.
    double ReadFloat();
    std::string ReadBinary();
    // The next value must be vaCollection's items (the marker already read):
    // replaces the items unless the stored collection is empty.
    void ReadCollection(TCollection& Collection);
    // Raises EFormError at the current position (the start of the last value).
    [[noreturn]] void Error(const std::string& Reason) const;
    // Byte offset in the form.
    int64_t Position() const { return FPos; }

private:
    struct TFixup;
    void ReadSignature();
    void ReadHeader(uint8_t& flags, std::string& className, std::string& name);
    TComponent* ReadComponent(TComponent* Parent, int depth);
    void ReadComponentData(TComponent* Instance, int depth);
    void ReadProperty(TPersistent& Instance, const std::string& where);
    void ReadPropValue(TPersistent& Instance, const TPropInfo& Prop, const std::string& where);
    void ResolveFixups();
    void Abandon(bool createdRoot);
    std::string ReadShortString();
    const uint8_t* Take(int64_t count);
    void Need(int64_t count) const;

    TStream& FStream;
    int64_t FStreamStart = 0;
    std::string FData;
    int64_t FPos = 0;
    int64_t FValueStart = 0;
    int FDepth = 0;
    std::vector<TComponent*> FCreated;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
    // DefineProperties lookup in progress.
    std::string FDefineName;
    bool FDefineFound = false;
};

class TWriter : public TFiler {
public:
    // Writes at the stream's position. Nothing reaches the stream unless the
    // whole form was written.
    explicit TWriter(TStream& Stream);
    ~TWriter() override;

    void WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }
    // Writes only what differs from Ancestor (a root of the same layout):
    // components it also holds are marked inherited.
    void WriteDescendent(TComponent* Root, TComponent* Ancestor);

    void DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                        const std::function<void(TWriter&)>& WriteData, bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override;

    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteInteger(int64_t Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    void WriteString(const std::string& Value);
    void WriteIdent(const std::string& Value);
    void WriteFloat(double Value);
    void WriteSingle(float Value);
    void WriteCurrency(double Value);
    void WriteDate(double Value);
    void WriteBinary(const std::string& Bytes);
    void WriteCollection(const TCollection& Collection);

private:
    void WriteComponent(TComponent* Component, TComponent* AncestorComponent);
    void WriteProperties(TPersistent& Instance, TPersistent* AncestorInstance);
    void WriteProperty(TPersistent& Instance, TPersistent* AncestorInstance, const TPropInfo& Prop);
    void WritePropName(const std::string& Name);
    void WriteShortString(const std::string& s, const char* what);
    std::string ReferenceName(TComponent* Component) const;

    TStream& FStream;
    std::string FData;
    std::string FPropPath;
    TComponent* FAncestorRoot = nullptr;
};

// Binds an event property of Component to the handler of that name the
// nearest of it and its owners supplies through FindHandler, and remembers
// the name so that the event is stored. Raises Exception naming the handler or the
// property when either is unknown or the handler does not fit the event.
void BindEvent(TComponent& Component, const std::string& Property, const std::string& Handler);

} // namespace vcl
