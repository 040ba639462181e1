// The component editor's verbs for the selected component: one button per
// GetVerb(i), i < GetVerbCount(); a click runs ExecuteVerb(i).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/DesignIntf.h"
#include "vcl/StdCtrls.h"

namespace KestrelDesigner {

class TVerbBar {
public:
    // Report receives an error's message, or "" when a verb ran through.
    TVerbBar(vcl::TWinControl& Parent, int Left, int Top, vcl::IDesigner& Designer,
             std::function<void(const std::string&)> Report);
    TVerbBar(const TVerbBar&) = delete;
    TVerbBar& operator=(const TVerbBar&) = delete;

    // The verbs of Component's editor; none for null or a class without one.
    // The designer shows another (or none) before it frees the component.
    void Show(vcl::TComponent* Component);

    int VerbCount() const { return static_cast<int>(FButtons.size()); }
    // Null when the index is out of range.
    vcl::TButton* VerbButton(int Index) const;

private:
    vcl::TWinControl& FParent;
    int FLeft, FTop;
    vcl::IDesigner& FDesigner;
    std::function<void(const std::string&)> FReport;
    std::unique_ptr<vcl::TLabel> FLabel;
    std::vector<std::unique_ptr<vcl::TButton>> FButtons;
    vcl::TComponent* FComponent = nullptr;
};

} // namespace KestrelDesigner
