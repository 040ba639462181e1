// Writing variant values into a record buffer: the bytes each field type
// gets, and the value-count rules of PopulateRecord.
#include <gtest/gtest.h>

#include "tests/sybdataset/TestStore.h"

using namespace storetest;

namespace {

struct PopulateStore : ::testing::Test {
    TTestStore s;
    TRecordBuffer b = nullptr;
    void SetUp() override {
        s.Columns = {{"ID", ftInteger, 0}, {"NAME", ftString, 5}, {"FLAG", ftBoolean, 0}};
        s.Open();
        b = s.Alloc();
        s.InternalInitRecord(b);
    }
    void TearDown() override { s.Free(b); }
    // The field's slot: flag byte and data part.
    std::string Slot(const char* name) {
        TField* f = s.FieldByName(name);
        return std::string(s.GetFieldPointer(b, f), static_cast<size_t>(GetFieldSize(f->DataType(), f->Size()) + 1));
    }
    void Scribble(const char* name) {
        TField* f = s.FieldByName(name);
        std::memset(s.GetFieldPointer(b, f), 0x5A, static_cast<size_t>(GetFieldSize(f->DataType(), f->Size()) + 1));
    }
};

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int v : bytes) out.push_back(static_cast<char>(v));
    return out;
}

} // namespace

TEST_F(PopulateStore, FieldBytesByType) {
    struct Case {
        const char* field;
        Variant value;
        std::string slot; // flag byte, then the data part
    } cases[] = {
        {"ID", Variant::Null(), Bytes({0, 0, 0, 0, 0})},
        {"ID", Variant(7), Bytes({1, 7, 0, 0, 0})},
        {"ID", Variant("-2"), Bytes({1, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"ID", Unassigned(), Bytes({1, 0, 0, 0, 0})}, // unassigned is not null
        {"NAME", Variant("abcdefgh"), std::string("\x01" "abcde\0", 7)},
        {"NAME", Variant("ab"), std::string("\x01" "ab\0", 4) + "\x5A\x5A\x5A"}, // bytes after the terminator stay
        {"FLAG", Variant(true), Bytes({1, 1, 0})},
        {"FLAG", Variant(false), Bytes({1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << VarToStr(c.value));
        Scribble(c.field);
        s.PopulateField(b, s.FieldByName(c.field), c.value);
        EXPECT_EQ(Slot(c.field), c.slot);
    }
    // A value that does not convert raises the conversion error.
    EXPECT_THROW(s.PopulateField(b, s.FieldByName("ID"), Variant("seven")), EVariantError);
}

TEST_F(PopulateStore, RecordFromValues) {
    struct Case {
        const char* names;
        Variant values;
        const char* error; // nullptr: writes ID 5 and NAME "xy"
    } cases[] = {
        {"ID;NAME", Variant(1), "Only one field can by filled with non-array variant"},
        {"ID", VarArrayCreate({{0, 1}, {0, 1}}, varVariant), "Array has more then one dimension"},
        {"", Variant(1), "Invalid field count"},
        {"ID ; NAME", VarArrayOf({Variant(5), Variant("xy"), Variant("surplus")}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        s.InternalInitRecord(b);
        Scribble("FLAG");
        try {
            s.PopulateRecord(b, c.names, c.values);
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(Slot("ID"), Bytes({1, 5, 0, 0, 0}));
            EXPECT_EQ(Slot("NAME").substr(0, 4), std::string("\x01xy\0", 4));
        } catch (const EDatabaseError& e) {
            ASSERT_NE(c.error, nullptr) << e.Message();
            EXPECT_EQ(e.Message(), c.error);
            EXPECT_EQ(Slot("ID")[0], 0); // nothing written
        }
        EXPECT_EQ(Slot("FLAG"), "\x5A\x5A\x5A"); // fields not named keep their bytes
    }
    // Fewer elements than fields: the array's index error at the first missing one.
    s.InternalInitRecord(b);
    EXPECT_THROW(s.PopulateRecord(b, "ID;NAME", VarArrayOf({Variant(5)})), EVariantError);
    EXPECT_EQ(Slot("ID"), Bytes({1, 5, 0, 0, 0}));
}
