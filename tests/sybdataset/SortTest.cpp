// Sorting and key searches of the record store: value comparison per type,
// the sort operations and their errors, re-positioning one record, the binary
// and sequential searches, and a generated comparison with a reference order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/sybdataset/TestStore.h"
#include "vcl/DB/StdFields.h"
#include "vcl/Platform.h"

using namespace storetest;

namespace {

// Results are compared by sign only, since the comparison may return any magnitude.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// These are the value's in-memory bytes, laid out as a slot's data part.
template <typename T> std::string Raw(T v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// CurrToBCD converts with precision 32 and the given number of decimals; a failed conversion fails
// the test, and the raw TBcd bytes are returned.
std::string Bcd(double v, int decimals = 4) {
    TBcd b{};
    EXPECT_TRUE(CurrToBCD(v, b, 32, decimals));
    return std::string(reinterpret_cast<const char*>(&b), sizeof b);
}

// Reads an integer column of the stored records in list order (null as -999).
std::vector<int> Ints(TTestStore& s, int FieldNo) {
    std::vector<int> out;
    for (int i = 0; i < s.RecordListCount(); ++i) {
        TRecordBuffer b = s.GetStoredRecord(i);
        // A zero flag byte marks null, which is reported as -999 rather than read.
        out.push_back(b[s.FieldOffset(FieldNo)] ? s.SlotInt(b, FieldNo) : -999);
    }
    return out;
}

std::vector<std::string> Strings(TTestStore& s, int FieldNo) {
    std::vector<std::string> out;
    // The text starts after the flag byte and ends at its terminator.
    for (int i = 0; i < s.RecordListCount(); ++i) out.emplace_back(s.GetStoredRecord(i) + s.FieldOffset(FieldNo) + 1);
    return out;
}

// A store of ID (integer, nullable through nulls) and NAME (string).
void SetupKeys(TTestStore& s, std::vector<int> ids, std::vector<std::string> names = {}) {
    // MEMO is never filled. It serves as a sort field of a type that cannot be sorted. An id of
    // -999 leaves ID null.
    s.Columns = {{"ID", ftInteger, 0}, {"NAME", ftString, 20}, {"MEMO", ftMemo, 0}};
    s.Rows = static_cast<int>(ids.size());
    s.FillRow = [ids, names](TTestStore& st, TRecordBuffer b, int row) {
        if (ids[static_cast<size_t>(row)] != -999) st.PutInt(b, 1, ids[static_cast<size_t>(row)]);
        if (!names.empty()) st.PutString(b, 2, names[static_cast<size_t>(row)]);
    };
}

} // namespace

TEST(SortCompare, ValuesOfEveryType) {
    struct Case {
        TFieldType type;
        std::string a, b;
        int sign;
        bool ci = false, partial = false;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {ftSmallint, Raw<int16_t>(-5), Raw<int16_t>(3), -1},
        {ftInteger, Raw<int32_t>(std::numeric_limits<int32_t>::max()), Raw<int32_t>(-2), 1},
        {ftAutoInc, Raw<int32_t>(7), Raw<int32_t>(7), 0},
        {ftLargeint, Raw<int64_t>(int64_t{1} << 40), Raw<int64_t>(-(int64_t{1} << 40)), 1},
        {ftWord, Raw<uint16_t>(65535), Raw<uint16_t>(1), 1},
        {ftBoolean, Raw<uint16_t>(0), Raw<uint16_t>(1), -1},
        {ftBoolean, Raw<uint16_t>(1), Raw<uint16_t>(2), 0},
        {ftFloat, Raw(-inf), Raw(1e300), -1},
        {ftCurrency, Raw(2.5), Raw(2.5), 0},
        {ftDateTime, Raw(86400000.0), Raw(86399999.0), 1},
        {ftDate, Raw<int64_t>(730000 + (int64_t{9} << 32)), Raw<int64_t>(730000), 0}, // bytes 4..7 not read
        {ftTime, Raw<int32_t>(1000) + "xxxx", Raw<int32_t>(999) + "yyyy", 1},
        {ftBCD, Bcd(12.5), Bcd(3.25), 1},
        {ftBCD, Bcd(-12.5), Bcd(-3.25), -1},
        {ftBCD, Bcd(0.1, 4), Bcd(0.1, 2), 0},
        {ftBCD, Bcd(-0.0), Bcd(0.0), 0},
        {ftBytes, std::string("\x01\x02\x00", 3), std::string("\x01\x03\x00", 3), -1},
        {ftBytes, std::string("\xFF\x00\x00", 3), std::string("\x01\x00\x00", 3), 1},
        {ftString, "abc", "ABC", 0, true},
        {ftString, "abc", "ABC", -1},
        {ftString, "Sm", "Smith", 0, false, true},
        {ftString, "Smith", "Sm", 1, false, true},
        {ftString, "Sm", "Smith", -1},
        {ftString, "жу", "ЖУК", 0, true, true},
        {ftString, "Жа", "ЖЖ", -1, true, true},   // cut at a character, never inside one
        {ftString, "е", "ё", -1, true},
        {ftString, "ёж", "ежа", -1, true},
        {ftFixedChar, "Ж", "ж", 0, true},
        {ftWideString, "b", "a", 1},
        {ftString, "\xC0\xFF", "\xC0\xFF", 0},
        {ftVarBytes, Raw<int32_t>(1), Raw<int32_t>(2), 0},
    };
    for (const Case& c : cases) {
        std::string a = c.a, b = c.b;
        // The width is the longer value plus one, and both buffers get 8 more zero bytes, so a
        // read up to the width stays inside the string. For ftBytes the width is the first value's
        // exact length.
        const int width = static_cast<int>(std::max(a.size(), b.size())) + 1;
        a.resize(static_cast<size_t>(width) + 8, '\0');
        b.resize(static_cast<size_t>(width) + 8, '\0');
        const TFieldType type = c.type;
        const int w = type == ftBytes ? static_cast<int>(c.a.size()) : width;
        EXPECT_EQ(Sign(CompareFieldValues(a.data(), b.data(), type, w, c.ci, c.partial)), c.sign)
            << FieldTypeName(type) << " " << c.a << " / " << c.b;
    }
    // A text filling its slot without a terminator is read up to the slot's end.
    const char full1[4] = {'a', 'b', 'c', 'd'};
    const char full2[4] = {'a', 'b', 'c', 'e'};
    EXPECT_LT(CompareFieldValues(full1, full2, ftString, 4, false, false), 0);
    // MAKELANGID(0x19, 1) is (1 << 10) | 0x19 = 0x0419 and a sort id of 0 leaves it as is. With a
    // sort id of 1 and MAKELANGID(9, 2) = 0x0809, the result is 0x10000 | 0x0809 = 0x10809. The
    // first value is the one the reference comparison below passes when case is ignored.
    static_assert(MAKELCID(MAKELANGID(0x19, 1), 0) == 0x0419);
    static_assert(MAKELCID(MAKELANGID(0x09, 2), 1) == 0x10809);
}

TEST(Sort, NullsIntegersDirectionsAndPosition) {
    TTestStore s;
    // The third record holds INT32_MAX, which checks that integer comparison does not overflow.
    // -999 makes two null keys.
    SetupKeys(s, {5, -999, std::numeric_limits<int32_t>::max(), -2, 0, -999});
    s.Open();
    s.MoveBy(2); // on the third record
    const TBookmarkStr third = s.GetBookmarkStr();
    s.SortOn("ID", 0);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{-999, -999, -2, 0, 5, std::numeric_limits<int32_t>::max()}));
    EXPECT_TRUE(s.IsSorted());
    // SortOn records its names as the last sort but leaves SortFields untouched.
    EXPECT_EQ(s.LastSortFieldNames(), "ID");
    EXPECT_EQ(s.SortFields(), "");
    // Same position, which now holds the record sorted there.
    EXPECT_EQ(s.GetBookmarkStr(), third);
    EXPECT_EQ(s.FieldByName("ID")->AsInteger(), -2);
    // Descending puts nulls last, and position 2 now holds 0.
    s.SortOn("ID", btcoSet(btcoDescending));
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{std::numeric_limits<int32_t>::max(), 5, 0, -2, -999, -999}));
    EXPECT_EQ(s.FieldByName("ID")->AsInteger(), 0);
}

