/*
 * Backs the form class with a double-buffered toolkit window whose area is the form's client area,
 * while the form's own bounds include a classic frame sized by its border style. UpdateWidget
 * turns those outer bounds into the window's position and size, and Show, ShowModal and Close
 * drive the window. Enter, Escape, window closing and button clicks reach the form only through
 * Backend::Defer, so handlers run after the toolkit has finished the event. ShowModal runs that
 * queue itself in a nested loop and watches the widget's shared alive flag to notice the form
 * being freed.
 */
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include "vcl/Forms.h"
#include "vcl/Forms/fltk/Widget.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

// The form's window: its area is the form's client area. Closing it and the
// Enter and Escape keys go to the form.
class TFormWindow : public Fl_Double_Window {
public:
    // The window's constructor makes it the current group, and end() stops later widgets from
    // being added to it implicitly. The callback sends the close request through the form instead
    // of the toolkit simply hiding the window.
    TFormWindow() : Fl_Double_Window(0, 0, 1, 1) {
        end();
        callback(CloseCallback);
    }

    // Enter is taken only when a default button exists; otherwise it falls through to the base
    // handler. Escape is always taken: it clicks the cancel button, or else closes the form. The
    // click or close is deferred because a handler may free the form while this call is still
    // running.
    int handle(int event) override {
        if (event == FL_SHORTCUT) {
            auto* form = static_cast<TCustomForm*>(user_data());
            int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter) {
                if (TButton* button = form->DefaultButton()) {
                    Backend::Defer(*button, [button] { button->Click(); });
                    return 1;
                }
            } else if (key == FL_Escape) {
                if (TButton* button = form->CancelButton()) {
                    Backend::Defer(*button, [button] { button->Click(); });
                } else {
                    Backend::Defer(*form, [form] { form->Close(); });
                }
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }

private:
    // The form's Close then either records mrCancel for a modal form or hides the window.
    static void CloseCallback(Fl_Widget* w, void*) {
        auto* form = static_cast<TCustomForm*>(w->user_data());
        Backend::Defer(*form, [form] { form->Close(); });
    }
};

// The host's classic frame: border on each side, caption height.
void Frame(TFormBorderStyle Style, int& Side, int& Caption) {
    // Example: bsSizeable gives Side 4 and Caption 19, so the frame adds 8 to the width and 4 + 19
    // + 4 = 27 to the height. Any other value leaves both outputs as the caller set them, and
    // callers here pass 0.
    switch (Style) {
    case bsNone: Side = 0; Caption = 0; break;
    case bsSizeable: Side = 4; Caption = 19; break;
    case bsSingle:
    case bsDialog: Side = 3; Caption = 19; break;
    case bsToolWindow: Side = 3; Caption = 15; break;
    case bsSizeToolWin: Side = 4; Caption = 15; break;
    }
}

// The cast relies on the form's widget being the window the constructor attached.
Fl_Window& WindowOf(const TCustomForm& Form) { return *static_cast<Fl_Window*>(Form.Widget().Get()); }

} // namespace

// Clearing the current group first keeps the new window from becoming a child of whatever group is
// open. The 320x240 bounds include the frame.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    Fl_Group::current(nullptr);
    auto* window = new TFormWindow();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, window));
    SetBounds(0, 0, 320, 240);
}

// Exceptions from OnDestroy go to the application's handler instead of leaving the destructor.
TCustomForm::~TCustomForm() {
    // A modal loop over this form sees it gone and ends.
    *Widget().Alive() = false;
    WindowOf(*this).hide();
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            Application()->HandleException(this);
        }
    }
}

int TCustomForm::FrameLeft() const {
    int side = 0, caption = 0;
    Frame(FBorderStyle, side, caption);
    return side;
}

int TCustomForm::FrameTop() const {
    int side = 0, caption = 0;
    Frame(FBorderStyle, side, caption);
    return side + caption;
}

// The client width drops a border on each side. The client height drops the top frame (border plus
// caption) and the bottom border. So a 320x240 bsSizeable form has a 312x213 client area. Neither
// value goes below 0.
int TCustomForm::ClientWidth() const { return std::max(GetWidth() - 2 * FrameLeft(), 0); }
int TCustomForm::ClientHeight() const { return std::max(GetHeight() - FrameTop() - FrameLeft(), 0); }

// These invert ClientWidth and ClientHeight: a client width of 312 with bsSizeable gives a width
// of 320.
void TCustomForm::SetClientWidth(int Value) { SetWidth(Value + 2 * FrameLeft()); }
void TCustomForm::SetClientHeight(int Value) { SetHeight(Value + FrameTop() + FrameLeft()); }

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == FBorderStyle) return;
    // The client area keeps its size, as when a form file is read.
    int cw = ClientWidth(), ch = ClientHeight();
    // The style is assigned before SetBounds so FrameLeft and FrameTop give the new frame.
    // Example: going from bsSizeable to bsNone with a 312x213 client area shrinks the bounds to
    // 312x213.
    FBorderStyle = Value;
    SetBounds(GetLeft(), GetTop(), cw + 2 * FrameLeft(), ch + FrameTop() + FrameLeft());
    UpdateWidget();
}

void TCustomForm::ClientOrigin(int& X, int& Y) const {
    // Widgets in a window are placed relative to the window.
    X = 0;
    Y = 0;
}

