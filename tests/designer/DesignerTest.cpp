// The designer as a person uses it, driven by synthetic input under Xvfb: it
// loads the real package library with dlopen, places a connection and a
// query, sets their properties by typing, runs the connection's verb and the
// About property's dialog, and saves a form file; a data module then loads
// that file at run time and opens the query against the sandbox.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/SybConnect.h"
#include "sandbox/testing/SandboxProcess.h"
#include "tests/forms/GuiFixture.h"
#include "tools/kestrel-designer/DesignerForm.h"
#include "tools/kestrel-designer/PackageLibrary.h"
#include "vcl/DB.h"
#include "vcl/FormsTesting/FormsTesting.h"

namespace FormsTests {
namespace {

namespace FT = vcl::FormsTesting;
using KestrelDesigner::TDesignerForm;
using SybConnect::TSybConnect;
using SybConnect::TSybQuery;

// Steps run one after another, each once the input the one before sent has
// been handled. A step that returns false runs again (it waits for a window).
class TScript {
public:
    // Add only stores a step; nothing runs until Run is called.
    void Add(std::function<bool()> Step) { FSteps.push_back(std::move(Step)); }
    // Each call runs at most one step and then asks to be called again once the input from that
    // step has been handled. A step that returns false stays current and is tried again on the
    // next call.
    void Run() {
        // Past the last step, Run returns without scheduling itself, which ends the chain.
        if (FNext >= FSteps.size()) return;
        if (FSteps[FNext]()) ++FNext;
        FT::AfterInput([this] { Run(); });
    }
    // True only when every step has returned true. A window that closed early therefore leaves the
    // script not done.
    bool Done() const { return FNext >= FSteps.size(); }

private:
    std::vector<std::function<bool()>> FSteps;
    size_t FNext = 0;
};

// Reads the whole file into one string.
std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesignerTest : public GuiTest {
protected:
    // The application is set up before the package library loads. The process id in the file name
    // keeps tests that run in separate processes from sharing one file.
    void SetUp() override {
        GuiTest::SetUp();
        vcl::InitApplication();
        Package = std::make_unique<KestrelDesigner::TPackageLibrary>(KESTREL_PACKAGE_PATH);
        Path = (std::filesystem::temp_directory_path() / ("kestrel_designer_" + std::to_string(getpid()) + ".dfm"))
                   .string();
    }
    // Undoes SetUp in reverse order: first the saved file, then the package library, and only then
    // the base fixture.
    void TearDown() override {
        std::filesystem::remove(Path);
        Package.reset();
        GuiTest::TearDown();
    }

    // Types Text over what the property's edit holds and presses Return.
    void TypeProperty(TDesignerForm& Designer, const std::string& Name, const std::string& Text) {
        // An ASSERT inside a void helper leaves only the helper, not the test. The missing row's
        // name is printed with the failure.
        auto* row = Designer.Properties().FindRow(Name);
        ASSERT_NE(row, nullptr) << Name;
        FT::Click(*row->Value);
        // Ctrl+A followed by BackSpace clears whatever the edit held, so Text replaces the old
        // value instead of joining it. Return commits the edit.
        FT::PressKey("a", "ctrl");
        FT::PressKey("BackSpace");
        FT::TypeText(Text);
        FT::PressKey("Return");
    }
    static std::string Shown(TDesignerForm& Designer, const std::string& Name) {
        auto* row = Designer.Properties().FindRow(Name);
        // A missing row gives a marker that names it, so a failed check shows which row was absent
        // and is not mistaken for an empty value.
        return row ? row->Value->GetText() : "<no row " + Name + ">";
    }
    static vcl::TCustomForm* AboutDialog() {
        // Returns the first showing form captioned "About..." among the application's components,
        // or null while none is showing.
        for (int i = 0; i < vcl::Application()->ComponentCount(); ++i)
            if (auto* f = dynamic_cast<vcl::TCustomForm*>(vcl::Application()->Components(i));
                f && f->GetCaption() == "About..." && f->Showing())
                return f;
        return nullptr;
    }

    std::unique_ptr<KestrelDesigner::TPackageLibrary> Package;
    std::string Path;
};

TEST_F(DesignerTest, PlacesSetsAndSavesAFormThatOpensAgainstTheSandbox) {
    // The sandbox server lives for the whole test. Its address is typed into ServerName and is
    // reached again when the saved file is opened at run time.
    sandbox::testing::TSandboxProcess server;
    TScript script;
    {
        // The designer lives only in this block, so it is destroyed before the saved file is read
        // back.
        TDesignerForm designer(nullptr);
        ASSERT_NE(designer.Palette().ButtonFor("TSybConnect"), nullptr) << designer.Message();
        ASSERT_NE(designer.Palette().ButtonFor("TSybQuery"), nullptr);
        // Exactly two classes are offered: the connection and the query.
        EXPECT_EQ(designer.Palette().ButtonCount(), 2);
        auto* surface = &designer.Surface().Panel();
        TSybConnect* conn = nullptr;
        TSybQuery* query = nullptr;
        vcl::TCustomForm* dialog = nullptr;

        // Place a connection at (60, 50) and a query at (260, 50) of the surface's client area.
        script.Add([&] { return FT::Click(*designer.Palette().ButtonFor("TSybConnect")), true; });
        // This click is saved as Left = 12 and Top = 34, and the query's click at (261, 51) is
        // saved as Left = 212, as the file checks below expect. The palette button clicked before
        // decides which class is placed.
        script.Add([&] { return FT::ClickAt(*surface, 61, 51), true; });
        script.Add([&] {
            // Placed components are named after their class without the leading T, plus a counter,
            // so the first connection is SybConnect1.
            conn = dynamic_cast<TSybConnect*>(designer.Module().FindComponent("SybConnect1"));
            EXPECT_NE(conn, nullptr) << designer.Message();
            EXPECT_EQ(designer.Selected(), conn);
            // A placed component carries csDesigning, the state in which Active and Connected
            // below are kept without running.
            EXPECT_TRUE(conn && conn->HasState(vcl::csDesigning));
            FT::Click(*designer.Palette().ButtonFor("TSybQuery"));
            return true;
        });
        script.Add([&] { return FT::ClickAt(*surface, 261, 51), true; });
        // The query's properties by typing.
        script.Add([&] {
            query = dynamic_cast<TSybQuery*>(designer.Module().FindComponent("SybQuery1"));
            EXPECT_NE(query, nullptr) << designer.Message();
            EXPECT_EQ(designer.Selected(), query);
            // The query gets DatabaseName DesignConn before any connection has that name. The
            // connection only receives it later in the script, and the query finds it under that
            // name when it opens at run time.
            TypeProperty(designer, "DatabaseName", "DesignConn");
            return true;
        });
        script.Add([&] { return TypeProperty(designer, "SQL", "select id, name from customers order by id"), true; });
        // Active is kept, not executed, while designing.
        script.Add([&] { return TypeProperty(designer, "Active", "true"), true; });
        // A reference by name: one of the wrong class is refused with a reason.
        script.Add([&] {
            // The row shows the normalised True, while the query stays closed.
            EXPECT_EQ(Shown(designer, "Active"), "True");
            EXPECT_FALSE(query->Active());
            // Master is set by component name. SybConnect1 has the wrong class, so this checks the
            // refusal.
            TypeProperty(designer, "Master", "SybConnect1");
            return true;
        });
        script.Add([&] {
            // After the refusal, the Master row is empty and the query has no master.
            EXPECT_EQ(designer.Message(), "SybConnect1 is not a TSybQuery: it cannot be Master");
            EXPECT_EQ(Shown(designer, "Master"), "");
            EXPECT_EQ(query->GetMaster(), nullptr);
            // The About row shows its editor's text and cannot be typed into.
            auto* about = designer.Properties().FindRow("About");
            EXPECT_EQ(Shown(designer, "About"), "About...");
            // The About row is read-only and has an ellipsis button. The xyz and Return typed next
            // must leave its text unchanged, which the next step checks.
            EXPECT_TRUE(about->Value->GetReadOnly());
            EXPECT_NE(about->Ellipsis, nullptr);
            FT::Click(*about->Value);
            FT::TypeText("xyz");
            FT::PressKey("Return");
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(Shown(designer, "About"), "About...");
            // Only the ellipsis opens the dialog.
            FT::Click(*designer.Properties().FindRow("About")->Ellipsis);
            return true;
        });
        // Returns false until the dialog shows, so Run tries this step again after each round of
        // input.
        script.Add([&] { return (dialog = AboutDialog()) != nullptr; });
        script.Add([&] {
            auto* caption = dynamic_cast<vcl::TControl*>(dialog->FindComponent("Label1"));
            // The dialog's Label1 names the class of the selected component.
            EXPECT_TRUE(caption && caption->GetCaption() == "TSybQuery");
            FT::SaveScreenshot(*dialog, ScreenshotPath("about-dialog"));
            // Clicking Button1 closes the dialog, and the next step expects it gone.
            FT::Click(*dynamic_cast<vcl::TControl*>(dialog->FindComponent("Button1")));
            return true;
        });
        // The connection: select its box, type its properties.
        script.Add([&] {
            EXPECT_EQ(AboutDialog(), nullptr);
            // A click on a component's box selects it, and the property rows switch to that
            // component.
            FT::Click(*designer.Surface().BoxOf(conn));
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Selected(), conn);
            TypeProperty(designer, "ServerName", server.Address());
            return true;
        });
        script.Add([&] { return TypeProperty(designer, "UserName", "sa"), true; });
        script.Add([&] { return TypeProperty(designer, "Database", "kestrel_sample"), true; });
        // Escape takes typed text back (and leaves the designer open).
        script.Add([&] {
            // The typed text is not committed, so Escape discards it.
            FT::Click(*designer.Properties().FindRow("UserName")->Value);
            FT::TypeText("zzz");
            FT::PressKey("Escape");
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(Shown(designer, "UserName"), "sa");
            // Both the row and the property keep sa, and Escape does not close the designer.
            EXPECT_EQ(conn->GetUserName(), "sa");
            EXPECT_TRUE(designer.Showing());
            return true;
        });
        // The connection's DatabaseName now matches the name given to the query.
        script.Add([&] { return TypeProperty(designer, "DatabaseName", "DesignConn"), true; });
        script.Add([&] { return TypeProperty(designer, "LoginTimeout", "abc"), true; });
        script.Add([&] {
            // A non-integer is refused with the property's full range, and the row returns to its
            // previous 60. The valid 10 typed next replaces it and is saved as LoginTimeout = 10.
            EXPECT_EQ(designer.Message(),
                      "'abc' is not a valid value for LoginTimeout: expected an integer from -2147483648 to 2147483647");
            EXPECT_EQ(Shown(designer, "LoginTimeout"), "60");
            TypeProperty(designer, "LoginTimeout", "10");
            return true;
        });
        // Connected typed as True also only shows; the connection stays unconnected.
        script.Add([&] { return TypeProperty(designer, "Connected", "True"), true; });
        // The verb: "&Options..." opens the password dialog.
        script.Add([&] {
            EXPECT_EQ(Shown(designer, "Connected"), "True");
            EXPECT_FALSE(conn->GetConnected());
            // The connection offers one verb. Its button opens the options form, which the
            // connection exposes through GetOptionsForm.
            EXPECT_EQ(designer.Verbs().VerbCount(), 1);
            EXPECT_EQ(designer.Verbs().VerbButton(0)->GetCaption(), "&Options...");
            FT::Click(*designer.Verbs().VerbButton(0));
            return true;
        });
        // Waits until the options form exists and is showing.
        script.Add([&] {
            dialog = dynamic_cast<vcl::TCustomForm*>(conn->GetOptionsForm());
            return dialog && dialog->Showing();
        });
        script.Add([&] {
            FT::Click(*dynamic_cast<vcl::TControl*>(dialog->FindComponent("ePassword")));
            FT::TypeText("Secret1");
            return true;
        });
        script.Add([&] {
            FT::SaveScreenshot(*dialog, ScreenshotPath("password-dialog"));
            // BitBtn2 closes the form. The next step expects the form gone and the typed password
            // kept on the connection.
            FT::Click(*dynamic_cast<vcl::TControl*>(dialog->FindComponent("BitBtn2")));
            return true;
        });
        // Save As to the name typed into the file edit.
        script.Add([&] {
            EXPECT_EQ(conn->GetOptionsForm(), nullptr);
            EXPECT_EQ(conn->GetPassword(), "Secret1");
            // Save As writes to the name typed into the file edit.
            FT::Click(designer.FileEdit());
            FT::TypeText(Path);
            return true;
        });
        script.Add([&] {
            FT::SaveScreenshot(designer, ScreenshotPath("designer"));
            FT::Click(designer.SaveAsButton());
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Saved " + Path);
            // Saving neither connects the connection nor opens the query.
            EXPECT_FALSE(conn->GetConnected());
            EXPECT_FALSE(query->Active());
            // mrOk ends ShowModal, so this step has to be the last one.
            designer.SetModalResult(vcl::mrOk);
            return true;
        });
        // The script starts once the designer shows. ShowModal blocks until the last step sets the
        // modal result.
        FT::WhenShown(designer, [&] { script.Run(); });
        designer.ShowModal();
    }
    // An unfinished script means ShowModal returned before every step had run.
    ASSERT_TRUE(script.Done());

