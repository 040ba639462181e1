/*
 * Keeps one process-wide registry of palette entries, component editors and property editors, each
 * tagged with the module that was current when it was added. The Register functions append, and
 * the lookups scan from the end, so the most recent matching registration wins. TRegisteringModule
 * swaps the current module and puts the previous one back when it ends, and UnregisterModule
 * erases entries by that tag. ClassNameOf and the default editor behaviour are provided here as
 * well.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <optional>

#include "vcl/DesignIntf.h"
#include "vcl/SysUtils.h"

namespace vcl {

std::string ClassNameOf(const std::type_info& Type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, or null with a nonzero status; on failure the
    // mangled name is used as is, and free of null does nothing.
    char* demangled = abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : Type.name();
    std::free(demangled);
    // Everything up to the last "::" is dropped, e.g. "vcl::TSybConnect" gives "TSybConnect".
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void TComponentEditor::Edit() {
    // The base reports no verbs, so Edit does nothing unless a descendant supplies some.
    if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}
std::string TComponentEditor::GetVerb(int) { return ""; }
int TComponentEditor::GetVerbCount() { return 0; }

TComponent* TPropertyEditor::GetComponent(int Index) const {
    // Valid indexes are 0 to PropCount() - 1, e.g. with two components, index 2 throws.
    if (Index < 0 || Index >= PropCount())
        throw Exception(Format("Property editor component index out of bounds (%d)", {Index}));
    return FComponents[static_cast<size_t>(Index)];
}

void TPropertyEditor::SetValue(const std::string& Value) {
    // The base always throws, so an editor that accepts typed values must override SetValue.
    throw Exception(Format("Property %s cannot be set to \"%s\"", {FPropName, Value}));
}

namespace {

struct TComponentEditorEntry {
    TComponentClass ComponentClass;
    TComponentEditorFactory Editor;
    TModuleId Module;
};

struct TPropertyEditorEntry {
    std::type_index PropertyType;
    std::optional<TComponentClass> ComponentClass;
    std::string PropertyName;
    TPropertyEditorFactory Editor;
    TModuleId Module;
};

struct TRegistry {
    std::vector<TPaletteEntry> Palette;
    std::vector<TComponentEditorEntry> ComponentEditors;
    std::vector<TPropertyEditorEntry> PropertyEditors;
    // Null means no module; UnregisterModule returns early on null, so entries with a null module
    // are removed only by ClearRegistrations.
    TModuleId Current = nullptr;
};

TRegistry& Registry() {
    // A function-local static is created on first use, so registrations made from other units'
    // static initializers find it ready.
    static TRegistry registry;
    return registry;
}

} // namespace

void RegisterComponents(const std::string& Page, const std::vector<TComponentClass>& ComponentClasses) {
    TRegistry& r = Registry();
    // Duplicates are not checked, so registering a class twice gives two palette entries.
    for (const TComponentClass& c : ComponentClasses) r.Palette.push_back({Page, c, r.Current});
}

void RegisterComponentEditor(const TComponentClass& ComponentClass, TComponentEditorFactory EditorClass) {
    Registry().ComponentEditors.push_back({ComponentClass, std::move(EditorClass), Registry().Current});
}

void RegisterPropertyEditor(const std::type_info& PropertyType, const TComponentClass* ComponentClass,
                            const std::string& PropertyName, TPropertyEditorFactory EditorClass) {
    std::optional<TComponentClass> cls;
    // The class is copied into the entry, so the registry keeps no pointer to the caller's object.
    if (ComponentClass) cls = *ComponentClass;
    Registry().PropertyEditors.push_back(
        {std::type_index(PropertyType), std::move(cls), PropertyName, std::move(EditorClass), Registry().Current});
}

const std::vector<TPaletteEntry>& RegisteredComponents() { return Registry().Palette; }

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer) {
    if (!Component) return nullptr;
    const auto& editors = Registry().ComponentEditors;
    // Matches accepts derived classes, so the latest match wins. For example, if a TDataSource
    // editor is registered and then a TComponent editor, a TDataSource gets the TComponent editor.
    for (auto it = editors.rbegin(); it != editors.rend(); ++it)
        if (it->ComponentClass.Matches(*Component)) return it->Editor(Component, Designer);
    return nullptr;
}

std::unique_ptr<TPropertyEditor> GetPropertyEditor(const std::type_info& PropertyType,
                                                   std::vector<TComponent*> Components,
                                                   const std::string& PropertyName, IDesigner* Designer) {
    // Only the first component is checked against the registered class; the others are passed
    // along unchecked.
    if (Components.empty() || !Components.front()) return nullptr;
    const auto& editors = Registry().PropertyEditors;
    for (auto it = editors.rbegin(); it != editors.rend(); ++it) {
        if (it->PropertyType != std::type_index(PropertyType)) continue;
        if (it->ComponentClass && !it->ComponentClass->Matches(*Components.front())) continue;
        // Names compare after UpperCase, so the match ignores case, and an empty registered name
        // matches any property.
        if (!it->PropertyName.empty() && UpperCase(it->PropertyName) != UpperCase(PropertyName)) continue;
        return it->Editor(Designer, std::move(Components), PropertyName);
    }
    return nullptr;
}

// Current is left as is, so an open TRegisteringModule scope still tags registrations made
// afterwards.
void ClearRegistrations() {
    TRegistry& r = Registry();
    r.Palette.clear();
    r.ComponentEditors.clear();
    r.PropertyEditors.clear();
}

// Saving the previous module lets nested scopes restore it, which holds only if the scopes end in
// reverse order of creation.
TRegisteringModule::TRegisteringModule(TModuleId Module) : FPrevious(Registry().Current) {
    Registry().Current = Module;
}

TRegisteringModule::~TRegisteringModule() { Registry().Current = FPrevious; }

void UnregisterModule(TModuleId Module) {
    if (!Module) return;
    TRegistry& r = Registry();
    // erase_if keeps the remaining entries in their original order.
    std::erase_if(r.Palette, [&](const TPaletteEntry& e) { return e.Module == Module; });
    std::erase_if(r.ComponentEditors, [&](const TComponentEditorEntry& e) { return e.Module == Module; });
    std::erase_if(r.PropertyEditors, [&](const TPropertyEditorEntry& e) { return e.Module == Module; });
}

} // namespace vcl
