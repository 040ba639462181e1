// Sorting a query's rows as read from the server through FreeTDS.
#include "tests/integration/Fixture.h"

#include <algorithm>

namespace Integration {
namespace {

using SybDataSet::btcoCaseInsensitive;
using SybDataSet::btcoDescending;
using SybDataSet::btcoSet;

// Each case starts logged in, so its queries open without a Connect of their own.
class SortTest : public IntegrationTest {
protected:
    void SetUp() override {
        // The base SetUp comes first: it provides Conn and the server, which Connect needs.
        IntegrationTest::SetUp();
        Conn->Connect();
    }
};

TEST_F(SortTest, SampleOrdersBySeveralFieldsWithEachOption) {
    TSybQuery* q = NewQuery("select id, customer_id, total, note from orders");
    q->Open();
    struct Case {
        const char* fields;
        SybDataSet::TBTCompareOptions options;
        std::vector<int> ids;   // the whole order
        // Null keys compare equal, so their relative order is not fixed; only the first nulls ids
        // are sorted before comparing, which means expected must list those ids in ascending
        // order.
        size_t nulls;           // leading (or trailing when descending) null keys in any order
    } cases[] = {
        {"customer_id;total", 0, {102, 101, 104, 105, 103, 106}, 0},
        {"customer_id ; total", btcoSet(btcoDescending), {106, 103, 105, 104, 101, 102}, 0},
        {"note", btcoSet(btcoCaseInsensitive), {102, 104, 106, 103, 101, 105}, 3},
        {"note;id", static_cast<SybDataSet::TBTCompareOptions>(btcoSet(btcoCaseInsensitive) | btcoSet(btcoDescending)),
         {105, 101, 103, 106, 104, 102}, 0},
    };
    for (const Case& c : cases) {
        q->SortOn(c.fields, c.options);
        EXPECT_TRUE(q->IsSorted());
        std::vector<int> ids = Ids(*q);
        std::vector<int> expected = c.ids;
        if (c.nulls) {
            // For the note case with nulls 3, the first three ids read back are put into ascending
            // order and then compared with 102 104 106.
            std::sort(ids.begin(), ids.begin() + static_cast<long>(c.nulls));
        }
        EXPECT_EQ(ids, expected) << c.fields;
    }
    // SortOn sorts without setting SortFields, so it still reads empty after every case.
    EXPECT_EQ(q->SortFields(), "");
}

TEST_F(SortTest, AutoSortSortsAtOpenAndAnUnsortableFieldFailsTheOpen) {
    TSybQuery* q = NewQuery("select id, total from orders");
    // With AutoSort set, the SortFieldNames take effect at Open; the expected order is by
    // ascending total.
    q->SetSortFieldNames("total");
    q->SetAutoSort(true);
    q->Open();
    EXPECT_EQ(Ids(*q), (std::vector<int>{104, 105, 102, 101, 103, 106}));
    q->Close();
    // A field the result lacks makes Open throw, and SortFields is still empty afterwards.
    q->SetSortFieldNames("nope");
    EXPECT_THROW(q->Open(), vcl::EDatabaseError);
    EXPECT_EQ(q->SortFields(), "");
}

} // namespace
} // namespace Integration
