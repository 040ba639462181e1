// Test support for forms (not part of the library the packages link): what
// the toolkit shows, screenshots, and synthetic input sent through the X
// server's XTest extension, so the toolkit handles it as it handles a
// person's mouse and keyboard.
#pragma once

#include <functional>
#include <string>

#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace vcl::FormsTesting {

// Where the toolkit has placed the control's widget, in the coordinates of
// its form's client area.
TRect WidgetBounds(const TControl& Control);
// The form's window on the screen: its client area's position and size.
TRect WindowBounds(const TCustomForm& Form);
// The text a single-line edit shows: with a password character, that
// character for each one (the toolkit draws each as a bullet).
std::string ShownText(const TControl& Edit);
// The control has the keyboard focus.
bool HasFocus(const TControl& Control);

// Runs Action once the form's window is mapped and drawn, from inside the
// event loop that shows it (ShowModal's). Exceptions end the test process
// with their message (they cannot cross the toolkit).
void WhenShown(TCustomForm& Form, std::function<void()> Action);

// Runs Action from the next turn of the event loop (for a form that is
// created and shown by the code under test).
void AtNextLoop(std::function<void()> Action);

// Runs Action once the X server has handled the input sent so far and the
// toolkit has taken every event that came of it.
void AfterInput(std::function<void()> Action);

// Writes what the form's window shows as a PNG file (folders are created).
// Raises vcl::Exception naming the path when it cannot.
void SaveScreenshot(const TCustomForm& Form, const std::string& Path);

// Synthetic input: moves the pointer to the middle of the control and clicks
// the first button; types text (printable ASCII); presses a key by its X
// keysym name ("Return", "Escape", "BackSpace", "Tab") with optional
// modifiers ("ctrl", "shift"). The events are queued at the X server; the
// toolkit receives them when the loop goes on.
void Click(const TControl& Control);
// Clicks the point X, Y of the control's area (0, 0 its top left corner).
void ClickAt(const TControl& Control, int X, int Y);
// Presses the first button at FromX, FromY of the control's area, moves the
// pointer in steps to ToX, ToY (same coordinates, may lie outside it) and
// releases it there.
void Drag(const TControl& Control, int FromX, int FromY, int ToX, int ToY);
// Asks the form's window to close as a window manager's close button does
// (a WM_DELETE_WINDOW message).
void CloseWindow(const TCustomForm& Form);
void TypeText(const std::string& Text);
void PressKey(const std::string& KeysymName, const std::string& Modifier = "");

} // namespace vcl::FormsTesting
