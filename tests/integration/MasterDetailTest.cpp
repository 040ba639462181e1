// Detail queries following their masters through FreeTDS against the sample
// database: customers and their orders, a third level under the orders, and
// masters with attached result-set queries destroyed in every owner
// arrangement (AddressSanitizer watches the destruction).
#include "tests/integration/Fixture.h"

#include "vcl/DB.h"

namespace Integration {
namespace {

using TIds = std::vector<int>;

class MasterDetailTest : public IntegrationTest {
protected:
    // The first column of every row, walking only this dataset.
    static TIds Ids(vcl::TDataSet& ds) {
        TIds ids;
        if (!ds.Active()) return ids;
        for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.Fields()->Fields(0)->AsInteger());
        return ids;
    }
};

TEST_F(MasterDetailTest, TheOrdersFollowEveryMoveOfTheCustomers) {
    TSybQuery* customers = NewQuery("select id, name, city from customers order by id");
    customers->SetName("Customers");
    vcl::TDataSource source(nullptr);
    source.SetDataSet(customers);
    TSybQuery* orders = NewQuery("select id from orders where customer_id = :id order by id");
    orders->SetDataSource(&source);
    customers->Open();
    orders->Open();

    const std::vector<std::pair<int, TIds>> expected = {{1, {101, 102}}, {2, {103, 104, 105}}, {3, {}}, {4, {106}}};
    for (const auto& [customer, ids] : expected) {
        SCOPED_TRACE(customer);
        ASSERT_FALSE(customers->Eof());
        EXPECT_EQ(customers->FieldByName("id")->AsInteger(), customer);
        EXPECT_EQ(Ids(*orders), ids);
        customers->Next();
    }

    // Closed master: the detail keeps its rows; opened again: customer 1's.
    customers->Close();
    EXPECT_EQ(Ids(*orders), (TIds{106}));
    customers->Open();
    EXPECT_EQ(Ids(*orders), (TIds{101, 102}));

    // A value the application binds is kept at every later move.
    orders->ParamByName("id")->SetAsInteger(2);
    customers->Next();
    EXPECT_EQ(Ids(*orders), (TIds{103, 104, 105}));
    customers->Last();
    EXPECT_EQ(Ids(*orders), (TIds{103, 104, 105}));
}

TEST_F(MasterDetailTest, ANullKeyRendersNullAndAMissingFieldLeavesTheDetailClosed) {
    TSybQuery* customers = NewQuery("select id, city from customers where id = 4");
    customers->SetName("Customers");
    vcl::TDataSource source(nullptr);
    source.SetDataSet(customers);
    TSybQuery* same = NewQuery("select id from customers where city = :city or (:city is null and city is null)");
    same->SetDataSource(&source);
    customers->Open();
    same->Open();
    EXPECT_EQ(same->GetSQLText(),
              "select id from customers where city = NULL or (NULL is null and city is null)\r\n");
    EXPECT_EQ(Ids(*same), (TIds{4}));

    TSybQuery* wrong = NewQuery("select id from orders where customer_id = :customer_id");
    wrong->SetDataSource(&source);
    EXPECT_EQ(Raised([&] { wrong->Open(); }), "Customers: Field 'customer_id' not found");
    EXPECT_FALSE(wrong->Active());
    // The connection is free for the next statement.
    EXPECT_EQ(Select("select count(*) from orders"), (std::vector<TRow>{{"6"}}));
}

TEST_F(MasterDetailTest, AThreeLevelChainFollowsEveryMove) {
    TSybQuery* customers = NewQuery("select id from customers order by id");
    TSybQuery* orders = NewQuery("select id, customer_id from orders where customer_id = :id order by id");
    // The third level: the sample row numbered like the order.
    TSybQuery* rows = NewQuery("select n, label from many_rows where n = :id");
    vcl::TDataSource customerSource(nullptr), orderSource(nullptr);
    customerSource.SetDataSet(customers);
    orderSource.SetDataSet(orders);
    orders->SetDataSource(&customerSource);
    rows->SetDataSource(&orderSource);
    customers->Open();
    orders->Open();
    rows->Open();

    std::vector<std::pair<int, int>> seen; // customer, third-level row
    for (customers->First(); !customers->Eof(); customers->Next())
        for (orders->First(); !orders->Eof(); orders->Next()) {
            EXPECT_EQ(orders->FieldByName("customer_id")->AsInteger(), customers->FieldByName("id")->AsInteger());
            ASSERT_EQ(rows->RecordCount(), 1);
            seen.emplace_back(customers->FieldByName("id")->AsInteger(), rows->FieldByName("n")->AsInteger());
        }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 101}, {1, 102}, {2, 103}, {2, 104}, {2, 105}, {4, 106}}));

    // A circle through the chain is refused.
    vcl::TDataSource rowSource(nullptr);
    rowSource.SetDataSet(rows);
    customers->SetName("Customers");
    EXPECT_EQ(Raised([&] { customers->SetDataSource(&rowSource); }), "Customers: Circular datalinks are not allowed");
}

TEST_F(MasterDetailTest, MastersWithAttachedQueriesGoInEveryOwnerArrangement) {
    enum Owner { kNone, kRoot, kMaster };
    const std::pair<Owner, Owner> arrangements[] = {{kNone, kNone}, {kRoot, kNone}, {kNone, kRoot},
                                                     {kRoot, kRoot}, {kRoot, kMaster}};
    for (const auto& [masterOwner, queryOwner] : arrangements) {
        for (bool freeMasterAlone : {true, false}) {
            SCOPED_TRACE(std::to_string(masterOwner) + "/" + std::to_string(queryOwner) + " " +
                         (freeMasterAlone ? "master freed" : "root freed"));
            auto* root = new vcl::TComponent(nullptr);
            // The attached query is created first, so a root frees the master first.
            TSybQuery* query = queryOwner == kMaster ? nullptr : new TSybQuery(queryOwner == kRoot ? root : nullptr);
            auto* master = new TSybQuery(masterOwner == kRoot ? root : nullptr);
            if (!query) query = new TSybQuery(master);
            master->SetDatabaseName(kName);
            master->GetSQL()->SetText("select id from customers where id = 1\nselect id from orders where id = 106");
            query->SetMaster(master);
            query->SetResultSet(1);
            master->Open();
            EXPECT_EQ(Ids(*master), (TIds{1}));
            EXPECT_EQ(Ids(*query), (TIds{106}));

            // Whatever frees the master, a query that outlives it forgets it.
            const bool queryOutlives = queryOwner == kNone || (queryOwner == kRoot && freeMasterAlone);
            if (freeMasterAlone || masterOwner != kRoot)
                delete master;
            else
                delete root;
            if (queryOutlives) {
                EXPECT_EQ(query->GetMaster(), nullptr);
                EXPECT_FALSE(query->Active());
                delete query;
            }
            if (freeMasterAlone || masterOwner != kRoot) delete root;
        }
    }
}

} // namespace
} // namespace Integration
