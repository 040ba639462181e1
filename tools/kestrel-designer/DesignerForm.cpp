/*
 * Lays out and runs the designer window: palette, file row, design surface, property list, verb
 * bar, Delete button and message line, all parented to the form. The form owns the single data
 * module and the selection. The surface, properties and verbs learn of changes through Select,
 * Modified and Notification, and must be cleared of a module or component before it is freed. A
 * palette pick stores a class in FPlacing, and the next free-surface click creates it there; a box
 * click cancels the pick. Open and Save apply pending property edits first and show errors in the
 * message line instead of raising.
 */
#include "tools/kestrel-designer/DesignerForm.h"

#include <algorithm>
#include <exception>

#include "tools/kestrel-designer/FileCommands.h"
#include "tools/kestrel-designer/PropertyText.h"

namespace KestrelDesigner {

namespace {

// Window and surface geometry in pixels; Place also uses the surface size to keep a new box on it.
constexpr int kWidth = 1000;
constexpr int kHeight = 720;
constexpr int kSurfaceTop = 68;
constexpr int kSurfaceWidth = 560;
constexpr int kSurfaceHeight = 590;

} // namespace

TDesignerForm::TDesignerForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("KestrelDesigner");
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    // Report as a callable, handed to the property list and verb bar.
    auto report = [this](const std::string& Text) { Report(Text); };

    FPalette = std::make_unique<TPalette>(*this, kPage, 8, 4);
    FPalette->OnPick = [this](const vcl::TComponentClass& Class) {
        // The pick waits for the next free-surface click; a click on a box drops it (see OnSelect
        // below).
        FPlacing = Class;
        Report("Click on the data module to place a " + Class.ClassName);
    };

    FFileEdit = std::make_unique<vcl::TEdit>(nullptr);
    FFileEdit->SetBounds(8, 36, 500, 24);
    FFileEdit->SetParent(this);
    // x grows by 80 per button, putting New, Open, Save and Save As at 516, 596, 676 and 756.
    int x = 516;
    auto button = [this, &x](const char* Caption, std::function<void()> Action) {
        auto b = std::make_unique<vcl::TButton>(nullptr);
        b->SetCaption(Caption);
        b->SetBounds(x, 36, 75, 24);
        b->SetParent(this);
        b->OnClick = [Action = std::move(Action)](vcl::TObject*) { Action(); };
        x += 80;
        return b;
    };
    FNew = button("New", [this] { NewFile(); });
    // Open reads the name that is in the file edit at the time of the click.
    FOpen = button("Open", [this] { OpenFile(FFileEdit->GetText()); });
    FSave = button("Save", [this] { SaveFile(); });
    FSaveAs = button("Save As", [this] { SaveFileAs(); });

    FSurface = std::make_unique<TDesignSurface>(*this, vcl::TRect{8, kSurfaceTop, kSurfaceWidth, kSurfaceHeight});
    FSurface->OnSelect = [this](vcl::TComponent* C) {
        FPlacing.reset();
        Select(C);
    };
    // Without a pending placement, a click on empty surface clears the selection.
    FSurface->OnSurfaceClick = [this](int X, int Y) {
        if (FPlacing)
            Place(X, Y);
        else
            Select(nullptr);
    };
    FSurface->OnMove = [this](vcl::TComponent* C, int Left, int Top) { Move(C, Left, Top); };
    FSurface->OnDeleteKey = [this] { DeleteSelected(); };
    // Sits right of the surface with 8 px gaps: left 576, width 1000-560-24 = 416, ending 8 px
    // before the window's right edge.
    FProperties = std::make_unique<TPropertyList>(
        *this, vcl::TRect{kSurfaceWidth + 16, kSurfaceTop, kWidth - kSurfaceWidth - 24, kSurfaceHeight}, *this,
        report);
    FVerbs = std::make_unique<TVerbBar>(*this, 8, kSurfaceTop + kSurfaceHeight + 4, *this, report);
    // At the right end of the verb row, under the surface.
    FDelete = std::make_unique<vcl::TButton>(nullptr);
    FDelete->SetCaption("Delete");
    // Left 8+560-75 = 493, so its right edge lines up with the surface's at 568.
    FDelete->SetBounds(8 + kSurfaceWidth - 75, kSurfaceTop + kSurfaceHeight + 4, 75, 25);
    FDelete->SetParent(this);
    FDelete->OnClick = [this](vcl::TObject*) { DeleteSelected(); };
    FMessage = std::make_unique<vcl::TLabel>(nullptr);
    FMessage->SetAutoSize(false);
    FMessage->SetBounds(8, kHeight - 24, kWidth - 16, 20);
    FMessage->SetParent(this);

