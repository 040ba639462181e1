/*
 * Implements the platform side of TControl and TWinControl. Each control keeps its own bounds,
 * caption, font, colour, visibility and enabled state, and UpdateWidget copies all of it onto the
 * backend widget. The parent link is kept both in FParent/FControls and in the toolkit groups.
 * Child widgets are placed in window coordinates offset by the parent's client origin. Realign
 * lays out aligned children and runs whenever alignment or size changes. SortTabOrder mirrors each
 * parent's tab numbering into the group's child order.
 */
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>

#include "vcl/Forms.h"
#include "vcl/Forms/fltk/Widget.h"
#include "vcl/SysUtils.h"

namespace vcl {

// The display is opened, or an exception thrown, before any widget is created.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) { Backend::RequireDisplay(); }

TControl::~TControl() {
    // The control leaves its parent before its widget is destroyed, so neither FControls nor the
    // group keeps a pointer to it.
    SetParent(nullptr);
    FWidget.reset();
}

void TControl::AttachWidget(std::unique_ptr<Backend::TWidget> AWidget) {
    FWidget = std::move(AWidget);
    UpdateWidget();
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    // Walking up from the new parent catches cycles; placing a panel inside its own child throws.
    for (const TControl* p = AParent; p; p = p->FParent)
        if (p == this) throw Exception(Format("Control \"%s\" cannot be placed inside itself", {GetName()}));
    if (FParent) {
        TWinControl* old = FParent;
        old->RemoveControl(this);
        FParent = nullptr;
        // An aligned child leaves a gap, so the old parent lays out its remaining children again.
        if (FAlign != alNone) old->Realign();
    }
    if (!AParent) return;
    FParent = AParent;
    AParent->InsertControl(this);
    if (FParentFont) {
        FFont = AParent->FFont;
        FontChanged();
    }
    UpdateWidget();
    if (FAlign != alNone) AParent->Realign();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (AWidth < 0 || AHeight < 0)
        throw Exception(Format("Invalid size %dx%d for control \"%s\"", {AWidth, AHeight, GetName()}));
    // Unchanged bounds do nothing, so there is no repaint and no parent realign.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FWidget) UpdateWidget();
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    CaptionChanged();
    if (FWidget) UpdateWidget();
}

void TControl::SetFont(const TFont& Value) {
    // An explicit font always ends inheritance, even when it equals the current one.
    FParentFont = false;
    if (Value == FFont) return;
    FFont = Value;
    FontChanged();
    if (FWidget) UpdateWidget();
    // Each child's SetFont clears its ParentFont, so the flag is set back afterwards. That call
    // recurses to grandchildren the same way.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->FControls)
            if (child->FParentFont) {
                child->SetFont(FFont);
                child->FParentFont = true;
            }
}

void TControl::SetParentFont(bool Value) {
    if (Value && FParent) {
        // SetFont clears FParentFont, so the flag is assigned after it. Without a parent, only the
        // flag is set, and SetParent applies the font later.
        SetFont(FParent->FFont);
    }
    FParentFont = Value;
}

void TControl::SetColor(TColor Value) {
    FColor = Value;
    if (FWidget) UpdateWidget();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
    FVisible = Value;
    if (FWidget) UpdateWidget();
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    if (FWidget) UpdateWidget();
}

void TControl::Click() {
    // A copy: the handler may free this control, and its own storage with it.
    if (TNotifyEvent handler = OnClick) handler(this);
}

TCustomForm* TControl::GetParentForm() const {
    // The walk starts at this control, so a form returns itself.
    for (TControl* c = const_cast<TControl*>(this); c; c = c->FParent)
        if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
    return nullptr;
}

void TControl::PlaceWidget() {
    Fl_Widget* w = FWidget->Get();
    int x = FLeft, y = FTop;
    if (FParent) {
        int ox = 0, oy = 0;
        // Widget positions are window-absolute. A parent at (10,20) with border 1 puts a child
        // with Left 5 at x 16.
        FParent->ClientOrigin(ox, oy);
        x += ox;
        y += oy;
    }
    w->resize(x, y, FWidth, FHeight);
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->FControls) child->PlaceWidget();
}

