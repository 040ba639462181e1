// The record layout: slot widths, the offset table, the record-info block.
#include <gtest/gtest.h>

#include "tests/sybdataset/TestStore.h"

using namespace storetest;

// Each case pairs a type and a declared size with the slot width GetFieldSize gives. Sized text
// and byte types take their size plus one (string 9 gives 10, fixed char 3 gives 4, wide string 7
// gives 8, bytes 16 gives 17). ftVarBytes and the blob kinds take 4 whatever their size. ftBCD
// takes 34 even with size 4. The types with no data part take 0, and so does ftGuid.
TEST(Layout, FieldSizeTable) {
    struct Case {
        TFieldType type;
        int size;
        int32_t width;
    };
    const Case cases[] = {
        {ftUnknown, 5, 0},   {ftString, 9, 10},    {ftSmallint, 0, 2},  {ftInteger, 0, 4},     {ftWord, 0, 2},
        {ftBoolean, 0, 2},   {ftFloat, 0, 8},      {ftCurrency, 0, 8},  {ftBCD, 4, 34},        {ftDate, 0, 8},
        {ftTime, 0, 8},      {ftDateTime, 0, 8},   {ftBytes, 16, 17},   {ftVarBytes, 16, 4},   {ftAutoInc, 0, 4},
        {ftBlob, 0, 4},      {ftMemo, 0, 4},       {ftGraphic, 0, 4},   {ftFmtMemo, 0, 4},     {ftParadoxOle, 0, 4},
        {ftDBaseOle, 0, 4},  {ftTypedBinary, 0, 4}, {ftCursor, 0, 0},   {ftFixedChar, 3, 4},   {ftWideString, 7, 8},
        {ftLargeint, 0, 8},  {ftADT, 0, 0},        {ftDataSet, 0, 0},
#if KESTREL_VCL_VERSION >= 5
        {ftGuid, 38, 0},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(GetFieldSize(c.type, c.size), c.width) << FieldTypeName(c.type);
}

TEST(Layout, SlotsInfoBlockAndCalculatedArea) {
    TTestStore s;
    s.Columns = {{"S", ftString, 9}, {"I", ftInteger, 0}, {"F", ftFloat, 0}};
    s.Open();
    EXPECT_EQ(s.FieldOffset(1), 0);
    EXPECT_EQ(s.FieldOffset(2), 11);
    EXPECT_EQ(s.FieldOffset(3), 16);
    EXPECT_EQ(s.DataSize(), 25);
    EXPECT_EQ(s.RecordInfoOffset(), 25);
    EXPECT_EQ(s.FieldOffset(0), 33);
    EXPECT_EQ(s.GetRecordBufferSize(), 33);

    // Pointers: data fields through the table, calculated fields from entry 0.
    TRecordBuffer b = s.Alloc();
    EXPECT_EQ(s.GetFieldPointer(b, s.FieldByName("I")), b + 11);
    // A null buffer yields a null pointer rather than an offset from null.
    EXPECT_EQ(s.GetFieldPointer(nullptr, s.FieldByName("I")), nullptr);

    // A blank record: all null, flag bfCurrent, record number -1, reserved 0.
    std::memset(b, 0x5A, 33);
    // The 0x5A fill shows that initialisation writes every byte of the data part and of the info
    // block, not only the flags.
    s.InternalInitRecord(b);
    // A zero flag byte is null, so all three fields start null and their data bytes are zero too.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(s.GetRecordNumber(b), -1);
    const unsigned char minusOne[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The record number occupies bytes 25 to 28 of the info block.
    EXPECT_EQ(std::memcmp(b + 25, minusOne, 4), 0);
    // The flag byte follows the record number at byte 29.
    EXPECT_EQ(b[29], bfCurrent);
    // The last three bytes of the info block are reserved and start as zero.
    EXPECT_EQ(b[30] | b[31] | b[32], 0);
    s.SetRecordNumber(b, 0x01020304);
    // The number is stored low byte first, so 0x01020304 puts 0x04 at byte 25.
    EXPECT_EQ(b[25], 0x04); // little-endian
    s.SetRecordFlag(b, bfEOF);
    EXPECT_EQ(b[29], 2);
    s.Free(b);
    s.Close();

    // A calculated integer field adds its slot (flag + 4) behind the info block.
    TTestStore c;
    // Persistent fields are created for the same columns so that a calculated field can be added
    // beside them; S gets size 9 to match its column.
    c.Columns = s.Columns;
    for (const char* name : {"S", "I", "F"}) {
        TField* f = name[0] == 'S'   ? static_cast<TField*>(new TStringField(&c))
                    : name[0] == 'I' ? static_cast<TField*>(new TIntegerField(&c))
                                     : static_cast<TField*>(new TFloatField(&c));
        if (name[0] == 'S') f->SetSize(9);
        f->SetFieldName(name);
        f->SetDataSet(&c);
    }
    auto* calc = new TIntegerField(&c);
    calc->SetFieldName("C");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(&c);
    c.Open();
    // A calculated field leaves the data part and the info block as they were, so the calculated
    // area still begins at 33.
    EXPECT_EQ(c.FieldOffset(0), 33);
    // 33 + 1 flag byte + 4 integer bytes gives 38.
    EXPECT_EQ(c.GetRecordBufferSize(), 38);
    TRecordBuffer cb = c.Alloc();
    // The calculated field is the first in the calculated area, so its pointer is entry 0 plus
    // offset 0.
    EXPECT_EQ(c.GetFieldPointer(cb, calc), cb + 33);
    c.Free(cb);
}

// Every calculated slot is exactly as wide as what field access copies in and
// out of it, for every field type; a value written into one calculated field
// never reaches the next one, nor past the record when it is the last.
TEST(Layout, CalculatedSlotsAreAsWideAsFieldAccessCopies) {
#if KESTREL_VCL_VERSION >= 5
    // The last type looped over depends on whether ftGuid exists in this build.
    constexpr TFieldType lastType = ftGuid;
#else
    constexpr TFieldType lastType = ftDataSet;
#endif
    int checked = 0;
    for (int t = ftUnknown; t <= lastType; ++t) {
        const auto type = static_cast<TFieldType>(t);
        TFieldClass make = DefaultFieldClass(type);
        // Types with no default field class cannot be tested this way and are skipped.
        if (!make) continue;
        // The value field is placed before the guard and then after it, so an overlong write shows
        // up either in the guard or past the end of the record.
        for (bool valueLast : {false, true}) {
            SCOPED_TRACE(std::string(FieldTypeName(type)) + (valueLast ? ", last" : ", first"));
            TTestStore s;
            s.SetName("Calc");
            SetupIdName(s, 2);
            auto* id = new TIntegerField(&s);
            id->SetFieldName("ID");
            id->SetDataSet(&s);
            auto* name = new TStringField(&s);
            name->SetSize(9);
            name->SetFieldName("NAME");
            name->SetDataSet(&s);
            TField* value = make(&s);
            value->SetFieldName("V");
            value->SetFieldKind(fkCalculated);
            if (type == ftString || type == ftFixedChar || type == ftWideString || type == ftBytes ||
                type == ftVarBytes)
                value->SetSize(5);
            // The guard is a calculated integer whose value must survive the value field's write.
            auto* guard = new TIntegerField(&s);
            guard->SetFieldName("G");
            guard->SetFieldKind(fkCalculated);
            // The order of SetDataSet calls decides the order of the slots in the calculated area.
            if (valueLast) {
                guard->SetDataSet(&s);
                value->SetDataSet(&s);
            } else {
                value->SetDataSet(&s);
                guard->SetDataSet(&s);
            }
            // The width is taken from the field's size before Open, to compare against the offsets
            // laid out at open.
            const int32_t width = GetFieldSize(type, value->Size());
            if (value->IsBlob() || type == ftVarBytes) {
                // Their slots hold blob references, which a calculated area
                // cannot own.
                EXPECT_THROW(s.Open(), EDatabaseError);
                EXPECT_FALSE(s.Active());
                continue;
            }
            // SetData is given DataSize plus FieldBufferSlack bytes. Only as many as the slot
            // holds may land there, or the guard's bytes or memory past the record would change.
            s.OnCalcFields = [&](TDataSet*) {
                guard->SetAsInteger(0x5A5A5A5A);
                std::vector<char> bytes(static_cast<size_t>(value->DataSize()) + FieldBufferSlack, '\x33');
                value->SetData(bytes.data());
            };
            s.Open();
            ASSERT_GT(width, 0);
            // When the value comes last, the guard's 1 + 4 bytes come first, so the value starts
            // at 5.
            const int valueOffset = valueLast ? 5 : 0;
            EXPECT_EQ(value->Offset(), valueOffset);
            EXPECT_EQ(guard->Offset(), valueLast ? 0 : 1 + width);
            // The calculated area holds the value's flag and width plus the guard's 5 bytes.
            EXPECT_EQ(s.CalcFieldsSize(), 1 + width + 5);
            EXPECT_EQ(s.GetRecordBufferSize(), s.FieldOffset(0) + s.CalcFieldsSize());
            for (s.First(); !s.Eof(); s.Next()) {
                EXPECT_FALSE(guard->IsNull());
                EXPECT_EQ(guard->AsInteger(), 0x5A5A5A5A);
                EXPECT_FALSE(value->IsNull());
            }
            s.Close();
            ++checked;
        }
    }
    // Sixteen types with a field class, each in both orders, must reach the full check.
    EXPECT_GE(checked, 2 * 16);
}

TEST(Layout, MoreColumnsThanTheClassicTableHold) {
    // The offset table is sized by the column count: column 300 has a slot.
    TTestStore s;
    // The 300 integer slots are 5 bytes each, so column 300 starts at 299 × 5 = 1495 and the data
    // part is 1500.
    for (int i = 1; i <= 300; ++i) s.Columns.push_back({Text("C", i), ftInteger, 0});
    s.Rows = 2;
    // Only column 300 is filled, so every other column stays null.
    s.FillRow = [](TTestStore& st, TRecordBuffer b, int row) { st.PutInt(b, 300, 1000 + row); };
    s.Open();
    EXPECT_EQ(s.FieldOffset(300), 299 * 5);
    EXPECT_EQ(s.DataSize(), 300 * 5);
    EXPECT_EQ(s.FieldByName("C300")->AsInteger(), 1000);
    s.Next();
    EXPECT_EQ(s.FieldByName("C300")->AsInteger(), 1001);
    EXPECT_TRUE(s.FieldByName("C299")->IsNull());
    // 301 lies past the table's last entry and raises a list error rather than reading past it.
    EXPECT_THROW(s.FieldOffset(301), EListError);
}

// Before the failure the data part is 5 bytes, one integer slot.
TEST(Layout, NegativeColumnLengthIsRefusedAndKeepsTheLayout) {
    TTestStore s;
    s.Columns = {{"A", ftInteger, 0}};
    s.Open();
    const int32_t before = s.DataSize();
    auto* bad = new TTestFetchField(&s, {"BAD", ftString, 3});
    bad->OverrideLength = true;
    bad->LengthOverride = -7;
    try {
        // Rebuilding the buffer with a length of -7 must fail before anything is replaced.
        s.CreateBuffer();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The message names the field and its length.
        EXPECT_NE(e.Message().find("BAD"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("-7"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(s.DataSize(), before);
    // The calculated area still starts 8 bytes (the info block) after the unchanged data part.
    EXPECT_EQ(s.FieldOffset(0), before + 8);
}

TEST(Layout, FetchFieldsAreOwnedAndIndexed) {
    TTestStore s;
    // This store has the two fetch fields ID and NAME, indexed from 0.
    SetupIdName(s, 0);
    s.Open();
    ASSERT_EQ(s.FetchFieldCount(), 2);
    EXPECT_EQ(s.GetFetchField(1)->GetName(), "NAME");
    try {
        s.GetFetchField(2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        // The message carries the rejected index.
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(s.GetFetchField(-1), EListError);
    s.Close();
    EXPECT_EQ(s.FetchFieldCount(), 0);
    EXPECT_EQ(s.FieldCount(), 0); // default fields go with the close
}