TEST(Sort, FieldListsAndTheirErrors) {
    TTestStore s;
    SetupKeys(s, {3, 1, 2, 1}, {"b", "z", "c", "a"});
    s.Open();
    TTestStore::TFieldList spaced, plain;
    s.BuildFieldList(spaced, " ID ; NAME ");
    s.BuildFieldList(plain, "ID;NAME");
    // Spaces around names and separators are dropped when the list is built.
    EXPECT_EQ(spaced, plain);
    ASSERT_EQ(plain.size(), 2u);
    // The records are (3,b), (1,z), (2,c) and (1,a). They sort by ID, and ties by NAME, to (1,a),
    // (1,z), (2,c), (3,b), so the names read a, z, c, b.
    s.SortOn("ID ; NAME", 0);
    EXPECT_EQ(Strings(s, 2), (std::vector<std::string>{"a", "z", "c", "b"}));

    struct Bad {
        std::string names;
        std::string message;
    } bad[] = {{"MEMO", "E_UNSUPPORTED_FIELD_TYPE"}, {"ID;NOPE", "Field 'NOPE' not found"}};
    for (const Bad& b : bad) {
        // Open: the text and the order stay.
        s.SetSortFieldNames("NAME");
        const auto before = Strings(s, 2);
        try {
            s.SetSortFieldNames(b.names);
            ADD_FAILURE() << b.names;
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find(b.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(s.SortFields(), "NAME");
        EXPECT_EQ(Strings(s, 2), before);
    }
    // The list still matches SortFields (not the ID accepted before NOPE).
    ASSERT_EQ(s.FSortFieldList.size(), 1u);
    EXPECT_EQ(s.FSortFieldList[0]->FieldName(), "NAME");

    // During open: SortFields becomes empty and the open fails.
    s.Close();
    // On a closed dataset the writer stores the text without checking it.
    s.SetSortFieldNames("MEMO");
    EXPECT_EQ(s.SortFields(), "MEMO");
    EXPECT_THROW(s.Open(), EDatabaseError);
    EXPECT_EQ(s.SortFields(), "");
    EXPECT_TRUE(s.FSortFieldList.empty());
    // The store is closed only if the failed open left it active.
    if (s.Active()) s.Close();
}

TEST(Sort, AutoSortAndSortFieldsWriter) {
    TTestStore s;
    SetupKeys(s, {3, 1, 2});
    s.SetSortFieldNames("ID");
    s.SetAutoSort(true);
    s.Open(); // sorts at open
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{1, 2, 3}));
    // Already sorted by SortFields with AutoSort on: no new sort.
    std::swap(s.FRecords[0], s.FRecords[2]);
    // Turning AutoSort on while it is already on, with the list sorted by SortFields, does
    // nothing.
    s.SetAutoSort(true);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{3, 2, 1}));
    // AutoSort off, then on again: sorts even though the flag says sorted.
    s.SetAutoSort(false);
    s.SetAutoSort(true);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{1, 2, 3}));
    // After SortOn by other names the last names differ: sorts again.
    s.SortOn("NAME", btcoSet(btcoDescending));
    std::swap(s.FRecords[0], s.FRecords[1]);
    s.SetAutoSort(true);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{3, 2, 1})); // SortFields, the options of SortOn
    // Writing SortFields on an open dataset sorts at once, AutoSort or not.
    s.SetAutoSort(false);
    std::swap(s.FRecords[0], s.FRecords[2]);
    // The swap left 1, 2, 3. Writing SortFields sorts at once, still descending.
    s.SetSortFieldNames("ID");
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{3, 2, 1}));
    s.Close();
    // Closing clears the sorted flag.
    EXPECT_FALSE(s.IsSorted());
}

