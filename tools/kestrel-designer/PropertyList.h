// The property list: one row per published property of the selected
// component (name, value), on two pages: properties and events.
//
// A value is typed into the row's edit and applied on Return or when the
// edit loses the focus; Escape takes the typed text back. A property with a registered property editor shows
// the editor's text; paDialog adds a "..." button that calls its Edit, and
// paReadOnly keeps the text from being typed into.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/DesignIntf.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace KestrelDesigner {

class TPropertyList {
public:
    // Placed in Parent at the given bounds. Report receives the outcome of an
    // apply (an error's message, or "" when it went well).
    TPropertyList(vcl::TWinControl& Parent, const vcl::TRect& Bounds, vcl::IDesigner& Designer,
                  std::function<void(const std::string&)> Report);
    ~TPropertyList();
    TPropertyList(const TPropertyList&) = delete;
    TPropertyList& operator=(const TPropertyList&) = delete;

    // Shows Component's properties (Root owns it: references are looked up
    // there); null shows none. Typed text not applied yet is applied first.
    void Show(vcl::TComponent* Component, vcl::TComponent* Root);
    // Reads every shown value again.
    void Refresh();
    // Applies the rows whose text was typed but not applied yet.
    void CommitPending();
    void ShowEvents(bool Events);

    // For tests and screenshots: the row of that property; null when none.
    struct TRow {
        const vcl::TPropInfo* Prop = nullptr;
        std::unique_ptr<vcl::TPropertyEditor> Editor;
        std::unique_ptr<vcl::TLabel> Name;
        std::unique_ptr<vcl::TEdit> Value;
        std::unique_ptr<vcl::TButton> Ellipsis;
        // The text last shown, to tell typed text from it.
        std::string Shown;
    };
    TRow* FindRow(const std::string& PropName);
    vcl::TButton& PropertiesTab() { return *FPropertiesTab; }
    vcl::TButton& EventsTab() { return *FEventsTab; }

private:
    void Rebuild();
    void Apply(TRow& Row);
    std::string ValueOf(TRow& Row);
    bool Typable(TRow& Row) const;

    vcl::IDesigner& FDesigner;
    std::function<void(const std::string&)> FReport;
    std::unique_ptr<vcl::TPanel> FPanel;
    std::unique_ptr<vcl::TButton> FPropertiesTab;
    std::unique_ptr<vcl::TButton> FEventsTab;
    std::unique_ptr<vcl::TLabel> FTitle;
    std::vector<std::unique_ptr<TRow>> FRows;
    // The designer keeps both alive while shown: it shows another (or none)
    // before it frees either.
    vcl::TComponent* FComponent = nullptr;
    vcl::TComponent* FRoot = nullptr;
    bool FEvents = false;
};

} // namespace KestrelDesigner
