// The designer's window: the palette row of the page "Kestrel", the file row
// (file name, New, Open, Save, Save As), the design surface of the data
// module, the property list of the selected component, its verbs, and a
// message line that shows what went wrong (or what was done).
//
// To place a component: click its palette button, then the surface. The new
// component is owned by the data module, named after its class
// (SybConnect1, SybQuery1, ...) and placed where the click was. Drag a box to
// move its component; Delete (the button, or the key while the surface has
// the focus) frees the selected one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/kestrel-designer/DesignSurface.h"
#include "tools/kestrel-designer/Palette.h"
#include "tools/kestrel-designer/PropertyList.h"
#include "tools/kestrel-designer/Verbs.h"
#include "vcl/Classes.h"
#include "vcl/DesignIntf.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace KestrelDesigner {

class TDesignerForm : public vcl::TForm, public vcl::IDesigner {
public:
    static constexpr const char* kPage = "Kestrel";

    // Needs a display (raises as every form does without one). The palette
    // shows what is registered now: load the package first.
    explicit TDesignerForm(vcl::TComponent* AOwner);
    ~TDesignerForm() override;

    // The file commands; each reports its outcome in the message line and
    // raises nothing. A file that cannot be read leaves the module as it was
    // (when the file's connections clash with the module's own, it is read
    // with the module put away as its text, and that text comes back if the
    // file fails: what is not stored, the password, is then gone).
    void NewFile();
    void OpenFile(const std::string& FileName);
    // Save writes to the current file (the one opened or saved last), or,
    // with none yet, to the name in the file edit; Save As to the name in
    // the file edit, which becomes the current file.
    void SaveFile();
    void SaveFileAs();

    void Modified() override;

    vcl::TDataModule& Module() { return *FModule; }
    vcl::TComponent* Selected() const { return FSelected; }
    void Select(vcl::TComponent* Component);
    // Frees the selected component; what refers to it lets go of it through
    // the free notification. Reports what was done in the message line.
    void DeleteSelected();
    const std::string& FileName() const { return FFileName; }
    std::string Message() const { return FMessage->GetCaption(); }

    // The pieces, for tests and screenshots.
    TPalette& Palette() { return *FPalette; }
    TDesignSurface& Surface() { return *FSurface; }
    TPropertyList& Properties() { return *FProperties; }
    TVerbBar& Verbs() { return *FVerbs; }
    vcl::TEdit& FileEdit() { return *FFileEdit; }
    vcl::TButton& NewButton() { return *FNew; }
    vcl::TButton& OpenButton() { return *FOpen; }
    vcl::TButton& SaveButton() { return *FSave; }
    vcl::TButton& SaveAsButton() { return *FSaveAs; }
    vcl::TButton& DeleteButton() { return *FDelete; }

protected:
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    void Place(int X, int Y);
    void Move(vcl::TComponent* Component, int Left, int Top);
    void SetModule(std::unique_ptr<vcl::TDataModule> Module);
    void Report(const std::string& Text);
    void UpdateCaption();
    void Save(const std::string& FileName);
    // The module now goes by FileName: field, caption, and Done + FileName reported.
    void NameFile(const std::string& FileName, const char* Done);
    std::unique_ptr<vcl::TDataModule> ReadReplacing(const std::string& FileName);

    std::unique_ptr<vcl::TDataModule> FModule;
    vcl::TComponent* FSelected = nullptr;
    std::optional<vcl::TComponentClass> FPlacing;
    std::string FFileName;
    // Declared after the module: they go first.
    std::unique_ptr<TPalette> FPalette;
    std::unique_ptr<vcl::TEdit> FFileEdit;
    std::unique_ptr<vcl::TButton> FNew, FOpen, FSave, FSaveAs;
    std::unique_ptr<TDesignSurface> FSurface;
    std::unique_ptr<TPropertyList> FProperties;
    std::unique_ptr<TVerbBar> FVerbs;
    std::unique_ptr<vcl::TButton> FDelete;
    std::unique_ptr<vcl::TLabel> FMessage;
};

} // namespace KestrelDesigner
