// The StdCtrls unit of the host class library: labels, single-line edits and
// push buttons.
#pragma once

#include <functional>
#include <string>

#include "vcl/Controls.h"

namespace vcl {

// Text drawn on its parent. With AutoSize (the default) it takes the size of
// its caption in its font whenever either changes.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    void Loaded() override;
    void CaptionChanged() override { AdjustSize(); }
    void FontChanged() override { AdjustSize(); }
    void UpdateWidget() override;

private:
    void AdjustSize();
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    bool FWordWrap = false;
};

// Sender and the key: '\r' for Return, '\x1b' for Escape.
using TKeyPressEvent = std::function<void(TObject* Sender, char Key)>;

// A single-line edit. A PasswordChar other than '\0' masks the text. A
// ReadOnly edit shows its text and takes the focus but cannot be typed into.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    std::string GetText() const;
    void SetText(const std::string& Value);
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    // Characters the edit takes at most; 0 is no limit.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    TNotifyEvent OnChange;
    // Return or Escape pressed in the edit; while assigned, neither reaches
    // the form's default or cancel button. Runs after the toolkit's event.
    TKeyPressEvent OnKeyPress;
    // The edit lost the keyboard focus. Runs after the toolkit's event.
    TNotifyEvent OnExit;

protected:
    void UpdateWidget() override;

private:
    char FPasswordChar = '\0';
    int FMaxLength = 0;
    bool FReadOnly = false;
};

// A push button. Clicking it runs OnClick, then a ModalResult other than
// mrNone becomes its form's ModalResult. Default answers Enter, Cancel Escape.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    void Click() override;

protected:
    // For descendants that draw differently (bitmap buttons).
    struct TDrawnButton {};
    TButton(TComponent* AOwner, TDrawnButton);

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

} // namespace vcl
