#include "design/SybConnectPropertyFrm.h"

namespace SybConnectPropertyFrm {

TSybConnectPropertyForm::TSybConnectPropertyForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    ApplyLayoutInCode(*this);
    DoCreate();
}

void TSybConnectPropertyForm::SetConnection(SybConnect::TSybConnect* Value) {
    if (Value == FConnection) return;
    if (FConnection) RemoveFreeNotification(FConnection);
    FConnection = Value;
    if (FConnection) FreeNotification(FConnection);
}

void TSybConnectPropertyForm::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TForm::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && AComponent == FConnection) {
        FConnection = nullptr;
        if (Modal()) SetModalResult(vcl::mrCancel);
    }
}

void ApplyLayoutInCode(TSybConnectPropertyForm& F) {
    using namespace vcl;
    F.SetName("SybConnectPropertyForm");
    F.SetBounds(192, 107, 289, 99);
    F.SetCaption("TBTSybConnect Options");
    F.SetColor(clBtnFace);
    F.SetFont(TFont{"MS Sans Serif", -11, clWindowText, 0});

    F.Label1 = new TLabel(&F);
    F.Label1->SetName("Label1");
    F.Label1->SetParent(&F);
    F.Label1->SetBounds(10, 15, F.Label1->GetWidth(), F.Label1->GetHeight());
    F.Label1->SetCaption("Password");

    F.ePassword = new TEdit(&F);
    F.ePassword->SetName("ePassword");
    F.ePassword->SetParent(&F);
    F.ePassword->SetBounds(65, 10, 121, 21);
    F.ePassword->SetPasswordChar('*');
    F.ePassword->SetTabOrder(0);

    F.Panel1 = new TPanel(&F);
    F.Panel1->SetName("Panel1");
    F.Panel1->SetParent(&F);
    F.Panel1->SetBounds(0, 47, 281, 25);
    F.Panel1->SetAlign(alBottom);
    F.Panel1->SetBevelOuter(bvNone);
    F.Panel1->SetTabOrder(1);

    F.BitBtn2 = new TBitBtn(&F);
    F.BitBtn2->SetName("BitBtn2");
    F.BitBtn2->SetParent(F.Panel1);
    F.BitBtn2->SetBounds(0, 0, 96, 25);
    F.BitBtn2->SetTabOrder(0);
    F.BitBtn2->SetKind(bkOK);

    F.BitBtn1 = new TBitBtn(&F);
    F.BitBtn1->SetName("BitBtn1");
    F.BitBtn1->SetParent(F.Panel1);
    F.BitBtn1->SetBounds(100, 0, 91, 25);
    F.BitBtn1->SetTabOrder(1);
    F.BitBtn1->SetKind(bkCancel);
}

void Initialization() {}
void Finalization() {}

} // namespace SybConnectPropertyFrm
