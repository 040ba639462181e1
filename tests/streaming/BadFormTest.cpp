// Faulty form files: each is one clear error naming the line (text) or the
// byte offset (binary), and nothing the load created is left behind.
#include <gtest/gtest.h>

#include "components/SybConnect.h"
#include "vcl/Classes.h"
#include "vcl/DB.h"

namespace StreamingTests {
namespace {

// Each test starts with the library initialized and an empty data module that has a ConnDone
// notify handler registered, so form text can name a handler that exists but may not fit its
// event.
class BadFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Initialization runs before the module is created, so components read into it can
        // register with the library's connection list.
        SybConnect::Initialization();
        Module = std::make_unique<vcl::TDataModule>(nullptr);
        // The "handler of another type" case relies on this handler: ConnDone is a TNotifyEvent,
        // which OnServerError does not accept.
        Module->RegisterHandler<vcl::TNotifyEvent>("ConnDone", [](vcl::TObject*) {});
    }
    void TearDown() override {
        // The module and every component it owns are destroyed while the library is still
        // initialized; Finalization comes only after.
        Module.reset();
        SybConnect::Finalization();
    }
    static int LiveConnections() {
        // The count is read under the thread-list lock. A result of zero after a failed load shows
        // that no connection the load created stayed registered.
        vcl::TThreadListLock list(*SybConnect::CTLibConnections);
        return list->Count();
    }
    std::unique_ptr<vcl::TDataModule> Module;
};

struct TCase {
    const char* What;
    const char* Body;  // the components inside "object M: TDataModule" (line 1)
    int Line;
    const char* Reason;
};

const TCase kCases[] = {
    {"unknown class", "  object X: TNoSuch\n  end\n", 2, "Class TNoSuch not found"},
    {"unknown property", "  object Q: TSybQuery\n    Bogus = 1\n  end\n", 3, "Property Bogus does not exist in Q (TSybQuery)"},
    {"unknown nested property", "  object Q: TSybQuery\n    SQL.Nope = 1\n  end\n", 3,
     "Property SQL.Nope does not exist in Q (TSybQuery)"},
    {"string for an integer", "  object Q: TSybQuery\n    ResultSet = 'one'\n  end\n", 3,
     "An integer was expected, found a string"},
    {"integer out of range", "  object Q: TSybQuery\n    ResultSet = 256\n  end\n", 3,
     "Q.ResultSet: 256 is out of range (0..255)"},
    {"number for a Boolean", "  object Q: TSybQuery\n    ReadOnly = 1\n  end\n", 3,
     "Q.ReadOnly expects True or False, found an integer"},
    {"unknown enumeration value", "  object Q: TSybQuery\n    SQL.Strings = ('select :a')\n    ParamData = <\n"
     "      item\n        DataType = ftNoSuch\n      end>\n  end\n", 6, "ftNoSuch is not a valid value of TParam item 0.DataType"},
    {"unknown set element", "  object Q: TSybQuery\n    FilterOptions = [foNone]\n  end\n", 3,
     "foNone is not a valid element of Q.FilterOptions"},
    {"unterminated string", "  object C: TSybConnect\n    ServerName = 'abc\n  end\n", 3, "Unterminated string"},
    {"invalid character", "  object C: TSybConnect\n    LoginTimeout = @\n  end\n", 3, "Invalid character @"},
    {"reference to a missing component", "  object Q: TSybQuery\n    SQL.Strings = ('x')\n    DataSource = Nowhere\n  end\n", 4,
     "Component Nowhere referred to by Q.DataSource not found"},
    {"reference to a component of another class",
     "  object C: TSybConnect\n  end\n  object Q: TSybQuery\n    DataSource = C\n  end\n", 5,
     "Component C referred to by Q.DataSource is a TSybConnect, not a TDataSource"},
    {"duplicate component name", "  object Q: TSybQuery\n  end\n  object Q: TSybQuery\n  end\n", 4,
     "A component named Q already exists"},
    {"duplicate connection name",
     "  object C1: TSybConnect\n    DatabaseName = 'Sales'\n  end\n"
     "  object C2: TSybConnect\n    DatabaseName = 'sales '\n  end\n",
     6, "C2.DatabaseName: Connection named \"sales\" already exists"},
    {"unknown handler", "  object C: TSybConnect\n    OnConnect = NoSuchHandler\n  end\n", 3,
     "Handler NoSuchHandler for C.OnConnect not found"},
    {"handler of another type", "  object C: TSybConnect\n    OnServerError = ConnDone\n  end\n", 3,
     "Handler ConnDone does not fit C.OnServerError"},
    {"a value for an object property", "  object Q: TSybQuery\n    SQL = 'x'\n  end\n", 3,
     "Q.SQL holds an object: give its properties instead"},
    {"missing end", "  object Q: TSybQuery\n    ResultSet = 1\n", 5, "end expected but the end of the text found"},
    {"property after a child", "  object Q: TSybQuery\n  end\n  Tag = 1\n", 4, "end expected but Tag found"},
};

