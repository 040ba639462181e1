/*
 * Registers the package's components and editors with the designer and implements both editors.
 * The connection editor's one verb creates the password dialog, links it and the connection to
 * each other, shows it modally and writes the password back only on OK. A guard object clears the
 * connection's reference to the dialog on every exit, including an exception from SetPassword. The
 * About property editor opens the About dialog captioned with the edited component's class name.
 */
#include "design/SybConnectDesign.h"

#include <memory>

#include "design/KestrelAboutFrm.h"
#include "design/SybConnectPropertyFrm.h"

namespace SybConnect {

void Register() {
    vcl::RegisterComponents("Kestrel", {vcl::ComponentClass<TSybConnect>(), vcl::ComponentClass<TSybQuery>()});
    vcl::RegisterComponentEditor(vcl::ComponentClass<TSybConnect>(), vcl::ComponentEditorClass<TSybConnectEditor>());
    // A null class and an empty name apply this editor to a property of this type on any component
    // class, whatever the property is called.
    vcl::RegisterPropertyEditor(typeid(TKestrelAbout*), nullptr, "", vcl::PropertyEditorClass<TAboutProperty>());
}

int TSybConnectEditor::GetVerbCount() { return 1; }

std::string TSybConnectEditor::GetVerb(int Index) { return Index == 0 ? "&Options..." : ""; }

void TSybConnectEditor::ExecuteVerb(int Index) {
    if (Index != 0) return;
    auto* connection = dynamic_cast<TSybConnect*>(GetComponent());
    if (!connection) return;
    using SybConnectPropertyFrm::TSybConnectPropertyForm;
    auto form = std::make_unique<TSybConnectPropertyForm>(nullptr);
    form->SetConnection(connection);
    connection->SetOptionsForm(form.get());
    // The connection's reference to the dialog goes with the dialog, on every path.
    struct TClearReference {
        TSybConnectPropertyForm& Form;
        ~TClearReference() {
            if (TSybConnect* c = Form.GetConnection(); c && c->GetOptionsForm() == &Form) c->SetOptionsForm(nullptr);
        }
    } clear{*form};
    form->ePassword->SetText(connection->GetPassword());
    if (form->ShowModal() != vcl::mrOk) return;
    // Gone while the dialog was shown: there is nothing to write to.
    connection = form->GetConnection();
    if (!connection) return;
    connection->SetOptionsForm(nullptr);
    connection->SetPassword(form->ePassword->GetText());
}

vcl::TPropertyAttributes TAboutProperty::GetAttributes() { return vcl::paDialog | vcl::paReadOnly; }

std::string TAboutProperty::GetValue() { return "About..."; }

void TAboutProperty::Edit() {
    auto form = std::make_unique<KestrelAboutFrm::TAboutComp>(vcl::Application());
    form->VersionLabel->SetCaption("Version 1.3");
    // GetComponent(0) is the first component the property is being edited on; its class name
    // replaces the form file's caption.
    form->Label1->SetCaption(vcl::ClassNameOf(*GetComponent(0)));
    form->ShowModal();
}

} // namespace SybConnect
