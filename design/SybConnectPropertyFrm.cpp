/*
 * Builds the password dialog from its form text and follows the edited connection through free
 * notification. When that connection is destroyed, the form drops its pointer and, if it is shown
 * modally, closes with mrCancel, which lets the component editor leave a freed connection
 * untouched.
 */
#include "design/SybConnectPropertyFrm.h"

#include "design/FormTexts.h"

namespace SybConnectPropertyFrm {

TSybConnectPropertyForm::TSybConnectPropertyForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    ReadFormText(SybConnectPropertyFrmFormText);
    BindField(ePassword, "ePassword");
    BindField(Label1, "Label1");
    BindField(Panel1, "Panel1");
    BindField(BitBtn1, "BitBtn1");
    BindField(BitBtn2, "BitBtn2");
    DoCreate();
}

void TSybConnectPropertyForm::SetConnection(SybConnect::TSybConnect* Value) {
    // Returning on the same value keeps the free notification from being removed and added again
    // for nothing.
    if (Value == FConnection) return;
    if (FConnection) RemoveFreeNotification(FConnection);
    FConnection = Value;
    if (FConnection) FreeNotification(FConnection);
}

void TSybConnectPropertyForm::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    // The base class runs first so the form's own handling of a removed component happens before
    // the connection pointer is cleared.
    vcl::TForm::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && AComponent == FConnection) {
        FConnection = nullptr;
        if (Modal()) SetModalResult(vcl::mrCancel);
    }
}

void Initialization() {}
void Finalization() {}

} // namespace SybConnectPropertyFrm