TEST(Sort, EqualKeysOrderByRecordNumberAfterAPost) {
    TTestStore s;
    SetupKeys(s, {7, 7, 7});
    s.Open();
    // Posted buffers carry their record numbers (3 and 1); fetched ones -1.
    s.SetRecordNumber(s.FRecords[0], 3);
    s.SetRecordNumber(s.FRecords[2], 1);
    TRecordBuffer fetched = s.FRecords[1], three = s.FRecords[0], one = s.FRecords[2];
    s.SortOn("ID", 0);
    EXPECT_EQ(std::vector<TRecordBuffer>(s.FRecords.begin(), s.FRecords.end()), (std::vector<TRecordBuffer>{fetched, one, three}));
    // Descending reverses the tie order as well.
    s.SortOn("ID", btcoSet(btcoDescending));
    EXPECT_EQ(std::vector<TRecordBuffer>(s.FRecords.begin(), s.FRecords.end()), (std::vector<TRecordBuffer>{three, one, fetched}));
}

// Resort moves one record to its place. For example, with 10, 20, 30, 40, 50, the 20 at position 1
// becoming 35 passes 30 and gives 10, 30, 35, 40, 50.
TEST(Sort, ResortMovesOneRecordToItsPlace) {
    struct Case {
        bool descending;
        int position, newKey;
        std::vector<int> expected;
    } cases[] = {
        {false, 1, 35, {10, 30, 35, 40, 50}},
        {false, 3, 5, {5, 10, 20, 30, 50}},
        {false, 0, 60, {20, 30, 40, 50, 60}},
        {false, 4, 0, {0, 10, 20, 30, 40}},
        {false, 2, 30, {10, 20, 30, 40, 50}},
        {false, 2, 20, {10, 20, 20, 40, 50}}, // lands after its equals moving back
        {true, 3, 45, {50, 45, 40, 30, 10}},  // key grows: toward the front
        {true, 1, 5, {50, 30, 20, 10, 5}},    // key shrinks: toward the end
    };
    for (const Case& c : cases) {
        TTestStore s;
        SetupKeys(s, c.descending ? std::vector<int>{50, 40, 30, 20, 10} : std::vector<int>{10, 20, 30, 40, 50});
        s.SetSortFieldNames("ID");
        s.Open();
        // Sort uses SortFields with the given options.
        s.Sort(c.descending ? btcoSet(btcoDescending) : 0);
        TRecordBuffer moved = s.FRecords[static_cast<size_t>(c.position)];
        s.PutInt(moved, 1, c.newKey);
        s.Resort(c.position);
        EXPECT_EQ(Ints(s, 1), c.expected) << c.position << " " << c.newKey;
    }
    // After SortOn by NAME, Resort still follows SortFields with SortOn's options.
    TTestStore s;
    SetupKeys(s, {1, 2, 3}, {"c", "b", "a"});
    s.SetSortFieldNames("ID");
    s.Open();
    // Descending by NAME gives c, b, a, which are IDs 1, 2, 3.
    s.SortOn("NAME", btcoSet(btcoDescending)); // c b a: IDs 1 2 3
    s.PutInt(s.FRecords[2], 1, 0);
    // Ascending, the 0 would move to the front. It stays at the end, so Resort compares descending
    // by ID.
    s.Resort(2);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{1, 2, 0}));
    s.PutInt(s.FRecords[0], 1, 9);
    // The 9 stays in front, which is its place when descending.
    s.Resort(0);
    EXPECT_EQ(Ints(s, 1), (std::vector<int>{9, 2, 0}));
}

