// The dialogs are built from the form files the library carries: every
// setting of the files reaches the controls (pictures decoded to the artwork
// they were made from, handlers bound by name, published fields bound to the
// controls), and a faulty form text read the same way raises naming the fault
// and leaves no control behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "design/KestrelAboutFrm.h"
#include "design/SybConnectPropertyFrm.h"
#include "tests/forms/GuiFixture.h"
#include "tests/forms/KestrelArt.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace FormsTests {
namespace {

using namespace vcl;

// Two pictures match when their widths, heights and raw RGB data are equal; nothing else about the
// picture is compared.
bool SamePixels(const TPicture& A, const TPicture& B) {
    return A.Width() == B.Width() && A.Height() == B.Height() && A.Rgb() == B.Rgb();
}

class FormFileTest : public GuiTest {};

// The password dialog built from its form file must show every setting the file gives, down to tab
// order and modal results.
TEST_F(FormFileTest, PasswordDialogTakesEverySettingOfItsFormFile) {
    SybConnectPropertyFrm::TSybConnectPropertyForm form(nullptr);
    EXPECT_EQ(form.GetName(), "SybConnectPropertyForm");
    EXPECT_EQ(form.GetCaption(), "TBTSybConnect Options");
    EXPECT_EQ(form.GetColor(), clBtnFace);
    EXPECT_EQ(form.GetFont(), (TFont{"MS Sans Serif", -11, clWindowText, 0}));
    // Five owned components: the edit, the label, the panel and the two buttons checked below. Any
    // extra component read from the file breaks this count.
    EXPECT_EQ(form.ComponentCount(), 5);
    // Every published field must be bound; the ASSERT stops the test before the dereferences below
    // can touch a null field.
    ASSERT_TRUE(form.ePassword && form.Label1 && form.Panel1 && form.BitBtn1 && form.BitBtn2);
    EXPECT_EQ(form.ePassword->GetName(), "ePassword");
    EXPECT_EQ(form.ePassword->GetPasswordChar(), '*');
    EXPECT_EQ(form.ePassword->GetTabOrder(), 0);
    EXPECT_EQ(form.Label1->GetCaption(), "Password");
    EXPECT_EQ(form.Label1->GetFont(), form.GetFont());  // ParentFont
    EXPECT_EQ(form.Panel1->GetAlign(), alBottom);
    EXPECT_EQ(form.Panel1->GetBevelOuter(), bvNone);
    EXPECT_EQ(form.Panel1->GetTabOrder(), 1);
    // Both buttons have Panel1 as their parent, although the form owns them.
    for (auto* b : {form.BitBtn1, form.BitBtn2}) EXPECT_EQ(b->GetParent(), form.Panel1) << b->GetName();
    EXPECT_EQ(form.BitBtn2->GetKind(), bkOK);
    EXPECT_EQ(form.BitBtn2->GetCaption(), "OK");
    EXPECT_EQ(form.BitBtn2->GetModalResult(), mrOk);
    EXPECT_TRUE(form.BitBtn2->GetDefault());
    EXPECT_EQ(form.BitBtn1->GetKind(), bkCancel);
    EXPECT_EQ(form.BitBtn1->GetModalResult(), mrCancel);
    EXPECT_TRUE(form.BitBtn1->GetCancel());
    // A bound field turns null when its control goes.
    delete form.Label1;
    EXPECT_EQ(form.Label1, nullptr);
}

// The About dialog's form file gives its border, position, client size, fonts, pictures and
// handler bindings.
TEST_F(FormFileTest, AboutDialogTakesEverySettingOfItsFormFile) {
    KestrelAboutFrm::TAboutComp form(nullptr);
    EXPECT_EQ(form.GetName(), "AboutComp");
    EXPECT_EQ(form.GetBorderStyle(), bsDialog);
    EXPECT_EQ(form.GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form.GetPosition(), poScreenCenter);
    EXPECT_EQ(form.ClientWidth(), 341);
    EXPECT_EQ(form.ClientHeight(), 251);
    // OnCreate is bound, and the handler's name FormCreate is kept so the form can be written back
    // with it.
    EXPECT_TRUE(form.OnCreate);
    EXPECT_EQ(form.EventHandlerName("OnCreate"), "FormCreate");
    // Eight components: Bevel1, Image1, Label5, Label1, VersionLabel, the two speed buttons and
    // Button1.
    EXPECT_EQ(form.ComponentCount(), 8);
    EXPECT_EQ(form.Bevel1->GetShape(), bsFrame);
    EXPECT_TRUE(form.Image1->GetCenter());
    // The picture decoded from the form file must equal KestrelLogo pixel for pixel.
    EXPECT_TRUE(SamePixels(form.Image1->GetPicture(), KestrelAboutFrm::KestrelLogo()));
    EXPECT_FALSE(form.Label5->GetAutoSize());
    EXPECT_EQ(form.Label5->GetAlignment(), taCenter);
    EXPECT_TRUE(form.Label5->GetWordWrap());
    EXPECT_EQ(form.Label5->GetFont(), (TFont{"Arial", -15, clNavy, fsBold}));
    EXPECT_EQ(form.Label1->GetFont(), (TFont{"Arial", -19, clBlack, fsBold}));
    // VersionLabel shares the form's font, while Label1 and Label5 carry fonts of their own.
    EXPECT_EQ(form.VersionLabel->GetFont(), form.GetFont());
    struct TLink {
        TSpeedButton* Button;
        TPicture Glyph;
        const char* Handler;
    } links[] = {{form.SpeedButton1, KestrelAboutFrm::MailGlyph(), "SpeedButton1Click"},
                 {form.SpeedButton2, KestrelAboutFrm::WebGlyph(), "SpeedButton2Click"}};
    // Both link buttons share the flat style, two glyphs per image and a spacing of 50. They
    // differ only in their glyph and handler.
    for (const TLink& l : links) {
        EXPECT_TRUE(l.Button->GetFlat());
        EXPECT_EQ(l.Button->GetNumGlyphs(), 2);
        EXPECT_EQ(l.Button->GetSpacing(), 50);
        EXPECT_TRUE(SamePixels(l.Button->GetGlyph(), l.Glyph)) << l.Handler;
        EXPECT_TRUE(l.Button->OnClick);
        EXPECT_EQ(l.Button->EventHandlerName("OnClick"), l.Handler);
    }
    EXPECT_EQ(form.Button1->GetCaption(), "OK");
    EXPECT_EQ(form.Button1->GetModalResult(), mrOk);
    EXPECT_EQ(form.Button1->GetTabOrder(), 0);
}

// A form read from a text the way the dialogs read theirs.
class TTextForm : public TForm {
public:
    // "Clicked" is registered before reading, so a form text may name it as a handler. Binding
    // Edit to Edit1 is optional, so a bare form that has no Edit1 can still be built.
    TTextForm(const std::string& Text, bool Bind) : TForm(nullptr) {
        RegisterHandler<TNotifyEvent>("Clicked", [](TObject*) {});
        ReadFormText(Text);
        if (Bind) BindField(Edit, "Edit1");
    }
    // Bound to the control named Edit1 when Bind is set; otherwise it stays nullptr.
    TEdit* Edit = nullptr;
    using TForm::ReadFormText;
};

// A minimal valid text with one TEdit named Edit1 and Left 1, read before any faulty text is
// tried.
const char* const GoodForm = R"(object F: TTextForm
  Caption = 'x'
  object Edit1: TEdit
    Left = 1
  end
end
)";

