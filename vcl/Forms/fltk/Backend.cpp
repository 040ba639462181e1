#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <utility>

#include "vcl/Forms/fltk/Widget.h"
#include "vcl/SysUtils.h"

namespace vcl::Backend {

TWidget::TWidget(TControl& AControl, Fl_Widget* AWidget) : FControl(AControl), FWidget(AWidget) {
    FWidget->user_data(&FControl);
}

TWidget::~TWidget() {
    *FAlive = false;
    if (Fl_Group* parent = FWidget->parent()) parent->remove(FWidget);
    delete FWidget;
}

namespace {

// The toolkit allocates in its static objects when it is loaded and frees
// nothing when it is unloaded. A host that unloads and loads a package again
// would leave that behind each time: once loaded, the toolkit stays loaded.
[[maybe_unused]] const bool ToolkitPinned = [] {
    Dl_info toolkit{}, ours{};
    if (!dladdr(reinterpret_cast<void*>(&Fl::run), &toolkit) || !toolkit.dli_fname) return false;
    if (dladdr(reinterpret_cast<void*>(&DisplayOpen), &ours) && ours.dli_fbase == toolkit.dli_fbase)
        return false; // linked in statically: it goes with us
    return dlopen(toolkit.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}();

} // namespace

bool DisplayOpen() { return fl_display != nullptr; }

void RequireDisplay() {
    if (fl_display) return;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) throw Exception("Cannot create a window: no display (DISPLAY is not set)");
    // The toolkit's own opening ends the process when it fails; open it here
    // and hand it over, so a missing display is an error the caller sees.
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw Exception(Format("Cannot create a window: no display (DISPLAY \"%s\" cannot be opened)", {name}));
    fl_open_display(display);
}

namespace {

struct TDeferred {
    std::weak_ptr<bool> Alive;
    std::function<void()> Action;
};

std::deque<TDeferred>& DeferredQueue() {
    static std::deque<TDeferred> queue;
    return queue;
}

void RunDeferredCallback(void*) { RunDeferred(); }

} // namespace

void Defer(const TControl& Control, std::function<void()> Action) {
    DeferredQueue().push_back({Control.Widget().Alive(), std::move(Action)});
    Fl::add_timeout(0.0, RunDeferredCallback);
}

void RunDeferred() {
    auto& queue = DeferredQueue();
    while (!queue.empty()) {
        TDeferred next = std::move(queue.front());
        queue.pop_front();
        auto alive = next.Alive.lock();
        if (alive && *alive) next.Action();
    }
}

Fl_Font FontFace(const TFont& Font) {
    static std::deque<std::string> names;   // the toolkit keeps the pointers
    static std::map<std::string, Fl_Font> faces;
    char prefix = ' ';
    bool bold = (Font.Style & fsBold) != 0, italic = (Font.Style & fsItalic) != 0;
    if (bold && italic) prefix = 'P';
    else if (bold) prefix = 'B';
    else if (italic) prefix = 'I';
    std::string key = prefix + InstalledFontFamily(Font.Name);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    names.push_back(key);
    Fl_Font face = static_cast<Fl_Font>(FL_FREE_FONT + faces.size());
    Fl::set_font(face, names.back().c_str());
    faces.emplace(key, face);
    return face;
}

int FontSize(const TFont& Font) {
    // A positive height includes the internal leading, roughly a sixth.
    return Font.Height < 0 ? -Font.Height : (Font.Height * 5 + 3) / 6;
}

Fl_Color ToFlColor(TColor Color) {
    auto c = static_cast<uint32_t>(ColorToRGB(Color));
    return fl_rgb_color(static_cast<uchar>(c & 0xFF), static_cast<uchar>((c >> 8) & 0xFF),
                        static_cast<uchar>((c >> 16) & 0xFF));
}

std::string LiteralLabel(const std::string& Text) {
    std::string out;
    for (char ch : Text) {
        out += ch;
        if (ch == '@') out += '@';
    }
    return out;
}

void DrawPicture(const TPicture& Picture, int X, int Y, int Index, int Count) {
    if (Picture.Empty() || Count < 1) return;
    int w = Picture.Width() / Count;
    if (w == 0) return;
    const uint8_t* data = Picture.Rgb().data() + static_cast<size_t>(Index) * w * 3;
    fl_draw_image(data, X, Y, w, Picture.Height(), 3, Picture.Width() * 3);
}

} // namespace vcl::Backend