TEST(Search, BinaryAndSequential) {
    TTestStore s;
    // The duplicate 20 shows which of two equal keys a search reports.
    SetupKeys(s, {10, 20, 20, 30, 40});
    s.Open();
    s.SortOn("ID", 0);
    TTestStore::TFieldList fields;
    s.BuildFieldList(fields, "ID");
    TRecordBuffer key = s.Alloc();
    s.InternalInitRecord(key);
    struct Case {
        int key;
        bool nearest, descending;
        bool found;
        int index; // -1: not checked (left as it was)
    } cases[] = {
        {30, false, false, true, 3},  {25, false, false, false, -1}, {25, true, false, true, 3},
        {99, true, false, true, 5},   {1, true, false, true, 0},     {10, false, false, true, 0},
        {40, false, false, true, 4},  {99, true, true, true, 0},     {1, true, true, true, 5},
        {25, true, true, true, 2},    {40, false, true, true, 0},
    };
    for (const Case& c : cases) {
        s.SortOn("ID", c.descending ? btcoSet(btcoDescending) : 0);
        s.PutInt(key, 1, c.key);
        // -7 shows whether a search left the index untouched.
        s.FCurrentIndex = -7;
        bool found = false;
        // The search bounds are the first and last list indices.
        EXPECT_EQ(s._InternalBinarySearch(fields, 0, s.RecordListCount() - 1, key, c.nearest, found), 0);
        EXPECT_EQ(found, c.found) << c.key << " " << c.nearest << " " << c.descending;
        if (c.found) {
            // A nearest search reports where the key would go. Ascending, 25 gives 3 (before 30)
            // and 99 gives 5, one past the end. In the descending list 40, 30, 20, 20, 10, 25
            // gives 2.
            EXPECT_EQ(s.FCurrentIndex, c.index) << c.key << " " << c.nearest << " " << c.descending;
            if (!c.nearest) {
                EXPECT_EQ(s.SlotInt(s.GetStoredRecord(s.FCurrentIndex), 1), c.key);
            }
        } else {
            EXPECT_EQ(s.FCurrentIndex, -7);
        }
    }
    // Sequential: the first match; with a filter, never a rejected record.
    s.SortOn("ID", 0);
    s.PutInt(key, 1, 20);
    bool found = false;
    // The scan reports the first of the two 20s, at index 1.
    EXPECT_EQ(s._InternalSequentialSearch(fields, 0, 0, key, false, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(s.FCurrentIndex, 1);
    // The filter rejects both records with ID 20.
    s.SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("ID")->AsInteger() != 20; });
    s.SetFiltered(true);
    found = false;
    EXPECT_NE(s._InternalSequentialSearch(fields, 0, 0, key, false, found), 0);
    EXPECT_FALSE(found);
    found = false;
    EXPECT_EQ(s._InternalSequentialSearch(fields, 0, 0, key, true, found), 0); // nearest on a sorted list
    EXPECT_TRUE(found);
    // With nearest on, the scan stops at 30, index 3, the first accepted record past the key.
    EXPECT_EQ(s.FCurrentIndex, 3);
    s.Free(key);
}