    // An empty palette means no registered component is on kPage.
    SetModule(NewModule());
    if (FPalette->ButtonCount() == 0) Report(std::string("No component is registered on the page ") + kPage);
}

// Select(nullptr) drops the free notification and empties the views, and Show(nullptr, nullptr)
// frees every box. Only then is the module freed.
TDesignerForm::~TDesignerForm() {
    // Nothing may point into the module when it goes.
    Select(nullptr);
    FSurface->Show(nullptr, nullptr);
    FModule.reset();
}

void TDesignerForm::Report(const std::string& Text) { FMessage->SetCaption(Text); }

void TDesignerForm::UpdateCaption() {
    // Example: "Kestrel Designer - DataModule1 (a.dfm)"; there are no parentheses until a file is
    // named.
    SetCaption("Kestrel Designer - " + FModule->GetName() + (FFileName.empty() ? "" : " (" + FFileName + ")"));
}

// Selection and boxes are cleared while the old module still lives. The move assignment frees the
// old module before the new one is shown.
void TDesignerForm::SetModule(std::unique_ptr<vcl::TDataModule> Module) {
    Select(nullptr);
    FSurface->Show(nullptr, nullptr);
    FPlacing.reset();
    FModule = std::move(Module);
    FSurface->Show(FModule.get(), nullptr);
    UpdateCaption();
}

// Moving the free notification from the old selection to the new one lets Notification clear
// FSelected if that component is freed elsewhere.
void TDesignerForm::Select(vcl::TComponent* Component) {
    if (FSelected && FSelected != Component) RemoveFreeNotification(FSelected);
    FSelected = Component;
    if (FSelected) FreeNotification(FSelected);
    FProperties->Show(FSelected, FModule.get());
    FVerbs->Show(FSelected);
    FSurface->Show(FModule.get(), FSelected);
}

void TDesignerForm::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TForm::Notification(AComponent, Operation);
    // Only the selected component's removal matters. The views are reset directly rather than
    // through Select, which would call RemoveFreeNotification on the component being removed.
    if (Operation == vcl::opRemove && AComponent && AComponent == FSelected) {
        FSelected = nullptr;
        FProperties->Show(nullptr, nullptr);
        FVerbs->Show(nullptr);
        FSurface->Show(FModule.get(), nullptr);
    }
}

// The IDesigner change hook, which Move also calls. It re-reads properties, re-captions and
// repositions boxes, and updates the caption for a module rename.
void TDesignerForm::Modified() {
    FProperties->Refresh();
    FSurface->Show(FModule.get(), FSelected);
    UpdateCaption();
}

void TDesignerForm::Place(int X, int Y) {
    // The class is copied and the pick cleared before anything can raise, so a failure leaves no
    // pending placement.
    const vcl::TComponentClass cls = *FPlacing;
    FPlacing.reset();
    try {
        // created holds the component until the module takes it; if naming or insertion raises, it
        // is freed here.
        std::unique_ptr<vcl::TComponent> created(cls.Create(nullptr));
        created->SetName(NewComponentName(*FModule, cls.ClassName));
        // Centred on the click, kept on the surface.
        const int left = std::clamp(X - TDesignSurface::kBoxWidth / 2, 0,
                                    std::max(0, kSurfaceWidth - 2 - TDesignSurface::kBoxWidth));
        // Example: a click at 20,10 gives 20-48 and 10-16, both clamped to 0. The upper bounds are
        // 560-2-96 = 462 and 590-2-32 = 556.
        const int top = std::clamp(Y - TDesignSurface::kBoxHeight / 2, 0,
                                   std::max(0, kSurfaceHeight - 2 - TDesignSurface::kBoxHeight));
        created->SetDesignPosition(left, top);
        // Ownership is released from created only after InsertComponent returns.
        FModule->InsertComponent(created.get());
        vcl::TComponent* placed = created.release();
        Report("Placed " + placed->GetName());
        // Selecting also shows the boxes again, and the module now owns one more component.
        Select(placed);
    } catch (const std::exception& e) {
        Report(std::string("Cannot place a ") + cls.ClassName + ": " + e.what());
    }
}

