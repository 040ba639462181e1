// What component streaming knows of a class: TPersistent (an object with
// stored properties), the table of published properties each streamable class
// declares, and the registry that finds a class by its name when a form file
// names it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "vcl/Classes/Object.h"
#include "vcl/SysUtils.h"

namespace vcl {

class TComponent;
class TFiler;
class TReader;
class TWriter;
class TPersistent;
class TCollection;
struct TClassInfo;

enum class TPropKind {
    Ordinal,    // an integer within [Min, Max]
    Boolean,
    Enum,       // an identifier of Names
    Set,        // identifiers of Names; bit i is Names[i]
    Float,
    String,
    Object,     // a persistent object owned by the instance: its own properties are stored under "Prop."
    Collection, // stored as a collection of items
    Component,  // a reference to another component, stored by name and resolved after the whole form
    Method,     // an event: stored as the name of a handler the root supplies
    Custom,     // reads and writes itself (a variant value, ...)
};

// One published property. Accessors take the instance as TPersistent& and
// cast it to the class that declares the property.
struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Ordinal;
    // The declared type where a designer needs it to find the property's
    // editor (RegisterPropertyEditor); null otherwise.
    const std::type_info* Type = nullptr;
    // Written only when true (and the value is not the default); a property
    // that is never stored is still read when a form file holds it.
    bool Stored = true;
    std::function<bool(TPersistent&)> IsStored;
    // Ordinal, Boolean, Enum, Set: without a default the value is always written.
    std::optional<int64_t> Default;
    int64_t Min = INT32_MIN, Max = INT32_MAX;
    std::vector<std::string> Names;

    std::function<int64_t(TPersistent&)> GetOrd;
    std::function<void(TPersistent&, int64_t)> SetOrd;
    std::function<double(TPersistent&)> GetFloat;
    std::function<void(TPersistent&, double)> SetFloat;
    std::function<std::string(TPersistent&)> GetStr;
    std::function<void(TPersistent&, const std::string&)> SetStr;
    std::function<TPersistent*(TPersistent&)> GetObject;
    std::function<TCollection*(TPersistent&)> GetCollection;
    // Component: the reference, and whether a component may be referred to
    // (RefClass names the class expected, for messages).
    std::function<TComponent*(TPersistent&)> GetRef;
    std::function<void(TPersistent&, TComponent*)> SetRef;
    std::function<bool(TComponent*)> Accepts;
    std::string RefClass;
    // Method: whether a handler is assigned; assigning returns false when the
    // handler is not of the event's type (null clears).
    std::function<bool(TPersistent&)> IsAssigned;
    std::function<bool(TPersistent&, const std::any*)> Assign;
    // Custom.
    std::function<bool(TPersistent&)> HasValue;
    std::function<bool(TPersistent&, TPersistent&)> Equal;
    std::function<void(TWriter&, TPersistent&)> Write;
    std::function<void(TReader&, TPersistent&)> Read;
};

// A streamable class: its name, its parent, how a form file creates one (null
// for classes a form file cannot create), and its own published properties in
// declaration order (the parent's come first).
struct TClassInfo {
    std::string Name;
    const TClassInfo* Parent = nullptr;
    std::function<TComponent*(TComponent* Owner)> Create;
    std::vector<TPropInfo> Props;

    bool InheritsFrom(const TClassInfo& other) const;
    // Every published property, the ancestors' first.
    std::vector<const TPropInfo*> AllProps() const;
    // By name without regard to ASCII case; null when none.
    const TPropInfo* FindProp(const std::string& name) const;
};

// An object whose published and defined properties can be stored.
class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    const std::string& ClassName() const { return ClassInfo().Name; }

protected:
    friend class TReader;
    friend class TWriter;
    // Declares values stored beyond the published properties
    // (Filer->DefineProperty). Overrides call the inherited one first.
    virtual void DefineProperties(TFiler* /*Filer*/) {}
};

// Items stored as a collection: `<item ... end>`. The items are persistent
// objects whose published properties are stored.
class TCollection : public TPersistent {
public:
    virtual int CollectionCount() const = 0;
    virtual TPersistent* CollectionItem(int index) const = 0;
    // Appends a new empty item and returns it.
    virtual TPersistent* CollectionAdd() = 0;
    virtual void CollectionClear() = 0;
    // Used for the ancestor rule: equal collections are not written.
    virtual bool CollectionEqual(const TCollection& other) const = 0;
};

// "Class %s not found".
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

// The class registry. A form file can only create registered classes.
// Registering a name again with another class raises
// "Class %s is already registered"; the same class again changes nothing.
void RegisterClass(const TClassInfo& info);
void RegisterClasses(std::initializer_list<const TClassInfo*> infos);
void UnRegisterClass(const TClassInfo& info);

