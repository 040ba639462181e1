/*
 * Drives forms from tests through the X server. Pointer and key events are faked with XTest at
 * root coordinates translated from a widget's position. Window contents are read with XGetImage
 * and written as PNG through libpng. Actions are scheduled as toolkit timeouts: WhenShown polls
 * every 0.02 s until the window is mapped and undamaged, AfterInput waits until no events are
 * pending, and AtNextLoop runs at the next loop turn. Each scheduler owns its heap-allocated
 * action and ends the process with status 4 if the action throws.
 */
#include "vcl/FormsTesting/FormsTesting.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "vcl/Forms/fltk/Widget.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace vcl::FormsTesting {

namespace {

// This uses the same cast as the form code: the form's widget is its window.
Fl_Window& WindowOf(const TCustomForm& Form) { return *static_cast<Fl_Window*>(Form.Widget().Get()); }

// The middle of the control, or the point At of its widget's area.
void RootPoint(const TControl& Control, int& X, int& Y, const TRect* At = nullptr) {
    // This throws for a control that is on no form.
    TCustomForm* form = Control.GetParentForm();
    if (!form) throw Exception(Format("Control \"%s\" is on no form", {Control.GetName()}));
    Fl_Window& window = WindowOf(*form);
    TRect r = WidgetBounds(Control);
    if (&Control == form) r.Left = r.Top = 0;
    // Example: a 75x25 button at 10,20 gives the window point 47,32.
    int wx = r.Left + r.Width / 2, wy = r.Top + r.Height / 2;
    // With At, the point is that offset from the widget's top left corner instead of its middle.
    if (At) wx = r.Left + At->Left, wy = r.Top + At->Top;
    Window child = 0;
    // This is a round trip to the server, from form-window coordinates to root coordinates.
    XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), wx, wy, &X, &Y, &child);
}

// This counts trailing zero bits, the shift that moves a colour mask down to bit 0. For 0xFF0000
// it is 16, and a zero mask gives 0.
int ShiftBit(unsigned long Mask) {
    int shift = 0;
    while (Mask && !(Mask & 1)) {
        Mask >>= 1;
        ++shift;
    }
    return shift;
}

// Holds one WhenShown wait on the heap until Poll runs the action or finds the form freed.
// VisiblePolls counts polls that found the window shown, visible and undamaged.
struct TPoll {
    TCustomForm* Form;
    std::shared_ptr<bool> Alive;
    std::function<void()> Action;
    int VisiblePolls = 0;
};

void Poll(void* Data) {
    auto* poll = static_cast<TPoll*>(Data);
    if (!*poll->Alive) {
        delete poll;
        return;
    }
    Fl_Window& window = WindowOf(*poll->Form);
    // A few turns after it is mapped, so its first expose has been drawn.
    if (window.shown() && window.visible() && !window.damage() && ++poll->VisiblePolls > 3) {
        // Flushing and syncing first make sure drawing requests have reached the server before the
        // action reads the window or sends input.
        Fl::flush();
        XSync(fl_display, False);
        std::unique_ptr<TPoll> done(poll);
        try {
            done->Action();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FormsTesting::WhenShown: %s\n", e.what());
            // The process ends at once with status 4, without destructors or atexit handlers.
            std::_Exit(4);
        }
        XFlush(fl_display);
        return;
    }
    // The window is not ready yet, so it is polled again 0.02 s later.
    Fl::repeat_timeout(0.02, Poll, poll);
}

KeyCode Code(KeySym Sym) {
    // This throws when the current keyboard map has no key for the keysym.
    KeyCode code = XKeysymToKeycode(fl_display, Sym);
    if (!code) throw Exception(Format("No key sends keysym %d", {static_cast<long>(Sym)}));
    return code;
}

