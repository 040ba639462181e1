// The published properties of forms and controls, as their form files store
// them, and the reading of a form from the text of its form file.
#include <cstring>
#include <utility>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

using namespace props;

// Pairs a colour identifier used in form files with its value.
struct TColorName {
    const char* Name;
    TColor Color;
};
// Searched in order by Write, where the first entry with a matching value supplies the name. Read
// compares the names without regard to ASCII case.
const TColorName ColorNames[] = {
    {"clBlack", clBlack},   {"clMaroon", clMaroon},     {"clGreen", clGreen},           {"clNavy", clNavy},
    {"clGray", clGray},     {"clSilver", clSilver},     {"clRed", clRed},               {"clBlue", clBlue},
    {"clWhite", clWhite},   {"clWindow", clWindow},     {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
};

// A colour: its name where it has one (clBtnFace), otherwise its number.
template <class C, class G, class S>
TPropInfo Color(std::string name, G get, S set, TColor def) {
    // Builds a Custom property, so reading and writing go through the lambdas below and not
    // through a generic kind.
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Custom;
    // The colour is stored only when it differs from def, for example a control's Color that is
    // not clBtnFace.
    p.HasValue = [get, def](TPersistent& o) { return get(As<C>(o)) != def; };
    p.Equal = [get](TPersistent& a, TPersistent& b) { return get(As<C>(a)) == get(As<C>(b)); };
    // Writes an identifier when the table has the value; any other colour is written as a plain
    // integer.
    p.Write = [get](TWriter& w, TPersistent& o) {
        const TColor c = get(As<C>(o));
        for (const TColorName& n : ColorNames)
            if (n.Color == c) return w.WriteIdent(n.Name);
        w.WriteInteger(c);
    };
    // where keeps a copy of the property name, so error messages still name the property after p
    // is returned.
    p.Read = [set, where = p.Name](TReader& r, TPersistent& o) {
        if (r.NextValue() == vaIdent) {
            const std::string ident = r.ReadIdent();
            for (const TColorName& n : ColorNames)
                if (UpperCase(n.Name) == UpperCase(ident)) return set(As<C>(o), n.Color);
            // An identifier that is not in the table is reported through the reader's Error, with
            // the property name added.
            r.Error(Format("%s is not a colour (%s)", {ident, where}));
        }
        const int64_t v = r.ReadInteger();
        // Accepts the signed 32-bit range and the unsigned one up to UINT32_MAX. Both go through a
        // uint32_t cast, so -1 and 4294967295 give the same colour.
        if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
            r.Error(Format("%d is not a colour (%s)", {v, where}));
        set(As<C>(o), static_cast<TColor>(static_cast<uint32_t>(v)));
    };
    return p;
}

// The factory lambda creates a C owned by the given owner. Taking parent by reference runs the
// parent's StaticClassInfo first, so the parent's static object is always built before the
// child's.
template <class C>
TClassInfo Info(const char* name, const TClassInfo& parent, std::vector<TPropInfo> props) {
    return TClassInfo{name, &parent, [](TComponent* owner) -> TComponent* { return new C(owner); }, std::move(props)};
}

// Sets one member of a control's font.
template <class M>
void SetFontMember(TFontProperties& f, M TFont::*member, M value) {
    // Copies the whole font, changes one member and sets it back, so SetFont always receives a
    // complete font.
    TFont font = f.Control().GetFont();
    font.*member = value;
    f.Control().SetFont(font);
}

// Shared by TControl.Align and by the Alignment property of both TLabel and TPanel.
const std::vector<std::string> AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const std::vector<std::string> AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};

} // namespace

// The factory is null because a font is never created from a form file; each property reads and
// writes the owning control's font. A Color default of -1 means any other colour is written.
// Height is given the 16-bit signed bounds.
const TClassInfo& TFontProperties::StaticClassInfo() {
    static const TClassInfo info{
        "TFont",
        &TPersistent::StaticClassInfo(),
        nullptr,
        {
            Color<TFontProperties>(
                "Color", [](TFontProperties& f) { return f.Control().GetFont().Color; },
                [](TFontProperties& f, TColor v) { SetFontMember(f, &TFont::Color, v); }, TColor(-1)),
            Ordinal<TFontProperties>(
                "Height", [](TFontProperties& f) { return f.Control().GetFont().Height; },
                [](TFontProperties& f, int64_t v) { SetFontMember(f, &TFont::Height, static_cast<int>(v)); },
                std::nullopt, -32768, 32767),
            String<TFontProperties>(
                "Name", [](TFontProperties& f) { return f.Control().GetFont().Name; },
                [](TFontProperties& f, const std::string& v) { SetFontMember(f, &TFont::Name, v); }),
            Set<TFontProperties>(
                "Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
                [](TFontProperties& f) { return f.Control().GetFont().Style; },
                [](TFontProperties& f, int64_t v) { SetFontMember(f, &TFont::Style, static_cast<TFontStyles>(v)); },
                -1),
        }};
    return info;
}

