// The record store's edit cycle through the framework: the edit copy and old
// values, cancel, post at the right position, re-positioning under AutoSort,
// the sorted flag, a post that names no stored record, and storing a
// complete record.
#include <gtest/gtest.h>

#include "tests/sybdataset/TestStore.h"

using namespace storetest;

namespace {

// A store of ID with the given keys (NAME "n<key>").
void SetupKeys(TTestStore& s, const std::vector<int>& keys) {
    s.Columns = {{"ID", ftInteger, 0}, {"NAME", ftString, 9}};
    s.Rows = static_cast<int>(keys.size());
    s.FillRow = [keys](TTestStore& st, TRecordBuffer b, int row) {
        st.PutInt(b, 1, keys[static_cast<size_t>(row)]);
        st.PutString(b, 2, Text("n", keys[static_cast<size_t>(row)]));
    };
}

std::vector<int> Keys(TTestStore& s) {
    std::vector<int> out;
    for (int i = 0; i < s.RecordListCount(); ++i) out.push_back(s.SlotInt(s.GetStoredRecord(i), 1));
    return out;
}

enum class Op { Edit, Insert, Append };
enum Sorting { Unsorted, Ascending, Descending };

} // namespace

TEST(Edit, CycleThroughTheFramework) {
    struct Case {
        const char* what;
        Sorting sorting;
        std::vector<int> keys;
        int at; // the current record's position before the operation
        Op op;
        int key; // written into ID
        bool post;
        std::vector<int> expected;
    } cases[] = {
        {"edit, cancel", Unsorted, {10, 20, 30}, 1, Op::Edit, 99, false, {10, 20, 30}},
        {"edit, post", Unsorted, {10, 20, 30}, 1, Op::Edit, 99, true, {10, 99, 30}},
        {"insert in front of the third", Unsorted, {10, 20, 30, 40}, 2, Op::Insert, 5, true, {10, 20, 5, 30, 40}},
        {"insert in front of the first", Unsorted, {10, 20}, 0, Op::Insert, 5, true, {5, 10, 20}},
        {"insert into an empty store", Unsorted, {}, 0, Op::Insert, 5, true, {5}},
        {"insert, cancel", Unsorted, {10, 20}, 1, Op::Insert, 5, false, {10, 20}},
        {"append", Unsorted, {10, 20, 30}, 0, Op::Append, 5, true, {10, 20, 30, 5}},
        {"append to an empty store", Unsorted, {}, 0, Op::Append, 5, true, {5}},
        {"append, cancel", Unsorted, {10, 20}, 0, Op::Append, 5, false, {10, 20}},
        {"auto: first edited above all", Ascending, {10, 20, 30, 40}, 0, Op::Edit, 99, true, {20, 30, 40, 99}},
        {"auto: last edited below all", Ascending, {10, 20, 30, 40}, 3, Op::Edit, 5, true, {5, 10, 20, 30}},
        {"auto: edit in place", Ascending, {10, 20, 30}, 1, Op::Edit, 25, true, {10, 25, 30}},
        {"auto: edit, cancel", Ascending, {10, 20, 30}, 0, Op::Edit, 99, false, {10, 20, 30}},
        {"auto: insert", Ascending, {10, 20, 30, 40}, 1, Op::Insert, 35, true, {10, 20, 30, 35, 40}},
        {"auto: append", Ascending, {10, 20, 30, 40}, 2, Op::Append, 15, true, {10, 15, 20, 30, 40}},
        {"auto: append, cancel", Ascending, {10, 20}, 0, Op::Append, 15, false, {10, 20}},
        {"auto desc: key grows, to the front", Descending, {40, 30, 20, 10}, 2, Op::Edit, 35, true, {40, 35, 30, 10}},
        {"auto desc: key shrinks, to the end", Descending, {40, 30, 20, 10}, 0, Op::Edit, 5, true, {30, 20, 10, 5}},
        {"auto desc: insert", Descending, {40, 30, 20, 10}, 3, Op::Insert, 45, true, {45, 40, 30, 20, 10}},
        {"auto desc: append", Descending, {40, 30, 20, 10}, 0, Op::Append, 25, true, {40, 30, 25, 20, 10}},
        {"auto desc: insert into an empty store", Descending, {}, 0, Op::Insert, 7, true, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestStore s;
        SetupKeys(s, c.keys);
        if (c.sorting != Unsorted) {
            s.SetSortFieldNames("ID");
            s.Open();
            s.Sort(c.sorting == Descending ? btcoSet(btcoDescending) : 0);
            s.SetAutoSort(true);
            ASSERT_EQ(Keys(s), c.keys); // the fixtures are in sort order already
        } else {
            s.Open();
        }
        const bool sortedBefore = s.IsSorted();
        const int liveBuffers = s.Allocated - s.Freed;
        s.MoveBy(c.at);
        const int currentBefore = c.keys.empty() ? 0 : s.FieldByName("ID")->AsInteger();
        TField* id = s.FieldByName("ID");
        switch (c.op) {
        case Op::Edit: s.Edit(); break;
        case Op::Insert: s.Insert(); break;
        case Op::Append: s.Append(); break;
        }
        id->SetAsInteger(c.key);
        // The old value is the record as it was when editing began: the
        // stored value for an edit, null for a new record.
        if (c.op == Op::Edit)
            EXPECT_EQ(id->OldValue().AsInteger(), c.keys[static_cast<size_t>(c.at)]);
        else
            EXPECT_TRUE(id->OldValue().IsNull());
        EXPECT_EQ(id->AsInteger(), c.key);
        EXPECT_EQ(Keys(s), c.keys); // nothing stored before the post
        if (c.post)
            s.Post();
        else
            s.Cancel();
        EXPECT_EQ(s.State(), dsBrowse);
        EXPECT_EQ(s.FEditCopy, nullptr);
        EXPECT_EQ(Keys(s), c.expected);
        // The posted record is the current one, wherever it went; a cancel
        // leaves the record that was current.
        if (c.post) {
            EXPECT_EQ(id->AsInteger(), c.key);
        } else if (!c.keys.empty() && c.op != Op::Append) {
            EXPECT_EQ(id->AsInteger(), currentBefore);
        }
        // Inserting or appending clears the sorted flag; an edit keeps it.
        EXPECT_EQ(s.IsSorted(), sortedBefore && !(c.post && c.op != Op::Edit));
        // One buffer more per stored record, none for the edit copy.
        EXPECT_EQ(s.Allocated - s.Freed, liveBuffers + s.RecordListCount() - static_cast<int>(c.keys.size()));
    }
}

TEST(Edit, PostWhoseBufferNamesNoStoredRecordWritesNothing) {
    for (int number : {-1, 0, 4}) { // record numbers: no position, and one past the three records
        SCOPED_TRACE(number);
        TTestStore s;
        SetupKeys(s, {10, 20, 30});
        s.Open();
        s.Next();
        s.Edit();
        s.FieldByName("ID")->SetAsInteger(99);
        TRecordBuffer copy = s.FEditCopy;
        ASSERT_NE(copy, nullptr);
        s.SetRecordNumber(s.ActiveBuffer(), number);
        try {
            s.Post();
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", {number - 1}));
        }
        EXPECT_EQ(s.State(), dsEdit);
        EXPECT_EQ(s.FEditCopy, copy);
        EXPECT_EQ(s.FieldByName("ID")->OldValue().AsInteger(), 20);
        EXPECT_EQ(Keys(s), (std::vector<int>{10, 20, 30}));
        s.Cancel();
        EXPECT_EQ(s.FieldByName("ID")->AsInteger(), 20);
    }
}

TEST(Edit, InternalAddRecordStoresACopyWhereAsked) {
    struct Case {
        int index; // the current index when the record is added
        bool append;
        std::vector<int> expected;
    } cases[] = {
        {1, false, {10, 7, 20, 30}},
        {-1, false, {7, 10, 20, 30}},
        {3, false, {10, 20, 30, 7}},
        {0, true, {10, 20, 30, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.append ? " append" : ""));
        TTestStore s;
        SetupKeys(s, {10, 20, 30});
        s.SetSortFieldNames("ID");
        s.SetAutoSort(true);
        s.Open();
        ASSERT_TRUE(s.IsSorted());
        // A pending edit is left alone.
        s.Edit();
        s.FieldByName("ID")->SetAsInteger(99);
        TRecordBuffer copy = s.FEditCopy;
        const std::string copyBytes(copy, static_cast<size_t>(s.GetRecordBufferSize()));
        TRecordBuffer given = s.Alloc();
        s.InternalInitRecord(given);
        s.PutInt(given, 1, 7);
        s.FCurrentIndex = c.index;
        s.InternalAddRecord(given, c.append);
        s.PutInt(given, 1, 8); // a copy was stored: the caller keeps its buffer
        s.Free(given);
        EXPECT_EQ(Keys(s), c.expected); // not re-positioned under AutoSort
        EXPECT_FALSE(s.IsSorted());
        EXPECT_EQ(s.FEditCopy, copy);
        EXPECT_EQ(std::string(copy, copyBytes.size()), copyBytes);
        s.Cancel();
    }
}
