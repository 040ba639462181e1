// A million rows through the scripted Open Client: every row is stored, and
// reading them allocates nothing per row (records and text bytes come from
// large blocks; a text's blob object is made when it is first read). This
// executable counts allocations with its own global operator new, and the
// heap a stored row keeps through the C library's counters.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace QueryTests {
namespace {

// The sanitizer's allocator keeps the C library's counters out of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool HeapCounted = false;
#else
constexpr bool HeapCounted = true;
#endif

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

constexpr int64_t Rows = 1000000;
// Every this many rows the text value is longer than any short-string
// buffer: it still takes no allocation of its own.
constexpr int64_t LongTextEvery = 1000;

class RowsTest : public QueryTest {};

TEST_F(RowsTest, AMillionRowsAllocateNothingPerRow) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select ID, NAME, NOTE from big");
    FakeOC::Batch b;
    b.push_back(FakeOC::Result::GeneratedRowResult(
        {Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 12), Column::Of("NOTE", CS_TEXT_TYPE, 1000)},
        Rows, [](int64_t row, FakeOC::RowWriter& out) {
            out.SetInt(1, static_cast<int32_t>(row));
            char name[16];
            const int n = std::snprintf(name, sizeof name, "r%lld", static_cast<long long>(row));
            out.SetBytes(2, name, static_cast<size_t>(n));
            if (row % LongTextEvery == 0)
                out.SetText(3, "a note of some forty bytes, row by row..");
            else
                out.SetText(3, "short");
        }));
    b.push_back(FakeOC::Result::CmdDone());
    FakeOC::QueueResults(b);
    FakeOC::SetLogging(false);

    allocations = 0;
    const size_t heapBefore = HeapInUse();
    counting = true;
    q->Open();
    counting = false;
    const size_t heap = HeapInUse() - heapBefore;

    ASSERT_EQ(q->RecordCount(), Rows);
    EXPECT_EQ(q->BlobCount(), Rows);
    // Nothing per row: records and text bytes come from blocks of a megabyte
    // each (not through operator new), and no blob object or table entry
    // exists until a value is read. What is left grows the record list and
    // the block lists geometrically, plus what every open allocates once
    // (94 here).
    EXPECT_LE(allocations.load(), 100);
    // What a row keeps beyond its record and its text's bytes: its place in
    // the record list (8) and its text's length in front of the bytes (1).
    if (HeapCounted) {
        const double text = (5.0 * (LongTextEvery - 1) + 40.0) / LongTextEvery;
        EXPECT_LE(static_cast<double>(heap) / Rows - q->GetRecordBufferSize() - text, 10.0);
    }

    EXPECT_EQ(FieldInt(q, "ID"), 0);
    EXPECT_EQ(q->FieldByName("NOTE")->AsString(), "a note of some forty bytes, row by row..");
    q->Last();
    EXPECT_EQ(FieldInt(q, "ID"), Rows - 1);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "r999999");
    q->Close();
    FakeOC::SetLogging(true);
    ExpectRestored();
}

// Reading a short value through its field (the framework's value buffer)
// allocates nothing; a string field wider than the inline buffer may.
TEST_F(RowsTest, FieldReadsOfShortValuesAllocateNothing) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select ID, RATIO, PRICE, CREATED, FLAG, NAME from t");
    FakeOC::Batch b;
    b.push_back(FakeOC::Result::RowResult(
        {Column::Of("ID", CS_INT_TYPE), Column::Of("RATIO", CS_FLOAT_TYPE), Column::Of("PRICE", CS_MONEY_TYPE),
         Column::Of("CREATED", CS_DATETIME_TYPE), Column::Of("FLAG", CS_BIT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 40)},
        {{Value::Int(42), Value::Float(2.5), Value::MoneyUnits(123456), Value::DateTime(40000, 300),
          Value::Bit(true), Value::Text("short name")}}));
    b.push_back(FakeOC::Result::CmdDone());
    FakeOC::QueueResults(b);
    q->Open();
    vcl::TField* fields[] = {q->FieldByName("ID"), q->FieldByName("RATIO"), q->FieldByName("PRICE"),
                             q->FieldByName("CREATED"), q->FieldByName("FLAG"), q->FieldByName("NAME")};

    int64_t sum = 0;
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        sum += fields[0]->AsInteger();
        sum += static_cast<int64_t>(fields[1]->AsFloat() + fields[2]->AsFloat() + fields[3]->AsDateTime());
        sum += fields[4]->AsBoolean();
        sum += static_cast<int64_t>(fields[5]->AsString().size() + fields[0]->AsString().size());
        sum += fields[5]->IsNull();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(fields[5]->AsString(), "short name");
    EXPECT_EQ(fields[0]->AsInteger(), 42);
    EXPECT_GT(sum, 0);
    q->Close();
    ExpectRestored();
}

} // namespace
} // namespace QueryTests