// Has no published properties; its content is streamed only through the Data binary property
// defined below.
const TClassInfo& TPictureProperty::StaticClassInfo() {
    static const TClassInfo info{"TPicture", &TPersistent::StaticClassInfo(), nullptr, {}};
    return info;
}

// The last argument is true only when the current picture is not empty.
void TPictureProperty::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !FGet().Empty());
}

// Reads the whole stream into memory. pfNamed data starts with a length-prefixed class name that
// must be TBitmap; the other format starts with a four-byte little-endian length of the bitmap.
// The BMP bytes after either prefix go to LoadBitmap.
void TPictureProperty::ReadData(TStream& Stream) {
    std::vector<uint8_t> data(static_cast<size_t>(Stream.Size()));
    if (!data.empty()) Stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
    size_t skip = 0;
    if (FFormat == pfNamed) {
        // Only bitmaps are drawn here.
        const size_t n = data.empty() ? 0 : data[0];
        const std::string cls(data.begin() + (data.empty() ? 0 : 1), data.begin() + std::min(data.size(), n + 1));
        if (data.empty() || n + 1 > data.size() || cls != "TBitmap")
            throw Exception(Format("Picture data of class \"%s\" cannot be read: only TBitmap is known", {cls}));
        skip = n + 1;
    } else {
        if (data.size() < 4) throw Exception("Glyph data ends before its size");
        // The length must equal the remaining byte count exactly; trailing or missing bytes are
        // refused.
        const uint32_t size = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
        if (size != data.size() - 4)
            throw Exception(Format("Glyph data gives %d bytes of bitmap but holds %d",
                                   {static_cast<int64_t>(size), static_cast<int64_t>(data.size() - 4)}));
        skip = 4;
    }
    // LoadBitmap raises on bad data before FSet runs, so a failed read leaves the current picture
    // unchanged.
    FSet(LoadBitmap(std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(skip), data.end())));
}

// Writes the same layout that ReadData expects: the prefix for FFormat, then SaveBitmap's bytes,
// which always include the 54 header bytes.
void TPictureProperty::WriteData(TStream& Stream) {
    const std::vector<uint8_t> bmp = SaveBitmap(FGet());
    std::vector<uint8_t> head;
    if (FFormat == pfNamed) {
        head = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
    } else {
        // The bitmap's length as four bytes, low byte first, matching the check in ReadData.
        for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(bmp.size() >> (8 * i)));
    }
    Stream.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    if (!bmp.empty()) Stream.WriteBuffer(bmp.data(), static_cast<int64_t>(bmp.size()));
}

// Properties common to every control, in the order they are listed here; TWinControl and its
// descendants add theirs through the parent link.
const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo info{
        "TControl",
        &TComponent::StaticClassInfo(),
        nullptr,
        {
            Ordinal<TControl>("Left", [](TControl& c) { return c.GetLeft(); },
                              [](TControl& c, int64_t v) { c.SetLeft(static_cast<int>(v)); }),
            Ordinal<TControl>("Top", [](TControl& c) { return c.GetTop(); },
                              [](TControl& c, int64_t v) { c.SetTop(static_cast<int>(v)); }),
            Ordinal<TControl>("Width", [](TControl& c) { return c.GetWidth(); },
                              [](TControl& c, int64_t v) { c.SetWidth(static_cast<int>(v)); }),
            Ordinal<TControl>("Height", [](TControl& c) { return c.GetHeight(); },
                              [](TControl& c, int64_t v) { c.SetHeight(static_cast<int>(v)); }),
            Enum<TControl>(
                "Align", AlignNames, [](TControl& c) { return c.GetAlign(); },
                [](TControl& c, int64_t v) { c.SetAlign(static_cast<TAlign>(v)); }, alNone),
            String<TControl>("Caption", [](TControl& c) { return c.GetCaption(); },
                             [](TControl& c, const std::string& v) { c.SetCaption(v); }),
            Color<TControl>(
                "Color", [](TControl& c) { return c.GetColor(); }, [](TControl& c, TColor v) { c.SetColor(v); },
                clBtnFace),
            Boolean<TControl>(
                "Enabled", [](TControl& c) { return c.GetEnabled(); }, [](TControl& c, bool v) { c.SetEnabled(v); },
                true),
            [] {
                TPropInfo p = Object<TControl>("Font", [](TControl& c) { return &c.FontProperties(); });
                // The font is written only when the control does not take its parent's font, so an
                // inherited font is never copied into the form file.
                p.IsStored = [](TPersistent& o) { return !As<TControl>(o).GetParentFont(); };
                return p;
            }(),
            Boolean<TControl>(
                "ParentFont", [](TControl& c) { return c.GetParentFont(); },
                [](TControl& c, bool v) { c.SetParentFont(v); }, true),
            Boolean<TControl>(
                "Visible", [](TControl& c) { return c.GetVisible(); }, [](TControl& c, bool v) { c.SetVisible(v); },
                true),
            EventMember<TControl>("OnClick", &TControl::OnClick),
        }};
    return info;
}

