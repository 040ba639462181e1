// What needs no display: forms refuse to exist without one, the editors'
// verbs and attributes, registration, and the shell's open action.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/SybConnect.h"
#include "design/KestrelAboutFrm.h"
#include "design/SybConnectDesign.h"
#include "design/SybConnectPropertyFrm.h"
#include "vcl/DesignIntf.h"
#include "vcl/Forms.h"
#include "vcl/Platform.h"

namespace FormsTests {
namespace {

using SybConnect::TAboutProperty;
using SybConnect::TSybConnect;
using SybConnect::TSybConnectEditor;
using SybConnect::TSybQuery;

// Returns what() of any std::exception that Fn throws, or "" when Fn returns normally, so
// EXPECT_EQ(..., "") means "did not throw". An exception not derived from std::exception passes
// through.
template <typename F>
std::string Raised(F Fn) {
    try {
        Fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no DISPLAY, every form built in these tests takes the no-display path, whatever the
        // environment that runs the suite.
        unsetenv("DISPLAY");
        // The connection unit only: these tests log in nowhere, so the client
        // libraries stay unloaded.
        SybConnect::Initialization();
        // Cleared so that the Register test sees exactly the two entries that it adds.
        vcl::ClearRegistrations();
    }
    void TearDown() override {
        // Restores the real process start, since the replacement in the ShellExecute test captures
        // a vector local to that test by reference.
        vcl::Platform::ResetSpawnCall();
        SybConnect::Finalization();
    }
};

TEST_F(HeadlessTest, FormsWithoutADisplayRaiseAClearError) {
    EXPECT_EQ(Raised([] { vcl::TForm form(nullptr); }), "Cannot create a window: no display (DISPLAY is not set)");
    EXPECT_EQ(Raised([] { SybConnectPropertyFrm::TSybConnectPropertyForm form(nullptr); }),
              "Cannot create a window: no display (DISPLAY is not set)");
    // An owned form that fails leaves nothing with its owner.
    const int owned = vcl::Application()->ComponentCount();
    // Only non-empty is required here; the count check after it shows that the failed constructor
    // did not stay registered with its owner.
    EXPECT_NE(Raised([] { KestrelAboutFrm::TAboutComp form(vcl::Application()); }), "");
    EXPECT_EQ(vcl::Application()->ComponentCount(), owned);
    // A display that is named but not there.
    setenv("DISPLAY", ":4711", 1);
    EXPECT_EQ(Raised([] { vcl::TForm form(nullptr); }),
              "Cannot create a window: no display (DISPLAY \":4711\" cannot be opened)");
    // Unset again so that later checks in this process see no display.
    unsetenv("DISPLAY");
}

TEST_F(HeadlessTest, TheConnectionEditorOffersExactlyOneVerb) {
    TSybConnect conn(nullptr);
    conn.SetPassword("kept");
    TSybConnectEditor editor(&conn, nullptr);
    EXPECT_EQ(editor.GetVerbCount(), 1);
    EXPECT_EQ(editor.GetVerb(0), "&Options...");
    // Indices other than 0, including negative and far out of range, must give empty text and no
    // action. An unchanged password and a null options form show that no dialog was kept.
    for (int index : {1, 2, -1, 1000}) {
        EXPECT_EQ(editor.GetVerb(index), "") << index;
        // Does nothing: no dialog is even created (which would raise here).
        EXPECT_EQ(Raised([&] { editor.ExecuteVerb(index); }), "") << index;
        EXPECT_EQ(conn.GetPassword(), "kept");
        EXPECT_EQ(conn.GetOptionsForm(), nullptr);
    }
    // The dialog's failure reaches the caller and leaves nothing behind.
    EXPECT_EQ(Raised([&] { editor.ExecuteVerb(0); }), "Cannot create a window: no display (DISPLAY is not set)");
    EXPECT_EQ(conn.GetPassword(), "kept");
    EXPECT_EQ(conn.GetOptionsForm(), nullptr);
}

TEST_F(HeadlessTest, TheAboutPropertyIsADialogThatCannotBeTypedInto) {
    TSybQuery query(nullptr);
    // The editor is built over a single query; with paReadOnly set, SetValue must raise, and the
    // query's About stays null.
    TAboutProperty editor(nullptr, {&query}, "About");
    EXPECT_EQ(editor.GetAttributes(), vcl::paDialog | vcl::paReadOnly);
    EXPECT_EQ(editor.GetValue(), "About...");
    EXPECT_NE(Raised([&] { editor.SetValue("typed"); }), "");
    EXPECT_EQ(query.GetAbout(), nullptr);
}

TEST_F(HeadlessTest, RegisterPutsBothComponentsOnThePaletteWithTheirEditors) {
    // Entries are appended in order, so index 0 is the connection and index 1 is the query.
    SybConnect::Register();
    const auto& palette = vcl::RegisteredComponents();
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0].Page, "Kestrel");
    EXPECT_EQ(palette[0].ComponentClass.ClassName, "TSybConnect");
    EXPECT_EQ(palette[1].Page, "Kestrel");
    EXPECT_EQ(palette[1].ComponentClass.ClassName, "TSybQuery");
    // The palette creates what it lists.
    std::unique_ptr<vcl::TComponent> created(palette[1].ComponentClass.Create(nullptr));
    EXPECT_NE(dynamic_cast<TSybQuery*>(created.get()), nullptr);

