// The Buttons unit of the host class library: buttons with a glyph.
#pragma once

#include "vcl/Forms/PictureProperty.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// A push button with a glyph left of its caption. Kind bkOK gives the caption
// "OK", a tick, mrOk and Default; bkCancel "Cancel", a cross, mrCancel and
// Cancel.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Glyph.Data in form files.
    TPictureProperty& GlyphProperty() { return FGlyphProperty; }
    TBitBtnKind GetKind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    const TPicture& GetGlyph() const { return FGlyph; }
    void SetGlyph(const TPicture& Value);

private:
    TBitBtnKind FKind = bkCustom;
    TPicture FGlyph;
    TPictureProperty FGlyphProperty{TPictureProperty::pfSized, [this]() -> const TPicture& { return FGlyph; },
                                    [this](const TPicture& P) { SetGlyph(P); }};
};

// A button that takes no focus. Its Glyph holds NumGlyphs images side by side
// (up, disabled, ...); the first is drawn Spacing pixels left of the caption.
// A Flat button shows its edge only while the pointer is over it.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Glyph.Data in form files.
    TPictureProperty& GlyphProperty() { return FGlyphProperty; }
    const TPicture& GetGlyph() const { return FGlyph; }
    void SetGlyph(const TPicture& Value);
    int GetNumGlyphs() const { return FNumGlyphs; }
    // Raises vcl::Exception naming the value outside 1..4.
    void SetNumGlyphs(int Value);
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);

private:
    TPicture FGlyph;
    int FNumGlyphs = 1;
    int FSpacing = 4;
    bool FFlat = false;
    TPictureProperty FGlyphProperty{TPictureProperty::pfSized, [this]() -> const TPicture& { return FGlyph; },
                                    [this](const TPicture& P) { SetGlyph(P); }};
};

} // namespace vcl
