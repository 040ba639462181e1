/*
 * Builds one row: a page label, then one 100 px button per registered component on that page, 104
 * px apart, in registration order. FClasses and FButtons are filled in step, so index i of one
 * matches index i of the other. Each button keeps its index and hands the matching class to
 * OnPick.
 */
#include "tools/kestrel-designer/Palette.h"

namespace KestrelDesigner {

TPalette::TPalette(vcl::TWinControl& Parent, const std::string& Page, int Left, int Top) {
    FPage = std::make_unique<vcl::TLabel>(nullptr);
    FPage->SetCaption(Page + ":");
    FPage->SetLeft(Left);
    FPage->SetTop(Top + 6);
    FPage->SetParent(&Parent);
    int x = Left + FPage->GetWidth() + 8;
    for (const vcl::TPaletteEntry& entry : vcl::RegisteredComponents()) {
        if (entry.Page != Page) continue;
        FClasses.push_back(entry.ComponentClass);
        auto button = std::make_unique<vcl::TButton>(nullptr);
        button->SetCaption(entry.ComponentClass.ClassName);
        button->SetBounds(x, Top, 100, 25);
        button->SetParent(&Parent);
        const size_t index = FClasses.size() - 1;
        // The index is captured, not a reference, because FClasses may reallocate as later buttons
        // are added.
        button->OnClick = [this, index](vcl::TObject*) {
            if (OnPick) OnPick(FClasses[index]);
        };
        FButtons.push_back(std::move(button));
        x += 104;
    }
}

// Null when the page has no class by that name.
vcl::TButton* TPalette::ButtonFor(const std::string& ClassName) const {
    for (size_t i = 0; i < FClasses.size(); ++i)
        if (FClasses[i].ClassName == ClassName) return FButtons[i].get();
    return nullptr;
}

} // namespace KestrelDesigner
