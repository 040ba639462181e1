// The property list's text for each kind of property, typed text applied
// back (and refused with the value and the property named), new component
// names, and components that being designed neither log in nor open.
#include <gtest/gtest.h>

#include <string>

#include "components/SybConnect.h"
#include "tools/kestrel-designer/PropertyText.h"
#include "vcl/Classes.h"
#include "vcl/DB.h"

namespace {

using KestrelDesigner::NewComponentName;
using KestrelDesigner::PropertyText;
using KestrelDesigner::SetPropertyText;
using SybConnect::TSybConnect;
using SybConnect::TSybQuery;

class PropertyTextTest : public ::testing::Test {
protected:
    // Initialization comes before any component is created. The names match what a designer would
    // give, so the Name and NewComponentName tests can count on SybConnect1 and SybQuery1 being
    // taken.
    void SetUp() override {
        // The connection unit only: nothing here logs in anywhere.
        SybConnect::Initialization();
        Module.SetName("DataModule1");
        Module.SetDesigning(true);
        Conn = new TSybConnect(&Module);
        Conn->SetName("SybConnect1");
        Query = new TSybQuery(&Module);
        Query->SetName("SybQuery1");
    }
    void TearDown() override {
        // The module's components are destroyed before Finalization, so they are freed while the
        // connection unit is still set up.
        Module.DestroyComponents();
        SybConnect::Finalization();
    }
    // Looks the property up by name in the instance's class info. A name the class lacks is
    // reported as a test failure that carries the name.
    const vcl::TPropInfo& Prop(vcl::TPersistent& Instance, const std::string& Name) {
        const vcl::TPropInfo* p = Instance.ClassInfo().FindProp(Name);
        EXPECT_NE(p, nullptr) << Name;
        return *p;
    }
    std::string Get(vcl::TPersistent& Instance, const std::string& Name) {
        // Returns the text the property list shows for the property.
        return PropertyText(Instance, Prop(Instance, Name));
    }
    // "" when the text was taken, else the message.
    std::string Set(vcl::TPersistent& Instance, const std::string& Name, const std::string& Text) {
        try {
            // Module is passed as the scope for names, so Master can resolve a component and Name
            // can be checked for clashes. Refused text arrives as an exception, and its message
            // becomes the result.
            SetPropertyText(Module, Instance, Prop(Instance, Name), Text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Module has no owner and owns both components; Conn and Query are non-owning pointers into
    // it.
    vcl::TDataModule Module{nullptr};
    TSybConnect* Conn = nullptr;
    TSybQuery* Query = nullptr;
};

// Each case types text and reads it back. " 10 " is shown as "10", "FALSE" as "False", and the set
// "[foNoPartialCompare, focaseinsensitive]" as "[foCaseInsensitive, foNoPartialCompare]". The
// order of the cases matters: the last one renames Query to Orders, and the Master check below
// looks for that name.
TEST_F(PropertyTextTest, TypedTextSetsEachKindAndReadsBackAsShown) {
    struct TCase {
        vcl::TPersistent* Instance;
        const char* Prop;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {Conn, "ServerName", "127.0.0.1:5000", "127.0.0.1:5000"},
        {Conn, "LoginTimeout", " 10 ", "10"},
        {Conn, "CommandTimeout", "0", "0"},
        {Query, "ResultSet", "255", "255"},
        {Query, "Filtered", "true", "True"},
        {Query, "Filtered", "FALSE", "False"},
        {Query, "FilterOptions", "[foNoPartialCompare, focaseinsensitive]", "[foCaseInsensitive, foNoPartialCompare]"},
        {Query, "FilterOptions", "[]", "[]"},
        {Query, "SQL", "select 1", "select 1"},
        {Query, "SQL", "", ""},
        {Query, "Master", "", ""},
        {Query, "Name", "Orders", "Orders"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Set(*c.Instance, c.Prop, c.Typed), "") << c.Prop << " = " << c.Typed;
        EXPECT_EQ(Get(*c.Instance, c.Prop), c.Shown) << c.Prop << " = " << c.Typed;
    }
    // "orders" finds the query renamed Orders, so Master lookup ignores case. Reading it back
    // gives the component's own spelling.
    auto* other = new TSybQuery(&Module);
    other->SetName("Detail");
    EXPECT_EQ(Set(*other, "Master", "orders"), "");
    EXPECT_EQ(other->GetMaster(), Query);
    EXPECT_EQ(Get(*other, "Master"), "Orders");
    // About always reads as empty. Params, a collection, reads as its item count.
    EXPECT_EQ(Get(*Query, "About"), "");
    EXPECT_EQ(Get(*Query, "Params"), "(0 items)");

    // A string list's lines apart by \n; a backslash of the text doubled.
    const std::string typed = R"(select 'a\\b', '\\n' from t\nwhere id = 1)";
    EXPECT_EQ(Set(*Query, "SQL", typed), "");
    ASSERT_EQ(Query->GetSQL()->Count(), 2);
    EXPECT_EQ(Query->GetSQL()->Get(0), R"(select 'a\b', '\n' from t)");
    EXPECT_EQ(Query->GetSQL()->Get(1), "where id = 1");
    EXPECT_EQ(Get(*Query, "SQL"), typed);
}

TEST_F(PropertyTextTest, TextThatDoesNotFitIsRefusedNamingItAndTheValueStays) {
    // Known values are set first, so the Kept column can show that each refusal leaves the value
    // as it was.
    Conn->SetLoginTimeout(7);
    Query->SetResultSet(3);
    struct TCase {
        vcl::TPersistent* Instance;
        const char* Prop;
        const char* Typed;
        const char* Message;
        const char* Kept;
    } cases[] = {
        {Conn, "LoginTimeout", "abc", "'abc' is not a valid value for LoginTimeout: expected an integer from -2147483648 to 2147483647", "7"},
        {Conn, "LoginTimeout", "99999999999", "'99999999999' is not a valid value for LoginTimeout: expected an integer from -2147483648 to 2147483647", "7"},
        {Conn, "LoginTimeout", "", "'' is not a valid value for LoginTimeout: expected an integer from -2147483648 to 2147483647", "7"},
        {Query, "ResultSet", "256", "'256' is not a valid value for ResultSet: expected an integer from 0 to 255", "3"},
        {Query, "Filtered", "yes", "'yes' is not a valid value for Filtered: expected True or False", "False"},
        {Query, "FilterOptions", "[foBogus]", "'[foBogus]' is not a valid value for FilterOptions: expected names of foCaseInsensitive, foNoPartialCompare", "[]"},
        {Query, "Master", "Nobody", "No component named 'Nobody' for Master", ""},
        {Query, "Master", "SybConnect1", "SybConnect1 is not a TSybQuery: it cannot be Master", ""},
        {Query, "Name", "1st query", "'1st query' is not a valid component name", "SybQuery1"},
        {Query, "Name", "SybConnect1", "A component named SybConnect1 already exists", "SybQuery1"},
        {Query, "About", "x", "About cannot be typed into", ""},
        {Query, "Params", "x", "Params cannot be typed into", "(0 items)"},
    };
    // Each message names the typed text and the property. The limits come from the property's
    // type: LoginTimeout takes the whole 32-bit range, so 99999999999 overflows, while ResultSet
    // takes 0 to 255. Empty text is refused for an integer, yet the earlier test accepted it for
    // SQL and Master.
    for (const TCase& c : cases) {
        EXPECT_EQ(Set(*c.Instance, c.Prop, c.Typed), c.Message) << c.Prop << " = " << c.Typed;
        EXPECT_EQ(Get(*c.Instance, c.Prop), c.Kept) << c.Prop << " = " << c.Typed;
    }
}

TEST_F(PropertyTextTest, BeingDesignedNothingLogsInOrOpensButTheValueIsKept) {
    // A server that is not there: a login would raise.
    Conn->SetServerName("127.0.0.1:1");
    Conn->SetDatabaseName("Nowhere");
    Query->SetDatabaseName("Nowhere");
    Query->GetSQL()->SetText("select 1");
    // While designing, True is stored but no login is tried, so the unreachable server raises
    // nothing.
    EXPECT_EQ(Set(*Conn, "Connected", "True"), "");
    EXPECT_FALSE(Conn->GetConnected());
    EXPECT_EQ(Get(*Conn, "Connected"), "True");
    EXPECT_EQ(Set(*Query, "Active", "True"), "");
    EXPECT_FALSE(Query->Active());
    EXPECT_EQ(Get(*Query, "Active"), "True");
    EXPECT_EQ(Set(*Query, "Active", "False"), "");
    EXPECT_EQ(Get(*Query, "Active"), "False");

    // Read from a form that stores both, inside a designed module.
    vcl::TDataModule read(nullptr);
    read.SetDesigning(true);
    vcl::ReadComponentText("object M: TDataModule\n"
                           "  object C: TSybConnect\n    ServerName = '127.0.0.1:1'\n    DatabaseName = 'R'\n"
                           "    Connected = True\n  end\n"
                           "  object Q: TSybQuery\n    DatabaseName = 'R'\n    SQL.Strings = (\n      'select 1')\n"
                           "    Active = True\n  end\n"
                           "end\n",
                           &read);
    // The dynamic_casts confirm that reading made the registered classes, not just any component.
    auto* c = dynamic_cast<TSybConnect*>(read.FindComponent("C"));
    auto* q = dynamic_cast<TSybQuery*>(read.FindComponent("Q"));
    ASSERT_TRUE(c && q);
    EXPECT_FALSE(c->GetConnected());
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(Get(*q, "Active"), "True");
}

TEST_F(PropertyTextTest, DesignedEventsTakeHandlerNamesThatTheFormKeepsForTheProgram) {
    // An event takes a handler name, trimmed of spaces as " Opened " shows. A name that is not a
    // valid identifier, such as "1st", is refused, and the event stays empty.
    EXPECT_EQ(Set(*Conn, "OnConnect", "LoggedIn"), "");
    EXPECT_EQ(Set(*Query, "AfterOpen", " Opened "), "");
    EXPECT_EQ(Set(*Conn, "OnDisconnect", "1st"), "'1st' is not a valid handler name for OnDisconnect");
    EXPECT_EQ(Get(*Conn, "OnConnect"), "LoggedIn");
    EXPECT_EQ(Get(*Query, "AfterOpen"), "Opened");
    EXPECT_EQ(Get(*Conn, "OnDisconnect"), "");
    // Written form text holds the handler names. Clearing an event with empty text drops its line
    // altogether.
    const std::string text = vcl::WriteComponentText(&Module);
    EXPECT_NE(text.find("OnConnect = LoggedIn"), std::string::npos) << text;
    EXPECT_NE(text.find("AfterOpen = Opened"), std::string::npos) << text;
    EXPECT_EQ(Set(*Conn, "OnConnect", ""), "");
    EXPECT_EQ(vcl::WriteComponentText(&Module).find("OnConnect"), std::string::npos);

    // Read back while designing: the names without handlers. (A connection's
    // name is unique among the live ones.)
    Module.DestroyComponents();
    // The designing flag is set before reading, so a name with no handler behind it is accepted
    // and kept.
    vcl::TDataModule designed(nullptr);
    designed.SetDesigning(true);
    vcl::ReadComponentText(text, &designed);
    EXPECT_EQ(Get(*designed.FindComponent("SybConnect1"), "OnConnect"), "LoggedIn");
    designed.DestroyComponents();
    // A program must supply them.
    vcl::TDataModule running(nullptr);
    // A module that is not being designed needs every named handler. The error names the missing
    // one, and the failed read leaves no components behind.
    try {
        vcl::ReadComponentText(text, &running);
        ADD_FAILURE() << "read without its handlers";
    } catch (const vcl::EFormError& e) {
        EXPECT_NE(std::string(e.what()).find("Handler LoggedIn"), std::string::npos) << e.what();
    }
    EXPECT_EQ(running.ComponentCount(), 0);
    // Each handler is registered with its event's type: TNotifyEvent for OnConnect and
    // TDataSetNotifyEvent for AfterOpen. After that the same text reads in both components.
    running.RegisterHandler<vcl::TNotifyEvent>("LoggedIn", [](vcl::TObject*) {});
    running.RegisterHandler<vcl::TDataSetNotifyEvent>("Opened", [](vcl::TDataSet*) {});
    vcl::ReadComponentText(text, &running);
    EXPECT_EQ(running.ComponentCount(), 2);
}

TEST_F(PropertyTextTest, NewNamesTakeTheClassNameAndTheFirstFreeNumber) {
    // The leading T is dropped and the lowest free number is added. SybConnect1 is taken, so the
    // result is SybConnect2; no DataSource exists, so the result is DataSource1.
    EXPECT_EQ(NewComponentName(Module, "TSybConnect"), "SybConnect2");
    EXPECT_EQ(NewComponentName(Module, "TSybQuery"), "SybQuery2");
    EXPECT_EQ(NewComponentName(Module, "TDataSource"), "DataSource1");
    // Compared as names are: without regard to case, the module's own too.
    Query->SetName("sybquery2");
    // After the rename, SybQuery1 is free again, so it is chosen. The module's own name
    // DataModule1 also counts, which gives DataModule2.
    EXPECT_EQ(NewComponentName(Module, "TSybQuery"), "SybQuery1");
    EXPECT_EQ(NewComponentName(Module, "TDataModule"), "DataModule2");
}

} // namespace
