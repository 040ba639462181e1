// Data sources and links: what reaches a link, state following, disabling
// controls, circular master/detail chains, detaching on destruction.
#include "Fixture.h"

namespace kestrel_test {
namespace {

// The dataset is closed before linking, so opening it reaches the link as "active". Each move is
// preceded by a "checkbrowse" at the link. Setting NAME reaches the link as "field:NAME" and the
// source as "data:NAME", and Post asks for the links' data ("updatedata", "update") before the
// state returns to browse.
TEST(DataSource, PassesEventsToItsLinks) {
    auto ds = MakeRows(3);
    ds->Close();
    TDataSource source(nullptr);
    std::vector<std::string> sourceEvents;
    source.OnStateChange = [&](TObject*) { sourceEvents.push_back("state"); };
    source.OnDataChange = [&](TObject*, TField* f) { sourceEvents.push_back(f ? "data:" + f->FieldName() : "data"); };
    source.OnUpdateData = [&](TObject*) { sourceEvents.push_back("update"); };
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source.State(), dsInactive);

    ds->Open();
    EXPECT_TRUE(link.Active());
    ds->Next();
    ds->First();
    ds->Edit();
    EXPECT_TRUE(link.Editing());
    ds->FieldByName("NAME")->SetAsString("x");
    ds->Post();
    ds->Close();
    EXPECT_EQ(link.Events, (std::vector<std::string>{"active", "checkbrowse", "scrolled", "checkbrowse", "changed",
                                                      "checkbrowse", "editing", "record", "field:NAME", "updatedata",
                                                      "checkbrowse", "browsing", "changed", "inactive"}));
    EXPECT_EQ(sourceEvents, (std::vector<std::string>{"state", "data", "data", "data", "state", "data", "data:NAME",
                                                      "update", "state", "data", "state"}));
}

// While disabled, the source reports its link inactive and passes on no events, so a Next reaches
// nothing; enabling it makes the link active again.
TEST(DataSource, DisabledSourceLooksClosedToItsLinks) {
    auto ds = MakeRows(2);
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    ASSERT_TRUE(link.Active());
    source.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    link.Events.clear();
    ds->Next();
    EXPECT_TRUE(link.Events.empty());
    source.SetEnabled(true);
    EXPECT_TRUE(link.Active());
}

// DisableControls nests, so both calls must be undone before events flow. The held-back moves then
// arrive as a single "changed" rather than being replayed one by one.
TEST(DataSource, DisableControlsHoldsEventsBack) {
    auto ds = MakeRows(5);
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    link.Events.clear();
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Next();
    ds->Edit();
    ds->Cancel();
    ds->EnableControls();
    EXPECT_TRUE(link.Events.empty());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(link.Events, std::vector<std::string>{"changed"});
    ds->EnableControls(); // never below zero
    EXPECT_FALSE(ds->ControlsDisabled());
}

// A dataset that follows a master source, as a detail query does.
class TDetailMem : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    // The detail side asks its link for the master source.
    TDataSource* GetDataSource() override { return FLink.DataSource(); }
    // The loop check runs before the link changes, so a refused source leaves the old one in
    // place.
    void SetDataSource(TDataSource* Value) {
        if (IsLinkedTo(Value)) DatabaseError("Circular datalinks are not allowed", this);
        FLink.SetDataSource(Value);
    }
    struct Link : TDetailDataLink {
        // Set by the test and reported as the link's detail dataset.
        TDataSet* Detail = nullptr;
        TDataSet* GetDetailDataSet() override { return Detail; }
    } FLink;
};

// b follows sa, whose dataset is a, so sb leads back to a, and letting a follow sb would close the
// loop. The error text carries the name of the dataset or source being changed.
TEST(DataSource, CircularLinksAreRefused) {
    TDetailMem a(nullptr, {{"ID", ftInteger}});
    TDetailMem b(nullptr, {{"ID", ftInteger}});
    a.SetName("A");
    b.SetName("B");
    a.FLink.Detail = &a;
    TDataSource sa(nullptr), sb(nullptr);
    sa.SetDataSet(&a);
    sb.SetDataSet(&b);
    b.SetDataSource(&sa);
    EXPECT_TRUE(b.IsLinkedTo(&sb));
    EXPECT_TRUE(a.IsLinkedTo(&sb)); // sb -> b -> sa -> a
    EXPECT_FALSE(a.IsLinkedTo(nullptr));
    try {
        a.SetDataSource(&sb);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "A: Circular datalinks are not allowed");
    }
    // The refusal changed nothing: a still follows no source, and its link still names a as the
    // detail.
    EXPECT_EQ(a.GetDataSource(), nullptr);
    EXPECT_EQ(a.FLink.DetailDataSet(), &a);
    // A dataset following its own source is a loop too.
    EXPECT_THROW(a.SetDataSource(&sa), EDatabaseError);
    TDataSource loop(nullptr);
    loop.SetName("Loop");
    // b already follows loop, so giving loop the dataset b is the same loop seen from the source
    // side, and loop keeps no dataset.
    b.SetDataSource(&loop);
    try {
        loop.SetDataSet(&b);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Loop: Circular datalinks are not allowed");
    }
    EXPECT_EQ(loop.DataSet(), nullptr);
    b.SetDataSource(nullptr);
}

