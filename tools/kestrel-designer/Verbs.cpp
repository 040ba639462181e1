/*
 * Shows one button for each verb of the selected component's component editor, laid out in a row
 * to the right of the "Verbs:" label. Show discards the old buttons and fills the row again; each
 * button keeps only its verb index.
 */
#include "tools/kestrel-designer/Verbs.h"

#include <exception>

namespace KestrelDesigner {

TVerbBar::TVerbBar(vcl::TWinControl& Parent, int Left, int Top, vcl::IDesigner& Designer,
                   std::function<void(const std::string&)> Report)
    : FParent(Parent), FLeft(Left), FTop(Top), FDesigner(Designer), FReport(std::move(Report)) {
    FLabel = std::make_unique<vcl::TLabel>(nullptr);
    FLabel->SetCaption("Verbs:");
    FLabel->SetLeft(Left);
    FLabel->SetTop(Top + 6);
    FLabel->SetParent(&Parent);
}

void TVerbBar::Show(vcl::TComponent* Component) {
    // Old buttons go even when Component is null or has no editor, so no verb of a previous
    // component stays clickable.
    FButtons.clear();
    FComponent = Component;
    if (!Component) return;
    std::unique_ptr<vcl::TComponentEditor> editor = vcl::GetComponentEditor(Component, &FDesigner);
    if (!editor) return;
    // Buttons are 110 pixels wide and placed 114 apart, starting 8 pixels after the label's right
    // edge.
    int x = FLeft + FLabel->GetWidth() + 8;
    for (int i = 0; i < editor->GetVerbCount(); ++i) {
        auto button = std::make_unique<vcl::TButton>(nullptr);
        button->SetCaption(editor->GetVerb(i));
        button->SetBounds(x, FTop, 110, 25);
        button->SetParent(&FParent);
        button->OnClick = [this, i](vcl::TObject*) {
            // FComponent is read when the click happens, and Show replaces it together with the
            // buttons.
            if (!FComponent) return;
            try {
                // A fresh editor for each run: the verb may show a modal
                // dialog, during which the designer goes on.
                std::unique_ptr<vcl::TComponentEditor> ed = vcl::GetComponentEditor(FComponent, &FDesigner);
                if (ed) ed->ExecuteVerb(i);
                FReport("");
            } catch (const std::exception& e) {
                FReport(e.what());
            }
            // Modified is called on both success and failure.
            FDesigner.Modified();
        };
        FButtons.push_back(std::move(button));
        x += 114;
    }
}

vcl::TButton* TVerbBar::VerbButton(int Index) const {
    return Index >= 0 && Index < VerbCount() ? FButtons[static_cast<size_t>(Index)].get() : nullptr;
}

} // namespace KestrelDesigner
