// The statement that reaches the server is the one the application wrote,
// with parameter values inside their literals, or nothing is sent.
#include "tests/integration/Fixture.h"

#include "vcl/DB.h"

namespace Integration {
namespace {

class SqlTextTest : public IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        Conn->Connect();
        Exec("create table e2e_people (id int not null, name varchar(30) null)");
        Exec("insert e2e_people (id, name) values (1, 'Ann')");
        Exec("insert e2e_people (id, name) values (2, 'Bob')");
    }

    std::vector<TRow> Customers() { return Select("select id, name from e2e_people order by id"); }
    const std::vector<TRow> kAll = {{"1", "Ann"}, {"2", "Bob"}};
};

// An application that fills every parameter it finds with text it was given.
void FillEveryParam(TSybQuery& q, const std::string& value) {
    for (int i = 0; i < q.GetParamsCount(); ++i) q.GetParams()->Items(i)->SetAsString(value);
}

TEST_F(SqlTextTest, AQuoteInsideABracketedNameOpensNoString) {
    // [it's] is one name to the server, so ':p' is a string and holds no parameter.
    TSybQuery* q = NewQuery("select 1 as [it's], ':p' as z");
    EXPECT_EQ(q->GetParamsCount(), 0);
    FillEveryParam(*q, "; delete from e2e_people; select ");
    ASSERT_EQ(Raised([&] { q->Open(); }), "") << q->GetSQLText();
    EXPECT_EQ(RowsOf(*q), (std::vector<TRow>{{"1", ":p"}}));
    q->Close();
    EXPECT_EQ(Customers(), kAll);

    // A parameter after the bracketed name still takes its value as one literal.
    TSybQuery* named = NewQuery("select id as [it's], :p as v from e2e_people where id = 1");
    ASSERT_EQ(named->GetParamsCount(), 1);
    FillEveryParam(*named, "'; delete from e2e_people; select '");
    named->Open();
    EXPECT_EQ(RowsOf(*named), (std::vector<TRow>{{"1", "'; delete from e2e_people; select '"}}));
    named->Close();
    EXPECT_EQ(Customers(), kAll);
}

TEST_F(SqlTextTest, AParameterAfterACommentInACommentIsRefused) {
    // Where comments nest, ":p" stands outside the comment. This server ends
    // the comment at the first "*/": to it "' */ " opens a string that the
    // value's opening quote would close, and the value would run as SQL.
    TSybQuery* q = NewQuery("select /* /* */ ' */ :p, 'x' as v");
    ASSERT_EQ(q->GetParamsCount(), 1);
    FillEveryParam(*q, "; delete from e2e_people --");
    EXPECT_EQ(Raised([&] { q->Open(); }),
              "The SQL text cannot be sent: parameter :p at position 22 follows a comment opened inside a comment "
              "at position 11, which not every server reads the same way");
    EXPECT_EQ(Customers(), kAll);
}

TEST_F(SqlTextTest, ANulByteInTheTextIsRefusedBeforeAnythingIsSent) {
    // FreeTDS would send only "delete e2e_people": every row would go.
    TSybQuery* q = NewQuery("");
    q->GetSQL()->Add(std::string("delete e2e_people\0 where id = 1", 31));
    EXPECT_EQ(Raised([&] { q->ExecSQL(); }), "The SQL text cannot be sent: it holds a NUL character at position 18");
    EXPECT_EQ(Customers(), kAll);
    // The connection goes on working.
    q->GetSQL()->SetText("delete e2e_people where id = 1");
    q->ExecSQL();
    EXPECT_EQ(Customers(), (std::vector<TRow>{{"2", "Bob"}}));
}

} // namespace
} // namespace Integration
