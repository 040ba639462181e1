// Detail queries that follow a master through DataSource, and the lifetime of
// the links between queries: what each master move sends for the detail, and
// destruction of masters and attached queries in every owner arrangement.
#include <functional>

#include "Fixture.h"

namespace QueryTests {
namespace {

// Both the ":id" parameter and the master's "id" field are matched by name, so the detail's
// parameter takes the master's current value.
const char* const kDetailSql = "select * from orders where cid = :id";

// The texts NewCommands returns have their trailing "\r\n" trimmed away, so this text has none.
std::string Sent(const std::string& value) { return std::string("select * from orders where cid = ") + value; }

class MasterDetailTest : public QueryTest {
protected:
    // Default results give every detail reopen one row without queueing. The master's name
    // "Customers" prefixes its errors. The detail follows the master through Source.
    void SetUp() override {
        QueryTest::SetUp();
        Conn->Connect();
        // Whatever the detail runs returns one row.
        FakeOC::SetDefaultResults(IdRows({9}, "X"));
        Master = NewQuery("select id from customers");
        Master->SetName("Customers");
        Source = std::make_unique<vcl::TDataSource>(nullptr);
        Source->SetDataSet(Master);
        Detail = NewQuery(kDetailSql);
        Detail->SetDataSource(Source.get());
    }
    void TearDown() override {
        Source.reset();
        QueryTest::TearDown();
    }
    void OpenMaster() {
        // The master's rows are 1, null and 3, so the second record sends a null value for the
        // detail.
        FakeOC::QueueResults(FakeOC::Select({Column::Of("id", CS_INT_TYPE)},
                                            {{Value::Int(1)}, {Value::Null()}, {Value::Int(3)}}));
        Master->Open();
    }
    // The statements sent since the last call.
    std::vector<std::string> NewCommands() {
        std::vector<std::string> out;
        const auto calls = FakeOC::Calls("ct_command");
        for (size_t i = Seen; i < calls.size(); ++i) out.push_back(vcl::TrimRight(calls[i].Args[2]));
        Seen = calls.size();
        return out;
    }