// Destroying the dataset clears it from the source and leaves the link inactive; destroying the
// source then clears it from the link.
TEST(DataSource, DestroyingEitherSideDetaches) {
    TRecordingLink link;
    auto source = std::make_unique<TDataSource>(nullptr);
    {
        auto ds = MakeRows(2);
        source->SetDataSet(ds.get());
        link.SetDataSource(source.get());
        ASSERT_TRUE(link.Active());
    }
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
}

// A fixed link raises on a change and keeps its old source.
TEST(DataSource, FixedDataSourceCannotChange) {
    TDataSource a(nullptr), b(nullptr);
    TRecordingLink link;
    link.SetDataSource(&a);
    link.SetDataSourceFixed(true);
    EXPECT_THROW(link.SetDataSource(&b), EDatabaseError);
    EXPECT_EQ(link.DataSource(), &a);
    link.SetDataSourceFixed(false);
}

// Destruction never raises: a fixed link is let go, and hooks or handlers that
// raise while being told do not stop the others from being told.
TEST(DataSource, DestructionLetsGoOfEveryLinkWithoutRaising) {
    // Raises from its hook each time it goes inactive, after recording the event.
    class TRaisingLink : public TRecordingLink {
    protected:
        void ActiveChanged() override {
            TRecordingLink::ActiveChanged();
            if (!Active()) throw Exception("hook raised");
        }
    };
    auto ds = MakeRows(3);
    {
        // Allocated with new so that the delete itself can be checked for not raising.
        auto* source = new TDataSource(nullptr);
        source->SetDataSet(ds.get());
        TRecordingLink fixed;
        TRaisingLink raising;
        TRecordingLink plain;
        fixed.SetDataSource(source);
        fixed.SetDataSourceFixed(true);
        raising.SetDataSource(source);
        plain.SetDataSource(source);
        // Even detaching to null is refused for a fixed link while the source lives.
        EXPECT_THROW(fixed.SetDataSource(nullptr), EDatabaseError);
        EXPECT_NO_THROW(delete source);
        // The raising link sits between the other two, so the last link also being told shows that
        // the raising hook did not stop the walk.
        for (TRecordingLink* link : {&fixed, static_cast<TRecordingLink*>(&raising), &plain}) {
            EXPECT_EQ(link->DataSource(), nullptr);
            EXPECT_FALSE(link->Active());
            EXPECT_EQ(link->Events.back(), "inactive");
        }
    }
    {
        TDataSource first(nullptr), second(nullptr);
        first.SetDataSet(ds.get());
        second.SetDataSet(ds.get());
        // first's handler raises on the state change that destroying the dataset causes.
        first.OnStateChange = [](TObject*) { throw Exception("handler raised"); };
        TRaisingLink raising;
        TRecordingLink plain;
        raising.SetDataSource(&first);
        plain.SetDataSource(&second);
        // Destroying the dataset must still detach both sources and deactivate both links, despite
        // the raising handler and hook.
        EXPECT_NO_THROW(ds.reset());
        EXPECT_EQ(first.DataSet(), nullptr);
        EXPECT_EQ(second.DataSet(), nullptr);
        EXPECT_EQ(second.State(), dsInactive);
        EXPECT_FALSE(raising.Active());
        EXPECT_FALSE(plain.Active());
    }
}

TEST(DataSource, AStateHandlerThatRaisesOnCloseStillLetsTheCursorClose) {
    auto ds = MakeRows(3);
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    // Raises only once the state has reached dsInactive, after the cursor has closed.
    source.OnStateChange = [&](TObject*) {
        if (source.State() == dsInactive) throw Exception("handler raised");
    };
    // The exception escapes Close, yet the dataset is inactive and its cursor was closed exactly
    // once.
    EXPECT_THROW(ds->Close(), Exception);
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->Count("close"), 1);
    ds->Open(); // the cursor was closed, so it opens afresh
    EXPECT_EQ(ds->Count("open"), 1);
}

} // namespace
} // namespace kestrel_test
