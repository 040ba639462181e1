/*
 * Implements TBitBtn and TSpeedButton on toolkit buttons that paint themselves. Each constructor
 * creates its Fl_Button subclass and wraps it in Backend::TWidget, which stores the control as the
 * widget's user data. It then routes the toolkit callback to ClickLater. The draw() overrides read
 * the control back from that user data and lay out glyph and caption through DrawGlyphAndCaption.
 * Setters store the value and call UpdateWidget, so the widget repaints with it.
 */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include "vcl/Buttons.h"
#include "vcl/Forms/fltk/Widget.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

void ClickLater(Fl_Widget* w, void*) {
    // The user data is the owning control, set by Backend::TWidget.
    auto* control = static_cast<TControl*>(w->user_data());
    // Click runs later from a zero-delay timeout, after the toolkit's callback has returned. It is
    // dropped if the control's widget has been destroyed in between.
    Backend::Defer(*control, [control] { control->Click(); });
}

// Glyph slice Index of Count, then Spacing pixels, then the caption; the
// whole centred in the button.
void DrawGlyphAndCaption(const Fl_Widget& W, const TControl& Control, const TPicture& Glyph, int Count, int Spacing,
                         bool Pressed) {
    const TFont& font = Control.GetFont();
    fl_font(Backend::FontFace(font), Backend::FontSize(font));
    std::string caption = Control.GetCaption();
    int tw = 0, th = 0;
    if (!caption.empty()) fl_measure(caption.c_str(), tw, th, 0);
    // A glyph strip holds Count equal slices; a 72-wide glyph with Count 4 gives 18-pixel slices.
    int gw = Glyph.Empty() || Count < 1 ? 0 : Glyph.Width() / Count;
    // The spacing applies only when there is both a glyph and a caption.
    int gap = gw > 0 && tw > 0 ? Spacing : 0;
    int total = gw + gap + tw;
    int shift = Pressed ? 1 : 0;
    // For a 75-wide button with an 18 glyph, a gap of 4 and 30 pixels of text, total is 52 and x
    // is 11 pixels in. A pressed button shifts everything one pixel right and down.
    int x = W.x() + (W.w() - total) / 2 + shift;
    if (gw > 0) Backend::DrawPicture(Glyph, x, W.y() + (W.h() - Glyph.Height()) / 2 + shift, 0, Count);
    if (tw > 0) {
        fl_color(Control.GetEnabled() ? Backend::ToFlColor(font.Color) : fl_inactive(Backend::ToFlColor(font.Color)));
        // The caption box spans the button's full height, so the left-aligned text is centred
        // vertically.
        fl_draw(caption.c_str(), x + gw + gap, W.y() + shift, tw, W.h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
    }
}

class TBitButton : public Fl_Button {
public:
    TBitButton() : Fl_Button(0, 0, 0, 0) {}
    void draw() override {
        auto* button = static_cast<TBitBtn*>(user_data());
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        DrawGlyphAndCaption(*this, *button, button->GetGlyph(), 1, 4, value() != 0);
        // The default button gets a black outline over its box.
        if (button->GetDefault()) {
            fl_color(FL_BLACK);
            fl_rect(x(), y(), w(), h());
        }
        if (Fl::focus() == this) draw_focus();
    }
};

class TFlatButton : public Fl_Button {
public:
    // Speed buttons take no keyboard focus and draw no focus frame.
    TFlatButton() : Fl_Button(0, 0, 0, 0) { visible_focus(0); }
    int handle(int event) override {
        // A flat button shows its edge while the pointer is over it.
        if (event == FL_ENTER || event == FL_LEAVE) redraw();
        int handled = Fl_Button::handle(event);
        // Claiming FL_ENTER makes the toolkit report this widget from Fl::belowmouse, which draw()
        // reads for the hot state.
        return event == FL_ENTER || event == FL_LEAVE ? 1 : handled;
    }
    void draw() override {
        auto* button = static_cast<TSpeedButton*>(user_data());
        bool hot = Fl::belowmouse() == this;
        // Pressed gives a thin sunken box. Raised is used when the button is not flat or the
        // pointer is over it. Otherwise the face is flat.
        Fl_Boxtype box = value() ? FL_THIN_DOWN_BOX : (!button->GetFlat() || hot) ? FL_THIN_UP_BOX : FL_FLAT_BOX;
        draw_box(box, color());
        DrawGlyphAndCaption(*this, *button, button->GetGlyph(), button->GetNumGlyphs(), button->GetSpacing(),
                            value() != 0);
    }
};

// The kinds' glyphs: a green tick and a red cross on the button face.
TPicture KindGlyph(TBitBtnKind Kind) {
    TPicture glyph(18, 18, clBtnFace);
    if (Kind == bkOK) {
        // The tick is five 2x2 squares stepping down-right from (3,8), then nine stepping up-right
        // from (8,12) to (16,4).
        for (int i = 0; i < 5; ++i) glyph.FillRect(3 + i, 8 + i, 2, 2, clGreen);
        for (int i = 0; i < 9; ++i) glyph.FillRect(8 + i, 12 - i, 2, 2, clGreen);
    } else if (Kind == bkCancel) {
        // The cross is two diagonals of 2x2 squares, from (3,3) to (13,13) and from (13,3) to
        // (3,13).
        for (int i = 0; i < 11; ++i) {
            glyph.FillRect(3 + i, 3 + i, 2, 2, clRed);
            glyph.FillRect(13 - i, 3 + i, 2, 2, clRed);
        }
    } else {
        // bkCustom yields an empty picture, which draws no glyph.
        return TPicture();
    }
    return glyph;
}

} // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner, TDrawnButton{}) {
    // Clearing the current group keeps the new widget out of whatever group is open; InsertControl
    // parents it later.
    Fl_Group::current(nullptr);
    auto* button = new TBitButton();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, button));
    button->callback(ClickLater);
    SetBounds(0, 0, 75, 25);
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    FKind = Value;
    switch (Value) {
    case bkOK:
        SetCaption("OK");
        SetModalResult(mrOk);
        // Only bkOK and bkCancel set caption, modal result and Default or Cancel; bkCustom leaves
        // them as they are.
        SetDefault(true);
        break;
    case bkCancel:
        SetCaption("Cancel");
        SetModalResult(mrCancel);
        SetCancel(true);
        break;
    case bkCustom: break;
    }
    // The glyph is replaced for every kind, so switching to bkCustom clears a glyph set earlier.
    FGlyph = KindGlyph(Value);
    UpdateWidget();
}

void TBitBtn::SetGlyph(const TPicture& Value) {
    FGlyph = Value;
    UpdateWidget();
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) {
    Fl_Group::current(nullptr);
    auto* button = new TFlatButton();
    AttachWidget(std::make_unique<Backend::TWidget>(*this, button));
    button->callback(ClickLater);
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetGlyph(const TPicture& Value) {
    FGlyph = Value;
    UpdateWidget();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // An out-of-range value throws and leaves the old count in place.
    if (Value < 1 || Value > 4) throw Exception(Format("Invalid NumGlyphs value %d (1 to 4)", {Value}));
    FNumGlyphs = Value;
    UpdateWidget();
}

void TSpeedButton::SetSpacing(int Value) {
    FSpacing = Value;
    UpdateWidget();
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    UpdateWidget();
}

} // namespace vcl