// Left and Top arrive already clamped by the drag.
void TDesignerForm::Move(vcl::TComponent* Component, int Left, int Top) {
    Component->SetDesignPosition(Left, Top);
    Report("Moved " + Component->GetName());
    Modified();
}

// The name is read before the free. Select(nullptr) comes first and removes the free notification,
// so Notification does nothing for this delete. After the delete, Show compares the boxes with the
// module's components once more.
void TDesignerForm::DeleteSelected() {
    vcl::TComponent* doomed = FSelected;
    if (!doomed) {
        Report("Nothing is selected to delete");
        return;
    }
    const std::string name = doomed->GetName();
    // What was typed for it goes first; nothing shown may point at it.
    Select(nullptr);
    FPlacing.reset();
    delete doomed;
    FSurface->Show(FModule.get(), nullptr);
    Report("Deleted " + name);
}

void TDesignerForm::NewFile() {
    // A pending property edit lands on the old module before it is replaced.
    FProperties->CommitPending();
    SetModule(NewModule());
    // The name is cleared after SetModule, which already set the caption, so the caption is
    // updated again.
    FFileName.clear();
    UpdateCaption();
    Report("New data module");
}

// The first read runs beside the current module. If it fails and the module is empty, that error
// stands. Otherwise the module is kept as text, replaced by an empty one, and the file is read
// again. Should that fail too, the text is read back into a fresh module (an empty one if even
// that fails), and the second error is rethrown.
std::unique_ptr<vcl::TDataModule> TDesignerForm::ReadReplacing(const std::string& FileName) {
    try {
        return OpenModule(FileName);
    } catch (const std::exception&) {
        // An empty module holds nothing the file could clash with, so a second try would read the
        // same way.
        if (FModule->ComponentCount() == 0) throw;
    }
    // The file may clash with the module it replaces (a connection's name is
    // unique among the live ones, as when the same file is opened again):
    // read it once more with that module put away as its text, which comes
    // back if the file fails again.
    const std::string kept = vcl::WriteComponentText(FModule.get());
    SetModule(NewModule());
    try {
        return OpenModule(FileName);
    } catch (const std::exception&) {
        std::unique_ptr<vcl::TDataModule> old = NewModule();
        try {
            // The name is cleared before reading, as OpenModule does.
            old->SetName("");
            vcl::ReadComponentText(kept, old.get());
        } catch (const std::exception&) {
            old = NewModule();
        }
        SetModule(std::move(old));
        // The second read's error is the one OpenFile reports.
        throw;
    }
}

// The module is installed only after ReadReplacing returned. On failure, ReadReplacing has kept or
// restored the current contents.
void TDesignerForm::OpenFile(const std::string& FileName) {
    FProperties->CommitPending();
    try {
        std::unique_ptr<vcl::TDataModule> module = ReadReplacing(FileName);
        SetModule(std::move(module));
        NameFile(FileName, "Opened ");
    } catch (const std::exception& e) {
        Report(e.what());
    }
}

void TDesignerForm::NameFile(const std::string& FileName, const char* Done) {
    FFileName = FileName;
    FFileEdit->SetText(FileName);
    UpdateCaption();
    Report(Done + FileName);
}

void TDesignerForm::Save(const std::string& FileName) {
    FProperties->CommitPending();
    try {
        SaveModule(*FModule, FileName);
        NameFile(FileName, "Saved ");
    } catch (const std::exception& e) {
        Report(e.what());
    }
}

// Example: after opening a.dfm and typing b.dfm in the edit, Save still writes a.dfm, while Save
// As writes b.dfm and makes it current.
void TDesignerForm::SaveFile() { Save(FFileName.empty() ? FFileEdit->GetText() : FFileName); }

void TDesignerForm::SaveFileAs() { Save(FFileEdit->GetText()); }

} // namespace KestrelDesigner