// A null parent is ignored. Any other parent must be windowed, otherwise this raises naming both
// components.
void TControl::SetParentComponent(TComponent* Parent) {
    if (!Parent) return;
    auto* win = dynamic_cast<TWinControl*>(Parent);
    if (!win)
        throw Exception(Format("Control %s cannot be placed inside %s, which is not a windowed control",
                               {GetName(), Parent->GetName()}));
    SetParent(win);
}

const TClassInfo& TWinControl::StaticClassInfo() {
    static const TClassInfo info{
        "TWinControl",
        &TControl::StaticClassInfo(),
        nullptr,
        {
            Ordinal<TWinControl>("TabOrder", [](TWinControl& c) { return c.GetTabOrder(); },
                                 [](TWinControl& c, int64_t v) { c.SetTabOrder(static_cast<int>(v)); }, -1, -1),
            Boolean<TWinControl>(
                "TabStop", [](TWinControl& c) { return c.GetTabStop(); },
                [](TWinControl& c, bool v) { c.SetTabStop(v); }, false),
        }};
    return info;
}

// Iterates over a copy of FControls, so Proc may add or remove controls without breaking the loop.
// Only controls that Root owns are passed.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    for (TControl* c : std::vector<TControl*>(FControls))
        if (c->GetOwner() == Root) Proc(c);
}

const TClassInfo& TCustomForm::StaticClassInfo() {
    static const TClassInfo info{
        "TCustomForm",
        &TWinControl::StaticClassInfo(),
        nullptr,
        {
            Set<TCustomForm>(
                "BorderIcons", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"},
                [](TCustomForm& f) { return f.GetBorderIcons(); },
                [](TCustomForm& f, int64_t v) { f.SetBorderIcons(static_cast<TBorderIcons>(v)); },
                biSystemMenu | biMinimize | biMaximize),
            Enum<TCustomForm>(
                "BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
                [](TCustomForm& f) { return f.GetBorderStyle(); },
                [](TCustomForm& f, int64_t v) { f.SetBorderStyle(static_cast<TFormBorderStyle>(v)); }, bsSizeable),
            Ordinal<TCustomForm>("ClientHeight", [](TCustomForm& f) { return f.ClientHeight(); },
                                 [](TCustomForm& f, int64_t v) { f.SetClientHeight(static_cast<int>(v)); }),
            Ordinal<TCustomForm>("ClientWidth", [](TCustomForm& f) { return f.ClientWidth(); },
                                 [](TCustomForm& f, int64_t v) { f.SetClientWidth(static_cast<int>(v)); }),
            Enum<TCustomForm>(
                "Position",
                {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                 "poDesktopCenter"},
                [](TCustomForm& f) { return f.GetPosition(); },
                [](TCustomForm& f, int64_t v) { f.SetPosition(static_cast<TPosition>(v)); }, poDesigned),
            EventMember<TCustomForm>("OnCreate", &TCustomForm::OnCreate),
            EventMember<TCustomForm>("OnDestroy", &TCustomForm::OnDestroy),
            EventMember<TCustomForm>("OnShow", &TCustomForm::OnShow),
        }};
    return info;
}

// Upper-cases the name exactly as RegisterHandler does, so "speedbutton1click" finds a handler
// registered as SpeedButton1Click.
const std::any* TCustomForm::FindHandler(const std::string& Name) const {
    auto it = FHandlers.find(UpperCase(Name));
    return it == FHandlers.end() ? nullptr : &it->second;
}

// The controls placed on the form come first. Only when the form itself is the root are the
// non-control components it owns added after them.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    TWinControl::GetChildren(Proc, Root);
    if (Root != this) return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!dynamic_cast<TControl*>(Components(i))) Proc(Components(i));
}

