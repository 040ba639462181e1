/*
 * Shows one selected component's published properties or events as rows of a name label and a
 * value edit, and writes typed text back to the component. Show and ShowEvents first apply any
 * pending typed text, then Rebuild discards every row and builds the rows for the new component or
 * page. Each row's value text comes from its property editor when one is registered, otherwise
 * from PropertyText. Apply and the "..." button report their outcome through Report and always
 * call the designer's Modified. Refresh re-reads values into the existing rows without rebuilding
 * them.
 */
#include "tools/kestrel-designer/PropertyList.h"

#include <exception>

#include "tools/kestrel-designer/PropertyText.h"

namespace KestrelDesigner {

namespace {

// Layout in pixels: rows start below the tab strip and stack one kRowHeight apart; the value edit
// starts kNameWidth from the left.
constexpr int kTabHeight = 24;
constexpr int kRowHeight = 21;
constexpr int kNameWidth = 130;

} // namespace

TPropertyList::TPropertyList(vcl::TWinControl& Parent, const vcl::TRect& Bounds, vcl::IDesigner& Designer,
                             std::function<void(const std::string&)> Report)
    : FDesigner(Designer), FReport(std::move(Report)) {
    // Each control is created without an owner and is held by a unique_ptr; SetParent only places
    // it in its parent.
    FPanel = std::make_unique<vcl::TPanel>(nullptr);
    FPanel->SetBevelOuter(vcl::bvLowered);
    FPanel->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    FPanel->SetParent(&Parent);
    FPropertiesTab = std::make_unique<vcl::TButton>(nullptr);
    FPropertiesTab->SetCaption("Properties");
    FPropertiesTab->SetBounds(2, 2, 90, kTabHeight - 2);
    FPropertiesTab->SetParent(FPanel.get());
    // Each tab switches the page through ShowEvents, so typed text is applied before the rows are
    // rebuilt.
    FPropertiesTab->OnClick = [this](vcl::TObject*) { ShowEvents(false); };
    FEventsTab = std::make_unique<vcl::TButton>(nullptr);
    FEventsTab->SetCaption("Events");
    FEventsTab->SetBounds(94, 2, 90, kTabHeight - 2);
    FEventsTab->SetParent(FPanel.get());
    FEventsTab->OnClick = [this](vcl::TObject*) { ShowEvents(true); };
    FTitle = std::make_unique<vcl::TLabel>(nullptr);
    FTitle->SetAutoSize(false);
    FTitle->SetBounds(190, 6, Bounds.Width - 194, 16);
    FTitle->SetParent(FPanel.get());
}

// Rows go first, so their editors and controls are freed before the tabs, title and panel they sit
// on.
TPropertyList::~TPropertyList() { FRows.clear(); }

void TPropertyList::Show(vcl::TComponent* Component, vcl::TComponent* Root) {
    // Pending text is applied while FComponent is still the component it was typed for, before the
    // new one replaces it.
    CommitPending();
    FComponent = Component;
    FRoot = Root;
    Rebuild();
}

void TPropertyList::ShowEvents(bool Events) {
    CommitPending();
    FEvents = Events;
    Rebuild();
}

// Matches the name without regard to ASCII case, so "caption" finds the row of "Caption".
TPropertyList::TRow* TPropertyList::FindRow(const std::string& PropName) {
    for (auto& row : FRows)
        if (vcl::UpperCase(row->Prop->Name) == vcl::UpperCase(PropName)) return row.get();
    return nullptr;
}

bool TPropertyList::Typable(TRow& Row) const {
    // The editor's paReadOnly attribute decides when an editor exists; otherwise the property's
    // kind does, through PropertyTypable.
    if (Row.Editor) return (Row.Editor->GetAttributes() & vcl::paReadOnly) == 0;
    return PropertyTypable(*FComponent, *Row.Prop);
}

std::string TPropertyList::ValueOf(TRow& Row) {
    return Row.Editor ? Row.Editor->GetValue() : PropertyText(*FComponent, *Row.Prop);
}

// Freeing the old rows also frees their editors and edits, together with the handlers that
// captured pointers to those rows. The tab of the page being shown is disabled; the other one is
// enabled.
void TPropertyList::Rebuild() {
    FRows.clear();
    FTitle->SetCaption(FComponent ? FComponent->GetName() + ": " + FComponent->ClassName() : "");
    FPropertiesTab->SetEnabled(FEvents);
    FEventsTab->SetEnabled(!FEvents);
    if (!FComponent) return;
    // Example with ClientWidth 300: rows sit at 28, 49, 70 and so on; a value edit spans 130 to
    // 272 when the row has "...", whose button spans 273 to 297, and 130 to 296 otherwise.
    const int width = FPanel->ClientWidth();
    int top = kTabHeight + 4;
    for (const vcl::TPropInfo* prop : FComponent->ClassInfo().AllProps()) {
        // Method properties go only to the events page, and every other kind goes only to the
        // properties page.
        if ((prop->Kind == vcl::TPropKind::Method) != FEvents) continue;
        auto row = std::make_unique<TRow>();
        row->Prop = prop;
        if (prop->Type)
            row->Editor = vcl::GetPropertyEditor(*prop->Type, {FComponent}, prop->Name, &FDesigner);
        const bool dialog = row->Editor && (row->Editor->GetAttributes() & vcl::paDialog);
        row->Name = std::make_unique<vcl::TLabel>(nullptr);
        row->Name->SetAutoSize(false);
        row->Name->SetCaption(prop->Name);
        row->Name->SetBounds(4, top + 3, kNameWidth - 6, kRowHeight - 4);
        row->Name->SetParent(FPanel.get());
        row->Value = std::make_unique<vcl::TEdit>(nullptr);
        row->Value->SetBounds(kNameWidth, top, width - kNameWidth - (dialog ? 28 : 4), kRowHeight - 1);
        row->Value->SetParent(FPanel.get());
        row->Shown = ValueOf(*row);
        row->Value->SetText(row->Shown);
        row->Value->SetReadOnly(!Typable(*row));
        if (!Typable(*row)) row->Value->SetColor(vcl::clBtnFace);
        // The raw pointer stays valid in the handlers because the row keeps its own controls and
        // is freed together with them.
        TRow* r = row.get();
        row->Value->OnKeyPress = [r, this](vcl::TObject*, char Key) {
            if (Key == '\r')
                Apply(*r);
            else // Escape: the typed text goes, the value stays.
                r->Value->SetText(r->Shown);
        };
        row->Value->OnExit = [this, r](vcl::TObject*) { Apply(*r); };
        if (dialog) {
            row->Ellipsis = std::make_unique<vcl::TButton>(nullptr);
            row->Ellipsis->SetCaption("...");
            row->Ellipsis->SetBounds(width - 27, top, 24, kRowHeight - 1);
            row->Ellipsis->SetParent(FPanel.get());
            row->Ellipsis->OnClick = [this, r](vcl::TObject*) {
                try {
                    // The editor's dialog may change the value, but the row text is not read again
                    // here; Refresh does that.
                    r->Editor->Edit();
                    FReport("");
                } catch (const std::exception& e) {
                    FReport(e.what());
                }
                FDesigner.Modified();
            };
        }
        FRows.push_back(std::move(row));
        top += kRowHeight;
    }
}

// Nothing happens when the text still equals Shown, so leaving an untouched edit neither sets the
// property nor calls Modified. On a refused value, Report receives the message and the edit goes
// back to the kept value.
void TPropertyList::Apply(TRow& Row) {
    if (!FComponent || !Typable(Row)) return;
    const std::string text = Row.Value->GetText();
    if (text == Row.Shown) return;
    try {
        if (Row.Editor)
            Row.Editor->SetValue(text);
        else
            SetPropertyText(*FRoot, *FComponent, *Row.Prop, text);
        FReport("");
    } catch (const std::exception& e) {
        FReport(e.what());
    }
    // The value the property took (or kept), not the text typed.
    Row.Shown = ValueOf(Row);
    Row.Value->SetText(Row.Shown);
    FDesigner.Modified();
}

// Only rows whose text differs from the text last shown are applied.
void TPropertyList::CommitPending() {
    for (auto& row : FRows)
        if (row->Value->GetText() != row->Shown) Apply(*row);
}

// Text typed but not yet applied is overwritten, and the rows stay those of the page that was
// built.
void TPropertyList::Refresh() {
    FTitle->SetCaption(FComponent ? FComponent->GetName() + ": " + FComponent->ClassName() : "");
    for (auto& row : FRows) {
        row->Shown = ValueOf(*row);
        row->Value->SetText(row->Shown);
    }
}

} // namespace KestrelDesigner
