#include "tools/kestrel-designer/DesignSurface.h"

#include <algorithm>

namespace KestrelDesigner {

TDesignSurface::TDesignSurface(vcl::TWinControl& Parent, const vcl::TRect& Bounds) {
    FPanel = std::make_unique<vcl::TPanel>(nullptr);
    FPanel->SetBevelOuter(vcl::bvLowered);
    FPanel->SetColor(vcl::clWindow);
    FPanel->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    FPanel->SetParent(&Parent);
    FPanel->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton Button, int X, int Y) {
        if (Button == vcl::mbLeft && OnSurfaceClick) OnSurfaceClick(X, Y);
    };
}

TDesignSurface::~TDesignSurface() { FBoxes.clear(); }

void TDesignSurface::Show(vcl::TComponent* Root, vcl::TComponent* Selected) {
    FBoxes.clear();
    if (!Root) return;
    const int maxLeft = std::max(0, FPanel->ClientWidth() - kBoxWidth);
    const int maxTop = std::max(0, FPanel->ClientHeight() - kBoxHeight);
    for (int i = 0; i < Root->ComponentCount(); ++i) {
        vcl::TComponent* c = Root->Components(i);
        auto box = std::make_unique<vcl::TPanel>(nullptr);
        box->SetCaption(c->GetName());
        box->SetBevelOuter(c == Selected ? vcl::bvLowered : vcl::bvRaised);
        box->SetColor(c == Selected ? vcl::clSilver : vcl::clBtnFace);
        // A position from a file may lie outside the surface: the box stays in reach.
        box->SetBounds(std::clamp<int>(c->DesignLeft(), 0, maxLeft), std::clamp<int>(c->DesignTop(), 0, maxTop),
                       kBoxWidth, kBoxHeight);
        box->SetParent(FPanel.get());
        box->OnMouseDown = [this, c](vcl::TObject*, vcl::TMouseButton, int, int) {
            if (OnSelect) OnSelect(c);
        };
        FBoxes.push_back({c, std::move(box)});
    }
}

vcl::TPanel* TDesignSurface::BoxOf(const vcl::TComponent* Component) const {
    for (const TBox& b : FBoxes)
        if (b.Component == Component) return b.Panel.get();
    return nullptr;
}

} // namespace KestrelDesigner
