// Locate and Lookup on a query filled from the scripted Open Client: which
// search runs, partial and case-insensitive keys, several key fields, nulls,
// the scroll events and Found, and Lookup keeping the current record.
#include "Fixture.h"

namespace QueryTests {
namespace {

using SybDataSet::btcoCaseInsensitive;
using SybDataSet::btcoDescending;
using SybDataSet::btcoSet;
using vcl::loCaseInsensitive;
using vcl::loPartialKey;
using vcl::Variant;

class LocateTest : public QueryTest {
protected:
    // NAME/NAMES hold the same text; CITY is constant unless given.
    TSybQuery* Queue(const std::vector<std::pair<const char*, const char*>>& rows, TSybQuery* q = nullptr) {
        if (!q) q = NewQuery("select ID, NAME, CITY, NAMES from t");
        std::vector<std::vector<Value>> values;
        int id = 1;
        for (const auto& [name, city] : rows) {
            Value n = name ? Value::Char(name) : Value::Null();
            values.push_back({Value::Int(id++), n, Value::Char(city), n});
        }
        FakeOC::QueueResults(FakeOC::Select({Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 10),
                                             Column::Of("CITY", CS_CHAR_TYPE, 10),
                                             Column::Of("NAMES", CS_CHAR_TYPE, 10)},
                                            values));
        return q;
    }
    TSybQuery* People() {
        // The IDs are 1 Bob/Oslo, 2 anna/Rome, 3 Anna/Oslo, 4 null/Rome, 5 Bob/Kiev and 6
        // Carl/Oslo.
        return Queue({{"Bob", "Oslo"}, {"anna", "Rome"}, {"Anna", "Oslo"}, {nullptr, "Rome"}, {"Bob", "Kiev"},
                      {"Carl", "Oslo"}});
    }
};

// Each search starts on ID 2, yet matches are counted from the first record. "Bob" finds 1, not 5.
// Case-sensitive "An" with loPartialKey skips "anna" and finds 3. "Bo" without loPartialKey finds
// nothing. A null key matches the null NAME of 4, but null with Oslo matches nothing, since 4 is
// in Rome.
TEST_F(LocateTest, SequentialCases) {
    Conn->Connect();
    TSybQuery* q = People();
    q->Open();
    struct Case {
        const char* keys;
        Variant values;
        vcl::TLocateOptions options;
        int id; // 0: not found
    } cases[] = {
        {"NAME", Variant("Bob"), 0, 1},
        {"NAME", Variant("anna"), 0, 2},
        {"NAME", Variant("ANNA"), 0, 0},
        {"NAME", Variant("ANNA"), loCaseInsensitive, 2},
        {"NAME", Variant("An"), loPartialKey, 3},
        {"NAME", Variant("aN"), loPartialKey | loCaseInsensitive, 2},
        {"NAME", Variant("Bo"), 0, 0},
        {"NAME;CITY", vcl::VarArrayOf({Variant("Bob"), Variant("Kiev")}), 0, 5},
        {"CITY;NAME", vcl::VarArrayOf({Variant("Oslo"), Variant("Carl")}), 0, 6},
        {"NAME", Variant::Null(), 0, 4},
        {"NAME;CITY", vcl::VarArrayOf({Variant::Null(), Variant("Oslo")}), 0, 0},
        {"ID", Variant(6), 0, 6},
        {"CITY", Variant("Paris"), 0, 0},
    };
    int before = 0, after = 0;
    q->BeforeScroll = [&](vcl::TDataSet*) { ++before; };
    q->AfterScroll = [&](vcl::TDataSet*) { ++after; };
    for (const Case& c : cases) {
        q->First();
        q->Next(); // ID 2
        before = after = 0;
        const bool found = q->Locate(c.keys, c.values, c.options);
        EXPECT_EQ(found, c.id != 0) << c.keys << " " << c.values.AsString();
        EXPECT_EQ(q->Found(), found) << c.keys;
        // A failed search leaves the cursor on ID 2.
        EXPECT_EQ(FieldInt(q, "ID"), c.id ? c.id : 2) << c.keys << " " << c.values.AsString();
        // BeforeScroll fires once on every search, even a failed one; AfterScroll fires only when
        // a record is found.
        EXPECT_EQ(before, 1) << c.keys;
        EXPECT_EQ(after, found ? 1 : 0) << c.keys;
    }
    q->BeforeScroll = nullptr;
    q->AfterScroll = nullptr;

    // The filter is honoured: "anna" (ID 2) is rejected, so ANNA finds ID 3.
    q->SetOnFilterRecord([](vcl::TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() != 2; });
    q->SetFiltered(true);
    // Case-insensitive "ANNA" first matches ID 2, which the filter rejects, so the search goes on
    // to ID 3.
    EXPECT_TRUE(q->Locate("NAME", Variant("ANNA"), loCaseInsensitive));
    EXPECT_EQ(FieldInt(q, "ID"), 3);
    q->Close();
}

// A key array with two dimensions is refused before any move, by both Locate and Lookup. A wrong
// key count, a value that will not convert, or an unknown field must also raise, clear Found and
// keep the current record.
TEST_F(LocateTest, Errors) {
    Conn->Connect();
    TSybQuery* q = People();
    q->Open();
    q->Locate("NAME", Variant("Carl"), 0);
    ASSERT_TRUE(q->Found());
    Variant twoDims = vcl::VarArrayCreate({{0, 1}, {0, 1}}, vcl::varVariant);
    try {
        q->Locate("NAME;CITY", twoDims, 0);
        ADD_FAILURE() << "a two-dimensional key array was taken";
    } catch (const SybConnect::ESybQueryError& e) {
        EXPECT_EQ(e.Message(), "Variant array of values has invalid dimension count");
    }
    EXPECT_EQ(FieldInt(q, "ID"), 6);
    EXPECT_THROW(q->Lookup("NAME;CITY", twoDims, "ID"), SybConnect::ESybQueryError);
    EXPECT_EQ(FieldInt(q, "ID"), 6);

    struct Case {
        const char* keys;
        Variant values;
        const char* message;
    } cases[] = {
        {"NAME;CITY", Variant("Bob"), "Only one field can by filled with non-array variant"},
        {"ID", Variant("x"), nullptr},       // conversion error
        {"NOPE", Variant(1), nullptr},       // field not found
    };
    for (const Case& c : cases) {
        // Locating Carl first sets Found to true, so the later check shows that the failing call
        // cleared it.
        q->Locate("NAME", Variant("Carl"), 0);
        try {
            q->Locate(c.keys, c.values, 0);
            ADD_FAILURE() << c.keys << " located";
        } catch (const vcl::Exception& e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_FALSE(q->Found()) << c.keys;
        EXPECT_EQ(FieldInt(q, "ID"), 6) << c.keys;
    }
    q->Close();
}

// With no rows, a binary search on a declared sort finds nothing. Lookup returns null, and the
// query stays at Eof.
TEST_F(LocateTest, AnEmptyResult) {
    Conn->Connect();
    TSybQuery* q = Queue({});
    q->Open();
    q->SetDoBinaryLocate(true);
    q->SortOn("NAME", 0);
    q->SetSorted(true);
    EXPECT_FALSE(q->Locate("NAME", Variant("Bob"), 0));
    EXPECT_FALSE(q->Found());
    EXPECT_TRUE(q->Lookup("NAME", Variant("Bob"), "ID").IsNull());
    EXPECT_TRUE(q->Eof());
    q->Close();
}

// The store is sorted by one list, closed, and filled again out of order; the
// sort names and the declared order survive, so a search by halves misses
// "Amy" (last) that a scan finds.
TEST_F(LocateTest, BinaryOnlyWhenEveryConditionHolds) {
    // After the reopen, the rows are Eve, Dan, Cat, Bob, Amy, with Amy last. A search by halves
    // compares Amy with the middle row Cat, then looks only to its left and misses. A scan finds
    // Amy. Halves are used only when binary locate is on, the sort is declared, no filter is set,
    // the keys lead the sort fields with the same spelling, and the case rules agree.
    Conn->Connect();
    struct Case {
        const char* sort;
        SybDataSet::TBTCompareOptions sortOptions;
        bool declared, binary, filtered;
        const char* keys;
        vcl::TLocateOptions options;
        bool halves;
    } cases[] = {
        {"NAME", 0, true, true, false, "NAME", 0, true},
        {"NAME;CITY", 0, true, true, false, "NAME", 0, true},
        {"NAME", 0, false, true, false, "NAME", 0, false},
        {"NAME", 0, true, false, false, "NAME", 0, false},
        {"NAME", 0, true, true, true, "NAME", 0, false},
        {"NAME;CITY", 0, true, true, false, "name", 0, false},
        {"CITY;NAME", 0, true, true, false, "NAME", 0, false},
        {"NAMES", 0, true, true, false, "NAME", 0, false}, // a name that only starts with the key
        {"NAME", btcoSet(btcoCaseInsensitive), true, true, false, "NAME", loCaseInsensitive, true},
        {"NAME", 0, true, true, false, "NAME", loCaseInsensitive, false},       // other case rule
        {"NAME", btcoSet(btcoCaseInsensitive), true, true, false, "NAME", 0, false},
    };
    for (const Case& c : cases) {
        TSybQuery* q = Queue({{"Amy", "X"}, {"Bob", "X"}, {"Cat", "X"}, {"Dan", "X"}, {"Eve", "X"}});
        q->Open();
        // The sort and its declared flag are set on the first fill. The Close and refill below
        // keep them, but not the row order they produced.
        q->SortOn(c.sort, c.sortOptions);
        q->SetSorted(c.declared);
        q->Close();
        Queue({{"Eve", "X"}, {"Dan", "X"}, {"Cat", "X"}, {"Bob", "X"}, {"Amy", "X"}}, q);
        q->Open();
        q->SetDoBinaryLocate(c.binary);
        // A filter that accepts every row still counts as a filter when switched on, which alone
        // rules out the search by halves.
        q->SetOnFilterRecord([](vcl::TDataSet*, bool& accept) { accept = true; });
        q->SetFiltered(c.filtered);
        EXPECT_EQ(q->Locate(c.keys, Variant("Amy"), c.options), !c.halves) << c.sort << " / " << c.keys;
        q->Close();
    }
}

// With NAME;ID ascending the order is Amy 2, Bob 1, Bob 3, Bob 4, Bob 6, Cat 5, so the first Bob
// is 1. Descending, it is Cat 5, Bob 6, Bob 4, Bob 3, Bob 1, Amy 2, so the first Bob is 6. The
// search goes to the first equal key whatever the current record, even from Last.
TEST_F(LocateTest, BinaryFindsTheFirstOfEqualKeys) {
    Conn->Connect();
    TSybQuery* q = Queue({{"Bob", "A"}, {"Amy", "A"}, {"Bob", "B"}, {"Bob", "C"}, {"Cat", "A"}, {"Bob", "D"}});
    q->Open();
    q->SetDoBinaryLocate(true);
    for (SybDataSet::TBTCompareOptions options : {SybDataSet::TBTCompareOptions(0), btcoSet(btcoDescending)}) {
        q->SortOn("NAME;ID", options);
        q->SetSorted(true);
        ASSERT_TRUE(q->Locate("NAME", Variant("Bob"), 0));
        // A non-empty option set here means the descending pass.
        EXPECT_EQ(FieldInt(q, "ID"), options ? 6 : 1);
        q->Last();
        ASSERT_TRUE(q->Locate("NAME", Variant("B"), loPartialKey));
        EXPECT_EQ(FieldInt(q, "ID"), options ? 6 : 1);
        // Without loPartialKey, "Bobby" has to match a whole value, so no Bob matches.
        EXPECT_FALSE(q->Locate("NAME", Variant("Bobby"), 0));
    }
    q->Close();
}

TEST_F(LocateTest, LookupKeepsTheCurrentRecord) {
    Conn->Connect();
    TSybQuery* q = People();
    // Persistent fields, one of them calculated.
    auto add = [q](vcl::TField* f, const char* name, vcl::TFieldKind kind) {
        f->SetFieldName(name);
        f->SetFieldKind(kind);
        f->SetDataSet(q);
    };
    add(new vcl::TIntegerField(q), "ID", vcl::fkData);
    for (const char* name : {"NAME", "CITY", "NAMES", "UPPER"}) {
        auto* f = new vcl::TStringField(q);
        f->SetSize(10);
        add(f, name, std::string(name) == "UPPER" ? vcl::fkCalculated : vcl::fkData);
    }
    // UPPER is calculated from CITY. It is converted through unsigned char, because std::toupper
    // needs a non-negative value.
    q->OnCalcFields = [](vcl::TDataSet* d) {
        std::string s = d->FieldByName("CITY")->AsString();
        for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        d->FieldByName("UPPER")->SetAsString(s);
    };
    q->Open();
    q->First();
    q->Next(); // ID 2
    int scrolls = 0;
    q->AfterScroll = [&](vcl::TDataSet*) { ++scrolls; };

    // Two result fields come back as an array in the order named. UPPER is calculated for the
    // found record, ID 5. Afterwards the current record is ID 2 again, with its own UPPER
    // recalculated.
    Variant v = q->Lookup("NAME;CITY", vcl::VarArrayOf({Variant("Bob"), Variant("Kiev")}), "ID;UPPER");
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.GetElement({0}).AsInteger(), 5);
    EXPECT_EQ(v.GetElement({1}).AsString(), "KIEV");
    EXPECT_EQ(FieldInt(q, "ID"), 2);
    EXPECT_EQ(q->FieldByName("UPPER")->AsString(), "ROME");
    EXPECT_EQ(q->Lookup("NAME", Variant("Carl"), "CITY").AsString(), "Oslo");
    // Lookup compares whole values with case.
    EXPECT_TRUE(q->Lookup("NAME", Variant("ANNA"), "ID").IsNull());
    EXPECT_TRUE(q->Lookup("NAME", Variant("Ann"), "ID").IsNull());
    EXPECT_EQ(FieldInt(q, "ID"), 2);
    // Lookup returns to the kept record by scrolling, so AfterScroll fires.
    EXPECT_GT(scrolls, 0); // back to the kept bookmark through the framework
    q->AfterScroll = nullptr;
    q->Close();
}

} // namespace
} // namespace QueryTests
