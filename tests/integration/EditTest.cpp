// Editing rows read from the server through FreeTDS, in memory: edit, insert
// and append with post and cancel under AutoSort, old values during an edit,
// and a text column whose edit is cancelled.
#include "tests/integration/Fixture.h"

namespace Integration {
namespace {

using SybDataSet::btcoDescending;
using SybDataSet::btcoSet;

class EditTest : public IntegrationTest {
protected:
    // Each case starts already logged in to the fixture's server.
    void SetUp() override {
        IntegrationTest::SetUp();
        Conn->Connect();
    }
};

enum class Op { Edit, Insert, Append };

// With AutoSort on, a posted record moves to its place by total. For example, case 1 sets 104's
// total to 500, placing it between 103 (300.00) and 106 (999.99). An insert at 3 with 50 lands
// between 105 (42.00) and 102 (75.25). A cancelled change leaves the original order.
TEST_F(EditTest, SampleOrdersUnderAutoSortByTotal) {
    // By total: 104 15.99, 105 42.00, 102 75.25, 101 120.50, 103 300.00, 106 999.99.
    struct Case {
        const char* what;
        bool descending;
        // Counted from the first record with MoveBy, in the order after Sort.
        int at; // position of the current record in sort order
        Op op;
        int id;
        double total;
        bool post;
        std::vector<int> expected;
    } cases[] = {
        {"edit the first above all but one", false, 0, Op::Edit, 104, 500, true, {105, 102, 101, 103, 104, 106}},
        {"edit, cancel", false, 0, Op::Edit, 104, 500, false, {104, 105, 102, 101, 103, 106}},
        {"insert in front of 101", false, 3, Op::Insert, 200, 50, true, {104, 105, 200, 102, 101, 103, 106}},
        {"append below all", false, 2, Op::Append, 201, 1, true, {201, 104, 105, 102, 101, 103, 106}},
        {"desc: edit the first below all", true, 0, Op::Edit, 106, 10, true, {103, 101, 102, 105, 104, 106}},
        {"desc: append", true, 5, Op::Append, 202, 400, true, {106, 202, 103, 101, 102, 105, 104}},
        {"desc: insert at the front", true, 0, Op::Insert, 203, 100, true, {106, 103, 101, 203, 102, 105, 104}},
        {"desc: insert, cancel", true, 2, Op::Insert, 204, 100, false, {106, 103, 101, 102, 105, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSybQuery* q = NewQuery("select id, customer_id, total, note from orders");
        q->SetSortFieldNames("total");
        q->Open();
        // The query is sorted before AutoSort is switched on; 0 means ascending.
        q->Sort(c.descending ? btcoSet(btcoDescending) : 0);
        q->SetAutoSort(true);
        q->First();
        q->MoveBy(c.at);
        // Kept so that Cancel can be checked to return to this record and OldValue to this total.
        const int current = q->FieldByName("id")->AsInteger();
        const double total = q->FieldByName("total")->AsFloat();
        switch (c.op) {
        case Op::Edit: q->Edit(); break;
        case Op::Insert: q->Insert(); break;
        case Op::Append: q->Append(); break;
        }
        q->FieldByName("id")->SetAsInteger(c.id);
        q->FieldByName("total")->SetAsFloat(c.total);
        if (c.op == Op::Edit) {
            // During Edit, OldValue holds the total from before the edit. A record from Insert or
            // Append has no old value, so it is null.
            EXPECT_DOUBLE_EQ(q->FieldByName("total")->OldValue().AsFloat(), total);
            EXPECT_DOUBLE_EQ(q->FieldByName("total")->AsFloat(), c.total);
        } else {
            EXPECT_TRUE(q->FieldByName("total")->OldValue().IsNull());
        }
        if (c.post) {
            q->Post();
            // After Post, the cursor follows the record to its new position rather than staying at
            // the old index.
            EXPECT_EQ(q->FieldByName("id")->AsInteger(), c.id); // still the posted record
            EXPECT_DOUBLE_EQ(q->FieldByName("total")->AsFloat(), c.total);
        } else {
            q->Cancel();
            EXPECT_EQ(q->FieldByName("id")->AsInteger(), current);
        }
        // Ids walks from First to the end, so the cursor is left past the last record.
        EXPECT_EQ(Ids(*q), c.expected);
        // Closed so that each case reads the rows afresh; the fixture still owns the query.
        q->Close();
    }
}

TEST_F(EditTest, TextColumnEditedThenCancelledOrPosted) {
    // The same row is checked across a cancelled edit and a posted one.
    TSybQuery* q = NewQuery("select id, c_text from all_types order by id");
    q->Open();
    vcl::TField* text = q->FieldByName("c_text");
    ASSERT_EQ(text->AsString(), "some text");
    q->Edit();
    text->SetAsString("replaced");
    EXPECT_EQ(text->OldValue().AsString(), "some text");
    q->Cancel();
    EXPECT_EQ(text->AsString(), "some text");
    q->Edit();
    text->SetAsString("replaced");
    q->Post();
    EXPECT_EQ(text->AsString(), "replaced");
    q->Close();
    // Reopening reads the server again, and the post changed only the rows in memory.
    q->Open(); // nothing went to the server (the fields are new ones)
    EXPECT_EQ(q->FieldByName("c_text")->AsString(), "some text");
}

} // namespace
} // namespace Integration
