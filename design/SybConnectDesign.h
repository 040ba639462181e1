// Design-time support of the connection unit: what the designer calls when it
// loads the package (Register), the connection's component editor and the
// About property's editor.
#pragma once

#include <string>

#include "components/SybConnect.h"
#include "vcl/DesignIntf.h"

namespace SybConnect {

// Puts TSybConnect and TSybQuery on the palette page "Kestrel", gives
// TSybConnect its component editor and every TKestrelAbout property the About
// editor.
void Register();

// One verb, "&Options...": the password dialog. Choosing OK writes the edit's
// text through SetPassword (a connected connection logs in again when it
// changed); Cancel, or the connection going away while the dialog is shown,
// changes nothing. Errors (a failed login) reach the caller; the dialog is
// freed in any case.
class TSybConnectEditor : public vcl::TComponentEditor {
public:
    using vcl::TComponentEditor::TComponentEditor;
    void ExecuteVerb(int Index) override;
    std::string GetVerb(int Index) override;
    int GetVerbCount() override;
};

// Shows "About..." and cannot be typed into; its ellipsis button opens the
// About dialog with the edited component's class name.
class TAboutProperty : public vcl::TPropertyEditor {
public:
    using vcl::TPropertyEditor::TPropertyEditor;
    void Edit() override;
    vcl::TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
};

} // namespace SybConnect
