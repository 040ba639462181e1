// The ExtCtrls unit of the host class library: panels, bevels and images.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms/PictureProperty.h"
#include "vcl/Graphics.h"

namespace vcl {

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A container with an optional raised or lowered edge and a centred caption.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TPanelBevel GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // A button pressed over the panel itself (not over a control on it).
    // Runs after the toolkit has handled the event; it may free the panel.
    TMouseEvent OnMouseDown;
    // While a button pressed over the panel is held, the pointer's moves and
    // the button's release, relative to the panel where it is when the handler
    // runs (so a handler that moves the panel sees consistent points). Only a
    // panel with OnMouseDown takes the press these follow.
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // A key pressed while the panel has the focus (a panel with this handler
    // takes the focus when clicked or on SetFocus), by its virtual key code
    // (VK_DELETE, VK_BACK, ...; Tab still moves the focus; a letter or digit as its upper-case character).
    TKeyEvent OnKeyDown;

protected:
    int BorderWidth() const override { return FBevelOuter == bvNone ? 0 : 1; }
    void UpdateWidget() override;

private:
    TPanelBevel FBevelOuter = bvRaised;
    TAlignment FAlignment = taCenter;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum TBevelStyle { bsLowered, bsRaised };

// An etched line or frame.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A picture; Center places it in the middle of the control, Stretch scales it
// to the control's size.
class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Picture.Data in form files.
    TPictureProperty& PictureProperty() { return FPictureProperty; }
    const TPicture& GetPicture() const { return FPicture; }
    void SetPicture(const TPicture& Value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);

private:
    TPicture FPicture;
    bool FCenter = false;
    bool FStretch = false;
    TPictureProperty FPictureProperty{TPictureProperty::pfNamed, [this]() -> const TPicture& { return FPicture; },
                                      [this](const TPicture& P) { SetPicture(P); }};
};

} // namespace vcl
