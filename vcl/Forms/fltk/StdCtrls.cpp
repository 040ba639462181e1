/*
 * Backs the label, edit and button controls with toolkit widgets. Each constructor clears the
 * current group, creates its widget, attaches it through Backend::TWidget and then sets defaults.
 * Each UpdateWidget calls the base version first and then applies the control's own properties.
 * Toolkit callbacks read the control from the widget's user data and hand clicks, text changes,
 * key presses and focus loss to Backend::Defer, so handlers run after the event. TEdit::SetText
 * instead calls OnChange directly.
 */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include "vcl/Forms.h"
#include "vcl/Forms/fltk/Widget.h"
#include "vcl/StdCtrls.h"

namespace vcl {

namespace {

// Text always starts at the top, inside the box, and is clipped. Left and right justify add a
// side, and anything else stays centred horizontally. Example: taRightJustify with WordWrap gives
// INSIDE|TOP|CLIP|RIGHT|WRAP.
Fl_Align TextAlign(TAlignment Alignment, bool WordWrap) {
    Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_CLIP;
    if (Alignment == taLeftJustify) align |= FL_ALIGN_LEFT;
    else if (Alignment == taRightJustify) align |= FL_ALIGN_RIGHT;
    if (WordWrap) align |= FL_ALIGN_WRAP;
    return align;
}

// Used as the click callback; the control's Click runs after the toolkit event ends.
void ClickLater(Fl_Widget* w, void*) {
    auto* control = static_cast<TControl*>(w->user_data());
    Backend::Defer(*control, [control] { control->Click(); });
}

// Draws its caption over the whole box: the toolkit's own labels keep a
// margin inside left- and right-aligned boxes that an autosized label lacks.
class TLabelBox : public Fl_Box {
public:
    TLabelBox() : Fl_Box(0, 0, 0, 0) { box(FL_NO_BOX); }
    // The final 0 turns symbol drawing off, so an '@' in a caption is drawn as written. The colour
    // is dimmed while the widget is inactive.
    void draw() override {
        const std::string& caption = static_cast<TControl*>(user_data())->GetCaption();
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(caption.c_str(), x(), y(), w(), h(), align(), nullptr, 0);
    }
};

} // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    Fl_Group::current(nullptr);
    auto* box = new TLabelBox();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, box));
    // This sizes the label from its default caption and font, unless loading defers it.
    AdjustSize();
}

void TLabel::SetAutoSize(bool Value) {
    // Turning AutoSize off keeps the current size; turning it on measures again.
    FAutoSize = Value;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    UpdateWidget();
}

void TLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    UpdateWidget();
}

void TLabel::Loaded() {
    // Loading defers sizing, so it runs here once every stored property is set.
    TControl::Loaded();
    AdjustSize();
}

void TLabel::AdjustSize() {
    // While read from a form file the size waits for every setting: a stored
    // Width comes before AutoSize = False.
    if (!FAutoSize || FWordWrap || HasState(csLoading)) return;
    // Measuring with wrap width 0 means no wrapping, so w is the longest line and h covers every
    // line. The last 0 keeps '@' literal, as in drawing.
    fl_font(Backend::FontFace(GetFont()), Backend::FontSize(GetFont()));
    int w = 0, h = 0;
    fl_measure(GetCaption().c_str(), w, h, 0);
    // An empty caption measures no height, so it gets one line's height with width 0.
    if (GetCaption().empty()) h = fl_height();
    SetBounds(GetLeft(), GetTop(), w, h);
}

void TLabel::UpdateWidget() {
    TControl::UpdateWidget();
    // Alignment is applied after the base update.
    Widget().Get()->align(TextAlign(FAlignment, FWordWrap));
}

// ---------------------------------------------------------------------------

