// The password dialog of the connection's component editor ("&Options...").
#pragma once

#include "components/SybConnect.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace SybConnectPropertyFrm {

class TSybConnectPropertyForm : public vcl::TForm {
public:
    explicit TSybConnectPropertyForm(vcl::TComponent* AOwner);

    // The published controls, owned by the form.
    vcl::TEdit* ePassword = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TBitBtn* BitBtn1 = nullptr;
    vcl::TBitBtn* BitBtn2 = nullptr;

    // The connection being edited. The form hears when it is destroyed: the
    // reference turns null and a dialog that is shown closes as cancelled.
    SybConnect::TSybConnect* GetConnection() const { return FConnection; }
    void SetConnection(SybConnect::TSybConnect* Value);

protected:
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    SybConnect::TSybConnect* FConnection = nullptr;
};

// Sets what SybConnectPropertyFrm.dfm gives the form. It stands in for
// reading that form file until forms are read from form files; the two are
// kept in step by a test.
void ApplyLayoutInCode(TSybConnectPropertyForm& Form);

// The unit has nothing to start or end; the package lists it in its order.
void Initialization();
void Finalization();

} // namespace SybConnectPropertyFrm
