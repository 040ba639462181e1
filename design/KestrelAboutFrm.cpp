/*
 * Builds the About dialog from the form text the library carries and gives its two link buttons
 * their actions: one opens a mailto link made of the support address and percent-encoded subject
 * and body keys, the other opens the web address, both through the platform shell. The constructor
 * registers the handlers under the names the form text uses before reading that text, then binds
 * the published fields to the controls it created, and only then runs creation. Initialization and
 * Finalization add and remove the unit's classes in the form class registry through one shared
 * list.
 */
#include "design/KestrelAboutFrm.h"

#include "design/FormTexts.h"
#include "vcl/Platform.h"

#ifndef KESTREL_SUPPORT_ADDRESS
#define KESTREL_SUPPORT_ADDRESS "kestrel@example.org"
#endif
#ifndef KESTREL_WEB_ADDRESS
#define KESTREL_WEB_ADDRESS "https://example.org/kestrel"
#endif

namespace KestrelAboutFrm {

namespace {

// RFC 3986 unreserved characters stay, everything else is %XX.
std::string PercentEncode(const std::string& Text) {
    // Each byte of the string is handled on its own, so a multi-byte character becomes several
    // escapes; a space (0x20) gives hex[2] and hex[0], that is "%20".
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : Text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

} // namespace

const char* SupportAddress() { return KESTREL_SUPPORT_ADDRESS; }
const char* WebAddress() { return KESTREL_WEB_ADDRESS; }

std::string MailLink() {
    // The subject becomes "Letter%20from%20ABOUT%20OF%20Kestrel" and the body
    // "Dear%20authors%21%20", because '!' (0x21) and the spaces are not unreserved.
    return std::string("mailto:") + SupportAddress() + "?Subject=" + PercentEncode("Letter from ABOUT OF Kestrel") +
           "&BODY=" + PercentEncode("Dear authors! ");
}

// The order matters: the handlers must be known when the form text is read, the fields can only be
// bound once the text has created their controls, and DoCreate comes last so that creation code
// sees bound fields.
TAboutComp::TAboutComp(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    RegisterHandler<vcl::TNotifyEvent>("SpeedButton1Click", [this](vcl::TObject* S) { SpeedButton1Click(S); });
    RegisterHandler<vcl::TNotifyEvent>("SpeedButton2Click", [this](vcl::TObject* S) { SpeedButton2Click(S); });
    RegisterHandler<vcl::TNotifyEvent>("FormCreate", [this](vcl::TObject* S) { FormCreate(S); });
    ReadFormText(KestrelAboutFrmFormText);
    BindField(Bevel1, "Bevel1");
    BindField(Image1, "Image1");
    BindField(Label5, "Label5");
    BindField(Label1, "Label1");
    BindField(VersionLabel, "VersionLabel");
    BindField(SpeedButton1, "SpeedButton1");
    BindField(SpeedButton2, "SpeedButton2");
    BindField(Button1, "Button1");
    DoCreate();
}

void TAboutComp::SpeedButton1Click(vcl::TObject*) {
    // The temporary that MailLink returns lives until the end of the full expression, so the c_str
    // pointer stays valid for the whole call.
    vcl::Platform::ShellExecuteA(nullptr, "Open", MailLink().c_str(), nullptr, nullptr, vcl::Platform::SW_SHOW);
}

void TAboutComp::SpeedButton2Click(vcl::TObject*) {
    vcl::Platform::ShellExecuteA(nullptr, "Open", WebAddress(), nullptr, nullptr, vcl::Platform::SW_SHOW);
}

void TAboutComp::FormCreate(vcl::TObject*) {}

namespace {
// A function-local static, built on first use, so Initialization and Finalization work on the same
// list.
vcl::TUnitClasses& UnitClasses() {
    static vcl::TUnitClasses classes;
    return classes;
}
} // namespace

void Initialization() { UnitClasses().Register(vcl::FormClasses()); }
void Finalization() { UnitClasses().UnRegister(); }

} // namespace KestrelAboutFrm