namespace {

// Hands Return, Escape and the loss of focus to the edit's handlers.
class TEditInput : public Fl_Input {
public:
    TEditInput() : Fl_Input(0, 0, 0, 0) {}
    int handle(int event) override {
        auto* edit = static_cast<TEdit*>(user_data());
        const int key = Fl::event_key();
        // Return, keypad Enter and Escape are taken only while this input has focus and OnKeyPress
        // is set, and they are passed as '\r' or '\x1b'. Otherwise the input handles the key
        // itself. The handler is read again when the deferred action runs, so clearing OnKeyPress
        // in between drops the call.
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && edit && edit->OnKeyPress && Fl::focus() == this &&
            (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape)) {
            const char pressed = key == FL_Escape ? '\x1b' : '\r';
            Backend::Defer(*edit, [edit, pressed] {
                if (TKeyPressEvent handler = edit->OnKeyPress) handler(edit, pressed);
            });
            return 1;
        }
        // OnExit is queued only after the input has processed losing focus.
        const int handled = Fl_Input::handle(event);
        if (event == FL_UNFOCUS && edit && edit->OnExit)
            Backend::Defer(*edit, [edit] {
                if (TNotifyEvent handler = edit->OnExit) handler(edit);
            });
        return handled;
    }
};

// This runs on every change to the text and is deferred like the other handlers.
void EditChanged(Fl_Widget* w, void*) {
    auto* edit = static_cast<TEdit*>(w->user_data());
    Backend::Defer(*edit, [edit] {
        if (TNotifyEvent handler = edit->OnChange) handler(edit);
    });
}

} // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    Fl_Group::current(nullptr);
    auto* input = new TEditInput();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, input));
    input->callback(EditChanged);
    // FL_WHEN_CHANGED makes EditChanged run on each change to the text, not only on Enter or focus
    // loss.
    input->when(FL_WHEN_CHANGED);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

std::string TEdit::GetText() const {
    const char* text = static_cast<Fl_Input*>(Widget().Get())->value();
    // A null value reads as empty.
    return text ? text : "";
}

void TEdit::SetText(const std::string& Value) {
    auto* input = static_cast<Fl_Input*>(Widget().Get());
    // Setting the same text does nothing, so OnChange fires only on a real change. Here it fires
    // at once, not deferred as typing is.
    if (GetText() == Value) return;
    input->value(Value.data(), static_cast<int>(Value.size()));
    if (TNotifyEvent handler = OnChange) handler(this);
}

void TEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    UpdateWidget();
}

void TEdit::SetMaxLength(int Value) {
    // Negative lengths become 0, which means no limit.
    FMaxLength = Value < 0 ? 0 : Value;
    UpdateWidget();
}

void TEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    UpdateWidget();
}

void TEdit::UpdateWidget() {
    TWinControl::UpdateWidget();
    auto* input = static_cast<Fl_Input*>(Widget().Get());
    input->label(nullptr);
    input->box(FL_DOWN_BOX);
    input->textfont(Backend::FontFace(GetFont()));
    input->textsize(Backend::FontSize(GetFont()));
    input->textcolor(Backend::ToFlColor(GetFont().Color));
    // Any non-zero password character switches to secret input; the character itself is not given
    // to the widget.
    input->input_type(FPasswordChar ? FL_SECRET_INPUT : FL_NORMAL_INPUT);
    // A limit of 0 becomes the largest int, so an unset maximum allows any length.
    input->maximum_size(FMaxLength > 0 ? FMaxLength : 0x7FFFFFFF);
    input->readonly(FReadOnly ? 1 : 0);
}

// ---------------------------------------------------------------------------

namespace {

// A push button; the one Enter answers has a dark outline.
class TPushButton : public Fl_Button {
public:
    TPushButton() : Fl_Button(0, 0, 0, 0) {}
    // The default button gets a one-pixel black frame over the normal drawing, checked on each
    // redraw.
    void draw() override {
        Fl_Button::draw();
        auto* button = static_cast<TButton*>(user_data());
        if (button && button->GetDefault()) {
            fl_color(FL_BLACK);
            fl_rect(x(), y(), w(), h());
        }
    }
};

} // namespace

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    Fl_Group::current(nullptr);
    auto* button = new TPushButton();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, button));
    button->callback(ClickLater);
    button->box(FL_UP_BOX);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

// This constructor creates and attaches no widget; it only turns on the tab stop.
TButton::TButton(TComponent* AOwner, TDrawnButton) : TWinControl(AOwner) { SetTabStop(true); }

// With mrNone, or with no parent form, this is only the ordinary click.
void TButton::Click() {
    // The form takes the result before the handler runs, so a handler may
    // still change or clear it.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm()) form->SetModalResult(FModalResult);
    TControl::Click();
}

} // namespace vcl