void TControl::UpdateWidget() {
    Fl_Widget* w = FWidget->Get();
    PlaceWidget();
    // LiteralLabel doubles '@', so the toolkit shows the caption as text and does not read it as
    // symbol codes.
    w->copy_label(Backend::LiteralLabel(FCaption).c_str());
    w->labelfont(Backend::FontFace(FFont));
    w->labelsize(Backend::FontSize(FFont));
    w->labelcolor(Backend::ToFlColor(FFont.Color));
    w->color(Backend::ToFlColor(FColor));
    if (FVisible) w->show();
    else w->hide();
    if (FEnabled) w->activate();
    else w->deactivate();
    // The window repaints as well, so the area a moved or hidden widget left is cleared.
    if (Fl_Window* window = w->window()) window->redraw();
    w->redraw();
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // The children stay with their owner; they only leave this parent.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw Exception(Format("Control index out of bounds (%d)", {Index}));
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
    FControls.push_back(AControl);
    if (Fl_Group* group = Widget().Group()) group->add(AControl->Widget().Get());
    if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
        int requested = win->FTabOrder;
        win->FTabOrder = 1 << 30;  // last until placed
        // Placing renumbers all siblings 0 to n-1. With siblings 0, 1 and 2 and a request of 1,
        // the new control gets 1 and the others become 2 and 3.
        win->SetTabOrder(requested);
    }
}

void TWinControl::RemoveControl(TControl* AControl) {
    // The remaining numbers may keep a gap; only their relative order matters to the sort.
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    if (Fl_Group* group = Widget().Group()) group->remove(AControl->Widget().Get());
    SortTabOrder();
}

void TWinControl::SetTabOrder(int Value) {
    TWinControl* parent = GetParent();
    if (!parent) {
        // Without a parent only the number is stored; InsertControl applies it when the control is
        // placed.
        FTabOrder = Value;
        return;
    }
    std::vector<TWinControl*> order;
    for (TControl* c : parent->FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w != this) order.push_back(w);
    std::stable_sort(order.begin(), order.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
    // Out of range (as -1, "not placed yet") means last.
    size_t at = Value < 0 || static_cast<size_t>(Value) > order.size() ? order.size() : static_cast<size_t>(Value);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), this);
    for (size_t i = 0; i < order.size(); ++i) order[i]->FTabOrder = static_cast<int>(i);
    parent->SortTabOrder();
}

void TWinControl::SortTabOrder() {
    Fl_Group* group = Widget().Group();
    if (!group) return;
    // The toolkit moves the focus in the order of a group's children.
    std::vector<TControl*> order(FControls);
    std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
        auto* wa = dynamic_cast<const TWinControl*>(a);
        auto* wb = dynamic_cast<const TWinControl*>(b);
        if (wa && wb) return wa->FTabOrder < wb->FTabOrder;
        // Non-windowed controls sort after windowed ones. The stable sort keeps insertion order
        // among equals.
        return wa != nullptr && wb == nullptr;
    });
    // group->insert moves an already-added child to index i.
    for (size_t i = 0; i < order.size(); ++i) group->insert(*order[i]->Widget().Get(), static_cast<int>(i));
}

void TWinControl::SetFocus() {
    Widget().Get()->take_focus();
}

bool TWinControl::Focused() const { return Fl::focus() == Widget().Get(); }

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A size change moves the client area, so the aligned children are placed again.
    Realign();
}

void TWinControl::ClientOrigin(int& X, int& Y) const {
    X = Widget().Get()->x() + BorderWidth();
    Y = Widget().Get()->y() + BorderWidth();
}

void TWinControl::UpdateWidget() {
    // Without a resizable, the toolkit does not rescale children when the group resizes; Realign
    // alone lays them out.
    if (Fl_Group* group = Widget().Group()) group->resizable(nullptr);
    TControl::UpdateWidget();
}

void TWinControl::Realign() {
    int top = 0, bottom = ClientHeight(), left = 0, right = ClientWidth();
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->FAlign != which || !c->FVisible) continue;
            // Direct stores: the parent is placing, so the child must not
            // ask it to realign again.
            int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
            switch (which) {
            case alTop: l = left; t = top; w = right - left; top += h; break;
            case alBottom: l = left; t = bottom - h; w = right - left; bottom -= h; break;
            case alLeft: l = left; t = top; h = bottom - top; left += w; break;
            case alRight: l = right - w; t = top; h = bottom - top; right -= w; break;
            case alClient: l = left; t = top; w = right - left; h = bottom - top; break;
            case alNone: break;
            }
            c->FLeft = l;
            c->FTop = t;
            c->FWidth = std::max(w, 0);
            c->FHeight = std::max(h, 0);
            c->UpdateWidget();
            if (auto* win = dynamic_cast<TWinControl*>(c)) win->Realign();
        }
    };
    // Tops and bottoms take full width first, then lefts and rights take what height remains, then
    // client fills the rest. In a 200x100 client with a 30-high top and a 50-wide left, a client
    // control gets (50,30) and 150x70. Hidden controls are skipped, and sizes clamp at 0 once
    // space runs out.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
}

} // namespace vcl
