// Private to vcl/: the toolkit widget behind each control. Nothing outside
// vcl/Forms includes this header (it brings in the toolkit's).
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <memory>
#include <string>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace vcl::Backend {

// Owns one toolkit widget for one control. Freeing it takes the widget out of
// its group first, so a group never frees a control's widget.
class TWidget {
public:
    TWidget(TControl& AControl, Fl_Widget* AWidget);
    virtual ~TWidget();
    TWidget(const TWidget&) = delete;
    TWidget& operator=(const TWidget&) = delete;

    Fl_Widget* Get() const { return FWidget; }
    // The widget as a group, for controls that hold others; null otherwise.
    Fl_Group* Group() const { return FWidget->as_group(); }
    TControl& Control() const { return FControl; }
    // Set to false when the control goes, so work queued for it is dropped.
    const std::shared_ptr<bool>& Alive() const { return FAlive; }

private:
    TControl& FControl;
    Fl_Widget* FWidget;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Opens the display once (the toolkit then keeps it for the process). Raises
// vcl::Exception "Cannot create a window: no display (...)" when it cannot.
void RequireDisplay();
bool DisplayOpen();

// Runs Action for Control after the toolkit has finished handling the current
// event, unless the control is gone by then. Handlers run this way may free
// the control, its form or anything else.
void Defer(const TControl& Control, std::function<void()> Action);
// Runs the queued work now (modal loops call it after each event).
void RunDeferred();

// The toolkit font for a layout font (registered on first use), its pixel size
// and colour.
Fl_Font FontFace(const TFont& Font);
int FontSize(const TFont& Font);
Fl_Color ToFlColor(TColor Color);

// A label text the toolkit draws literally ('@' would start a symbol).
std::string LiteralLabel(const std::string& Text);

// Draws Picture's slice Index of Count equal-width slices at X, Y.
void DrawPicture(const TPicture& Picture, int X, int Y, int Index = 0, int Count = 1);

} // namespace vcl::Backend
