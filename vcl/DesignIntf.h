// The design-time interfaces of the host class library: what a package's
// Register calls to put its components on the palette and to give them
// component and property editors, and the editors' base classes.
//
// Registrations made while a TRegisteringModule names a module belong to it,
// and UnregisterModule drops them: a package library's Register runs inside
// such a scope and its end drops what it registered, so that a host that
// unloads the package keeps no entry pointing into the unloaded code. Others
// live until ClearRegistrations, which forgets them all. A class is named by its C++ type;
// ClassNameOf gives the name the designer shows (the class name without its
// namespace, e.g. "TSybConnect").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "vcl/Classes.h"

namespace vcl {

// The class name of an object's dynamic type, without namespaces.
std::string ClassNameOf(const std::type_info& Type);
inline std::string ClassNameOf(const TObject& Object) { return ClassNameOf(typeid(Object)); }

// A component class as the palette knows it: its name, its type, and how to
// create one with an owner.
struct TComponentClass {
    std::string ClassName;
    std::type_index Type;
    std::function<TComponent*(TComponent* AOwner)> Create;
    // Whether a component is of this class or one derived from it.
    std::function<bool(const TComponent&)> Matches;
};

template <class T>
TComponentClass ComponentClass() {
    return {ClassNameOf(typeid(T)), std::type_index(typeid(T)), [](TComponent* AOwner) { return new T(AOwner); },
            [](const TComponent& C) { return dynamic_cast<const T*>(&C) != nullptr; }};
}

// The designer the editors work for; it hears when they changed a component.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    virtual void Modified() = 0;
};

// Commands a component offers in the designer's context menu (verbs), and
// what a double click does (Edit: the first verb, when there is one).
class TComponentEditor : public TObject {
public:
    TComponentEditor(TComponent* AComponent, IDesigner* ADesigner) : FComponent(AComponent), FDesigner(ADesigner) {}
    virtual void Edit();
    virtual void ExecuteVerb(int Index);
    TComponent* GetComponent() const { return FComponent; }
    IDesigner* GetDesigner() const { return FDesigner; }
    virtual std::string GetVerb(int Index);
    virtual int GetVerbCount();

private:
    // The designer keeps the component alive while an editor exists.
    TComponent* FComponent;
    IDesigner* FDesigner;
};

enum TPropertyAttribute : uint32_t {
    paValueList = 1u << 0,
    paSubProperties = 1u << 1,
    // The designer shows an ellipsis button that calls Edit.
    paDialog = 1u << 2,
    paMultiSelect = 1u << 3,
    paAutoUpdate = 1u << 4,
    paSortList = 1u << 5,
    // The value's text cannot be typed into.
    paReadOnly = 1u << 6,
    paRevertable = 1u << 7,
};
// A set of TPropertyAttribute values.
using TPropertyAttributes = uint32_t;

// How the designer's property list shows and edits one property of the
// selected components (the first is the one shown).
class TPropertyEditor : public TObject {
public:
    TPropertyEditor(IDesigner* ADesigner, std::vector<TComponent*> AComponents, std::string APropName)
        : FDesigner(ADesigner), FComponents(std::move(AComponents)), FPropName(std::move(APropName)) {}
    virtual void Edit() {}
    virtual TPropertyAttributes GetAttributes() { return paRevertable; }
    // Raises vcl::Exception naming the index when it is out of range.
    TComponent* GetComponent(int Index) const;
    int PropCount() const { return static_cast<int>(FComponents.size()); }
    IDesigner* GetDesigner() const { return FDesigner; }
    const std::string& GetName() const { return FPropName; }
    virtual std::string GetValue() { return ""; }
    // Raises vcl::Exception for read-only properties.
    virtual void SetValue(const std::string& Value);

private:
    IDesigner* FDesigner;
    std::vector<TComponent*> FComponents;
    std::string FPropName;
};

using TComponentEditorFactory = std::function<std::unique_ptr<TComponentEditor>(TComponent*, IDesigner*)>;
using TPropertyEditorFactory =
    std::function<std::unique_ptr<TPropertyEditor>(IDesigner*, std::vector<TComponent*>, std::string)>;

template <class TEditor>
TComponentEditorFactory ComponentEditorClass() {
    return [](TComponent* C, IDesigner* D) { return std::make_unique<TEditor>(C, D); };
}
template <class TEditor>
TPropertyEditorFactory PropertyEditorClass() {
    return [](IDesigner* D, std::vector<TComponent*> C, std::string N) {
        return std::make_unique<TEditor>(D, std::move(C), std::move(N));
    };
}

// Identifies a module (a package library) to the registrations: any address
// that stays the same for as long as the module is loaded, e.g. of one of its
// own objects. Null is no module.
using TModuleId = const void*;

void RegisterComponents(const std::string& Page, const std::vector<TComponentClass>& ComponentClasses);
void RegisterComponentEditor(const TComponentClass& ComponentClass, TComponentEditorFactory EditorClass);
// PropertyType is the property's declared type; a null ComponentClass and an
// empty PropertyName match any.
void RegisterPropertyEditor(const std::type_info& PropertyType, const TComponentClass* ComponentClass,
                            const std::string& PropertyName, TPropertyEditorFactory EditorClass);

// What the designer reads back.
struct TPaletteEntry {
    std::string Page;
    TComponentClass ComponentClass;
    // The module that registered the entry (see TRegisteringModule); null for none.
    TModuleId Module = nullptr;
};
const std::vector<TPaletteEntry>& RegisteredComponents();
// The editor registered last for the component's class or a base of it;
// null when none is.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer);
// The editor registered last for the property's type, the first component's
// class and the property's name; null when none is.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(const std::type_info& PropertyType,
                                                   std::vector<TComponent*> Components,
                                                   const std::string& PropertyName, IDesigner* Designer);
void ClearRegistrations();

// While one exists, registrations belong to Module; scopes nest, and the end
// of the inner one gives the registrations back to the outer one's module.
class TRegisteringModule {
public:
    explicit TRegisteringModule(TModuleId Module);
    ~TRegisteringModule();
    TRegisteringModule(const TRegisteringModule&) = delete;
    TRegisteringModule& operator=(const TRegisteringModule&) = delete;

private:
    TModuleId FPrevious;
};

// Drops the palette entries, component editors and property editors Module
// registered and keeps every other one in its order; nothing for null or a
// module that registered nothing.
void UnregisterModule(TModuleId Module);

} // namespace vcl