TEST_F(FormFileTest, AFaultyFormRaisesNamingTheFaultAndLeavesNothing) {
    // Each case breaks one rule: an unknown class, an unknown property, a bad enumeration value, a
    // bad colour, a multi-character PasswordChar, an unknown handler, a control inside a label,
    // malformed picture data, malformed glyph data and an out-of-range NumGlyphs. Expected is
    // matched as a substring of the message.
    struct TCase {
        const char* Text;
        const char* Expected;  // a part of the message
    } cases[] = {
        {"object F: TTextForm\n  object Edit1: TNoSuchEdit\n  end\nend\n", "line 2: Class TNoSuchEdit not found"},
        {"object F: TTextForm\n  object Edit1: TEdit\n    Colour = clRed\n  end\nend\n", "Property Colour does not exist"},
        {"object F: TTextForm\n  object Edit1: TEdit\n    Align = alMiddle\n  end\nend\n", "alMiddle is not a valid value"},
        {"object F: TTextForm\n  object Edit1: TEdit\n    Color = clPlaid\n  end\nend\n", "clPlaid is not a colour"},
        {"object F: TTextForm\n  object Edit1: TEdit\n    PasswordChar = '**'\n  end\nend\n", "'**' is not a single character"},
        {"object F: TTextForm\n  object Edit1: TEdit\n    OnChange = Nowhere\n  end\nend\n", "Handler Nowhere"},
        {"object F: TTextForm\n  object Edit1: TEdit\n  end\n  object L: TLabel\n    object M: TLabel\n    end\n  end\nend\n",
         "Control M cannot be placed inside L"},
        {"object F: TTextForm\n  object Edit1: TEdit\n  end\n  object I: TImage\n    Picture.Data = {0454657874}\n  end\nend\n",
         "Picture data of class \"Text\""},
        {"object F: TTextForm\n  object Edit1: TEdit\n  end\n  object B: TSpeedButton\n    Glyph.Data = {FF000000}\n  end\nend\n",
         "Glyph data gives 255 bytes"},
        {"object F: TTextForm\n  object Edit1: TEdit\n  end\n  object B: TSpeedButton\n    NumGlyphs = 9\n  end\nend\n",
         "9 is out of range"},
    };
    // The good text must read and bind first, so a failure below comes from the faulty text and
    // not from the reader itself.
    TTextForm form(GoodForm, true);
    ASSERT_NE(form.Edit, nullptr);
    EXPECT_EQ(form.Edit->GetLeft(), 1);
    for (const TCase& c : cases) {
        // A fresh, empty form for each case, so a control left over by one case cannot mask the
        // fault in another.
        TTextForm bare("object F: TTextForm\nend\n", false);
        try {
            bare.ReadFormText(c.Text);
            // Reached only when ReadFormText returned without throwing.
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const EFormError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
        // After the throw the form owns and parents nothing. Controls read before the fault count
        // too, such as Edit1 in the later cases that fail after it.
        EXPECT_EQ(bare.ComponentCount(), 0) << c.Text;
        EXPECT_EQ(bare.ControlCount(), 0) << c.Text;
        // The same text through a constructor: it fails whole.
        EXPECT_THROW(TTextForm(c.Text, true), EFormError) << c.Text;
    }
    // A form file without the control a published field names, or with
    // another class under its name.
    struct TFieldCase {
        const char* Text;
        const char* Expected;
    } fields[] = {
        {"object F: TTextForm\nend\n", "has no TEdit named Edit1"},
        {"object F: TTextForm\n  object Edit1: TLabel\n  end\nend\n", "makes Edit1 a TLabel, not a TEdit"},
    };
    // These texts read without fault, so the error comes from binding the Edit field: a missing
    // Edit1, or an Edit1 of the wrong class. It is caught as EReadError.
    for (const TFieldCase& c : fields) {
        try {
            // The constructor throws, so f is never used after a failed read.
            TTextForm f(c.Text, true);
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
    }
}

// What a dialog's form holds is written back as a form file and reads into
// a plain form the same.
TEST_F(FormFileTest, ADialogWrittenAndReadBackKeepsItsSettings) {
    KestrelAboutFrm::TAboutComp about(nullptr);
    // The dialog is written as it stands after construction, giving the text the copy is read
    // from.
    const std::string text = WriteComponentText(&about);
    // The copy is a plain form with the same handlers.
    TForm copy(nullptr);
    // The copy registers handlers under the same three names; otherwise reading the OnCreate and
    // OnClick lines would fail, as an unknown handler does.
    for (const char* h : {"SpeedButton1Click", "SpeedButton2Click", "FormCreate"})
        copy.RegisterHandler<TNotifyEvent>(h, [](TObject*) {});
    ReadComponentText(text, &copy);
    // Writing the copy must give the same text again, so reading back lost no setting and added
    // none.
    EXPECT_EQ(WriteComponentText(&copy), text);
    auto* image = dynamic_cast<TImage*>(copy.FindComponent("Image1"));
    ASSERT_NE(image, nullptr);
    // The picture data survives the round trip pixel for pixel.
    EXPECT_TRUE(SamePixels(image->GetPicture(), about.Image1->GetPicture()));
    EXPECT_EQ(copy.ClientWidth(), 341);
    EXPECT_EQ(dynamic_cast<TLabel*>(copy.FindComponent("Label5"))->GetFont(), about.Label5->GetFont());
}

} // namespace
} // namespace FormsTests
