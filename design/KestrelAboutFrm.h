// The About dialog the designer opens from the About property of Kestrel's
// components.
#pragma once

#include <string>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace KestrelAboutFrm {

// Where the link buttons lead; the packager sets them at configure time
// (KESTREL_SUPPORT_ADDRESS, KESTREL_WEB_ADDRESS).
const char* SupportAddress();
const char* WebAddress();
// The mail link of "E-Mail to Authors": the support address with the subject
// and body keys, percent-encoded.
std::string MailLink();

// Built from KestrelAboutFrm.dfm, which the library carries.
class TAboutComp : public vcl::TForm {
public:
    explicit TAboutComp(vcl::TComponent* AOwner);

    // The published controls, owned by the form (bound by name to what its
    // form file creates).
    vcl::TBevel* Bevel1 = nullptr;
    vcl::TImage* Image1 = nullptr;
    vcl::TLabel* Label5 = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* VersionLabel = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;
    vcl::TSpeedButton* SpeedButton2 = nullptr;
    vcl::TButton* Button1 = nullptr;

    // Handlers (the form file names them).
    void SpeedButton1Click(vcl::TObject* Sender);
    void SpeedButton2Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
};

// Start: the form and control classes become known to form files; end:
// they are forgotten again.
void Initialization();
void Finalization();

} // namespace KestrelAboutFrm
