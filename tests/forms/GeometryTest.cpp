// The two dialogs as real windows: each control where its layout table puts
// it, read back from the toolkit, and a screenshot of each kept in the build
// tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "design/KestrelAboutFrm.h"
#include "design/SybConnectPropertyFrm.h"
#include "tests/forms/GuiFixture.h"
#include "vcl/FormsTesting/FormsTesting.h"

namespace FormsTests {
namespace {

using vcl::TRect;
namespace FT = vcl::FormsTesting;

// One control and the rectangle expected for it, compared with the bounds the toolkit reports for
// its widget.
struct TPlaced {
    const vcl::TControl* Control;
    TRect Expected;  // in the form's client area
};

class GeometryTest : public GuiTest {};

TEST_F(GeometryTest, PasswordDialogOpensWithTheLayoutsGeometry) {
    SybConnectPropertyFrm::TSybConnectPropertyForm form(nullptr);
    EXPECT_EQ(form.GetWidth(), 289);
    EXPECT_EQ(form.GetHeight(), 99);
    // A sizeable frame: 4 pixels around, a 19-pixel caption.
    const int cw = 289 - 8, ch = 99 - 27;
    // Set only inside the shown callback, so the test fails if the checks never ran.
    bool checked = false;
    FT::WhenShown(form, [&] {
        EXPECT_EQ(FT::WindowBounds(form).Width, cw);
        EXPECT_EQ(FT::WindowBounds(form).Height, ch);
        TRect label = FT::WidgetBounds(*form.Label1);
        // The label's width depends on the font, so only its position is fixed and its width must
        // just be positive.
        EXPECT_EQ(label.Left, 10);
        EXPECT_EQ(label.Top, 15);
        EXPECT_GT(label.Width, 0);
        // The buttons sit on Panel1, yet their rows are in client-area coordinates: their top
        // equals the panel's, 72 - 25 = 47.
        const TPlaced table[] = {
            {form.ePassword, {65, 10, 121, 21}},
            // Aligned to the bottom, the full client width.
            {form.Panel1, {0, ch - 25, cw, 25}},
            {form.BitBtn2, {0, ch - 25, 96, 25}},
            {form.BitBtn1, {100, ch - 25, 91, 25}},
        };
        for (const TPlaced& p : table) {
            TRect got = FT::WidgetBounds(*p.Control);
            EXPECT_EQ(got, p.Expected) << p.Control->GetName() << ": " << got.Left << "," << got.Top << " "
                                       << got.Width << "x" << got.Height;
        }
        // The password box opens with no text shown.
        EXPECT_EQ(FT::ShownText(*form.ePassword), "");
        FT::SaveScreenshot(form, ScreenshotPath("SybConnectPropertyForm"));
        checked = true;
        form.SetModalResult(vcl::mrCancel);
    });
    EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
    EXPECT_TRUE(checked);
    // The screenshot taken while the dialog was up must exist and hold more than 100 bytes.
    EXPECT_TRUE(std::filesystem::file_size(ScreenshotPath("SybConnectPropertyForm")) > 100);
}

TEST_F(GeometryTest, AboutDialogOpensCentredWithTheLayoutsGeometry) {
    KestrelAboutFrm::TAboutComp form(nullptr);
    EXPECT_EQ(form.ClientWidth(), 341);
    EXPECT_EQ(form.ClientHeight(), 251);
    bool checked = false;
    FT::WhenShown(form, [&] {
        TRect window = FT::WindowBounds(form);
        EXPECT_EQ(window.Width, 341);
        EXPECT_EQ(window.Height, 251);
        // Centred on the 1024x768 screen, frame included (a dialog's frame is
        // 3 pixels around and a 19-pixel caption).
        const int outerW = 341 + 6, outerH = 251 + 25;
        // Worked: the outer size is 347x276, so (1024 - 347) / 2 = 338 puts the client's Left at
        // 341. Likewise (768 - 276) / 2 = 246 puts its Top at 268, 22 pixels below the frame for a
        // caption of 19 plus a 3-pixel border.
        EXPECT_EQ(window.Left - 3, (1024 - outerW) / 2);
        EXPECT_EQ(window.Top - 22, (768 - outerH) / 2);
        const TPlaced table[] = {
            {form.Bevel1, {8, 8, 329, 209}},        {form.Image1, {16, 16, 105, 33}},
            {form.Label5, {121, 16, 208, 41}},      {form.SpeedButton1, {24, 140, 297, 22}},
            {form.SpeedButton2, {24, 164, 297, 22}}, {form.Button1, {264, 224, 75, 25}},
        };
        for (const TPlaced& p : table) {
            TRect got = FT::WidgetBounds(*p.Control);
            EXPECT_EQ(got, p.Expected) << p.Control->GetName() << ": " << got.Left << "," << got.Top << " "
                                       << got.Width << "x" << got.Height;
        }
        // For the two labels only the position is checked: the widget's Left and Top must equal
        // the control's own values.
        for (const vcl::TControl* label : {static_cast<vcl::TControl*>(form.Label1), static_cast<vcl::TControl*>(form.VersionLabel)}) {
            TRect got = FT::WidgetBounds(*label);
            EXPECT_EQ(got.Left, label->GetLeft());
            EXPECT_EQ(got.Top, label->GetTop());
        }
        EXPECT_EQ(FT::WidgetBounds(*form.Label1).Left, 23);
        EXPECT_EQ(FT::WidgetBounds(*form.Label1).Top, 66);
        EXPECT_EQ(FT::WidgetBounds(*form.VersionLabel).Left, 192);
        EXPECT_EQ(FT::WidgetBounds(*form.VersionLabel).Top, 71);
        FT::SaveScreenshot(form, ScreenshotPath("AboutComp"));
        checked = true;
        form.SetModalResult(vcl::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), vcl::mrOk);
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace FormsTests
