// The palette row: one button per component class registered on a page,
// captioned with the class name, in the order of registration.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/DesignIntf.h"
#include "vcl/StdCtrls.h"

namespace KestrelDesigner {

class TPalette {
public:
    // The page's label and buttons in Parent from Left, Top.
    TPalette(vcl::TWinControl& Parent, const std::string& Page, int Left, int Top);
    TPalette(const TPalette&) = delete;
    TPalette& operator=(const TPalette&) = delete;

    // A button was clicked: the class to place next.
    std::function<void(const vcl::TComponentClass&)> OnPick;

    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    // Null when no class of that name is on the page.
    vcl::TButton* ButtonFor(const std::string& ClassName) const;

private:
    std::unique_ptr<vcl::TLabel> FPage;
    std::vector<vcl::TComponentClass> FClasses;
    std::vector<std::unique_ptr<vcl::TButton>> FButtons;
};

} // namespace KestrelDesigner