void TCustomForm::UpdateWidget() {
    Fl_Window& window = WindowOf(*this);
    // Without a resizable child, resizing the window does not stretch children; PlaceWidget
    // positions them instead.
    window.resizable(nullptr);
    int w = ClientWidth(), h = ClientHeight();
    // The window sits at the form's position shifted by the frame and takes the client size,
    // clamped to at least 1x1 because the client size may be 0.
    window.resize(GetLeft() + FrameLeft(), GetTop() + FrameTop(), std::max(w, 1), std::max(h, 1));
    // Sizeable styles allow any size from 1x1. Other styles pin the minimum and maximum to the
    // client size.
    if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) window.size_range(1, 1);
    else window.size_range(w, h, w, h);
    // The border flag is set only while the window is not shown; a style change after that leaves
    // it as it was.
    if (!window.shown()) window.border(FBorderStyle != bsNone);
    window.copy_label(GetCaption().c_str());
    window.color(Backend::ToFlColor(GetColor()));
    window.labelfont(Backend::FontFace(GetFont()));
    window.labelsize(Backend::FontSize(GetFont()));
    // Each child re-places its widget after the window has its new size.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->PlaceWidget();
    window.redraw();
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::PlaceOnScreen() {
    // Example: a 320x240 form on a 1920x1080 screen goes to (800, 420). Other positions keep the
    // current left and top.
    if (FPosition == poScreenCenter || FPosition == poDesktopCenter) {
        int sw = Screen()->Width(), sh = Screen()->Height();
        SetBounds((sw - GetWidth()) / 2, (sh - GetHeight()) / 2, GetWidth(), GetHeight());
    }
    UpdateWidget();
}

// This requires both that the window exists on the display and that it is currently visible.
bool TCustomForm::Showing() const { return WindowOf(*this).shown() && WindowOf(*this).visible(); }

// OnShow runs synchronously, after the window has been placed and shown.
void TCustomForm::Show() {
    PlaceOnScreen();
    WindowOf(*this).show();
    if (OnShow) OnShow(this);
}

void TCustomForm::Hide() { WindowOf(*this).hide(); }

// A modal form only records the result; ShowModal's loop sees it and hides the window itself.
void TCustomForm::Close() {
    if (FModal) FModalResult = mrCancel;
    else Hide();
}

// Each turn runs deferred work, then checks whether the form was freed, whether a result was set
// and whether the window was hidden, and otherwise waits for events. The call throws if the form
// is already visible or modal.
TModalResult TCustomForm::ShowModal() {
    if (Showing() || FModal) throw Exception("Cannot make a visible window modal");
    Fl_Window& window = WindowOf(*this);
    // This is a copy of the shared flag, so it stays readable after the form is freed.
    std::shared_ptr<bool> alive = Widget().Alive();
    FModalResult = mrNone;
    FModal = true;
    window.set_modal();
    try {
        Show();
        for (;;) {
            // Exceptions from deferred handlers are reported, and the loop goes on.
            try {
                Backend::RunDeferred();
            } catch (...) {
                Application()->HandleException(this);
            }
            if (!*alive) return mrCancel;  // a handler freed the form
            if (FModalResult != mrNone) break;
            // A window hidden by other means ends the loop with mrCancel.
            if (!window.shown()) {
                FModalResult = mrCancel;
                break;
            }
            // Bounded: a timer's callback runs inside the wait, which would
            // otherwise go on waiting after it set the result.
            Fl::wait(0.05);
        }
    } catch (...) {
        // If the form still exists, the window is hidden and made non-modal before the exception
        // is rethrown.
        if (*alive) {
            window.hide();
            window.set_non_modal();
            FModal = false;
        }
        throw;
    }
    window.hide();
    window.set_non_modal();
    FModal = false;
    // Let the display drop the window before the caller goes on.
    Fl::flush();
    return FModalResult;
}

namespace {

// The first visible, enabled button that answers Enter (or Escape), depth first.
TButton* FindButton(const TWinControl& Parent, bool Cancel) {
    // The search is depth-first in control order, so a match inside an earlier container wins over
    // a later direct child. Hidden or disabled containers are not searched.
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        TControl* c = Parent.Controls(i);
        if (!c->GetVisible() || !c->GetEnabled()) continue;
        if (auto* b = dynamic_cast<TButton*>(c); b && (Cancel ? b->GetCancel() : b->GetDefault())) return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TButton* b = FindButton(*w, Cancel)) return b;
    }
    return nullptr;
}

} // namespace

// The button is found again on each call, so Enter and Escape follow the current visibility,
// enabled state and Default or Cancel flags.
TButton* TCustomForm::DefaultButton() const { return FindButton(*this, false); }
TButton* TCustomForm::CancelButton() const { return FindButton(*this, true); }

// ---------------------------------------------------------------------------

int TScreen::Width() const {
    // When no display can be opened this reports 0 instead of throwing; Height does the same.
    try {
        Backend::RequireDisplay();
    } catch (const Exception&) {
        return 0;
    }
    return Fl::w();
}

int TScreen::Height() const {
    try {
        Backend::RequireDisplay();
    } catch (const Exception&) {
        return 0;
    }
    return Fl::h();
}

} // namespace vcl
