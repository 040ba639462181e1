/*
 * Implements TPanel, TBevel and TImage. TPanel uses a group subclass that first lets its child
 * widgets take each event. It then passes keys and mouse events to the panel's handlers through
 * Backend::Defer, so they run after the toolkit's event handling returns. TBevel and TImage use
 * the TDrawn widget template, whose draw() specialisations read the control from user data.
 * Setters store the value and call UpdateWidget. TPanel's UpdateWidget sets the box and label
 * alignment after the base update.
 */
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms/fltk/Widget.h"

namespace vcl {

namespace {

TMouseButton ButtonOf(int Button) {
    // Any other button number maps to mbLeft.
    return Button == FL_RIGHT_MOUSE ? mbRight : Button == FL_MIDDLE_MOUSE ? mbMiddle : mbLeft;
}

// The virtual key code of a toolkit key; 0 for one not passed on.
int VirtualKey(int Key) {
    switch (Key) {
    case FL_Delete: return VK_DELETE;
    case FL_BackSpace: return VK_BACK;
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Left: return VK_LEFT;
    case FL_Up: return VK_UP;
    case FL_Right: return VK_RIGHT;
    case FL_Down: return VK_DOWN;
    default: break;
    }
    // Letters map to their upper-case codes, so 'q' gives 'Q'; digits map to themselves.
    if (Key >= 'a' && Key <= 'z') return Key - 'a' + 'A';
    if (Key >= '0' && Key <= '9') return Key;
    return 0;
}

class TPanelGroup : public Fl_Group {
public:
    // end() closes the group, so widgets created later are not added to it automatically.
    TPanelGroup() : Fl_Group(0, 0, 0, 0) { end(); }
    int handle(int event) override {
        auto* panel = static_cast<TPanel*>(user_data());
        if (panel && panel->OnKeyDown) {
            // Accepting focus events lets the panel hold keyboard focus, but only when a key
            // handler is assigned.
            if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
            if (event == FL_KEYBOARD && Fl::focus() == this) {
                const int key = VirtualKey(Fl::event_key());
                // An unmapped key, such as Tab, is returned unhandled, so the toolkit can use it
                // elsewhere.
                if (key == 0) return 0;
                Backend::Defer(*panel, [panel, key] {
                    if (TKeyEvent handler = panel->OnKeyDown) handler(panel, key);
                });
                return 1;
            }
        }
        // The controls on the panel take their own clicks first.
        if (Fl_Group::handle(event)) return 1;
        // Mouse handling is on only when OnMouseDown is assigned. Returning 1 for FL_PUSH is what
        // makes the toolkit send the later drag and release to this group.
        if (!panel || !panel->OnMouseDown) return 0;
        TMouseEvent TPanel::*which = event == FL_PUSH      ? &TPanel::OnMouseDown
                                     : event == FL_DRAG    ? &TPanel::OnMouseMove
                                     : event == FL_RELEASE ? &TPanel::OnMouseUp
                                                           : nullptr;
        if (!which) return 0;
        // A click gives the panel keyboard focus when it has a key handler.
        if (event == FL_PUSH && panel->OnKeyDown) Fl::focus(this);
        // Window coordinates now; made relative to the panel where it is
        // when the handler runs (a handler before it may have moved it).
        const int wx = Fl::event_x(), wy = Fl::event_y();
        const TMouseButton button = ButtonOf(Fl::event_button());
        Backend::Defer(*panel, [this, panel, which, button, wx, wy] {
            const int border = panel->GetBevelOuter() == bvNone ? 0 : 1;
            // For a bevelled panel at (40,60), a click at window (45,70) arrives as (4,9).
            if (TMouseEvent handler = panel->*which) handler(panel, button, wx - x() - border, wy - y() - border);
        });
        return 1;
    }
};

// Draws what its control says in draw(); the control is the user data.
template <typename TOwner>
class TDrawn : public Fl_Widget {
public:
    TDrawn() : Fl_Widget(0, 0, 0, 0) {}
    void draw() override;
};

template <>
void TDrawn<TBevel>::draw() {
    auto* bevel = static_cast<TBevel*>(user_data());
    Fl_Color dark = fl_rgb_color(128, 128, 128), light = FL_WHITE;
    // By default the top and left edges are dark, which looks lowered; raised swaps the colours.
    if (bevel->GetStyle() == bsRaised) std::swap(dark, light);
    int X = x(), Y = y(), W = w(), H = h();
    auto etched = [&](int x0, int y0, int x1, int y1) {
        fl_color(dark);
        fl_line(x0, y0, x1, y1);
        fl_color(light);
        // The light line lies one pixel right of a vertical line, or one pixel below a horizontal
        // one.
        fl_line(x0 + (x0 == x1 ? 1 : 0), y0 + (y0 == y1 ? 1 : 0), x1 + (x0 == x1 ? 1 : 0), y1 + (y0 == y1 ? 1 : 0));
    };
    switch (bevel->GetShape()) {
    case bsFrame:
        // An etched frame: a dark rectangle with a light one a pixel inside and below.
        fl_color(light);
        fl_rect(X + 1, Y + 1, W - 1, H - 1);
        fl_color(dark);
        fl_rect(X, Y, W - 1, H - 1);
        break;
    case bsBox:
        fl_color(dark);
        fl_xyline(X, Y, X + W - 1);
        fl_yxline(X, Y, Y + H - 1);
        fl_color(light);
        fl_xyline(X, Y + H - 1, X + W - 1);
        fl_yxline(X + W - 1, Y, Y + H - 1);
        break;
    case bsTopLine: etched(X, Y, X + W - 1, Y); break;
    case bsBottomLine: etched(X, Y + H - 2, X + W - 1, Y + H - 2); break;
    case bsLeftLine: etched(X, Y, X, Y + H - 1); break;
    case bsRightLine: etched(X + W - 2, Y, X + W - 2, Y + H - 1); break;
    }
}

template <>
void TDrawn<TImage>::draw() {
    auto* image = static_cast<TImage*>(user_data());
    const TPicture& picture = image->GetPicture();
    if (picture.Empty()) return;
    // The clip crops a centred picture that is larger than the widget.
    fl_push_clip(x(), y(), w(), h());
    if (image->GetStretch() && (picture.Width() != w() || picture.Height() != h())) {
        // Nearest-neighbour scaling is enough for logos.
        std::vector<uint8_t> scaled(static_cast<size_t>(w()) * h() * 3);
        for (int yy = 0; yy < h(); ++yy)
            for (int xx = 0; xx < w(); ++xx) {
                // With a 50-wide picture in a 100-wide widget, column 99 samples source column 49.
                int sx = xx * picture.Width() / w(), sy = yy * picture.Height() / h();
                const uint8_t* s = &picture.Rgb()[(static_cast<size_t>(sy) * picture.Width() + sx) * 3];
                std::copy(s, s + 3, &scaled[(static_cast<size_t>(yy) * w() + xx) * 3]);
            }
        fl_draw_image(scaled.data(), x(), y(), w(), h(), 3);
    } else {
        int px = x(), py = y();
        if (image->GetCenter()) {
            // The offsets go negative when the picture is larger than the widget, and the clip
            // then crops it evenly.
            px += (w() - picture.Width()) / 2;
            py += (h() - picture.Height()) / 2;
        }
        Backend::DrawPicture(picture, px, py);
    }
    fl_pop_clip();
}

} // namespace

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    Fl_Group::current(nullptr);
    AttachWidget(std::make_unique<Backend::TWidget>(*this, new TPanelGroup()));
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
    FBevelOuter = Value;
    UpdateWidget();
    Realign();
}

void TPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    UpdateWidget();
}

void TPanel::UpdateWidget() {
    TWinControl::UpdateWidget();
    Fl_Widget* w = Widget().Get();
    // bvNone gives a flat box, bvRaised a thin raised one, and any other bevel a thin sunken one.
    w->box(FBevelOuter == bvNone ? FL_FLAT_BOX : FBevelOuter == bvRaised ? FL_THIN_UP_BOX : FL_THIN_DOWN_BOX);
    Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    // With neither flag the label is centred; FL_ALIGN_CLIP keeps it inside the panel.
    if (FAlignment == taLeftJustify) align |= FL_ALIGN_LEFT;
    else if (FAlignment == taRightJustify) align |= FL_ALIGN_RIGHT;
    w->align(align);
}

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    Fl_Group::current(nullptr);
    AttachWidget(std::make_unique<Backend::TWidget>(*this, new TDrawn<TBevel>()));
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    FShape = Value;
    UpdateWidget();
}

void TBevel::SetStyle(TBevelStyle Value) {
    FStyle = Value;
    UpdateWidget();
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
    Fl_Group::current(nullptr);
    AttachWidget(std::make_unique<Backend::TWidget>(*this, new TDrawn<TImage>()));
    SetBounds(0, 0, 105, 105);
}

void TImage::SetPicture(const TPicture& Value) {
    FPicture = Value;
    UpdateWidget();
}

void TImage::SetCenter(bool Value) {
    FCenter = Value;
    UpdateWidget();
}

void TImage::SetStretch(bool Value) {
    FStretch = Value;
    UpdateWidget();
}

} // namespace vcl
