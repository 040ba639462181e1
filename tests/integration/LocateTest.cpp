// Locate and Lookup over the sample orders as read from the server through
// FreeTDS.
#include "tests/integration/Fixture.h"

namespace Integration {
namespace {

using vcl::Variant;

class LocateTest : public IntegrationTest {};

TEST_F(LocateTest, OverTheSampleOrders) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select id, customer_id, total, note from orders");
    q->Open();
    auto id = [q] { return q->FieldByName("id")->AsInteger(); };

    // In the order read: a scan.
    q->SetDoBinaryLocate(true);
    ASSERT_TRUE(q->Locate("customer_id", Variant(2), 0));
    EXPECT_EQ(id(), 103);
    ASSERT_TRUE(q->Locate("note", Variant("EXP"), vcl::loCaseInsensitive | vcl::loPartialKey));
    EXPECT_EQ(id(), 103);
    EXPECT_FALSE(q->Locate("note", Variant("EXP"), vcl::loPartialKey));
    EXPECT_FALSE(q->Found());
    EXPECT_EQ(id(), 103);

    // Sorted and declared so: by halves, landing on the first equal key.
    q->SortOn("customer_id;total", 0); // 102 101 104 105 103 106
    q->SetSorted(true);
    q->First();
    ASSERT_TRUE(q->Locate("customer_id", Variant(2), 0));
    EXPECT_EQ(id(), 104);
    EXPECT_FALSE(q->Locate("customer_id", Variant(3), 0));
    EXPECT_EQ(id(), 104);

    // A filter: never lands on a rejected record.
    q->SetOnFilterRecord([](vcl::TDataSet* d, bool& accept) { accept = d->FieldByName("id")->AsInteger() != 104; });
    q->SetFiltered(true);
    ASSERT_TRUE(q->Locate("customer_id", Variant(2), 0));
    EXPECT_EQ(id(), 105);
    q->SetFiltered(false);

    // Lookup reads another record and leaves the current one.
    q->First(); // 102
    Variant v = q->Lookup("customer_id;note", vcl::VarArrayOf({Variant(2), Variant("gift")}), "id;note");
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.GetElement({0}).AsInteger(), 105);
    EXPECT_EQ(v.GetElement({1}).AsString(), "gift");
    EXPECT_TRUE(q->Lookup("note", Variant("GIFT"), "id").IsNull());
    EXPECT_EQ(id(), 102);
}

} // namespace
} // namespace Integration