TEST(Search, EmptyListReadsNothing) {
    TTestStore s;
    SetupKeys(s, {});
    s.Open();
    TTestStore::TFieldList fields;
    s.BuildFieldList(fields, "ID");
    bool found = true;
    // With a last index of -1 no record is read, so a null key is acceptable. Binary search
    // returns 0 with nothing found.
    EXPECT_EQ(s._InternalBinarySearch(fields, 0, -1, nullptr, true, found), 0);
    EXPECT_FALSE(found);
    found = false;
    // The sequential search returns 1 on the empty list.
    EXPECT_EQ(s._InternalSequentialSearch(fields, 0, -1, nullptr, true, found), 1);
    EXPECT_FALSE(found);
}

TEST(Sort, InconsistentCalculatedKeyStaysInRange) {
    // A calculated key that changes on every computation: the comparison is
    // no order at all. The sort must end, stay inside the list and keep every
    // record exactly once.
    TTestStore s;
    // All IDs are equal, so only the random NOISE decides the comparisons.
    SetupKeys(s, std::vector<int>(300, 1));
    auto* id = new TIntegerField(&s);
    id->SetFieldName("ID");
    id->SetDataSet(&s);
    auto* noise = new TIntegerField(&s);
    noise->SetFieldName("NOISE");
    noise->SetFieldKind(fkCalculated);
    noise->SetDataSet(&s);
    std::mt19937 rng(7);
    // Each computation draws 0 to 4, so the same record can compare differently every time.
    s.OnCalcFields = [&](TDataSet*) { noise->SetAsInteger(static_cast<int>(rng() % 5)); };
    s.Open();
    auto before = s.FRecords;
    s.SortOn("NOISE", 0);
    auto after = s.FRecords;
    // Sorting the buffer pointers lets the two lists be compared as sets of records.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    // The descending sort must end as well.
    s.SortOn("NOISE", btcoSet(btcoDescending));
}

