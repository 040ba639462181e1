// Each dialog's layout is a text form file (design/*.dfm) that the forms will
// be read from; until then a function sets the same values in code. This test
// keeps the two in step: a small line reader takes every object and property
// from the form file, and each property is compared with the created form,
// written back in the form file's own notation.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/KestrelAboutFrm.h"
#include "design/SybConnectPropertyFrm.h"
#include "tests/forms/GuiFixture.h"
#include "vcl/DesignIntf.h"

namespace FormsTests {
namespace {

using namespace vcl;

struct TDfmObject {
    std::string Name, ClassName, Parent;
    std::vector<std::pair<std::string, std::string>> Properties;
};

// Objects in file order; values as written ('...' strings, {...} hex joined).
std::vector<TDfmObject> ReadDfm(const std::string& Path) {
    std::ifstream in(Path);
    EXPECT_TRUE(in) << Path;
    std::vector<TDfmObject> objects;
    std::vector<size_t> open;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = line.substr(line.find_first_not_of(' '));
        if (t.rfind("object ", 0) == 0) {
            TDfmObject o;
            o.Name = t.substr(7, t.find(':') - 7);
            o.ClassName = t.substr(t.find(':') + 2);
            if (!open.empty()) o.Parent = objects[open.back()].Name;
            objects.push_back(o);
            open.push_back(objects.size() - 1);
        } else if (t == "end") {
            open.pop_back();
        } else {
            size_t eq = t.find(" = ");
            std::string key = t.substr(0, eq), value = t.substr(eq + 3);
            if (value == "{") {
                value.clear();
                while (std::getline(in, line)) {
                    std::string part = line.substr(line.find_first_not_of(' '));
                    bool last = part.back() == '}';
                    value += last ? part.substr(0, part.size() - 1) : part;
                    if (last) break;
                }
                value = "{" + value + "}";
            }
            objects[open.back()].Properties.emplace_back(key, value);
        }
    }
    return objects;
}

std::string Bool(bool B) { return B ? "True" : "False"; }
std::string Str(const std::string& S) { return "'" + S + "'"; }

std::string ColorName(TColor C) {
    static const std::map<TColor, std::string> names{{clBlack, "clBlack"}, {clNavy, "clNavy"},
                                                     {clBtnFace, "clBtnFace"}, {clWhite, "clWhite"},
                                                     {clWindowText, "clWindowText"}};
    auto it = names.find(C);
    return it == names.end() ? std::to_string(C) : it->second;
}

std::string Hex(const std::vector<uint8_t>& Bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "{";
    for (uint8_t b : Bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "}";
}

// A picture property's data: a TPicture's names its class first, a glyph's
// gives its size first.
std::string PictureData(const TPicture& P) {
    std::vector<uint8_t> bmp = SaveBitmap(P), out{7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
    out.insert(out.end(), bmp.begin(), bmp.end());
    return Hex(out);
}
std::string GlyphData(const TPicture& P) {
    std::vector<uint8_t> bmp = SaveBitmap(P), out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bmp.size() >> (8 * i)));
    out.insert(out.end(), bmp.begin(), bmp.end());
    return Hex(out);
}

// The created component's value of Key in form-file notation; "?" for a
// property this reader does not know (which fails the comparison).
std::string Actual(const TComponent& C, const std::string& Key) {
    auto* control = dynamic_cast<const TControl*>(&C);
    auto* form = dynamic_cast<const TCustomForm*>(&C);
    if (!control) return "?";
    if (Key == "Left") return std::to_string(control->GetLeft());
    if (Key == "Top") return std::to_string(control->GetTop());
    if (Key == "Width") return std::to_string(control->GetWidth());
    if (Key == "Height") return std::to_string(control->GetHeight());
    if (Key == "Caption") return Str(control->GetCaption());
    if (Key == "Color") return ColorName(control->GetColor());
    if (Key == "Font.Color") return ColorName(control->GetFont().Color);
    if (Key == "Font.Height") return std::to_string(control->GetFont().Height);
    if (Key == "Font.Name") return Str(control->GetFont().Name);
    if (Key == "Font.Style") return control->GetFont().Style == fsBold ? "[fsBold]" : control->GetFont().Style ? "?" : "[]";
    if (Key == "ParentFont") return Bool(control->GetParentFont());
    if (Key == "Align") return control->GetAlign() == alBottom ? "alBottom" : control->GetAlign() == alNone ? "alNone" : "?";
    if (form) {
        if (Key == "ClientWidth") return std::to_string(form->ClientWidth());
        if (Key == "ClientHeight") return std::to_string(form->ClientHeight());
        if (Key == "BorderStyle") return form->GetBorderStyle() == bsDialog ? "bsDialog" : form->GetBorderStyle() == bsSizeable ? "bsSizeable" : "?";
        if (Key == "BorderIcons") return form->GetBorderIcons() == biSystemMenu ? "[biSystemMenu]" : "?";
        if (Key == "Position") return form->GetPosition() == poScreenCenter ? "poScreenCenter" : form->GetPosition() == poDesigned ? "poDesigned" : "?";
        if (Key == "OnCreate") return form->OnCreate ? "FormCreate" : "";
    }
    if (auto* w = dynamic_cast<const TWinControl*>(&C); w && Key == "TabOrder") return std::to_string(w->GetTabOrder());
    if (auto* l = dynamic_cast<const TLabel*>(&C)) {
        if (Key == "Alignment") return l->GetAlignment() == taCenter ? "taCenter" : "?";
        if (Key == "AutoSize") return Bool(l->GetAutoSize());
        if (Key == "WordWrap") return Bool(l->GetWordWrap());
    }
    if (auto* e = dynamic_cast<const TEdit*>(&C); e && Key == "PasswordChar") return std::string("'") + e->GetPasswordChar() + "'";
    if (auto* p = dynamic_cast<const TPanel*>(&C); p && Key == "BevelOuter") return p->GetBevelOuter() == bvNone ? "bvNone" : "?";
    if (auto* b = dynamic_cast<const TBitBtn*>(&C); b && Key == "Kind") return b->GetKind() == bkOK ? "bkOK" : b->GetKind() == bkCancel ? "bkCancel" : "?";
    if (auto* b = dynamic_cast<const TButton*>(&C); b && Key == "ModalResult") return std::to_string(b->GetModalResult());
    if (auto* b = dynamic_cast<const TBevel*>(&C); b && Key == "Shape") return b->GetShape() == bsFrame ? "bsFrame" : "?";
    if (auto* i = dynamic_cast<const TImage*>(&C)) {
        if (Key == "Center") return Bool(i->GetCenter());
        if (Key == "Picture.Data") return PictureData(i->GetPicture());
    }
    if (auto* s = dynamic_cast<const TSpeedButton*>(&C)) {
        if (Key == "Flat") return Bool(s->GetFlat());
        if (Key == "NumGlyphs") return std::to_string(s->GetNumGlyphs());
        if (Key == "Spacing") return std::to_string(s->GetSpacing());
        if (Key == "Glyph.Data") return GlyphData(s->GetGlyph());
        if (Key == "OnClick") return s->OnClick ? C.GetName() + "Click" : "";
    }
    return "?";
}

void CompareWithFormFile(const TCustomForm& Form, const std::string& Path) {
    std::vector<TDfmObject> objects = ReadDfm(Path);
    ASSERT_FALSE(objects.empty()) << Path;
    // Every control the code creates is in the file, and nothing more.
    EXPECT_EQ(Form.ComponentCount() + 1, static_cast<int>(objects.size())) << Path;
    for (const TDfmObject& o : objects) {
        const TComponent* c = o.Parent.empty() ? &Form : Form.FindComponent(o.Name);
        ASSERT_NE(c, nullptr) << Path << ": " << o.Name << " is not created";
        EXPECT_EQ(c->GetName(), o.Name);
        EXPECT_EQ(ClassNameOf(*c), o.ClassName) << o.Name;
        if (!o.Parent.empty()) {
            auto* parent = dynamic_cast<const TControl*>(c)->GetParent();
            ASSERT_NE(parent, nullptr) << o.Name;
            EXPECT_EQ(parent->GetName(), o.Parent) << o.Name;
        }
        for (const auto& [key, value] : o.Properties)
            EXPECT_EQ(Actual(*c, key), value) << Path << ": " << o.Name << "." << key;
    }
}

class FormFileTest : public GuiTest {};

TEST_F(FormFileTest, PasswordDialogMatchesItsFormFile) {
    SybConnectPropertyFrm::TSybConnectPropertyForm form(nullptr);
    CompareWithFormFile(form, std::string(KESTREL_SOURCE_DIR) + "/design/SybConnectPropertyFrm.dfm");
}

TEST_F(FormFileTest, AboutDialogMatchesItsFormFile) {
    KestrelAboutFrm::TAboutComp form(nullptr);
    CompareWithFormFile(form, std::string(KESTREL_SOURCE_DIR) + "/design/KestrelAboutFrm.dfm");
}

} // namespace
} // namespace FormsTests