// When a component is removed, every field bound to it by BindField is set to null and its entry
// is dropped. erase returns the next iterator, so several bindings to one component are all
// cleared.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    for (auto it = FFields.begin(); it != FFields.end();) {
        if (it->first == AComponent) {
            it->second();
            it = FFields.erase(it);
        } else {
            ++it;
        }
    }
}

// Registers the form classes first so the text can create them; registering again changes nothing.
void TCustomForm::ReadFormText(const std::string& Text) {
    RegisterFormClasses();
    ReadComponentText(Text, this);
}

// Tells apart a component that exists but has another class from a name the form file never
// created.
void TCustomForm::FieldNotFound(const std::string& Name, const std::string& ClassName, TComponent* Found) const {
    if (Found)
        throw EReadError(Format("The form file of %s makes %s a %s, not a %s",
                                {GetName(), Name, Found->ClassName(), ClassName}));
    throw EReadError(Format("The form file of %s has no %s named %s", {GetName(), ClassName, Name}));
}

// Adds no properties of its own; everything comes from TCustomForm and its ancestors.
const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info = Info<TForm>("TForm", TCustomForm::StaticClassInfo(), {});
    return info;
}

// Alignment defaults to taLeftJustify here but to taCenter for TPanel, matching each class's field
// default.
const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo info = Info<TLabel>(
        "TLabel", TControl::StaticClassInfo(),
        {
            Enum<TLabel>(
                "Alignment", AlignmentNames, [](TLabel& c) { return c.GetAlignment(); },
                [](TLabel& c, int64_t v) { c.SetAlignment(static_cast<TAlignment>(v)); }, taLeftJustify),
            Boolean<TLabel>(
                "AutoSize", [](TLabel& c) { return c.GetAutoSize(); }, [](TLabel& c, bool v) { c.SetAutoSize(v); },
                true),
            Boolean<TLabel>(
                "WordWrap", [](TLabel& c) { return c.GetWordWrap(); }, [](TLabel& c, bool v) { c.SetWordWrap(v); },
                false),
        });
    return info;
}

const TClassInfo& TEdit::StaticClassInfo() {
    static const TClassInfo info = Info<TEdit>(
        "TEdit", TWinControl::StaticClassInfo(),
        {
            Ordinal<TEdit>(
                "MaxLength", [](TEdit& c) { return c.GetMaxLength(); },
                [](TEdit& c, int64_t v) { c.SetMaxLength(static_cast<int>(v)); }, 0, 0),
            String<TEdit>(
                "PasswordChar", [](TEdit& c) { return c.GetPasswordChar() ? std::string(1, c.GetPasswordChar()) : ""; },
                [](TEdit& c, const std::string& v) {
                    // Stored as a string of at most one character. An empty string maps to '\0',
                    // which the getter turns back into an empty string.
                    if (v.size() > 1) throw Exception(Format("'%s' is not a single character", {v}));
                    c.SetPasswordChar(v.empty() ? '\0' : v[0]);
                }),
            Boolean<TEdit>(
                "ReadOnly", [](TEdit& c) { return c.GetReadOnly(); }, [](TEdit& c, bool v) { c.SetReadOnly(v); },
                false),
            String<TEdit>("Text", [](TEdit& c) { return c.GetText(); },
                          [](TEdit& c, const std::string& v) { c.SetText(v); }),
            EventMember<TEdit>("OnChange", &TEdit::OnChange),
            EventMember<TEdit>("OnExit", &TEdit::OnExit),
            EventMember<TEdit>("OnKeyPress", &TEdit::OnKeyPress),
        });
    return info;
}

const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info = Info<TButton>(
        "TButton", TWinControl::StaticClassInfo(),
        {
            Boolean<TButton>(
                "Cancel", [](TButton& c) { return c.GetCancel(); }, [](TButton& c, bool v) { c.SetCancel(v); },
                false),
            Boolean<TButton>(
                "Default", [](TButton& c) { return c.GetDefault(); }, [](TButton& c, bool v) { c.SetDefault(v); },
                false),
            Ordinal<TButton>(
                "ModalResult", [](TButton& c) { return c.GetModalResult(); },
                [](TButton& c, int64_t v) { c.SetModalResult(static_cast<TModalResult>(v)); }, mrNone),
        });
    return info;
}