TEST_F(BadFormTest, EachFaultOfATextFormNamesItsLineAndLeavesNothing) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.What);
        // The closing "end\n" is appended after Body, so each case only states its components.
        const std::string text = std::string("object M: TDataModule\n") + c.Body + "end\n";
        try {
            vcl::ReadComponentText(text, Module.get());
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases and the
            // cleanup checks below still run for this one.
            ADD_FAILURE() << "no exception";
        } catch (const vcl::EFormError& e) {
            EXPECT_EQ(e.Line(), c.Line) << e.what();
            EXPECT_EQ(e.Reason(), c.Reason);
            EXPECT_EQ(std::string(e.what()),
                      "Error in form file at line " + std::to_string(c.Line) + ": " + c.Reason);
        }
        // After each failed load the module must be empty, hold no registered connection and be
        // out of its loading and reading states, so the next case starts from the same state.
        EXPECT_EQ(Module->ComponentCount(), 0);
        EXPECT_EQ(LiveConnections(), 0);
        EXPECT_FALSE(Module->ComponentState() & (vcl::csLoading | vcl::csReading));
    }
}

TEST_F(BadFormTest, AFaultOfABinaryFormNamesItsOffset) {
    const std::string binary = vcl::ObjectTextToBinary(
        "object M: TDataModule\n  object Q: TSybQuery\n  end\n  object X: TNoSuch\n  end\nend\n");
    vcl::TMemoryStream stream;
    stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
    stream.SetPosition(0);
    // The class name is stored as a length byte (7, the length of "TNoSuch") followed by its
    // characters; the error offset is expected at that length byte.
    const int64_t header = static_cast<int64_t>(binary.find("\x07TNoSuch"));
    try {
        vcl::ReadComponentBinary(stream, Module.get());
        FAIL() << "no exception";
    } catch (const vcl::EFormError& e) {
        EXPECT_EQ(e.Line(), 0);
        EXPECT_EQ(e.Offset(), header);
        EXPECT_EQ(std::string(e.what()),
                  "Error in form file at offset " + std::to_string(header) + ": Class TNoSuch not found");
    }
    EXPECT_EQ(Module->ComponentCount(), 0);
}

// Every prefix of a valid binary form, from the empty stream up to one byte short, must be refused
// both by the stream reader and by the converter to text.
TEST_F(BadFormTest, EveryTruncationOfABinaryFormIsRefusedWithItsOffset) {
    vcl::TMemoryStream full;
    {
        // Gone before the loads: connection names are unique among live ones.
        vcl::TDataModule source(nullptr);
        // The source module lives only inside this block, so its connection C is gone before the
        // loads below register their own C.
        auto* conn = new SybConnect::TSybConnect(&source);
        conn->SetName("C");
        auto* q = new SybConnect::TSybQuery(&source);
        q->SetName("Q");
        q->GetSQL()->SetText("select :a, :b");
        q->ParamByName("a")->SetAsFloat(2.5);
        vcl::WriteComponentBinary(full, &source);
    }
    // The bytes are copied out once, so each shorter stream can be built from a prefix of them.
    const std::string binary(static_cast<const char*>(full.Memory()), static_cast<size_t>(full.Size()));
    for (size_t n = 0; n < binary.size(); ++n) {
        SCOPED_TRACE(n);
        vcl::TMemoryStream cut;
        // For n == 0 nothing is written and the reader gets an empty stream.
        if (n > 0) cut.WriteBuffer(binary.data(), static_cast<int64_t>(n));
        cut.SetPosition(0);
        EXPECT_THROW(vcl::ReadComponentBinary(cut, Module.get()), vcl::EFormError);
        // A refused prefix must leave nothing behind, otherwise the next prefix would fail on the
        // duplicate names Q and C.
        EXPECT_EQ(Module->ComponentCount(), 0);
        EXPECT_THROW(vcl::ObjectBinaryToText(binary.substr(0, n)), vcl::EFormError);
    }
    // The whole form reads.
    full.SetPosition(0);
    // The untruncated stream reads back both components, C and Q.
    vcl::ReadComponentBinary(full, Module.get());
    EXPECT_EQ(Module->ComponentCount(), 2);
}

TEST_F(BadFormTest, WithoutARootTheClassMustBeRegisteredAndAFailedLoadReturnsNothing) {
    try {
        // With a null root the reader must create the root itself from the class named in the
        // form, which therefore has to be registered.
        vcl::ReadComponentText("object M: TUnknownModule\nend\n", nullptr);
        FAIL() << "no exception";
    } catch (const vcl::EFormError& e) {
        EXPECT_EQ(e.Line(), 1);
        EXPECT_EQ(e.Reason(), "Class TUnknownModule not found");
    }
    // A given root must be of the class the form holds (when that is registered).
    try {
        // The given root is a TDataModule, but the form describes a TSybConnect.
        vcl::ReadComponentText("object C: TSybConnect\nend\n", Module.get());
        FAIL() << "no exception";
    } catch (const vcl::EFormError& e) {
        EXPECT_EQ(e.Reason(), "The form holds a TSybConnect, which a TDataModule is not");
    }
    // A root created by the load goes with it.
    EXPECT_THROW(vcl::ReadComponentText("object M: TDataModule\n  object C: TSybConnect\n    Nope = 1\n  end\nend\n",
                                        nullptr),
                 vcl::EFormError);
    // The root created for the third load was destroyed along with its TSybConnect, so no
    // connection stays registered.
    EXPECT_EQ(LiveConnections(), 0);
}

} // namespace
} // namespace StreamingTests
