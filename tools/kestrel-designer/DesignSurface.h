// The design surface: the data module's components as small labelled boxes at
// their design positions (Left/Top). A click on a box selects its component;
// a click on the free surface reports where, for placing a new one.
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

    vcl::TPanel& Panel() { return *FPanel; }
    // The box of that component; null when none is shown.
    vcl::TPanel* BoxOf(const vcl::TComponent* Component) const;

private:
    struct TBox {
        vcl::TComponent* Component;
        std::unique_ptr<vcl::TPanel> Panel;
    };
    std::unique_ptr<vcl::TPanel> FPanel;
    std::vector<TBox> FBoxes;
};

} // namespace KestrelDesigner
