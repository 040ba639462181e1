// The design surface: the data module's components as small labelled boxes at
// their design positions (Left/Top). A click on a box selects its component,
// dragging it moves it; a click on the free surface reports where, for placing
// a new one. The surface takes the keyboard focus when clicked.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/ExtCtrls.h"

namespace KestrelDesigner {

class TDesignSurface {
public:
    static constexpr int kBoxWidth = 96;
    static constexpr int kBoxHeight = 32;

    TDesignSurface(vcl::TWinControl& Parent, const vcl::TRect& Bounds);
    ~TDesignSurface();
    TDesignSurface(const TDesignSurface&) = delete;
    TDesignSurface& operator=(const TDesignSurface&) = delete;

    // Shows the components Root owns, Selected marked; null shows nothing.
    // The designer calls it again whenever either changes.
    void Show(vcl::TComponent* Root, vcl::TComponent* Selected);

    std::function<void(vcl::TComponent*)> OnSelect;
    // A click on the free surface at X, Y of its client area.
    std::function<void(int X, int Y)> OnSurfaceClick;
    // A box dragged to Left, Top of the surface (kept on it) and let go.
    std::function<void(vcl::TComponent*, int Left, int Top)> OnMove;
    // The Delete key pressed while the surface has the focus.
    std::function<void()> OnDeleteKey;

    vcl::TPanel& Panel() { return *FPanel; }
    // The box of that component; null when none is shown.
    vcl::TPanel* BoxOf(const vcl::TComponent* Component) const;

private:
    struct TBox {
        vcl::TComponent* Component;
        std::unique_ptr<vcl::TPanel> Panel;
    };
    struct TDrag {
        vcl::TComponent* Component = nullptr;
        // Where the box was taken, in its own area.
        int GrabX = 0, GrabY = 0;
        // Where the box was when taken.
        int StartLeft = 0, StartTop = 0;
    };
    void Build(vcl::TComponent* Root);
    void DragTo(vcl::TPanel& Box, int X, int Y);
    std::unique_ptr<vcl::TPanel> FPanel;
    std::vector<TBox> FBoxes;
    TDrag FDrag;
};

} // namespace KestrelDesigner