const TClassInfo& TBitBtn::StaticClassInfo() {
    static const TClassInfo info = Info<TBitBtn>(
        "TBitBtn", TButton::StaticClassInfo(),
        {
            Object<TBitBtn>("Glyph", [](TBitBtn& c) { return &c.GlyphProperty(); }),
            Enum<TBitBtn>(
                "Kind", {"bkCustom", "bkOK", "bkCancel"}, [](TBitBtn& c) { return c.GetKind(); },
                [](TBitBtn& c, int64_t v) { c.SetKind(static_cast<TBitBtnKind>(v)); }, bkCustom),
        });
    return info;
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    static const TClassInfo info = Info<TSpeedButton>(
        "TSpeedButton", TControl::StaticClassInfo(),
        {
            Boolean<TSpeedButton>(
                "Flat", [](TSpeedButton& c) { return c.GetFlat(); }, [](TSpeedButton& c, bool v) { c.SetFlat(v); },
                false),
            Object<TSpeedButton>("Glyph", [](TSpeedButton& c) { return &c.GlyphProperty(); }),
            Ordinal<TSpeedButton>(
                "NumGlyphs", [](TSpeedButton& c) { return c.GetNumGlyphs(); },
                [](TSpeedButton& c, int64_t v) { c.SetNumGlyphs(static_cast<int>(v)); }, 1, 1, 4),
            Ordinal<TSpeedButton>(
                "Spacing", [](TSpeedButton& c) { return c.GetSpacing(); },
                [](TSpeedButton& c, int64_t v) { c.SetSpacing(static_cast<int>(v)); }, 4),
        });
    return info;
}

// OnMouseDown is the only one of the panel's mouse and key events published here; OnMouseMove,
// OnMouseUp and OnKeyDown can be assigned only in code.
const TClassInfo& TPanel::StaticClassInfo() {
    static const TClassInfo info = Info<TPanel>(
        "TPanel", TWinControl::StaticClassInfo(),
        {
            Enum<TPanel>(
                "Alignment", AlignmentNames, [](TPanel& c) { return c.GetAlignment(); },
                [](TPanel& c, int64_t v) { c.SetAlignment(static_cast<TAlignment>(v)); }, taCenter),
            Enum<TPanel>(
                "BevelOuter", {"bvNone", "bvLowered", "bvRaised"}, [](TPanel& c) { return c.GetBevelOuter(); },
                [](TPanel& c, int64_t v) { c.SetBevelOuter(static_cast<TPanelBevel>(v)); }, bvRaised),
            EventMember<TPanel>("OnMouseDown", &TPanel::OnMouseDown),
        });
    return info;
}

const TClassInfo& TBevel::StaticClassInfo() {
    static const TClassInfo info = Info<TBevel>(
        "TBevel", TControl::StaticClassInfo(),
        {
            Enum<TBevel>(
                "Shape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine"},
                [](TBevel& c) { return c.GetShape(); },
                [](TBevel& c, int64_t v) { c.SetShape(static_cast<TBevelShape>(v)); }, bsBox),
            Enum<TBevel>(
                "Style", {"bsLowered", "bsRaised"}, [](TBevel& c) { return c.GetStyle(); },
                [](TBevel& c, int64_t v) { c.SetStyle(static_cast<TBevelStyle>(v)); }, bsLowered),
        });
    return info;
}

// Picture is a nested object whose content goes through TPictureProperty's Data binary property.
const TClassInfo& TImage::StaticClassInfo() {
    static const TClassInfo info = Info<TImage>(
        "TImage", TControl::StaticClassInfo(),
        {
            Boolean<TImage>(
                "Center", [](TImage& c) { return c.GetCenter(); }, [](TImage& c, bool v) { c.SetCenter(v); }, false),
            Object<TImage>("Picture", [](TImage& c) { return &c.PictureProperty(); }),
            Boolean<TImage>(
                "Stretch", [](TImage& c) { return c.GetStretch(); }, [](TImage& c, bool v) { c.SetStretch(v); },
                false),
        });
    return info;
}

// Calling each StaticClassInfo builds its function-local static on first use, together with the
// chain of its parents.
std::vector<const TClassInfo*> FormClasses() {
    return {&TForm::StaticClassInfo(),   &TLabel::StaticClassInfo(),       &TEdit::StaticClassInfo(),
            &TButton::StaticClassInfo(), &TBitBtn::StaticClassInfo(),      &TSpeedButton::StaticClassInfo(),
            &TPanel::StaticClassInfo(),  &TBevel::StaticClassInfo(),       &TImage::StaticClassInfo()};
}

void RegisterFormClasses() {
    // Called by ReadFormText before each read, which relies on a repeated registration changing
    // nothing.
    for (const TClassInfo* info : FormClasses()) RegisterClass(*info);
}

} // namespace vcl
