// The design-time registry: registrations belong to the module whose scope is
// open, and dropping a module's takes out those and nothing else, so the
// lookups fall back to what was registered before it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/DesignIntf.h"

namespace {

class TPlain : public vcl::TComponent {
public:
    using vcl::TComponent::TComponent;
};
class TSpecial : public TPlain {
public:
    using TPlain::TPlain;
};

class THostEditor : public vcl::TComponentEditor {
public:
    using vcl::TComponentEditor::TComponentEditor;
};
class TModuleEditor : public vcl::TComponentEditor {
public:
    using vcl::TComponentEditor::TComponentEditor;
};
class THostProperty : public vcl::TPropertyEditor {
public:
    using vcl::TPropertyEditor::TPropertyEditor;
};
class TModuleProperty : public vcl::TPropertyEditor {
public:
    using vcl::TPropertyEditor::TPropertyEditor;
};

const char ModuleA = 0, ModuleB = 0, ModuleC = 0;

// "Page/Class" for each palette entry, with "@A"/"@B" for a module's.
std::string Palette() {
    std::string text;
    for (const vcl::TPaletteEntry& e : vcl::RegisteredComponents())
        text += e.Page + "/" + e.ComponentClass.ClassName +
                (e.Module == &ModuleA ? "@A" : e.Module == &ModuleB ? "@B" : e.Module ? "@?" : "") + ";";
    return text;
}

// The class names of the editors a TSpecial gets, "-" for none.
std::string Editors() {
    TSpecial component(nullptr);
    auto editor = vcl::GetComponentEditor(&component, nullptr);
    auto property = vcl::GetPropertyEditor(typeid(int), {&component}, "Size", nullptr);
    return (editor ? vcl::ClassNameOf(*editor) : "-") + " " + (property ? vcl::ClassNameOf(*property) : "-");
}

TEST(DesignRegistry, UnregisterModuleDropsOnlyWhatThatModuleRegistered) {
    vcl::ClearRegistrations();
    vcl::RegisterComponents("Host", {vcl::ComponentClass<TPlain>()});
    vcl::RegisterComponentEditor(vcl::ComponentClass<TPlain>(), vcl::ComponentEditorClass<THostEditor>());
    vcl::RegisterPropertyEditor(typeid(int), nullptr, "", vcl::PropertyEditorClass<THostProperty>());
    {
        vcl::TRegisteringModule a(&ModuleA);
        vcl::RegisterComponents("A", {vcl::ComponentClass<TSpecial>()});
        {
            // Nested: B's, and A's again once B's scope has closed.
            vcl::TRegisteringModule b(&ModuleB);
            vcl::RegisterComponents("B", {vcl::ComponentClass<TPlain>()});
        }
        vcl::RegisterComponents("A", {vcl::ComponentClass<TPlain>()});
        vcl::RegisterComponentEditor(vcl::ComponentClass<TSpecial>(), vcl::ComponentEditorClass<TModuleEditor>());
        vcl::RegisterPropertyEditor(typeid(int), nullptr, "size", vcl::PropertyEditorClass<TModuleProperty>());
    }
    vcl::RegisterComponents("Host", {vcl::ComponentClass<TSpecial>()});
    EXPECT_EQ(Palette(), "Host/TPlain;A/TSpecial@A;B/TPlain@B;A/TPlain@A;Host/TSpecial;");
    EXPECT_EQ(Editors(), "TModuleEditor TModuleProperty");

    // No module, and a module that registered nothing: nothing changes.
    vcl::UnregisterModule(nullptr);
    vcl::UnregisterModule(&ModuleC);
    EXPECT_EQ(Palette(), "Host/TPlain;A/TSpecial@A;B/TPlain@B;A/TPlain@A;Host/TSpecial;");

    vcl::UnregisterModule(&ModuleA);
    EXPECT_EQ(Palette(), "Host/TPlain;B/TPlain@B;Host/TSpecial;");
    EXPECT_EQ(Editors(), "THostEditor THostProperty");
    vcl::UnregisterModule(&ModuleA);
    EXPECT_EQ(Palette(), "Host/TPlain;B/TPlain@B;Host/TSpecial;");

    vcl::UnregisterModule(&ModuleB);
    EXPECT_EQ(Palette(), "Host/TPlain;Host/TSpecial;");
    EXPECT_EQ(Editors(), "THostEditor THostProperty");
    vcl::ClearRegistrations();
}

} // namespace