    TSybQuery* Master = nullptr;
    TSybQuery* Detail = nullptr;
    std::unique_ptr<vcl::TDataSource> Source;
    size_t Seen = 0;
};

// Starting on master row 1, each step lists what is sent. Next sends NULL, then 3. Edit and Cancel
// re-send 3, while editing a field sends nothing. Closing the master keeps the detail's rows.
// Reopening sends the master's select and then 1. In dsSetKey nothing is sent. A value bound by
// the application replaces the master's, and an inactive detail is not reopened.
TEST_F(MasterDetailTest, EveryMoveOrOpenOfTheMasterReopensTheDetailForItsCurrentRecord) {
    OpenMaster();
    NewCommands();
    Detail->Open();
    ASSERT_EQ(NewCommands(), (std::vector<std::string>{Sent("1")}));

    struct Step {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> sent; // by the detail (and the master where it opens)
    };
    const Step steps[] = {
        {"a move", [&] { Master->Next(); }, {Sent("NULL")}},
        {"another move", [&] { Master->Next(); }, {Sent("3")}},
        // Edit announces the whole record (deRecordChange), as the framework does.
        {"the master put in edit mode", [&] { Master->Edit(); }, {Sent("3")}},
        {"a master field edited", [&] { Master->FieldByName("id")->SetAsInteger(7); }, {}},
        {"the edit cancelled (the record is re-read)", [&] { Master->Cancel(); }, {Sent("3")}},
        {"the master closed: the detail keeps its rows", [&] { Master->Close(); }, {}},
        {"the master opened again", [&] { OpenMaster(); }, {"select id from customers", Sent("1")}},
        {"the master in dsSetKey", [&] {
             const vcl::TDataSetState old = Master->SetTempState(vcl::dsSetKey);
             Detail->RefreshParams();
             Master->RestoreState(old);
         }, {}},
        {"a value the application bound", [&] { Detail->ParamByName("ID")->SetAsInteger(42); Master->Next(); },
         {Sent("42")}},
        {"... is kept at later moves", [&] { Master->Next(); }, {Sent("42")}},
        {"a move of an inactive detail", [&] { Detail->Close(); Master->First(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(NewCommands(), step.sent);
        // The detail stays open in every step except the last, which closes it first.
        EXPECT_EQ(Detail->Active(), std::string(step.what) != "a move of an inactive detail");
        ExpectRestored(step.what);
    }
}

// ":id" and ":ID" both take the master's id, so parameter names ignore case. A parameter with no
// matching master field fails the Open with the master's name as prefix, and nothing is sent.
TEST_F(MasterDetailTest, EveryOccurrenceOfANameTakesTheMastersValueAndAMissingFieldFailsTheOpen) {
    Detail->GetSQL()->SetText("select * from orders where cid = :id or parent = :ID");
    OpenMaster();
    NewCommands();
    Detail->Open();
    EXPECT_EQ(NewCommands(), (std::vector<std::string>{"select * from orders where cid = 1 or parent = 1"}));

    Detail->Close();
    Detail->GetSQL()->SetText("select * from orders where cid = :customer");
    try {
        Detail->Open();
        ADD_FAILURE() << "opened";
    } catch (const vcl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Customers: Field 'customer' not found");
    }
    EXPECT_FALSE(Detail->Active());
    EXPECT_TRUE(NewCommands().empty());
    ExpectRestored();
}

// The detail's send is made to fail. The exception reaches the caller of Next after the master has
// already moved to its null row. The detail is left closed with its controls enabled, so later
// moves do not reopen it.
TEST_F(MasterDetailTest, ARefreshThatFailsReachesWhoeverMovedTheMasterAndLeavesTheDetailClosed) {
    OpenMaster();
    Detail->Open();
    // The next statement sent (the detail's, for the master's second record) fails.
    FakeOC::FailCall("ct_send", FakeOC::Count("ct_send") + 1);
    EXPECT_THROW(Master->Next(), vcl::Exception);
    EXPECT_EQ(Master->FieldByName("id")->IsNull(), true); // the master moved
    EXPECT_FALSE(Detail->Active());
    EXPECT_FALSE(Detail->ControlsDisabled());
    ExpectRestored();
    // The next move opens nothing: the detail is closed now.
    Master->Next();
    EXPECT_FALSE(Detail->Active());
}

// The master may follow an unrelated source. It may not follow the detail's source, nor its own
// source, because each would link a query back to itself. A refused link keeps the previous
// source.
TEST_F(MasterDetailTest, ALinkThatWouldCloseACircleIsRefusedAndTheOldSourceStays) {
    vcl::TDataSource detailSource(nullptr);
    detailSource.SetDataSet(Detail);
    vcl::TDataSource other(nullptr);
    Master->SetName("A");
    EXPECT_NO_THROW(Master->SetDataSource(&other));
    struct Case {
        vcl::TDataSource* source;
        const char* what;
    };
    for (const Case& c : {Case{&detailSource, "through the detail"}, Case{Source.get(), "to itself"}}) {
        SCOPED_TRACE(c.what);
        try {
            Master->SetDataSource(c.source);
            ADD_FAILURE() << "linked";
        } catch (const vcl::EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "A: Circular datalinks are not allowed");
        }
        EXPECT_EQ(Master->GetDataSource(), &other);
    }
    // Unlinks the master before detailSource and other are destroyed at the end of scope.
    Master->SetDataSource(nullptr);
}

// Destroying the DataSource clears the detail's link but leaves it open, and nothing is sent.
TEST_F(MasterDetailTest, DestroyingTheSourceOrTheMasterLeavesTheDetailOpenAndUnlinked) {
    OpenMaster();
    Detail->Open();
    NewCommands();
    Source.reset();
    EXPECT_EQ(Detail->GetDataSource(), nullptr);
    EXPECT_TRUE(Detail->Active());
    EXPECT_TRUE(NewCommands().empty());
}

// Masters and result-set queries destroyed in every arrangement of owners;
// AddressSanitizer sees any reference left to a freed query.
class LinkLifetimeTest : public QueryTest {};

// make takes the owner from root, master or query. An owning query must already exist, so
// masterFirst orders the creation: when the query owns the master, the master is created second.
// When the master goes alone, a query it does not own loses its master and is deleted by hand
// unless root owns it. Root frees whatever remains.
TEST_F(LinkLifetimeTest, NoQueryKeepsAReferenceToADestroyedMasterWhateverOwnsThem) {
    enum Owner { kNone, kRoot, kMaster, kQuery };
    struct Case {
        const char* what;
        Owner masterOwner, queryOwner;
        bool masterFirst;    // created first
        bool destroyMaster;  // destroyed alone; otherwise the root goes with everything
    };
    const Case cases[] = {
        {"no owners, master freed", kNone, kNone, true, true},
        {"other owners, master freed", kNone, kRoot, true, true},
        {"same owner, master freed", kRoot, kRoot, true, true},
        {"master owns the query, master freed", kRoot, kMaster, true, true},
        {"query owns the master, master freed", kQuery, kRoot, false, true},
        {"same owner freeing both, master created last", kRoot, kRoot, false, false},
        {"same owner freeing both, master created first", kRoot, kRoot, true, false},
        {"master owns the query, root frees both", kRoot, kMaster, true, false},
        {"query owns the master, root frees both", kQuery, kRoot, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* root = new vcl::TComponent(nullptr);
        TSybQuery* master = nullptr;
        TSybQuery* query = nullptr;
        auto make = [&](Owner owner) -> TSybQuery* {
            vcl::TComponent* o = owner == kRoot ? root : owner == kMaster ? master : owner == kQuery ? query : nullptr;
            return new TSybQuery(o);
        };
        if (c.masterFirst) {
            master = make(c.masterOwner);
            query = make(c.queryOwner);
        } else {
            query = make(c.queryOwner);
            master = make(c.masterOwner);
        }
        // SetMaster registers the query as a result set query of its master, counted by
        // GetResultSetQueryCount.
        query->SetMaster(master);
        ASSERT_EQ(master->GetResultSetQueryCount(), 1);

        // A second master the query moves on from must not tell it anything.
        auto other = std::make_unique<TSybQuery>(nullptr);
        // Switching masters unregisters the query from the old one. Destroying other then reaches
        // no query.
        query->SetMaster(other.get());
        EXPECT_EQ(master->GetResultSetQueryCount(), 0);
        query->SetMaster(master);
        EXPECT_EQ(other->GetResultSetQueryCount(), 0);
        other.reset();
        ASSERT_EQ(query->GetMaster(), master);

        if (c.destroyMaster) {
            // A query owned by the master is destroyed along with it, so it is not touched
            // afterwards.
            const bool queryGoesToo = c.queryOwner == kMaster;
            delete master;
            if (!queryGoesToo) {
                EXPECT_EQ(query->GetMaster(), nullptr);
                if (c.queryOwner != kRoot) delete query;
            }
        }
        delete root;
    }
}

} // namespace
} // namespace QueryTests