void Key(KeySym Sym, bool Shift, bool Ctrl) {
    KeyCode code = Code(Sym);
    // Modifiers wrap the key in nesting order: Ctrl then Shift go down, the key is pressed and
    // released, then Shift and Ctrl go up.
    if (Ctrl) XTestFakeKeyEvent(fl_display, Code(XK_Control_L), True, CurrentTime);
    if (Shift) XTestFakeKeyEvent(fl_display, Code(XK_Shift_L), True, CurrentTime);
    XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
    XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
    if (Shift) XTestFakeKeyEvent(fl_display, Code(XK_Shift_L), False, CurrentTime);
    if (Ctrl) XTestFakeKeyEvent(fl_display, Code(XK_Control_L), False, CurrentTime);
    XFlush(fl_display);
}

} // namespace

TRect WidgetBounds(const TControl& Control) {
    Fl_Widget* w = Control.Widget().Get();
    // A window's x and y are not positions within the form, so a form reports 0,0.
    if (w->as_window()) return {0, 0, w->w(), w->h()};
    return {w->x(), w->y(), w->w(), w->h()};
}

TRect WindowBounds(const TCustomForm& Form) {
    Fl_Window& window = WindowOf(Form);
    // Before the window is shown this gives the toolkit's stored geometry; after that, the origin
    // comes from the server.
    if (!window.shown()) return {window.x(), window.y(), window.w(), window.h()};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
    return {x, y, window.w(), window.h()};
}

std::string ShownText(const TControl& Edit) {
    // The check is on the widget, not the control's class. A non-TEdit with a secret input shows
    // '*'.
    auto* input = dynamic_cast<Fl_Input*>(Edit.Widget().Get());
    if (!input) throw Exception(Format("Control \"%s\" is no edit", {Edit.GetName()}));
    std::string text = input->value() ? input->value() : "";
    auto* edit = dynamic_cast<const TEdit*>(&Edit);
    // Example: "abc" with the password character '#' shows "###".
    if (input->input_type() == FL_SECRET_INPUT) return std::string(text.size(), edit ? edit->GetPasswordChar() : '*');
    return text;
}

bool HasFocus(const TControl& Control) { return Fl::focus() == Control.Widget().Get(); }

void WhenShown(TCustomForm& Form, std::function<void()> Action) {
    // The poll copies the alive flag, so a freed form is detected and the poll deleted.
    Fl::add_timeout(0.02, Poll, new TPoll{&Form, Form.Widget().Alive(), std::move(Action)});
}

namespace {

void RunOnce(void* Data) {
    // Taking ownership frees the heap function after it runs.
    std::unique_ptr<std::function<void()>> action(static_cast<std::function<void()>*>(Data));
    try {
        (*action)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FormsTesting::AtNextLoop: %s\n", e.what());
        std::_Exit(4);
    }
}

} // namespace

namespace {

void WhenQueueEmpty(void* Data) {
    // A round trip: the server has handled the input and sent what came of it.
    XSync(fl_display, False);
    // XPending counts events the toolkit has not read yet. While any remain, the check repeats
    // every 0.02 s.
    if (XPending(fl_display) > 0) {
        Fl::repeat_timeout(0.02, WhenQueueEmpty, Data);
        return;
    }
    RunOnce(Data);
}

} // namespace

void AfterInput(std::function<void()> Action) {
    // The sync pushes the queued fake input to the server before waiting starts.
    XSync(fl_display, False);
    Fl::add_timeout(0.02, WhenQueueEmpty, new std::function<void()>(std::move(Action)));
}

void AtNextLoop(std::function<void()> Action) {
    // A zero timeout runs the action at the next turn of the event loop.
    Fl::add_timeout(0.0, RunOnce, new std::function<void()>(std::move(Action)));
}

