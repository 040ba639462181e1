// Forms themselves as real windows: how a modal loop ends, what handlers may
// do while it runs, the Tab order, and alignment.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/forms/GuiFixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/FormsTesting/FormsTesting.h"
#include "vcl/StdCtrls.h"

namespace FormsTests {
namespace {

using namespace vcl;
namespace FT = vcl::FormsTesting;

class FormTest : public GuiTest {};

// Closing the window through its frame gives mrCancel, even though a button carries mrOk. The same
// form can then be shown modally again.
TEST_F(FormTest, ClosingTheWindowEndsShowModalWithCancel) {
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetModalResult(mrOk);
    // Queued to run once the window is up, because ShowModal does not return until its loop ends.
    FT::WhenShown(form, [&] { FT::CloseWindow(form); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.Showing());
    // Shown again, a button's result ends it.
    FT::WhenShown(form, [&] { FT::Click(*ok); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

// The click handler deletes the form while its loop runs, and ShowModal still returns mrCancel.
TEST_F(FormTest, AHandlerMayFreeTheFormItRunsOn) {
    // On the heap because the handler deletes it; the button is owned by the form and goes with
    // it.
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->OnClick = [form](TObject*) { delete form; };
    FT::WhenShown(*form, [button] { FT::Click(*button); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

// An exception from a click handler reaches Application()->OnException and the modal loop keeps
// running, so the later OK click still ends it with mrOk.
TEST_F(FormTest, AHandlersExceptionIsReportedAndTheDialogGoesOn) {
    TForm form(nullptr);
    auto* fails = new TButton(&form);
    fails->SetParent(&form);
    fails->SetBounds(0, 0, 75, 25);
    fails->OnClick = [](TObject*) { throw Exception("handler failed"); };
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetBounds(100, 0, 75, 25);
    ok->SetModalResult(mrOk);
    std::string reported;
    // Reset to nullptr after ShowModal, so the lambda capturing reported does not outlive this
    // test.
    Application()->OnException = [&](TObject*, const std::exception& e) { reported = e.what(); };
    FT::WhenShown(form, [&] {
        FT::Click(*fails);
        FT::Click(*ok);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    Application()->OnException = nullptr;
    EXPECT_EQ(reported, "handler failed");
}

TEST_F(FormTest, ShowModalOnAShownFormRaises) {
    TForm form(nullptr);
    std::string raised;
    FT::WhenShown(form, [&] {
        try {
            // A second ShowModal on the already shown form throws. The exception is caught here so
            // the outer loop can still be ended.
            form.ShowModal();
        } catch (const std::exception& e) {
            raised = e.what();
        }
        // Ends the outer ShowModal with mrOk.
        form.SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(raised, "Cannot make a visible window modal");
}

TEST_F(FormTest, TabMovesTheFocusInTabOrder) {
    TForm form(nullptr);
    // Created and placed in another order than their tab order: by creation,
    // Tab would go from First to Third.
    auto* second = new TEdit(&form);
    auto* first = new TEdit(&form);
    auto* third = new TEdit(&form);
    int top = 0;
    // Each edit gets its tab order before it is parented. Tops step by 30, giving 30, 60 and 90,
    // so no edit covers another.
    for (auto [edit, name, order] : {std::tuple{second, "Second", 1}, {first, "First", 0}, {third, "Third", 2}}) {
        edit->SetName(name);
        edit->SetTabOrder(order);
        edit->SetParent(&form);
        edit->SetTop(top += 30);
    }
    EXPECT_EQ(first->GetTabOrder(), 0);
    EXPECT_EQ(second->GetTabOrder(), 1);
    EXPECT_EQ(third->GetTabOrder(), 2);
    std::string focus;
    FT::WhenShown(form, [&] {
        // The click gives First the focus; each check waits until queued input has been handled
        // before reading the focus.
        FT::Click(*first);
        FT::AfterInput([&] {
            EXPECT_TRUE(FT::HasFocus(*first));
            // One Tab from First must reach Second, with tab order 1, not Third, which follows
            // First in creation order.
            FT::PressKey("Tab");
            FT::AfterInput([&] {
                focus = FT::HasFocus(*second) ? "Second" : FT::HasFocus(*third) ? "Third" : "other";
                form.SetModalResult(mrOk);
            });
        });
    });
    form.ShowModal();
    EXPECT_EQ(focus, "Second");
}

TEST_F(FormTest, BottomAlignedPanelFollowsTheClientArea) {
    TForm form(nullptr);
    form.SetBorderStyle(bsDialog);
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetHeight(25);
    panel->SetAlign(alBottom);
    // With a 200x100 client and a panel 25 high, bottom alignment puts its top at 100 - 25 = 75
    // across the full width of 200.
    EXPECT_EQ((TRect{panel->GetLeft(), panel->GetTop(), panel->GetWidth(), panel->GetHeight()}), (TRect{0, 75, 200, 25}));
    // Resizing the client re-aligns the panel: top 150 - 25 = 125 and width 300, both in the
    // control's own values and in the toolkit's widget.
    form.SetClientHeight(150);
    form.SetClientWidth(300);
    EXPECT_EQ((TRect{panel->GetLeft(), panel->GetTop(), panel->GetWidth(), panel->GetHeight()}), (TRect{0, 125, 300, 25}));
    EXPECT_EQ(FT::WidgetBounds(*panel), (TRect{0, 125, 300, 25}));
    // The outer size adds the bsDialog frame: 300 + 6 = 306 wide and 150 + 25 = 175 high.
    EXPECT_EQ(form.GetWidth(), 306);
    EXPECT_EQ(form.GetHeight(), 175);
}

TEST_F(FormTest, ControlsOutliveAParentThatDoesNotOwnThem) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    label->SetCaption("still here");
    // The form owns the label, so deleting the panel only unparents the label and does not free
    // it.
    delete panel;
    EXPECT_EQ(label->GetParent(), nullptr);
    // Zero, because the panel was the form's only child control.
    EXPECT_EQ(form.ControlCount(), 0);
    label->SetParent(&form);
    EXPECT_EQ(form.ControlCount(), 1);
    // Once parented to the form again, the label's widget starts at the client's left edge.
    EXPECT_EQ(FT::WidgetBounds(*label).Left, 0);
    FT::WhenShown(form, [&] { form.SetModalResult(mrOk); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST_F(FormTest, BadValuesRaiseNamingThem) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetName("Edit1");
    edit->SetParent(&form);
    // The inner try checks the exact message and rethrows, so that EXPECT_THROW can check the
    // type.
    EXPECT_THROW(
        try { edit->SetBounds(0, 0, -1, 10); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid size -1x10 for control \"Edit1\"");
            throw;
        },
        Exception);
    auto* panel = new TPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    form.SetName("Form1");
    // Panel1 is the form's own child, so placing Form1 inside it would place the form inside
    // itself; the call raises.
    EXPECT_THROW(
        try { form.SetParent(panel); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Control \"Form1\" cannot be placed inside itself");
            throw;
        },
        Exception);
    // The refused SetParent leaves the form with no parent.
    EXPECT_EQ(form.GetParent(), nullptr);
}

} // namespace
} // namespace FormsTests
