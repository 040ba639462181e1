// Sorting a query filled from the scripted Open Client: every sortable column
// kind as the row decoder stores it, nulls, Cyrillic text, and the errors of
// SortFields at open.
#include "Fixture.h"

namespace QueryTests {
namespace {

using SybDataSet::btcoCaseInsensitive;
using SybDataSet::btcoDescending;
using SybDataSet::btcoSet;

// Fixture for the sort tests. Each test connects itself before building a query.
class SortTest : public QueryTest {
protected:
    // Each call returns a new query and queues one more scripted result for the next Open. That is
    // why the return value can be ignored when only the result is wanted.
    TSybQuery* Filled() {
        TSybQuery* q = NewQuery("select ID, NAME, AMT, BIN, NOTE from t");
        FakeOC::QueueResults(FakeOC::Select(
            {Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 10),
             Column::Of("AMT", CS_NUMERIC_TYPE, 35), Column::Of("BIN", CS_BINARY_TYPE, 2),
             Column::Of("NOTE", CS_TEXT_TYPE, 100)},
            {
                {Value::Int(1), Value::Char("жук"), Value::NumericOf(10, 2, 1050), Value::Binary("\x02\x01"), Value::Text("a")},
                {Value::Int(2), Value::Char("Ёж"), Value::NumericOf(10, 2, -99999), Value::Binary("\xFF"), Value::Null()},
                {Value::Int(3), Value::Null(), Value::NumericOf(10, 2, 105), Value::Null(), Value::Text("b")},
                {Value::Int(4), Value::Char("Жаба"), Value::Null(), Value::Binary("\x02"), Value::Text("c")},
                {Value::Int(5), Value::Char("еж"), Value::NumericOf(10, 2, 1049), Value::Binary("\x00\x05"), Value::Null()},
            }));
        return q;
    }
    // Walks from First to Eof, so the cursor is left at the end.
    static std::vector<int> Ids(TSybQuery& q) {
        std::vector<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(FieldInt(&q, "ID"));
        return ids;
    }
};

// Each case re-sorts the same open query. Nulls come first in ascending order and last in
// descending order.
TEST_F(SortTest, EachColumnKindAndOption) {
    Conn->Connect();
    TSybQuery* q = Filled();
    q->Open();
    struct Case {
        const char* fields;
        SybDataSet::TBTCompareOptions options;
        std::vector<int> ids;
    } cases[] = {
        {"AMT", 0, {4, 2, 3, 5, 1}},                               // null, -999.99, 1.05, 10.49, 10.50
        {"AMT", btcoSet(btcoDescending), {1, 5, 3, 2, 4}},
        {"BIN", 0, {3, 5, 4, 1, 2}},                               // null, 00 05, 02 00, 02 01, FF 00
        {"NAME", btcoSet(btcoCaseInsensitive), {3, 5, 2, 4, 1}},   // null, еж, Ёж, Жаба, жук
        {"NAME;ID", static_cast<SybDataSet::TBTCompareOptions>(btcoSet(btcoCaseInsensitive) | btcoSet(btcoDescending)),
         {1, 4, 2, 5, 3}},
        {"ID", btcoSet(btcoDescending), {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        q->SortOn(c.fields, c.options);
        EXPECT_EQ(Ids(*q), c.ids) << c.fields << " " << int(c.options);
    }
    // A text column in the key list throws, and the previous ID-descending order stays in place.
    try {
        q->SortOn("ID;NOTE", 0);
        ADD_FAILURE() << "a text column sorted";
    } catch (const vcl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "E_UNSUPPORTED_FIELD_TYPE");
    }
    EXPECT_EQ(Ids(*q), (std::vector<int>{5, 4, 3, 2, 1}));
    q->Close();
}

TEST_F(SortTest, SortFieldsAtOpen) {
    Conn->Connect();
    TSybQuery* q = Filled();
    // With AutoSort on, Open sorts by AMT at once.
    q->SetSortFieldNames("AMT");
    q->SetAutoSort(true);
    q->Open();
    EXPECT_TRUE(q->IsSorted());
    EXPECT_EQ(Ids(*q), (std::vector<int>{4, 2, 3, 5, 1}));
    q->Close();
    // Close clears the sorted state but keeps the field list.
    EXPECT_FALSE(q->IsSorted());
    EXPECT_EQ(q->SortFields(), "AMT");

    // A text column: the open fails and SortFields is emptied.
    Filled();
    q->SetSortFieldNames("NOTE");
    try {
        q->Open();
        ADD_FAILURE() << "opened";
    } catch (const vcl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "E_UNSUPPORTED_FIELD_TYPE");
    }
    // The failed open empties SortFields; Close still runs afterwards.
    EXPECT_EQ(q->SortFields(), "");
    q->Close();
}

} // namespace
} // namespace QueryTests