TEST(Sort, CyrillicAndAccentedWithoutCase) {
    TTestStore s;
    SetupKeys(s, {1, 2, 3, 4, 5, 6, 7, 8}, {"ёж", "Ж", "ез", "ж", "еж", "éclair", "eclair", "ЕЖ"});
    s.Open();
    // Case is ignored, so each upper and lower pair compares equal and may come in either order.
    s.SortOn("NAME", btcoSet(btcoCaseInsensitive));
    auto names = Strings(s, 2);
    // Cyrillic first in the Russian order, е before ё, ж/Ж together.
    ASSERT_EQ(names.size(), 8u);
    auto pair = [&](size_t i, const char* x, const char* y) {
        return (names[i] == x && names[i + 1] == y) || (names[i] == y && names[i + 1] == x);
    };
    EXPECT_TRUE(pair(0, "еж", "ЕЖ")) << names[0] << names[1];
    EXPECT_EQ(names[2], "ёж");
    EXPECT_EQ(names[3], "ез");
    EXPECT_TRUE(pair(4, "Ж", "ж")) << names[4] << names[5];
    EXPECT_EQ(names[6], "eclair");
    EXPECT_EQ(names[7], "éclair");
}

// Random records of every sortable type with nulls and duplicates, random
// fields and options: every neighbour pair in the store's order is in order
// by a comparison written here from the values, the records are a
// permutation, a binary search finds a key exactly when a scan does, and
// Resort after random edits, and posts under AutoSort of random edits, inserts
// and appends, keep the order.
TEST(Sort, GeneratedAgainstReferenceOrder) {
    const unsigned seed = std::random_device{}();
    // The seed is printed so that a failing run can be repeated.
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    const std::vector<TTestColumn> columns = {
        {"SI", ftSmallint, 0}, {"IN", ftInteger, 0}, {"WO", ftWord, 0},  {"BO", ftBoolean, 0},
        {"FL", ftFloat, 0},    {"CU", ftCurrency, 0}, {"DA", ftDate, 0}, {"TI", ftTime, 0},
        {"DT", ftDateTime, 0}, {"LI", ftLargeint, 0}, {"ST", ftString, 8}, {"BY", ftBytes, 3},
        {"BC", ftBCD, 0},      {"AI", ftAutoInc, 0},  {"FC", ftFixedChar, 4}};
    // The list includes a non-ASCII byte string and the empty string, and upper and lower forms of
    // the same letters.
    const char* words[] = {"a", "A", "b", "ж", "Ж", "е", "ё", "\xC0", "ab", "", "zz"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        TTestStore s;
        s.Columns = columns;
        // From 0 to 59 rows, so empty stores are covered.
        s.Rows = static_cast<int>(rng() % 60);
        auto writeField = [&](TTestStore& st, TRecordBuffer b, int f) {
            // One field in six is made null by clearing its flag byte.
            if (rng() % 6 == 0) {
                b[st.FieldOffset(f)] = 0; // null
                return;
            }
            // v runs from -3 to 3, so duplicate values are frequent.
            const int v = static_cast<int>(rng() % 7) - 3;
            switch (columns[static_cast<size_t>(f - 1)].Type) {
            case ftSmallint: { int16_t x = static_cast<int16_t>(v * 1000); st.Put(b, f, &x, 2); break; }
            case ftWord:
            // v + 3 runs from 0 to 6, so booleans get several distinct nonzero values that count
            // as equal.
            case ftBoolean: { uint16_t x = static_cast<uint16_t>(v + 3); st.Put(b, f, &x, 2); break; }
            case ftFloat: case ftCurrency: case ftDateTime: { double x = v / 4.0; st.Put(b, f, &x, 8); break; }
            case ftLargeint: { int64_t x = int64_t{v} << 35; st.Put(b, f, &x, 8); break; }
            case ftString: case ftFixedChar: st.PutString(b, f, words[rng() % 11]); break;
            // All 4 bytes of the ftBytes slot are written (size 3 plus one), and the reference
            // compares all 4.
            case ftBytes: { char x[4] = {static_cast<char>(v), static_cast<char>(rng() % 2), 0, 0}; st.Put(b, f, x, 4); break; }
            // BCD values get 3 to 6 decimals, so equal numbers have different encodings.
            case ftBCD: { std::string x = Bcd(v / 8.0, static_cast<int>(rng() % 4 + 3)); st.Put(b, f, x.data(), 34); break; }
            // Integer, AutoInc, Date and Time take 4-byte integers.
            default: { int32_t x = v; st.Put(b, f, &x, 4); break; }
            }
        };
        s.FillRow = [&](TTestStore& st, TRecordBuffer b, int) {
            for (int f = 1; f <= static_cast<int>(columns.size()); ++f) writeField(st, b, f);
        };
        s.Open();
        std::vector<int> chosen;
        std::string names;
        // One to three fields are chosen, and a field may repeat.
        const int nfields = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < nfields; ++k) {
            const int f = 1 + static_cast<int>(rng() % columns.size());
            chosen.push_back(f);
            names += (k ? ";" : "") + columns[static_cast<size_t>(f - 1)].Name;
        }
        // The two low bits of the options are descending and case-insensitive.
        const TBTCompareOptions options = static_cast<TBTCompareOptions>(rng() % 4); // descending, case
        const bool descending = btcoIn(btcoDescending, options), nocase = btcoIn(btcoCaseInsensitive, options);
        auto before = s.FRecords;
        s.SortOn(names, options);

        // The reference: values read from the slots by type, written apart
        // from the store's comparison.
        auto value = [&](TRecordBuffer b, int f, int other, TRecordBuffer ob) -> int {
            const char* p = b + s.FieldOffset(f);
            const char* q = ob + s.FieldOffset(f);
            (void)other;
            // Null compares before any value and equal to null.
            if (!p[0] || !q[0]) return p[0] ? 1 : q[0] ? -1 : 0;
            ++p, ++q;
            auto ord = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
            int32_t i32a, i32b; int16_t i16a, i16b; uint16_t u16a, u16b; double da, db; int64_t la, lb;
            switch (columns[static_cast<size_t>(f - 1)].Type) {
            case ftSmallint: std::memcpy(&i16a, p, 2); std::memcpy(&i16b, q, 2); return ord(i16a, i16b);
            case ftWord: std::memcpy(&u16a, p, 2); std::memcpy(&u16b, q, 2); return ord(u16a, u16b);
            case ftBoolean: std::memcpy(&u16a, p, 2); std::memcpy(&u16b, q, 2); return ord(u16a != 0, u16b != 0);
            case ftFloat: case ftCurrency: case ftDateTime: std::memcpy(&da, p, 8); std::memcpy(&db, q, 8); return ord(da, db);
            case ftLargeint: std::memcpy(&la, p, 8); std::memcpy(&lb, q, 8); return ord(la, lb);
            case ftBytes: return Sign(std::memcmp(p, q, 4));
            case ftBCD: {
                TBcd x, y; std::memcpy(&x, p, 34); std::memcpy(&y, q, 34);
                double vx, vy; BCDToCurr(x, vx); BCDToCurr(y, vy); return ord(vx, vy);
            }
            case ftString: case ftFixedChar: {
                // CompareStringA returns 1, 2 or 3 for less, equal or greater, so subtracting 2
                // gives -1, 0 or 1. When case is ignored, the flag 1 and the locale value built by
                // MAKELCID above are passed.
                const int r = vcl::Platform::CompareStringA(nocase ? 0x0419 : 0x0400, nocase ? 1 : 0, p, -1, q, -1);
                return r - 2;
            }
            default: std::memcpy(&i32a, p, 4); std::memcpy(&i32b, q, 4); return ord(i32a, i32b);
            }
        };
        auto reference = [&](TRecordBuffer a, TRecordBuffer b) {
            for (int f : chosen) {
                const int r = value(a, f, 0, b);
                // The first chosen field that differs decides; descending negates it.
                if (r) return descending ? -r : r;
            }
            return 0;
        };
        // Equal keys can sit in either order, so each neighbour pair must compare at most 0.
        for (int i = 1; i < s.RecordListCount(); ++i)
            ASSERT_LE(reference(s.FRecords[static_cast<size_t>(i - 1)], s.FRecords[static_cast<size_t>(i)]), 0)
                << names << " options " << int(options) << " at " << i;
        auto sortedBefore = before, sortedAfter = s.FRecords;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(sortedAfter.begin(), sortedAfter.end());
        ASSERT_EQ(sortedBefore, sortedAfter);

        // Binary search of each stored key finds an equal record; a scan agrees.
        TTestStore::TFieldList fields;
        s.BuildFieldList(fields, names);
        // The key options carry only the case bit. Descending comes from the sort itself.
        s.SetKeyOptions(options & btcoSet(btcoCaseInsensitive));
        for (int i = 0; i < s.RecordListCount(); ++i) {
            TRecordBuffer key = s.FRecords[static_cast<size_t>(i)];
            bool binFound = false, seqFound = false;
            s._InternalBinarySearch(fields, 0, s.RecordListCount() - 1, key, false, binFound);
            ASSERT_TRUE(binFound) << i;
            ASSERT_EQ(reference(key, s.FRecords[static_cast<size_t>(s.FCurrentIndex)]), 0);
            s._InternalSequentialSearch(fields, 0, 0, key, false, seqFound);
            ASSERT_TRUE(seqFound);
            // The scan finds the first equal record, which cannot lie after the one searched for.
            ASSERT_LE(s.FCurrentIndex, i);
            ASSERT_EQ(reference(key, s.FRecords[static_cast<size_t>(s.FCurrentIndex)]), 0);
            // No record before the one the scan found may equal the key.
            for (int j = 0; j < s.FCurrentIndex; ++j) ASSERT_NE(reference(key, s.FRecords[static_cast<size_t>(j)]), 0);
        }

        // Resort after random edits of the keys keeps the list in order.
        s.SetSortFieldNames(names); // sorts again with the same options
        for (int e = 0; e < 20 && s.RecordListCount() > 0; ++e) {
            const int pos = static_cast<int>(rng() % static_cast<unsigned>(s.RecordListCount()));
            // The chosen key fields of one record are rewritten, nulls included, and Resort has to
            // move it alone.
            for (int f : chosen) writeField(s, s.FRecords[static_cast<size_t>(pos)], f);
            s.Resort(pos);
            for (int i = 1; i < s.RecordListCount(); ++i)
                ASSERT_LE(reference(s.FRecords[static_cast<size_t>(i - 1)], s.FRecords[static_cast<size_t>(i)]), 0)
                    << "after editing " << pos << ": " << names << " options " << int(options) << " at " << i;
        }

        // So do posts under AutoSort of random edits, inserts and appends
        // through the framework; the posted record stays the current one.
        s.SetAutoSort(true);
        for (int e = 0; e < 20; ++e) {
            const int n = s.RecordListCount();
            // An empty store can only be appended to.
            const char* what = n == 0 || rng() % 3 == 2 ? "append" : rng() % 2 ? "insert" : "edit";
            if (n > 0) {
                s.First();
                // A random record becomes current, and it is the one edited or inserted before.
                s.MoveBy(static_cast<int>(rng() % static_cast<unsigned>(n)));
            }
            const std::string op = what;
            if (op == "edit")
                s.Edit();
            else if (op == "insert")
                s.Insert();
            else
                s.Append();
            for (int f : chosen) writeField(s, s.ActiveBuffer(), f);
            // The data part is copied before Post so the stored record can be matched afterwards.
            const std::string posted(s.ActiveBuffer(), static_cast<size_t>(s.DataSize()));
            s.Post();
            ASSERT_EQ(s.RecordListCount(), n + (op == "edit" ? 0 : 1)) << what;
            // After the post the current index points at the stored copy of the posted bytes.
            ASSERT_EQ(std::string(s.GetStoredRecord(s.CurrentIndex()), posted.size()), posted) << what;
            for (int i = 1; i < s.RecordListCount(); ++i)
                ASSERT_LE(reference(s.FRecords[static_cast<size_t>(i - 1)], s.FRecords[static_cast<size_t>(i)]), 0)
                    << "after an " << what << ": " << names << " options " << int(options) << " at " << i;
        }
    }
}
