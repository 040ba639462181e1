// Walking a query with Next: what handlers, filters, links and a grid's window
// see at each step, with each of them joining in the middle of a walk. The logs
// are those of the framework's general move (one step of MoveBy's loop, the
// store's general read, field values through GetFieldData).
#include <cstring>
#include <string>
#include <vector>

#include "tests/query/Fixture.h"

namespace QueryTests {
namespace {

using vcl::TDataSet;
using vcl::TField;

// A descendant that reads values its own way: its reads must all go through it.
class TShiftedQuery : public TSybQuery {
public:
    using TSybQuery::TSybQuery;
    bool GetFieldData(TField* Field, void* Buffer) override {
        const bool present = TSybQuery::GetFieldData(Field, Buffer);
        if (present && Buffer && Field->FieldName() == "V") {
            int32_t v;
            std::memcpy(&v, Buffer, 4);
            v += 1000;
            std::memcpy(Buffer, &v, 4);
        }
        return present;
    }
};

// A descendant with scroll hooks of its own: each is called at every step,
// however quiet the walk.
class THookedQuery : public TSybQuery {
public:
    using TSybQuery::TSybQuery;
    std::string* Log = nullptr;
    void DataEvent(vcl::TDataEvent Event, intptr_t Info) override {
        if (Log && Event == vcl::deCheckBrowseMode) *Log += " k";
        if (Log && Event == vcl::deDataSetScroll) *Log += " e" + std::to_string(Info);
        TSybQuery::DataEvent(Event, Info);
    }

protected:
    void DoBeforeScroll() override {
        if (Log) *Log += " b";
        TSybQuery::DoBeforeScroll();
    }
    void DoAfterScroll() override {
        if (Log) *Log += " a";
        TSybQuery::DoAfterScroll();
    }
};

// A control's link: every scroll and change, with the ids of its window rows.
class TLogLink : public vcl::TDataLink {
public:
    TLogLink(std::string& Log, TField*& Id) : FLog(Log), FId(Id) {}
    void DataSetScrolled(int Distance) override { FLog += " S" + std::to_string(Distance) + Rows(); }
    void DataSetChanged() override { FLog += " C" + Rows(); }

private:
    std::string Rows() {
        std::string rows = "[";
        const int active = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            rows += (i ? "," : "") + std::to_string(FId->AsInteger());
        }
        SetActiveRecord(active);
        return rows + "]@" + std::to_string(active);
    }
    std::string& FLog;
    TField*& FId;
};

enum TQueryKind { Exact, Shifted, Hooked };

struct TWalkCase {
    const char* Name;
    TQueryKind Kind;   // the query's class: TSybQuery, or a descendant reading or scrolling its own way
    bool Filter;       // OnFilterRecord (even ids) in force from the start
    int Handlers;      // step at which BeforeScroll / AfterScroll are assigned (-1 never)
    bool ByFilter;     // assigned by the filter handler, during that step's Next
    int LinkAt;        // step at which a link is attached (-1 never)
    int LinkBuffers;   // its BufferCount
    int EditAt;        // step at which V is edited to 99 (-1 never)
    int DisableAt;     // step at which controls are disabled, enabled again after the walk (-1 never)
    const char* Expected;
};

class WalkTest : public QueryTest, public ::testing::WithParamInterface<TWalkCase> {};

// Ids 1..6; V is ten times the id, null for id 4.
FakeOC::Batch Rows() {
    std::vector<std::vector<Value>> rows;
    for (int32_t id = 1; id <= 6; ++id)
        rows.push_back({Value::Int(id), id == 4 ? Value::Null() : Value::Int(id * 10)});
    return FakeOC::Select({Column::Of("ID", CS_INT_TYPE), Column::Of("V", CS_INT_TYPE)}, rows);
}

TEST_P(WalkTest, EachStepIsSeenAsTheGeneralMoveShowsIt) {
    const TWalkCase& c = GetParam();
    std::string log;
    THookedQuery* hooked = nullptr;
    if (c.Kind == Shifted) {
        Queries.push_back(std::make_unique<TShiftedQuery>(nullptr));
    } else if (c.Kind == Hooked) {
        Queries.push_back(std::make_unique<THookedQuery>(nullptr));
        hooked = static_cast<THookedQuery*>(Queries.back().get());
    } else {
        Queries.push_back(std::make_unique<TSybQuery>(nullptr));
    }
    TSybQuery* q = Queries.back().get();
    q->SetDatabaseName("DB");
    q->GetSQL()->SetText("select ID, V from T");
    FakeOC::QueueResults(Rows());
    TField* id = nullptr;
    TField* v = nullptr;
    auto value = [&] { return v->IsNull() ? std::string("n") : std::to_string(v->AsInteger()); };
    auto assignHandlers = [&] {
        q->BeforeScroll = [&](TDataSet*) { log += " B" + std::to_string(id->AsInteger()); };
        q->AfterScroll = [&](TDataSet*) { log += " A" + std::to_string(id->AsInteger()) + ":" + value(); };
    };
    bool handlersDue = false;
    q->Open();
    id = q->FieldByName("ID");
    v = q->FieldByName("V");
    if (c.Filter) {
        q->SetOnFilterRecord([&](TDataSet*, bool& accept) {
            log += " F" + std::to_string(id->AsInteger()) + ":" + value();
            accept = id->AsInteger() % 2 == 0;
            if (handlersDue) {
                handlersDue = false;
                assignHandlers();
            }
        });
        q->SetFiltered(true);
        log.clear();
    }
    vcl::TDataSource source(nullptr);
    TLogLink link(log, id);

    // A hooked query logs from here on: First's own hooks, then every step's.
    if (hooked) hooked->Log = &log;
    q->First();
    for (int step = 0; !q->Eof(); ++step) {
        ASSERT_LT(step, 20);
        if (step == c.Handlers) {
            if (c.ByFilter)
                handlersDue = true;
            else
                assignHandlers();
        }
        if (step == c.DisableAt) q->DisableControls();
        if (step == c.LinkAt) {
            link.SetBufferCount(c.LinkBuffers);
            source.SetDataSet(q);
            link.SetDataSource(&source);
        }
        if (step == c.EditAt) {
            q->Edit();
            // While validating, reads see the pending value, not the record's.
            v->OnValidate = [&](TField*) { log += " V" + value(); };
            v->SetAsInteger(99);
            v->OnValidate = nullptr;
        }
        log += " R" + std::to_string(id->AsInteger()) + ":" + value();
        q->Next();
    }
    log += q->Eof() && !q->Bof() ? " eof" : " ?";
    if (c.DisableAt >= 0) q->EnableControls();
    link.SetDataSource(nullptr);
    if (c.EditAt >= 0) {
        q->First();
        q->MoveBy(c.EditAt);
        log += " then " + std::to_string(id->AsInteger()) + ":" + value();
    }
    if (hooked) hooked->Log = nullptr;
    EXPECT_EQ(log.substr(1), c.Expected);
    q->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkTest,
    ::testing::Values(
        TWalkCase{"Plain", Exact, false, -1, false, -1, 1, -1, -1, "R1:10 R2:20 R3:30 R4:n R5:50 R6:60 eof"},
        TWalkCase{"HandlersMidWalk", Exact, false, 2, false, -1, 1, -1, -1,
                  "R1:10 R2:20 R3:30 B3 A4:n R4:n B4 A5:50 R5:50 B5 A6:60 R6:60 B6 A6:60 eof"},
        TWalkCase{"DescendantReadsItsOwnWay", Shifted, false, 3, false, -1, 1, -1, -1,
                  "R1:1010 R2:1020 R3:1030 R4:n B4 A5:1050 R5:1050 B5 A6:1060 R6:1060 B6 A6:1060 eof"},
        TWalkCase{"LinkMidWalk", Exact, false, -1, false, 2, 1, -1, -1,
                  "R1:10 R2:20 R3:30 S1[4]@0 R4:n S1[5]@0 R5:50 S1[6]@0 R6:60 S0[6]@0 eof"},
        TWalkCase{"GridMidWalk", Exact, false, 0, false, 1, 3, -1, -1,
                  "R1:10 B1 A2:20 R2:20 B2 S0[2,3,4]@1 A3:30 R3:30 B3 S0[2,3,4]@2 A4:n R4:n B4 S1[3,4,5]@2 A5:50 "
                  "R5:50 B5 S1[4,5,6]@2 A6:60 R6:60 B6 S0[4,5,6]@2 A6:60 eof"},
        TWalkCase{"Filtered", Exact, true, 1, false, -1, 1, -1, -1,
                  "F1:10 F2:20 R2:20 F3:30 F4:n R4:n B4 F5:50 F6:60 A6:60 R6:60 B6 A6:60 eof"},
        TWalkCase{"FilteredGrid", Shifted, true, -1, false, 0, 2, -1, -1,
                  "F1:1010 F2:1020 F3:1030 F4:n R2:1020 S0[2,4]@1 R4:n F5:1050 F6:1060 S1[4,6]@1 R6:1060 S0[4,6]@1 eof"},
        TWalkCase{"EditPostedByNext", Exact, false, 0, false, 1, 1, 2, -1,
                  "R1:10 B1 A2:20 R2:20 B2 S1[3]@0 A3:30 V99 R3:99 C[3]@0 B3 S1[4]@0 A4:n R4:n B4 S1[5]@0 A5:50 R5:50 B5 "
                  "S1[6]@0 A6:60 R6:60 B6 S0[6]@0 A6:60 eof B6 A1:10 B1 A3:99 then 3:99"},
        TWalkCase{"HandlersAssignedByTheFilter", Exact, true, 0, true, -1, 1, -1, -1,
                  "F1:10 F2:20 R2:20 F3:30 F4:n A4:n R4:n B4 F5:50 F6:60 A6:60 R6:60 B6 A6:60 eof"},
        TWalkCase{"DescendantsScrollHooks", Hooked, false, 2, false, -1, 1, -1, -1,
                  "k b a R1:10 k b e-1 a R2:20 k b e-1 a R3:30 k b B3 e-1 a A4:n R4:n k b B4 e-1 a A5:50 R5:50 k b B5 "
                  "e-1 a A6:60 R6:60 k b B6 e0 a A6:60 eof"},
        TWalkCase{"DescendantsScrollHooksFiltered", Hooked, true, 0, true, -1, 1, -1, -1,
                  "k b F1:10 F2:20 a R2:20 k b F3:30 F4:n e-1 a A4:n R4:n k b B4 F5:50 F6:60 e-1 a A6:60 R6:60 k b B6 "
                  "e0 a A6:60 eof"},
        TWalkCase{"GridDisabledMidWalk", Exact, false, 1, false, 0, 3, -1, 2,
                  "R1:10 S0[1,2,3]@1 R2:20 B2 S0[1,2,3]@2 A3:30 R3:30 B3 A4:n R4:n B4 A5:50 R5:50 B5 A6:60 R6:60 B6 "
                  "A6:60 eof C[4,5,6]@2"}),
    [](const ::testing::TestParamInfo<TWalkCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace QueryTests
