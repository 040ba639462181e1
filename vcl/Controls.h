// The Controls unit of the host class library: controls placed at pixel
// positions inside a parent, and windowed controls that hold other controls.
//
// A control is a component (its owner frees it) and has a Parent (the windowed
// control it is drawn in). Left and Top are relative to the parent's client
// area. Each control is drawn by a widget of the toolkit behind this library;
// the widget is created with the control and freed with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Sender, the button, and where the pointer was in the control's client area.
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, int X, int Y)>;

// A key by its virtual key code.
using TKeyEvent = std::function<void(TObject* Sender, int Key)>;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect&) const = default;
};

class TControl;
class TWinControl;
class TCustomForm;

// A control's font as form files store it: Font.Name, Font.Height,
// Font.Color and Font.Style. Setting one takes the control off its parent's
// font, as setting Font does.
class TFontProperties : public TPersistent {
public:
    explicit TFontProperties(TControl& AControl) : FControl(AControl) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TControl& Control() const { return FControl; }

private:
    TControl& FControl;
};
namespace Backend {
class TWidget;
}

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // A form file places a control inside the windowed control it is written
    // in; anything else there is a fault of the form.
    void SetParentComponent(TComponent* Parent) override;
    TFontProperties& FontProperties() { return FFontProperties; }

    TWinControl* GetParent() const { return FParent; }
    // Moves the control into AParent's client area (or out of any, with null).
    void SetParent(TWinControl* AParent);

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Raises vcl::Exception naming the value for a negative width or height.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);

    // The control's own font; while ParentFont is true it follows the parent's.
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& Value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TNotifyEvent OnClick;
    // Runs OnClick; buttons also pass their modal result to the form.
    virtual void Click();

    // The form the control is placed on, through its parents; null when none.
    TCustomForm* GetParentForm() const;

    // The widget behind the control (for the toolkit layer only).
    Backend::TWidget& Widget() const { return *FWidget; }

protected:
    // Takes the widget that draws this kind of control; called once by each
    // concrete class's constructor.
    void AttachWidget(std::unique_ptr<Backend::TWidget> AWidget);
    // The widget shows the current bounds, caption, font, colour and state.
    virtual void UpdateWidget();
    virtual void CaptionChanged() {}
    virtual void FontChanged() {}

private:
    friend class TWinControl;
    friend class TCustomForm;
    // Puts the widget (and those of the children) where the bounds say.
    void PlaceWidget();

    std::unique_ptr<Backend::TWidget> FWidget;
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    std::string FCaption;
    TFont FFont;
    bool FParentFont = true;
    TColor FColor = clBtnFace;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TFontProperties FFontProperties{*this};
};

// A control that holds others and can take the keyboard focus.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Written inside it: the controls it holds that Root owns.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const;

    // Position among its siblings when the Tab key moves the focus (0 first).
    int GetTabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value);
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    void SetFocus();
    bool Focused() const;

    virtual int ClientWidth() const { return GetWidth() - 2 * BorderWidth(); }
    virtual int ClientHeight() const { return GetHeight() - 2 * BorderWidth(); }
    // Places the aligned children: top, bottom, left, right, then client.
    void Realign();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    // Pixels of frame around the client area.
    virtual int BorderWidth() const { return 0; }
    // Where the client area starts in the coordinates the toolkit places
    // widgets by (the window's origin for a form).
    virtual void ClientOrigin(int& X, int& Y) const;
    void UpdateWidget() override;

private:
    friend class TControl;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void SortTabOrder();

    std::vector<TControl*> FControls;
    int FTabOrder = -1;
    bool FTabStop = false;
};

} // namespace vcl