void SaveScreenshot(const TCustomForm& Form, const std::string& Path) {
    Fl_Window& window = WindowOf(Form);
    if (!window.shown()) throw Exception(Format("Cannot take a screenshot of \"%s\": it is not shown", {Path}));
    Fl::flush();
    XSync(fl_display, False);
    int w = window.w(), h = window.h();
    XImage* image = XGetImage(fl_display, fl_xid(&window), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) throw Exception(Format("Cannot read the window for \"%s\"", {Path}));
    std::vector<png_byte> rgb(static_cast<size_t>(w) * h * 3);
    // Each channel is masked and shifted down to bit 0. Example: pixel 0x336699 with masks
    // 0xFF0000, 0xFF00 and 0xFF gives bytes 0x33, 0x66 and 0x99.
    int rs = ShiftBit(image->red_mask), gs = ShiftBit(image->green_mask), bs = ShiftBit(image->blue_mask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            png_byte* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = static_cast<png_byte>((p & image->red_mask) >> rs);
            out[1] = static_cast<png_byte>((p & image->green_mask) >> gs);
            out[2] = static_cast<png_byte>((p & image->blue_mask) >> bs);
        }
    XDestroyImage(image);

    std::filesystem::path path(Path);
    // Missing folders are created first. A bare file name has no parent and is written in the
    // working directory.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(Path.c_str(), "wb");
    if (!file) throw Exception(Format("Cannot write \"%s\"", {Path}));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports write errors by a longjmp back to this setjmp, which then returns non-zero.
    // The same cleanup then frees the structures, closes the file and throws.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw Exception(Format("Cannot write \"%s\"", {Path}));
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go top to bottom at 3 bytes per pixel from the buffer filled above.
    for (int y = 0; y < h; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * w * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void Click(const TControl& Control) {
    int x = 0, y = 0;
    RootPoint(Control, x, y);
    // The pointer moves first so the press lands on the control's middle; button 1 is the primary
    // button.
    XTestFakeMotionEvent(fl_display, fl_screen, x, y, CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, False, CurrentTime);
    XFlush(fl_display);
}

void ClickAt(const TControl& Control, int X, int Y) {
    int x = 0, y = 0;
    const TRect at{X, Y, 0, 0};
    RootPoint(Control, x, y, &at);
    XTestFakeMotionEvent(fl_display, fl_screen, x, y, CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, False, CurrentTime);
    XFlush(fl_display);
}

void Drag(const TControl& Control, int FromX, int FromY, int ToX, int ToY) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const TRect from{FromX, FromY, 0, 0}, to{ToX, ToY, 0, 0};
    RootPoint(Control, x0, y0, &from);
    RootPoint(Control, x1, y1, &to);
    XTestFakeMotionEvent(fl_display, fl_screen, x0, y0, CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, True, CurrentTime);
    constexpr int kSteps = 4;
    // The pointer moves in 4 steps with integer division. Example: from x 0 to 10 it visits 2, 5,
    // 7 and 10.
    for (int i = 1; i <= kSteps; ++i)
        XTestFakeMotionEvent(fl_display, fl_screen, x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps,
                             CurrentTime);
    XTestFakeButtonEvent(fl_display, 1, False, CurrentTime);
    XFlush(fl_display);
}

void CloseWindow(const TCustomForm& Form) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fl_xid(&WindowOf(Form));
    e.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // The message is sent straight to the window, so it does not depend on a window manager; the
    // toolkit then runs the window's close callback.
    XSendEvent(fl_display, e.xclient.window, False, NoEventMask, &e);
    XFlush(fl_display);
}

void TypeText(const std::string& Text) {
    for (char ch : Text) {
        // Each character's byte value is taken as its keysym, since printable ASCII keysyms equal
        // their codes.
        auto sym = static_cast<KeySym>(static_cast<unsigned char>(ch));
        if (ch == ' ') sym = XK_space;
        KeyCode code = Code(sym);
        // Shifted when the key's first level is another symbol (capitals, "!").
        bool shift = XkbKeycodeToKeysym(fl_display, code, 0, 0) != sym;
        Key(sym, shift, false);
    }
}

void PressKey(const std::string& KeysymName, const std::string& Modifier) {
    // Unknown names throw. Only the exact modifier strings "shift" and "ctrl" have an effect, and
    // any other is ignored.
    KeySym sym = XStringToKeysym(KeysymName.c_str());
    if (sym == NoSymbol) throw Exception(Format("Unknown key \"%s\"", {KeysymName}));
    Key(sym, Modifier == "shift", Modifier == "ctrl");
}

} // namespace vcl::FormsTesting
