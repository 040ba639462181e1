/*
 * Draws a data module's components as fixed-size boxes inside one lowered panel, and turns mouse
 * and key input on that panel and its boxes into the owner's callbacks. Show first checks whether
 * the existing boxes still match Root's components in order. Only on a mismatch does it drop every
 * box and the drag state and call Build. The handlers of each box share FDrag: a left press
 * records the grab point and start position, a move while FDrag names that box's component
 * repositions it through DragTo, and the release reports a move only if the position changed.
 */
#include "tools/kestrel-designer/DesignSurface.h"

#include <algorithm>

namespace KestrelDesigner {

// The surface panel has no owner and is freed through FPanel. A left press on the panel reports
// its client position. Delete reaches OnDeleteKey only while the panel has the focus, which each
// box press gives it.
TDesignSurface::TDesignSurface(vcl::TWinControl& Parent, const vcl::TRect& Bounds) {
    FPanel = std::make_unique<vcl::TPanel>(nullptr);
    FPanel->SetBevelOuter(vcl::bvLowered);
    FPanel->SetColor(vcl::clWindow);
    FPanel->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    FPanel->SetParent(&Parent);
    FPanel->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton Button, int X, int Y) {
        if (Button == vcl::mbLeft && OnSurfaceClick) OnSurfaceClick(X, Y);
    };
    FPanel->OnKeyDown = [this](vcl::TObject*, int Key) {
        if (Key == vcl::VK_DELETE && OnDeleteKey) OnDeleteKey();
    };
}

// Box panels are freed before the surface panel that parents them.
TDesignSurface::~TDesignSurface() { FBoxes.clear(); }

void TDesignSurface::Show(vcl::TComponent* Root, vcl::TComponent* Selected) {
    // The same components keep their boxes: a box being dragged must outlive
    // the selection its press makes.
    bool same = Root && static_cast<int>(FBoxes.size()) == Root->ComponentCount();
    // Same means the same components in the same order. For example, boxes for A, B with Root
    // owning A, B are kept; Root owning A, C rebuilds them.
    for (size_t i = 0; same && i < FBoxes.size(); ++i) same = FBoxes[i].Component == Root->Components(static_cast<int>(i));
    if (!same) {
        // A drag in progress refers to a box about to be freed, so it ends here.
        FDrag = {};
        FBoxes.clear();
        // A null Root also lands here, because same starts false, and leaves the surface empty.
        if (!Root) return;
        Build(Root);
    }
    // The largest Left that keeps a whole box inside the client area. For example, a 300 wide
    // client gives 300-96 = 204; a surface narrower than a box gives 0.
    const int maxLeft = std::max(0, FPanel->ClientWidth() - kBoxWidth);
    const int maxTop = std::max(0, FPanel->ClientHeight() - kBoxHeight);
    for (TBox& b : FBoxes) {
        vcl::TComponent* c = b.Component;
        // Caption, look and position are refreshed on every call, kept boxes included, so a rename
        // or move made elsewhere shows up.
        b.Panel->SetCaption(c->GetName());
        b.Panel->SetBevelOuter(c == Selected ? vcl::bvLowered : vcl::bvRaised);
        b.Panel->SetColor(c == Selected ? vcl::clSilver : vcl::clBtnFace);
        // A position from a file may lie outside the surface: the box stays in reach.
        b.Panel->SetBounds(std::clamp<int>(c->DesignLeft(), 0, maxLeft), std::clamp<int>(c->DesignTop(), 0, maxTop),
                           kBoxWidth, kBoxHeight);
    }
}

// Makes one box per owned component, in the order Show compares against. The handlers capture the
// component, not the box, and find the box through BoxOf on each event.
void TDesignSurface::Build(vcl::TComponent* Root) {
    for (int i = 0; i < Root->ComponentCount(); ++i) {
        vcl::TComponent* c = Root->Components(i);
        auto box = std::make_unique<vcl::TPanel>(nullptr);
        box->SetParent(FPanel.get());
        box->OnMouseDown = [this, c](vcl::TObject* Sender, vcl::TMouseButton Button, int X, int Y) {
            // Focusing the surface lets the Delete key reach OnDeleteKey after a box is picked.
            FPanel->SetFocus();
            auto* b = static_cast<vcl::TPanel*>(Sender);
            // Only a left press starts a drag; any other button clears it. GrabX/GrabY are in the
            // box's own coordinates.
            FDrag = Button == vcl::mbLeft ? TDrag{c, X, Y, b->GetLeft(), b->GetTop()} : TDrag{};
            if (OnSelect) OnSelect(c);
        };
        box->OnMouseMove = [this, c](vcl::TObject*, vcl::TMouseButton, int X, int Y) {
            // Moves count only for this box's own drag; a move without a press, or after the
            // release, does nothing.
            if (FDrag.Component == c)
                if (vcl::TPanel* b = BoxOf(c)) DragTo(*b, X, Y);
        };
        box->OnMouseUp = [this, c](vcl::TObject*, vcl::TMouseButton, int X, int Y) {
            if (FDrag.Component != c) return;
            vcl::TPanel* b = BoxOf(c);
            if (!b) return;
            DragTo(*b, X, Y);
            // The comparison is against the position at the press, so a click without motion
            // reports no OnMove.
            const bool moved = b->GetLeft() != FDrag.StartLeft || b->GetTop() != FDrag.StartTop;
            // The drag ends before OnMove, whose handler may call Show again.
            FDrag = {};
            if (moved && OnMove) OnMove(c, b->GetLeft(), b->GetTop());
        };
        FBoxes.push_back({c, std::move(box)});
    }
}

// X, Y: the pointer in the box's area; the grabbed point follows it.
void TDesignSurface::DragTo(vcl::TPanel& Box, int X, int Y) {
    // Uses the same bounds as Show. Example: a box at Left 100 grabbed at X 10, with the pointer
    // now at X 40, goes to 100+40-10 = 130, then is clamped to 0..maxLeft.
    const int maxLeft = std::max(0, FPanel->ClientWidth() - kBoxWidth);
    const int maxTop = std::max(0, FPanel->ClientHeight() - kBoxHeight);
    Box.SetBounds(std::clamp(Box.GetLeft() + X - FDrag.GrabX, 0, maxLeft),
                  std::clamp(Box.GetTop() + Y - FDrag.GrabY, 0, maxTop), kBoxWidth, kBoxHeight);
}

// Linear search over the boxes.
vcl::TPanel* TDesignSurface::BoxOf(const vcl::TComponent* Component) const {
    for (const TBox& b : FBoxes)
        if (b.Component == Component) return b.Panel.get();
    return nullptr;
}

} // namespace KestrelDesigner
