// Editing a query filled through the scripted Open Client: edit, insert and
// append with post and cancel under AutoSort, old values during an edit
// (a text column too), and moves by record number during an edit.
#include "Fixture.h"

namespace QueryTests {
namespace {

using SybDataSet::btcoDescending;
using SybDataSet::btcoSet;

class EditTest : public QueryTest {
protected:
    // Connects before each test, so every query this fixture opens runs on a connection that is
    // already logged in.
    void SetUp() override {
        QueryTest::SetUp();
        Conn->Connect();
    }
    // Rows (ID, NAME "n<ID>", MEMO "m<ID>") in the given order.
    TSybQuery* Open(const std::vector<int32_t>& ids) {
        // The rows are stored in the order given. For example, {30, 10, 40, 20} stays unsorted
        // until a test sorts it, which lets the sort cases show records being placed.
        TSybQuery* q = NewQuery("select ID, NAME, MEMO from t");
        std::vector<std::vector<Value>> rows;
        for (int32_t id : ids)
            rows.push_back({Value::Int(id), Value::Char("n" + std::to_string(id)), Value::Text("m" + std::to_string(id))});
        // The queued result set is what the Open below reads; MEMO is a text column, so its values
        // come through the blob path.
        FakeOC::QueueResults(FakeOC::Select(
            {Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 10), Column::Of("MEMO", CS_TEXT_TYPE, 100)},
            rows));
        q->Open();
        return q;
    }
    // Walks from First to Eof, so the cursor ends past the last record. Callers read the current
    // record before calling this.
    static std::vector<int> Ids(TSybQuery& q) {
        std::vector<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(FieldInt(&q, "ID"));
        return ids;
    }
    // Maps a null Variant to a marker, so a null old value shows up clearly in a failed
    // comparison.
    static std::string Text(const vcl::Variant& v) { return v.IsNull() ? "(null)" : v.AsString(); }
};

enum class Op { Edit, Insert, Append };

// Each case opens {30, 10, 40, 20}, sorts it and picks a record by position. For example,
// ascending order gives 10, 20, 30, 40. Editing position 0 (10) to 99 and posting moves it last:
// 20, 30, 40, 99. In descending order 40, 30, 20, 10, editing position 3 (10) to 35 gives 40, 35,
// 30, 20. Inserted or appended keys land in sorted place, wherever the cursor was.
TEST_F(EditTest, PostAndCancelUnderAutoSort) {
    struct Case {
        const char* what;
        bool descending;
        int at;
        Op op;
        int key;
        bool post;
        std::vector<int> expected;
    } cases[] = {
        {"first edited above all", false, 0, Op::Edit, 99, true, {20, 30, 40, 99}},
        {"edit, cancel", false, 0, Op::Edit, 99, false, {10, 20, 30, 40}},
        {"insert", false, 3, Op::Insert, 25, true, {10, 20, 25, 30, 40}},
        {"insert, cancel", false, 3, Op::Insert, 25, false, {10, 20, 30, 40}},
        {"append", false, 1, Op::Append, 5, true, {5, 10, 20, 30, 40}},
        {"desc: key grows", true, 3, Op::Edit, 35, true, {40, 35, 30, 20}},
        {"desc: key shrinks", true, 0, Op::Edit, 15, true, {30, 20, 15, 10}},
        {"desc: insert", true, 0, Op::Insert, 5, true, {40, 30, 20, 10, 5}},
        {"desc: append", true, 2, Op::Append, 50, true, {50, 40, 30, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSybQuery* q = Open({30, 10, 40, 20});
        q->SetSortFieldNames("ID");
        // An empty option set sorts ascending; btcoSet(btcoDescending) reverses the order.
        q->Sort(c.descending ? btcoSet(btcoDescending) : 0);
        // AutoSort is switched on only after the first sort, so later posts re-place the edited
        // record within that order.
        q->SetAutoSort(true);
        q->First();
        // Moving from First by c.at lands on the record at that position in sorted order.
        q->MoveBy(c.at);
        // Captured before the edit begins, to compare against OldValue and against the record
        // after a cancelled edit.
        const int current = FieldInt(q, "ID");
        const std::string name = q->FieldByName("NAME")->AsString();
        switch (c.op) {
        case Op::Edit: q->Edit(); break;
        case Op::Insert: q->Insert(); break;
        case Op::Append: q->Append(); break;
        }
        q->FieldByName("ID")->SetAsInteger(c.key);
        q->FieldByName("NAME")->SetAsString("new");
        // Old values: the record as it was when editing began.
        if (c.op == Op::Edit) {
            EXPECT_EQ(q->FieldByName("ID")->OldValue().AsInteger(), current);
            EXPECT_EQ(Text(q->FieldByName("NAME")->OldValue()), name);
        } else {
            // Insert and Append start a record that had no earlier state, so its old ID is null.
            EXPECT_TRUE(q->FieldByName("ID")->OldValue().IsNull());
        }
        EXPECT_EQ(FieldInt(q, "ID"), c.key);
        if (c.post) {
            q->Post();
            // The posted record stays current even when AutoSort has moved it to another position.
            EXPECT_EQ(FieldInt(q, "ID"), c.key); // the posted record stays current
            EXPECT_EQ(q->FieldByName("NAME")->AsString(), "new");
        } else {
            q->Cancel();
            // Only an edit leaves the original record current after a cancel; a cancelled insert
            // or append drops the new record, so its NAME is not checked.
            if (c.op == Op::Edit) {
                EXPECT_EQ(q->FieldByName("NAME")->AsString(), name);
            }
        }
        EXPECT_EQ(Ids(*q), c.expected);
        q->Close();
    }
}

// The MEMO text column must come back after a cancel, both when it was changed and when it was
// cleared. A posted value must then survive moving away and back.
TEST_F(EditTest, TextColumnOfACancelledEditKeepsItsValue) {
    TSybQuery* q = Open({1, 2});
    vcl::TField* memo = q->FieldByName("MEMO");
    q->Edit();
    memo->SetAsString("changed");
    EXPECT_EQ(memo->AsString(), "changed");
    EXPECT_EQ(Text(memo->OldValue()), "m1");
    q->Cancel();
    EXPECT_EQ(memo->AsString(), "m1");
    q->Edit();
    // Clear makes the field null, while OldValue still holds the stored text.
    memo->Clear();
    EXPECT_TRUE(memo->IsNull());
    EXPECT_EQ(Text(memo->OldValue()), "m1");
    q->Cancel();
    EXPECT_EQ(memo->AsString(), "m1");
    q->Edit();
    memo->SetAsString("posted");
    q->Post();
    EXPECT_EQ(memo->AsString(), "posted");
    // Moving to record 2 and then back to First shows the posted text is held in the record
    // itself, not only in the field.
    q->Next();
    EXPECT_EQ(memo->AsString(), "m2");
    q->First();
    EXPECT_EQ(memo->AsString(), "posted");
    q->Close(); // every blob freed once (ASan)
}

// Moving with SetRecNo during an edit or insert first posts the record if a field was changed, and
// cancels it otherwise. With 1, 2, 3: editing record 2 to 99 gives 1, 99, 3. Inserting at record 2
// puts the new 99 before 2, giving 1, 99, 2, 3. An unchanged insert leaves no row behind.
TEST_F(EditTest, SetRecNoDuringAnEditPostsOrCancelsItFirst) {
    struct Case {
        const char* what;
        Op op;
        bool modify;
        std::vector<int> expected;
    } cases[] = {
        {"changed edit: posted", Op::Edit, true, {1, 99, 3}},
        {"unchanged edit: cancelled", Op::Edit, false, {1, 2, 3}},
        {"changed insert: posted", Op::Insert, true, {1, 99, 2, 3}},
        {"unchanged insert: cancelled", Op::Insert, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSybQuery* q = Open({1, 2, 3});
        q->SetRecNo(2);
        if (c.op == Op::Edit)
            q->Edit();
        else
            q->Insert();
        if (c.modify) q->FieldByName("ID")->SetAsInteger(99);
        q->SetRecNo(1);
        // After the move the query is browsing again, on record 1 with ID 1.
        EXPECT_EQ(q->State(), vcl::dsBrowse);
        EXPECT_EQ(q->RecNo(), 1);
        EXPECT_EQ(FieldInt(q, "ID"), 1);
        EXPECT_EQ(Ids(*q), c.expected);
        q->Close();
    }
}

} // namespace
} // namespace QueryTests
