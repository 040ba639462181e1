// The connection and the query in form files: what each stores, the
// parameter list as ParamData with the ancestor rule, and a whole data module
// with references and handlers written and read back.
#include <gtest/gtest.h>

#include <memory>

#include "components/SybConnect.h"
#include "vcl/Classes.h"
#include "vcl/DB.h"

namespace StreamingTests {
namespace {

using SybConnect::TSybConnect;
using SybConnect::TSybQuery;

// Every test must end with no live connection; TearDown checks this before Finalization.
class ComponentFormTest : public ::testing::Test {
protected:
    void SetUp() override { SybConnect::Initialization(); }
    void TearDown() override {
        EXPECT_EQ(LiveConnections(), 0);
        SybConnect::Finalization();
    }
    static int LiveConnections() {
        vcl::TThreadListLock list(*SybConnect::CTLibConnections);
        return list->Count();
    }
    // Example: for "object M: TDataModule\n  object C: TSybConnect\n    X = 1\n  end\nend\n" the
    // result is "    X = 1\n". The search starts on the line after the first "  object " and runs
    // up to and including the newline before "  end".
    static std::string Body(const std::string& text) {
        // The lines of the first component inside the module.
        const size_t start = text.find('\n', text.find("  object ")) + 1;
        // Adding 1 keeps the newline that ends the last property line, because the match starts at
        // that newline.
        return text.substr(start, text.find("\n  end\n", start) + 1 - start);
    }
};

TEST_F(ComponentFormTest, AConnectionStoresItsLoginButNeverThePasswordOrItsState) {
    vcl::TDataModule module(nullptr);
    auto* c = new TSybConnect(&module);
    c->SetName("Conn");
    c->SetDatabaseName("Sales");
    c->SetServerName("host:5000");
    c->SetUserName("sa");
    c->SetPassword("secret");
    c->SetApplicationName("app");
    c->SetDatabase("pubs");
    EXPECT_EQ(Body(vcl::WriteComponentText(&module)),
              "    ServerName = 'host:5000'\n"
              "    Database = 'pubs'\n"
              "    UserName = 'sa'\n"
              "    ApplicationName = 'app'\n"
              "    DatabaseName = 'Sales'\n"
              "    LoginTimeout = 60\n");
    c->SetCommandTimeout(30);
    EXPECT_NE(vcl::WriteComponentText(&module).find("    CommandTimeout = 30\n"), std::string::npos);
}

TEST_F(ComponentFormTest, AQueryStoresItsTextAndParametersButNotSQLTextActiveOrParams) {
    vcl::TDataModule module(nullptr);
    auto* q = new TSybQuery(&module);
    q->SetName("Q");
    q->SetDatabaseName("Sales");
    q->GetSQL()->SetText("select * from t where id = :id and n = :n");
    q->ParamByName("id")->SetAsInteger(5);
    // ResultSet and CachedUpdates are written although they were never set. Item n has no Value
    // line because it was never assigned. Item id's type, ftInteger, comes from SetAsInteger.
    EXPECT_EQ(Body(vcl::WriteComponentText(&module)),
              "    ResultSet = 0\n"
              "    DatabaseName = 'Sales'\n"
              "    SQL.Strings = (\n"
              "      'select * from t where id = :id and n = :n')\n"
              "    CachedUpdates = True\n"
              "    ParamData = <\n"
              "      item\n"
              "        DataType = ftInteger\n"
              "        Name = 'id'\n"
              "        ParamType = ptUnknown\n"
              "        Value = 5\n"
              "      end\n"
              "      item\n"
              "        DataType = ftUnknown\n"
              "        Name = 'n'\n"
              "        ParamType = ptUnknown\n"
              "      end>\n");
    // ReadOnly is written when set; CachedUpdates always, as its negation.
    q->SetReadOnly(true);
    const std::string text = vcl::WriteComponentText(&module);
    // ReadOnly is written just before CachedUpdates, so a single substring search checks both the
    // order and the negated value.
    EXPECT_NE(text.find("    ReadOnly = True\n    CachedUpdates = False\n"), std::string::npos) << text;
    // Outside streaming SQLText renders as before.
    EXPECT_EQ(q->GetSQLText(), "select * from t where id = 5 and n = NULL\r\n");
}

TEST_F(ComponentFormTest, WithoutParametersThereIsNoParamData) {
    vcl::TDataModule module(nullptr);
    auto* q = new TSybQuery(&module);
    q->SetName("Q");
    q->GetSQL()->SetText("select 1");
    // Text without any :name produces an empty parameter list, and no ParamData is written for it.
    EXPECT_EQ(vcl::WriteComponentText(&module).find("ParamData"), std::string::npos);
}

TEST_F(ComponentFormTest, ParamDataFollowsTheAncestorRule) {
    vcl::TDataModule base(nullptr);
    auto* bq = new TSybQuery(&base);
    bq->SetName("Q");
    bq->GetSQL()->SetText("select :a");
    bq->ParamByName("a")->SetAsInteger(1);

    vcl::TDataModule derived(nullptr);
    auto* dq = new TSybQuery(&derived);
    dq->SetName("Q");
    dq->GetSQL()->SetText("select :a");
    dq->ParamByName("a")->SetAsInteger(1);
    // Against an equal ancestor the derived query is written as "inherited" with no properties.
    // The root line has no name because derived was never given one.
    EXPECT_EQ(vcl::WriteComponentText(&derived, &base),
              "object TDataModule\n"
              "  inherited Q: TSybQuery\n"
              "  end\n"
              "end\n");
    dq->ParamByName("a")->SetAsInteger(2);
    // Once a differs from the ancestor's value, ParamData is written again.
    EXPECT_NE(vcl::WriteComponentText(&derived, &base).find("ParamData"), std::string::npos);
}

TEST_F(ComponentFormTest, AWholeModuleComesBackWithItsLinksTypesValuesAndHandlers) {
    int connects = 0;
    // The same handler names are registered on the original and on the copy, because the form
    // stores handler names and the reader resolves them on the root.
    auto registerHandlers = [&connects](vcl::TDataModule& m) {
        m.RegisterHandler<vcl::TNotifyEvent>("ConnDone", [&connects](vcl::TObject*) { ++connects; });
        m.RegisterHandler<SybConnect::TSybMessageProc>("ShowMessage", [](const SybConnect::TSybMessage&, bool&) {});
        m.RegisterHandler<vcl::TDataSetNotifyEvent>("CheckOpen", [](vcl::TDataSet*) {});
    };
    auto owned = std::make_unique<vcl::TDataModule>(nullptr);
    vcl::TDataModule& module = *owned;
    module.SetName("Module");
    registerHandlers(module);
    auto* conn = new TSybConnect(&module);
    conn->SetName("Conn");
    conn->SetDatabaseName("Sales");
    vcl::BindEvent(*conn, "OnConnect", "ConnDone");
    vcl::BindEvent(*conn, "OnServerMessage", "ShowMessage");
    auto* master = new TSybQuery(&module);
    master->SetName("Customers");
    master->SetDatabaseName("Sales");
    master->GetSQL()->SetText("select * from customers where name like :pattern and since > :since");
    master->ParamByName("pattern")->SetAsString("O'N%");
    master->ParamByName("since")->SetAsDateTime(36526.5);
    vcl::BindEvent(*master, "BeforeOpen", "CheckOpen");
    auto* source = new vcl::TDataSource(&module);
    source->SetName("CustomerSource");
    source->SetDataSet(master);
    source->SetAutoEdit(false);
    auto* detail = new TSybQuery(&module);
    detail->SetName("Orders");
    detail->SetDatabaseName("Sales");
    detail->GetSQL()->SetText("select * from orders where cust = :id and total > :total and img = :img and x = :x");
    detail->SetDataSource(source);
    detail->ParamByName("total")->SetAsFloat(1.5);
    // The blob holds a NUL byte, so the round trip is checked on data that is not text.
    detail->ParamByName("img")->SetAsBlob(std::string("\x00\xFF", 2));
    detail->ParamByName("x")->Clear();
    // x is null but still bound; after reading it back it must keep both states.
    detail->ParamByName("x")->SetBound(true);
    detail->SetResultSet(0);
    auto* second = new TSybQuery(&module);
    second->SetName("Totals");
    second->SetMaster(master);
    second->SetResultSet(1);
    second->SetSortFieldNames("total;cust");
    second->SetFilterOptions(vcl::foCaseInsensitive);

    // This text is the reference: the copy must write exactly the same text after reading it.
    const std::string text = vcl::WriteComponentText(&module);
    // Connection names are unique among live connections: the original goes first.
    owned.reset();

    vcl::TDataModule copy(nullptr);
    registerHandlers(copy);
    // The handlers were registered on copy first, so OnConnect, OnServerMessage and BeforeOpen can
    // be resolved during the read.
    vcl::ReadComponentText(text, &copy);
    EXPECT_EQ(vcl::WriteComponentText(&copy), text);

    auto* c2 = dynamic_cast<TSybConnect*>(copy.FindComponent("Conn"));
    auto* m2 = dynamic_cast<TSybQuery*>(copy.FindComponent("Customers"));
    auto* s2 = dynamic_cast<vcl::TDataSource*>(copy.FindComponent("CustomerSource"));
    auto* d2 = dynamic_cast<TSybQuery*>(copy.FindComponent("Orders"));
    auto* t2 = dynamic_cast<TSybQuery*>(copy.FindComponent("Totals"));
    ASSERT_TRUE(c2 && m2 && s2 && d2 && t2);
    EXPECT_EQ(c2->GetDatabaseName(), "Sales");
    EXPECT_FALSE(c2->GetConnected());
    ASSERT_TRUE(c2->GetOnConnect());
    // Calling the restored OnConnect runs the copy's ConnDone, which counts into the same
    // variable.
    c2->GetOnConnect()(c2);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(c2->GetOnServerMessage());
    EXPECT_TRUE(m2->BeforeOpen);
    EXPECT_EQ(s2->DataSet(), m2);
    EXPECT_FALSE(s2->AutoEdit());
    EXPECT_EQ(d2->GetDataSource(), s2);
    EXPECT_EQ(t2->GetMaster(), m2);
    EXPECT_EQ(m2->GetResultSetQueryCount(), 1);
    EXPECT_EQ(t2->GetResultSet(), 1);
    EXPECT_EQ(t2->SortFields(), "total;cust");
    EXPECT_EQ(t2->FilterOptions(), vcl::foCaseInsensitive);
    // The stored items replaced those the SQL text produced, types included.
    EXPECT_EQ(m2->ParamByName("since")->DataType(), vcl::ftDateTime);
    EXPECT_EQ(m2->ParamByName("pattern")->AsString(), "O'N%");
    EXPECT_EQ(d2->ParamByName("img")->DataType(), vcl::ftBlob);
    EXPECT_EQ(d2->ParamByName("img")->AsBlob(), std::string("\x00\xFF", 2));
    EXPECT_TRUE(d2->ParamByName("x")->Bound());
    EXPECT_TRUE(d2->ParamByName("x")->IsNull());
    // id was never assigned, and the round trip must not mark it bound.
    EXPECT_FALSE(d2->ParamByName("id")->Bound());
    // The unbound id and the bound null x both render as NULL, and the blob renders as the hex
    // literal 0x00FF.
    EXPECT_EQ(d2->GetSQLText(),
              "select * from orders where cust = NULL and total > 1.5 and img = 0x00FF and x = NULL\r\n");
}

TEST_F(ComponentFormTest, AStoredActiveOpensAfterLoadingAndItsFailureLeavesNothing) {
    // No connection of that name exists: the open in Loaded fails, after every
    // property and reference was read, and the whole load is undone.
    const char* text =
        "object M: TDataModule\n"
        "  object Conn: TSybConnect\n    DatabaseName = 'Here'\n  end\n"
        "  object Q: TSybQuery\n    Active = True\n    DatabaseName = 'Elsewhere'\n"
        "    SQL.Strings = ('select 1')\n  end\n"
        "end\n";
    vcl::TDataModule module(nullptr);
    try {
        // Every property and reference is read before the stored Active opens Q. The open fails
        // because no connection is named Elsewhere, and the whole load is undone.
        vcl::ReadComponentText(text, &module);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_STREQ(e.what(), "Sybase connection named \"Elsewhere\" not found");
    }
    EXPECT_EQ(module.ComponentCount(), 0);
}

TEST_F(ComponentFormTest, AStoredConnectedLogsInOnlyOnceEveryPropertyIsRead) {
    // Connected comes first in the form; the login must still see the server
    // name read after it. Without the client libraries the login fails naming them.
    const char* text =
        "object M: TDataModule\n"
        "  object Conn: TSybConnect\n    Connected = True\n    ServerName = 'late'\n  end\n"
        "end\n";
    vcl::TDataModule module(nullptr);
    try {
        vcl::ReadComponentText(text, &module);
        FAIL() << "no exception";
    } catch (const vcl::EFormError& e) {
        // A form error is caught first, so it fails the test instead of counting as the expected
        // login failure below.
        FAIL() << e.what();
    } catch (const vcl::Exception& e) {
        // The login runs only after ServerName was read, and it fails because the client libraries
        // are not loaded.
        EXPECT_NE(std::string(e.what()).find("is not loaded"), std::string::npos) << e.what();
    }
    // The failed login undoes the load as well: Conn is gone, and TearDown then finds no live
    // connection.
    EXPECT_EQ(module.ComponentCount(), 0);
}

} // namespace
} // namespace StreamingTests