    const std::string text = ReadFile(Path);
    // The file's root object is the data module, DataModule1.
    EXPECT_EQ(text.rfind("object DataModule1: TDataModule\n", 0), 0u) << text;
    for (const char* part : {"object SybConnect1: TSybConnect", "object SybQuery1: TSybQuery", "UserName = 'sa'",
                             "LoginTimeout = 10", "'select id, name from customers order by id'", "Left = 12",
                             "Top = 34", "Left = 212"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    // The file holds no password, no kept Active or Connected, and no About property.
    for (const char* absent : {"Secret1", "Password", "Active", "Connected", "About"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;

    // What an application does with the file at run time.
    vcl::TDataModule module(nullptr);
    // Builds the saved components into module, as an application does at run time.
    vcl::ReadComponentFile(Path, &module);
    auto* conn = dynamic_cast<TSybConnect*>(module.FindComponent("SybConnect1"));
    auto* query = dynamic_cast<TSybQuery*>(module.FindComponent("SybQuery1"));
    ASSERT_TRUE(conn && query);
    EXPECT_EQ(conn->GetServerName(), server.Address());
    // No password was saved, so the run-time code sets one itself before opening.
    conn->SetPassword("");
    // Opening reaches the sandbox through the connection that shares the query's DatabaseName, and
    // leaves that connection connected.
    query->Open();
    std::vector<std::string> rows;
    for (query->First(); !query->Eof(); query->Next())
        rows.push_back(query->FieldByName("id")->AsString() + " " + query->FieldByName("name")->AsString());
    // The saved SQL's order by id fixes the order of the rows.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 Ada Lovelace", "2 Blaise Pascal", "3 Carl Gauss", "4 Dorothy Vaughan"}));
    EXPECT_TRUE(conn->GetConnected());
}

// Open reads the saved form back with its positions and references; a faulty
// file is refused with the reader's reason and the module stays as it was.
TEST_F(DesignerTest, OpenShowsAFileAndRefusesAFaultyOneWhole) {
    {
        // A valid file: Detail1 refers to Master1 by name, Master1 stores Active, and two boxes
        // carry positions.
        std::ofstream out(Path);
        out << "object Orders: TDataModule\n"
               "  object Conn: TSybConnect\n"
               "    DatabaseName = 'X'\n"
               "    Left = 40\n"
               "    Top = 30\n"
               "  end\n"
               "  object Master1: TSybQuery\n"
               "    DatabaseName = 'X'\n"
               "    Active = True\n"
               "  end\n"
               "  object Detail1: TSybQuery\n"
               "    Master = Master1\n"
               "    Left = 200\n"
               "    Top = 30\n"
               "  end\n"
               "end\n";
    }
    // The faulty file names, on its fifth line, a property that TSybQuery lacks. It also holds a
    // connection, Other, which must not remain after the refusal.
    const std::string bad = Path + ".bad";
    {
        std::ofstream out(bad);
        out << "object Orders: TDataModule\n"
               "  object Other: TSybConnect\n"
               "  end\n"
               "  object Q: TSybQuery\n"
               "    NoSuchProperty = 1\n"
               "  end\n"
               "end\n";
    }
    TScript script;
    {
        TDesignerForm designer(nullptr);
        script.Add([&] {
            FT::Click(designer.FileEdit());
            FT::TypeText(Path);
            return true;
        });
        script.Add([&] { return FT::Click(designer.OpenButton()), true; });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Opened " + Path);
            EXPECT_EQ(designer.Module().GetName(), "Orders");
            // Three components; the detail's box takes its stored position and is captioned with
            // its name.
            EXPECT_EQ(designer.Module().ComponentCount(), 3);
            vcl::TComponent* detail = designer.Module().FindComponent("Detail1");
            vcl::TPanel* box = designer.Surface().BoxOf(detail);
            EXPECT_TRUE(box && box->GetLeft() == 200 && box->GetTop() == 30 && box->GetCaption() == "Detail1");
            // Stored Active does not open while designing.
            auto* master = dynamic_cast<TSybQuery*>(designer.Module().FindComponent("Master1"));
            EXPECT_TRUE(master && !master->Active());
            // Selecting Detail1 shows its Master row.
            FT::Click(*box);
            return true;
        });
        // Opened again: its connection's name clashes with the one shown.
        script.Add([&] {
            EXPECT_EQ(Shown(designer, "Master"), "Master1");
            // Opens the same file again while its components are still loaded.
            FT::Click(designer.OpenButton());
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Opened " + Path);
            EXPECT_EQ(designer.Module().ComponentCount(), 3);
            // Reopening replaces the module and clears the selection.
            EXPECT_EQ(designer.Selected(), nullptr);
            FT::Click(designer.FileEdit());
            // End moves the cursor past the typed path, so ".bad" is appended and names the faulty
            // file.
            FT::PressKey("End");
            FT::TypeText(".bad");
            return true;
        });
        script.Add([&] { return FT::Click(designer.OpenButton()), true; });
        script.Add([&] {
            // The reader's reason names both the unknown property and its line.
            EXPECT_NE(designer.Message().find("NoSuchProperty"), std::string::npos) << designer.Message();
            EXPECT_NE(designer.Message().find("line 5"), std::string::npos) << designer.Message();
            // The module keeps the first file's three components and its name, and Other is never
            // added.
            EXPECT_EQ(designer.Module().ComponentCount(), 3);
            EXPECT_EQ(designer.Module().GetName(), "Orders");
            EXPECT_NE(designer.Module().FindComponent("Detail1"), nullptr);
            EXPECT_EQ(designer.Module().FindComponent("Other"), nullptr);
            // The file name stays that of the last file opened successfully.
            EXPECT_EQ(designer.FileName(), Path);
            designer.SetModalResult(vcl::mrOk);
            return true;
        });
        FT::WhenShown(designer, [&] { script.Run(); });
        designer.ShowModal();
    }
    // The faulty file is removed here; TearDown removes Path.
    std::filesystem::remove(bad);
    EXPECT_TRUE(script.Done());
}

// Delete (the button, or the key on the surface) frees the selected component
// and what referred to it lets go; a dragged box moves its component. The
// saved file shows both.
TEST_F(DesignerTest, DeletesAndMovesPlacedComponents) {
    TScript script;
    {
        TDesignerForm designer(nullptr);
        auto* surface = &designer.Surface().Panel();
        // Looks a component up by name in the designer's module, giving null once it has been
        // freed.
        auto find = [&](const char* Name) { return designer.Module().FindComponent(Name); };
        // Adds two steps for each placement. Class, X and Y are copied into the steps, because
        // place returns long before they run.
        auto place = [&](const char* Class, int X, int Y) {
            script.Add([&designer, Class] { return FT::Click(*designer.Palette().ButtonFor(Class)), true; });
            script.Add([surface, X, Y] { return FT::ClickAt(*surface, X, Y), true; });
        };
        // SybConnect1 at (12, 34), SybQuery1 at (212, 34), SybQuery2 at (212, 134).
        place("TSybConnect", 61, 51);
        // Clicks 200 apart give boxes 200 apart, and the second query sits 100 lower at (212,
        // 134).
        place("TSybQuery", 261, 51);
        place("TSybQuery", 261, 151);
        script.Add([&] {
            EXPECT_EQ(designer.Selected(), find("SybQuery2")) << designer.Message();
            TypeProperty(designer, "Master", "SybQuery1");
            return true;
        });
        // The Delete key in a property's edit edits text, it deletes no component.
        script.Add([&] {
            auto* detail = dynamic_cast<TSybQuery*>(find("SybQuery2"));
            EXPECT_TRUE(detail && detail->GetMaster() == find("SybQuery1"));
            FT::Click(*designer.Properties().FindRow("DatabaseName")->Value);
            // Delete pressed inside a property's edit.
            FT::PressKey("Delete");
            return true;
        });
        script.Add([&] {
            // All three components remain.
            EXPECT_EQ(designer.Module().ComponentCount(), 3);
            FT::Click(*designer.Surface().BoxOf(find("SybQuery1")));
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Selected(), find("SybQuery1"));
            // The Delete button with SybQuery1 selected.
            FT::Click(designer.DeleteButton());
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Deleted SybQuery1");
            EXPECT_EQ(find("SybQuery1"), nullptr);
            EXPECT_EQ(designer.Selected(), nullptr);
            EXPECT_EQ(Shown(designer, "Name"), "<no row Name>");
            auto* detail = dynamic_cast<TSybQuery*>(find("SybQuery2"));
            // The detail that named SybQuery1 as its Master lets go of it.
            EXPECT_TRUE(detail && detail->GetMaster() == nullptr);
            // Nothing selected: nothing to delete.
            FT::Click(designer.DeleteButton());
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Nothing is selected to delete");
            return true;
        });
        // A new query takes the free name; a click on its box gives the surface
        // the focus, where the Delete key frees it.
        place("TSybQuery", 401, 151);
        // The freed name SybQuery1 is used again.
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Placed SybQuery1");
            // Focus goes to a property edit first, so the next click on the box has to move the
            // focus to the surface.
            FT::Click(*designer.Properties().FindRow("DatabaseName")->Value);
            return true;
        });
        script.Add([&] { return FT::Click(*designer.Surface().BoxOf(find("SybQuery1"))), true; });
        script.Add([&] {
            EXPECT_TRUE(FT::HasFocus(*surface));
            EXPECT_EQ(designer.Selected(), find("SybQuery1"));
            // The Delete key pressed with the surface focused.
            FT::PressKey("Delete");
            return true;
        });
        // Drag the connection's box by 100 right and 200 down, past a box on the way.
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Deleted SybQuery1");
            EXPECT_EQ(find("SybQuery1"), nullptr);
            EXPECT_EQ(designer.Module().ComponentCount(), 2);
            // Dragging from (20, 10) to (120, 210) inside the box moves it 100 right and 200 down:
            // 12 + 100 = 112 and 34 + 200 = 234.
            FT::Drag(*designer.Surface().BoxOf(find("SybConnect1")), 20, 10, 120, 210);
            return true;
        });
        // A drag past the surface's edge keeps the box on it.
        script.Add([&] {
            vcl::TComponent* conn = find("SybConnect1");
            EXPECT_EQ(designer.Message(), "Moved SybConnect1");
            EXPECT_EQ(designer.Selected(), conn);
            EXPECT_EQ(conn->DesignLeft(), 112);
            EXPECT_EQ(conn->DesignTop(), 234);
            vcl::TPanel* box = designer.Surface().BoxOf(conn);
            EXPECT_TRUE(box && box->GetLeft() == 112 && box->GetTop() == 234);
            // Dragging 1010 left from Left 212 would give -798, so the box is held at 0. Top stays
            // 134 because the vertical coordinate does not change.
            FT::Drag(*designer.Surface().BoxOf(find("SybQuery2")), 10, 10, -1000, 10);
            return true;
        });
        script.Add([&] {
            EXPECT_EQ(find("SybQuery2")->DesignLeft(), 0);
            EXPECT_EQ(find("SybQuery2")->DesignTop(), 134);
            FT::Click(designer.FileEdit());
            FT::TypeText(Path);
            return true;
        });
        script.Add([&] { return FT::Click(designer.SaveAsButton()), true; });
        script.Add([&] {
            EXPECT_EQ(designer.Message(), "Saved " + Path);
            designer.SetModalResult(vcl::mrOk);
            return true;
        });
        FT::WhenShown(designer, [&] { script.Run(); });
        designer.ShowModal();
    }
    ASSERT_TRUE(script.Done());

    const std::string text = ReadFile(Path);
    // The connection's block ends with its new position and is followed directly by SybQuery2, the
    // only query left.
    for (const char* part : {"    Left = 112\n    Top = 234\n  end\n  object SybQuery2: TSybQuery\n", "    Top = 134\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    // SybQuery1 and the detail's Master are gone, a Left of 0 is not written, and the old position
    // 212 no longer appears.
    for (const char* absent : {"SybQuery1", "Master", "Left = 0", "Left = 212"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
    vcl::TDataModule module(nullptr);
    vcl::ReadComponentFile(Path, &module);
    // Reading the file back gives the two remaining components, and the detail has no master.
    EXPECT_EQ(module.ComponentCount(), 2);
    auto* detail = dynamic_cast<TSybQuery*>(module.FindComponent("SybQuery2"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetMaster(), nullptr);
}

// What is not a package library of this host class library is refused,
// naming the file, and nothing stays loaded.
TEST(PackageLibraryTest, WhatIsNoPackageIsRefusedNamingIt) {
    // Both cases sit next to the real package library.
    const std::string dir = std::filesystem::path(KESTREL_PACKAGE_PATH).parent_path().string();
    // The class library itself loads as a shared library but has no Initialize entry point.
    const std::string vclLibrary = dir + "/libkestrelvcl" + std::to_string(KESTREL_VCL_VERSION) + ".so";
    struct TCase {
        std::string Path;
        std::string Message;
    } cases[] = {
        {dir + "/no-such-package.so", "Cannot load the package " + dir + "/no-such-package.so: "},
        {vclLibrary, vclLibrary + " is not a package library: it has no entry point Initialize"},
    };
    for (const TCase& c : cases) {
        try {
            KestrelDesigner::TPackageLibrary library(c.Path);
            ADD_FAILURE() << c.Path << " was loaded";
        } catch (const vcl::Exception& e) {
            // Only the prefix is compared, because for the missing file the loader's own reason
            // follows the colon.
            EXPECT_EQ(std::string(e.what()).substr(0, c.Message.size()), c.Message);
        }
    }
    // No component class stays registered after either refusal.
    EXPECT_TRUE(vcl::RegisteredComponents().empty());
}

} // namespace
} // namespace FormsTests
