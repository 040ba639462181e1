// Forms: top-level windows holding controls, shown modeless or modal.
//
// Width and Height are the outer size, frame and caption included, as form
// files give it; ClientWidth and ClientHeight the area inside, where the
// controls are placed. The frame is the host's classic one (4 pixels around
// a sizeable form, 3 around a dialog or single-border form, a 19-pixel
// caption; a tool window's caption is 15).
//
// Forms and controls need a display: creating one where none can be opened
// raises "Cannot create a window: no display (DISPLAY is not set)" (or names
// the display that could not be opened) before anything is left behind.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

class TButton;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
// A set of TBorderIcon values.
using TBorderIcons = uint8_t;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter };

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Registers (or replaces) a handler the form's form file may name in an
    // event property (`OnClick = SpeedButton1Click`). Names compare without
    // regard to ASCII case; the type must be exactly the event's.
    template <class E>
    void RegisterHandler(const std::string& Name, E Handler) {
        FHandlers[UpperCase(Name)] = std::any(std::move(Handler));
    }
    const std::any* FindHandler(const std::string& Name) const override;
    // Written inside it: the controls placed on it and the non-visual
    // components Root owns.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    // Pixels of frame left of and above the client area.
    int FrameLeft() const;
    int FrameTop() const;

    TModalResult GetModalResult() const { return FModalResult; }
    // While the form is shown modally, a result other than mrNone ends ShowModal.
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // Shows the form and runs the toolkit's event loop until ModalResult is set
    // or the window is closed (mrCancel); hides it and returns the result.
    // Raises "Cannot make a visible window modal" when the form is already shown.
    TModalResult ShowModal();
    void Show();
    void Hide();
    // Ends a modal loop with mrCancel; hides a modeless form.
    void Close();
    bool Showing() const;
    bool Modal() const { return FModal; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnDestroy;

    // The button Enter clicks (the first visible, enabled Default button),
    // and the one Escape clicks (Cancel); null when there is none.
    TButton* DefaultButton() const;
    TButton* CancelButton() const;

protected:
    // Runs OnCreate; descendants call it once their layout is applied, as the
    // host does after reading a form file.
    void DoCreate();
    void ClientOrigin(int& X, int& Y) const override;
    void UpdateWidget() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Builds the form from the text of its form file (the layout a
    // descendant carries in the library), as the host does with a form's
    // resource: the form's own properties, its controls, their handlers by
    // name (register them first). A faulty text raises EFormError naming the
    // line and leaves no control of it behind.
    void ReadFormText(const std::string& Text);
    // Points a published field at the component of that name the form file
    // created; it turns null when that component is freed. Raises EReadError
    // naming the field when the form has no such component or it is of
    // another class.
    template <class T>
    void BindField(T*& Field, const std::string& Name) {
        TComponent* found = FindComponent(Name);
        Field = dynamic_cast<T*>(found);
        if (!Field) FieldNotFound(Name, T::StaticClassInfo().Name, found);
        FFields.emplace_back(Field, [&Field] { Field = nullptr; });
    }

private:
    void PlaceOnScreen();
    [[noreturn]] void FieldNotFound(const std::string& Name, const std::string& ClassName, TComponent* Found) const;

    std::map<std::string, std::any> FHandlers;
    std::vector<std::pair<TComponent*, std::function<void()>>> FFields;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition FPosition = poDesigned;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// The form and control classes form files may name (TForm, TLabel, TEdit,
// TButton, TBitBtn, TSpeedButton, TPanel, TBevel, TImage).
std::vector<const TClassInfo*> FormClasses();
// Makes them known to form files. Registering again changes nothing.
void RegisterFormClasses();

} // namespace vcl
