// The layout of KestrelAboutFrm.dfm, set in code until form files are read.
// Change both together: a test compares them.
#include "design/KestrelAboutFrm.h"
#include "design/KestrelArt.h"

namespace KestrelAboutFrm {

namespace {

// Creates a control with the form as its owner, so the form frees it. The name is set before the
// parent so the control is already findable by name when it joins the parent.
template <class T>
T* Place(TAboutComp& Form, vcl::TWinControl& Parent, const char* Name) {
    auto* control = new T(&Form);
    control->SetName(Name);
    control->SetParent(&Parent);
    return control;
}

} // namespace

// Sets the same properties as the form file, in code. Handlers are wired as lambdas that capture F
// by reference, which holds because F owns every control it creates here.
void ApplyLayoutInCode(TAboutComp& F) {
    using namespace vcl;
    F.SetName("AboutComp");
    // Only moves the form and keeps its current size, since the client height and width set below
    // then decide its real extent.
    F.SetBounds(200, 108, F.GetWidth(), F.GetHeight());
    F.SetBorderIcons(biSystemMenu);
    F.SetBorderStyle(bsDialog);
    F.SetCaption("About...");
    F.SetClientHeight(251);
    F.SetClientWidth(341);
    F.SetColor(clBtnFace);
    F.SetFont(TFont{"MS Sans Serif", -11, clWindowText, 0});
    F.SetPosition(poScreenCenter);
    F.OnCreate = [&F](TObject* Sender) { F.FormCreate(Sender); };

    F.Bevel1 = Place<TBevel>(F, F, "Bevel1");
    F.Bevel1->SetBounds(8, 8, 329, 209);
    F.Bevel1->SetShape(bsFrame);

    F.Image1 = Place<TImage>(F, F, "Image1");
    F.Image1->SetBounds(16, 16, 105, 33);
    F.Image1->SetCenter(true);
    F.Image1->SetPicture(KestrelLogo());

    F.Label5 = Place<TLabel>(F, F, "Label5");
    // Turning off AutoSize keeps the 208-pixel width of the bounds, so the centered, word-wrapped
    // caption breaks inside that box instead of resizing the label.
    F.Label5->SetAutoSize(false);
    F.Label5->SetBounds(121, 16, 208, 41);
    F.Label5->SetAlignment(taCenter);
    F.Label5->SetCaption("Kestrel");
    F.Label5->SetFont(TFont{"Arial", -15, clNavy, fsBold});
    F.Label5->SetWordWrap(true);

    F.Label1 = Place<TLabel>(F, F, "Label1");
    // Only the position comes from here; width and height are passed back unchanged, so the label
    // keeps the size it takes from its caption.
    F.Label1->SetBounds(23, 66, F.Label1->GetWidth(), F.Label1->GetHeight());
    F.Label1->SetCaption("TSybConnect");
    F.Label1->SetFont(TFont{"Arial", -19, clBlack, fsBold});

    F.VersionLabel = Place<TLabel>(F, F, "VersionLabel");
    F.VersionLabel->SetBounds(192, 71, F.VersionLabel->GetWidth(), F.VersionLabel->GetHeight());
    F.VersionLabel->SetCaption("Version");

    F.SpeedButton1 = Place<TSpeedButton>(F, F, "SpeedButton1");
    F.SpeedButton1->SetBounds(24, 140, 297, 22);
    F.SpeedButton1->SetCaption("E-Mail to Authors");
    F.SpeedButton1->SetFlat(true);
    F.SpeedButton1->SetGlyph(MailGlyph());
    // Two glyphs means the bitmap holds two images side by side, the second used when the button
    // is disabled.
    F.SpeedButton1->SetNumGlyphs(2);
    F.SpeedButton1->SetSpacing(50);
    F.SpeedButton1->OnClick = [&F](TObject* Sender) { F.SpeedButton1Click(Sender); };

    F.SpeedButton2 = Place<TSpeedButton>(F, F, "SpeedButton2");
    F.SpeedButton2->SetBounds(24, 164, 297, 22);
    F.SpeedButton2->SetCaption("Get new virsion");
    F.SpeedButton2->SetFlat(true);
    F.SpeedButton2->SetGlyph(WebGlyph());
    F.SpeedButton2->SetNumGlyphs(2);
    F.SpeedButton2->SetSpacing(50);
    F.SpeedButton2->OnClick = [&F](TObject* Sender) { F.SpeedButton2Click(Sender); };

    F.Button1 = Place<TButton>(F, F, "Button1");
    F.Button1->SetBounds(264, 224, 75, 25);
    F.Button1->SetCaption("OK");
    // A ModalResult of mrOk makes a click close the modal dialog with that result, and tab order 0
    // gives this button the first focus.
    F.Button1->SetModalResult(mrOk);
    F.Button1->SetTabOrder(0);
}

} // namespace KestrelAboutFrm