    TSybConnect conn(nullptr);
    TSybQuery query(nullptr);
    // Only TSybConnect has a component editor; the query gets none.
    EXPECT_NE(dynamic_cast<TSybConnectEditor*>(vcl::GetComponentEditor(&conn, nullptr).get()), nullptr);
    EXPECT_EQ(vcl::GetComponentEditor(&query, nullptr), nullptr);
    // Any component class, any property name, by the property's type.
    for (vcl::TComponent* c : {static_cast<vcl::TComponent*>(&conn), static_cast<vcl::TComponent*>(&query)}) {
        // Lookup goes by the property's type: a TKestrelAbout* gets TAboutProperty under "About"
        // and still gets some editor under another name, while a std::string property named
        // "About" gets none.
        auto about = vcl::GetPropertyEditor(typeid(SybConnect::TKestrelAbout*), {c}, "About", nullptr);
        EXPECT_NE(dynamic_cast<TAboutProperty*>(about.get()), nullptr);
        EXPECT_NE(vcl::GetPropertyEditor(typeid(SybConnect::TKestrelAbout*), {c}, "Other", nullptr), nullptr);
        EXPECT_EQ(vcl::GetPropertyEditor(typeid(std::string), {c}, "About", nullptr), nullptr);
    }
}

TEST_F(HeadlessTest, ShellOpenPassesTheAddressAsOneArgumentOrDoesNothing) {
    std::vector<std::vector<std::string>> spawned;
    // Replaces the real start: the lambda records each argv and reports success, so the test sees
    // exactly what would have been run.
    vcl::Platform::SetSpawnCall([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    // A null Operation counts as open, "print" does not, and an empty or null File starts nothing.
    struct TCase {
        const char* Operation;
        const char* File;
        bool Spawns;
    } cases[] = {
        {"Open", "https://example.org/a b", true},
        {"open", "mailto:x@example.org?Subject=a%20b", true},
        {nullptr, "https://example.org/", true},
        {"print", "https://example.org/", false},
        {"Open", "", false},
        {"Open", nullptr, false},
        // xdg-open would read it as an option.
        {"Open", "--help", false},
    };
    for (const TCase& c : cases) {
        spawned.clear();
        // The test treats a result above 32 as "started" and 32 or below as "nothing done".
        uintptr_t rc = vcl::Platform::ShellExecuteA(nullptr, c.Operation, c.File, nullptr, nullptr,
                                                    vcl::Platform::SW_SHOW);
        if (c.Spawns) {
            EXPECT_GT(rc, 32u) << c.File;
            ASSERT_EQ(spawned.size(), 1u) << c.File;
            // Exactly two arguments: the address stays one argument despite its space and query
            // string.
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.File}));
        } else {
            EXPECT_LE(rc, 32u);
            EXPECT_TRUE(spawned.empty()) << (c.File ? c.File : "(null)");
        }
    }
}

// The real start: a stand-in xdg-open first on the path records its
// arguments; with none on the path nothing happens.
TEST_F(HeadlessTest, ShellOpenStartsXdgOpenWithoutAShell) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs from sharing the directory.
    fs::path dir = fs::temp_directory_path() / ("kestrel-xdg-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "args";
    {
        std::ofstream script(dir / "xdg-open");
        // The script writes each argument it receives on its own line to `out`; spaces inside an
        // argument stay inside that line.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    // PATH holds only this directory, so this script is the only xdg-open that can be found.
    setenv("PATH", dir.c_str(), 1);
    // Has a space, a semicolon, a command substitution and both quote kinds. Passed through a
    // shell, it would split or run `touch`; passed as one argument, it comes back as one line.
    const std::string address = "https://example.org/a b;$(touch pwned)'\"";
    EXPECT_GT(vcl::Platform::ShellExecuteA(nullptr, "Open", address.c_str(), nullptr, nullptr, 5), 32u);
    // The start does not wait for the child, so the test polls for up to 200 × 10 ms = 2 s for the
    // file, then waits 50 ms more for the write to finish.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) usleep(10000);
    usleep(50000);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), address + "\n");
    // Checked relative to the working directory, where a shell running the substitution would have
    // created it.
    EXPECT_FALSE(fs::exists("pwned"));

    // No handler at all: nothing happens and nothing raises.
    fs::remove(dir / "xdg-open");
    // With the script removed, no xdg-open is on PATH; the call must report failure rather than
    // throw.
    EXPECT_LE(vcl::Platform::ShellExecuteA(nullptr, "Open", "https://example.org/", nullptr, nullptr, 5), 32u);
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}

// The fonts the layouts name are drawn with installed families: asking
// fontconfig for the mapped family finds that family itself.
TEST_F(HeadlessTest, LayoutFontsMapToInstalledFamilies) {
    // Both layout names map to one family, and an unlisted face falls back to the other family.
    struct TCase {
        const char* Layout;
        const char* Family;
    } cases[] = {{"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"}, {"Unknown Face", "DejaVu Sans"}};
    ASSERT_TRUE(FcInit());
    for (const TCase& c : cases) {
        EXPECT_EQ(vcl::InstalledFontFamily(c.Layout), c.Family);
        // Parses the family name into a pattern; the two substitution steps apply configuration
        // and defaults before matching, as fontconfig requires for FcFontMatch.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(c.Family));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* family = nullptr;
        std::string found;
        // The best match's first family must equal the name asked for; if it differs, fontconfig
        // has substituted another font, so that family is not installed.
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            found = reinterpret_cast<const char*>(family);
        EXPECT_EQ(found, c.Family) << c.Layout << " is drawn with " << found;
        // The match and the pattern are separate objects and both are destroyed on every pass.
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcFini();
}

} // namespace
} // namespace FormsTests