// The classes one unit made known. Register adds those of the classes not
// registered yet (all or none: a name taken by another class raises and adds
// nothing); UnRegister takes back exactly those, so a class the host had
// registered before stays known to the host when the unit ends.
class TUnitClasses {
public:
    void Register(const std::vector<const TClassInfo*>& infos);
    void UnRegister();

private:
    std::vector<const TClassInfo*> FAdded;
};
// Null when the name (compared without regard to ASCII case) is not registered.
const TClassInfo* GetClass(const std::string& name);
// Raises EClassNotFound "Class %s not found".
const TClassInfo& FindClass(const std::string& name);

// Builders for property tables. C is the class that declares the property.
namespace props {

template <class C>
C& As(TPersistent& o) {
    return static_cast<C&>(o);
}

template <class C, class G, class S>
TPropInfo Ordinal(std::string name, G get, S set, std::optional<int64_t> def = std::nullopt, int64_t min = INT32_MIN,
                  int64_t max = INT32_MAX) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Ordinal;
    p.Default = def;
    p.Min = min;
    p.Max = max;
    p.GetOrd = [get](TPersistent& o) { return static_cast<int64_t>(get(As<C>(o))); };
    p.SetOrd = [set](TPersistent& o, int64_t v) { set(As<C>(o), v); };
    return p;
}

template <class C, class G, class S>
TPropInfo Boolean(std::string name, G get, S set, std::optional<bool> def = std::nullopt) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Boolean;
    if (def) p.Default = *def ? 1 : 0;
    p.GetOrd = [get](TPersistent& o) { return static_cast<int64_t>(get(As<C>(o)) ? 1 : 0); };
    p.SetOrd = [set](TPersistent& o, int64_t v) { set(As<C>(o), v != 0); };
    return p;
}

template <class C, class G, class S>
TPropInfo Enum(std::string name, std::vector<std::string> names, G get, S set,
               std::optional<int64_t> def = std::nullopt) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Enum;
    p.Names = std::move(names);
    p.Default = def;
    p.GetOrd = [get](TPersistent& o) { return static_cast<int64_t>(get(As<C>(o))); };
    p.SetOrd = [set](TPersistent& o, int64_t v) { set(As<C>(o), v); };
    return p;
}

template <class C, class G, class S>
TPropInfo Set(std::string name, std::vector<std::string> names, G get, S set, int64_t def = 0) {
    TPropInfo p = Enum<C>(std::move(name), std::move(names), get, set, def);
    p.Kind = TPropKind::Set;
    return p;
}

template <class C, class G, class S>
TPropInfo String(std::string name, G get, S set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::String;
    p.GetStr = [get](TPersistent& o) { return std::string(get(As<C>(o))); };
    p.SetStr = [set](TPersistent& o, const std::string& v) { set(As<C>(o), v); };
    return p;
}

template <class C, class G>
TPropInfo Object(std::string name, G get) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Object;
    p.GetObject = [get](TPersistent& o) -> TPersistent* { return get(As<C>(o)); };
    return p;
}

template <class C, class G>
TPropInfo Collection(std::string name, G get) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Collection;
    p.GetCollection = [get](TPersistent& o) -> TCollection* { return get(As<C>(o)); };
    return p;
}

// R: the class a referred component must have.
template <class C, class R, class G, class S>
TPropInfo Reference(std::string name, std::string refClass, G get, S set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Component;
    p.RefClass = std::move(refClass);
    p.GetRef = [get](TPersistent& o) -> TComponent* { return get(As<C>(o)); };
    p.SetRef = [set](TPersistent& o, TComponent* v) { set(As<C>(o), dynamic_cast<R*>(v)); };
    p.Accepts = [](TComponent* v) { return dynamic_cast<R*>(v) != nullptr; };
    return p;
}

// E: the event's std::function type; get returns the event, set assigns it.
template <class C, class E, class G, class S>
TPropInfo Event(std::string name, G get, S set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Method;
    p.IsAssigned = [get](TPersistent& o) { return static_cast<bool>(get(As<C>(o))); };
    p.Assign = [set](TPersistent& o, const std::any* handler) {
        if (!handler) {
            set(As<C>(o), E());
            return true;
        }
        const E* f = std::any_cast<E>(handler);
        if (!f) return false;
        set(As<C>(o), *f);
        return true;
    };
    return p;
}

// An event that is a public member of C.
template <class C, class E>
TPropInfo EventMember(std::string name, E C::*member) {
    return Event<C, E>(
        std::move(name), [member](C& c) -> const E& { return c.*member; },
        [member](C& c, const E& e) { c.*member = e; });
}

inline TPropInfo NotStored(TPropInfo p) {
    p.Stored = false;
    return p;
}

} // namespace props

} // namespace vcl
