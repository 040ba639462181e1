// The password dialog of the connection's component editor ("&Options...").
#pragma once

#include "components/SybConnect.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace SybConnectPropertyFrm {

// Built from SybConnectPropertyFrm.dfm, which the library carries.
class TSybConnectPropertyForm : public vcl::TForm {
public:
    explicit TSybConnectPropertyForm(vcl::TComponent* AOwner);

    // The published controls, owned by the form (bound by name to what its
    // form file creates).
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

// The unit has nothing to start or end; the package lists it in its order.
void Initialization();
void Finalization();

} // namespace SybConnectPropertyFrm
