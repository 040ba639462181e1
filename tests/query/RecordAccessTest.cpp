// Field access, record numbers, bookmarks, deleting and the modifiability
// switches of an open query, over rows read through the scripted Open Client.
#include <cstring>

#include "Fixture.h"

namespace QueryTests {
namespace {

// Fixture for the record tests: SetUp connects and builds the query without opening it, so each
// test can queue its own scripted result before calling Open.
class RecordAccessTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        Conn->Connect();
        Q = NewQuery("select ID, NAME, MEMO from t");
    }
    // Rows (ID, NAME, MEMO): (1, one, m1), (2, two, m2), (3, three, m3).
    void OpenRows() {
        // The scripted result must be queued before Open, because Open reads it. OpenRows can be
        // called again after Close to reopen the query with a fresh copy of the three rows.
        FakeOC::QueueResults(FakeOC::Select(
            {Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 10), Column::Of("MEMO", CS_TEXT_TYPE, 100)},
            {{Value::Int(1), Value::Char("one"), Value::Text("m1")},
             {Value::Int(2), Value::Char("two"), Value::Text("m2")},
             {Value::Int(3), Value::Char("three"), Value::Text("m3")}}));
        Q->Open();
        // This ASSERT sits in a void helper, so on failure it returns from OpenRows only. The test
        // body keeps running afterwards.
        ASSERT_EQ(Q->RecordCount(), 3);
    }

public:
    vcl::TField* F(const char* name) { return Q->FieldByName(name); }
    vcl::TBookmark Mark() { return Q->GetBookmark(); }
    // Set in SetUp and null before it. The lambdas in the case tables reach the query through this
    // member.
    TSybQuery* Q = nullptr;
};

// Clearing a field during Edit makes GetFieldData report the field as absent, yet the buffer still
// receives the old value 1. Cancel then brings the stored 1 back.
TEST_F(RecordAccessTest, ANullFieldKeepsTheStaleBytesOfItsDataPart) {
    OpenRows();
    Q->Edit();
    F("ID")->Clear();
    // The buffer starts at 0. Reading 1 afterwards therefore proves the call copied the old bytes
    // even though it returned false.
    int32_t stale = 0;
    EXPECT_FALSE(Q->GetFieldData(F("ID"), &stale));
    EXPECT_EQ(stale, 1);
    // With a null buffer the call only reports whether the field holds a value; nothing is copied.
    EXPECT_FALSE(Q->GetFieldData(F("ID"), nullptr));
    EXPECT_TRUE(F("ID")->IsNull());
    EXPECT_TRUE(Q->GetFieldData(F("NAME"), nullptr));
    Q->Cancel();
    EXPECT_EQ(F("ID")->AsInteger(), 1);
}

// Each case starts on row (1, one) with the sorted flag set, makes one write, checks the flag, and
// cancels the edit.
TEST_F(RecordAccessTest, OnlyAWriteThatChangesTheStoredValueClearsTheDeclaredSortedFlag) {
    OpenRows();
    struct Case {
        const char* what;
        std::function<void(RecordAccessTest&)> write;
        bool staysSorted;
    };
    const std::vector<Case> cases = {
        {"same integer", [](RecordAccessTest& t) { t.F("ID")->SetAsInteger(1); }, true},
        {"other integer", [](RecordAccessTest& t) { t.F("ID")->SetAsInteger(9); }, false},
        {"same text", [](RecordAccessTest& t) { t.F("NAME")->SetAsString("one"); }, true},
        {"longer text", [](RecordAccessTest& t) { t.F("NAME")->SetAsString("onex"); }, false},
        {"to null", [](RecordAccessTest& t) { t.F("ID")->Clear(); }, false},
        {"into a null field",
         [](RecordAccessTest& t) {
             // Clearing already drops the flag, so SetSorted re-arms it here. Writing 1 over the
             // null still counts as a change, even though 1 equals the record's original value.
             t.F("ID")->Clear();
             t.Q->SetSorted(true);
             t.F("ID")->SetAsInteger(1);
         },
         false},
    };
    for (const Case& c : cases) {
        // The position and the flag are reset on every pass, and Cancel at the end of the loop
        // discards the write. This way one case's leftovers never reach the next case.
        Q->First();
        Q->SetSorted(true);
        Q->Edit();
        c.write(*this);
        EXPECT_EQ(Q->GetSorted(), c.staysSorted) << c.what;
        Q->Cancel();
    }
    // Closing and opening leave the flag as it is.
    Q->SetSorted(true);
    // Closing and reopening re-queues the rows with OpenRows. The flag set before Close is still
    // expected afterwards.
    Q->Close();
    OpenRows();
    EXPECT_TRUE(Q->GetSorted());
}

TEST_F(RecordAccessTest, AReadOnlyFieldRefusesAWriteAndChangesNothing) {
    OpenRows();
    // The error message below names the field by this display label, "Key", not by its field name
    // "ID".
    F("ID")->SetDisplayLabel("Key");
    F("ID")->SetReadOnly(true);
    Q->Edit();
    int32_t v = 5;
    try {
        Q->SetFieldData(F("ID"), &v);
        // FAIL is fatal: if SetFieldData returns instead of throwing, the test body ends here.
        FAIL() << "no error";
    } catch (const vcl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field Key is read only");
    }
    // The refused write leaves the edit buffer holding the record's original 1.
    EXPECT_EQ(F("ID")->AsInteger(), 1);
    Q->Cancel();
}

// The filter accepts only ID 3. RecNo is still 3 because the hidden records 1 and 2 keep their
// numbers.
TEST_F(RecordAccessTest, RecordNumbersCountStoredRecordsWhateverTheFilterHides) {
    OpenRows();
    Q->SetOnFilterRecord([](vcl::TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() == 3; });
    Q->SetFiltered(true);
    EXPECT_EQ(F("ID")->AsInteger(), 3);
    EXPECT_EQ(Q->RecNo(), 3);
    EXPECT_FALSE(Q->IsSequenced());

    // Filtered without a handler: no filtering, still not sequenced.
    Q->SetOnFilterRecord(nullptr);
    // Turning Filtered off and on again re-applies it without a handler. All three records stay
    // visible, and IsSequenced stays false only because Filtered is true.
    Q->SetFiltered(false);
    Q->SetFiltered(true);
    EXPECT_EQ(Q->RecordCount(), 3);
    EXPECT_FALSE(Q->IsSequenced());
    Q->SetFiltered(false);
    EXPECT_TRUE(Q->IsSequenced());
}

TEST_F(RecordAccessTest, SetRecNoOutsideTheRecordsKeepsThePosition) {
    OpenRows();
    Q->SetRecNo(2);
    EXPECT_EQ(F("ID")->AsInteger(), 2);
    // Tries 0, negatives, 4 (one past the three records) and 100. None of them throws or moves the
    // cursor off record 2.
    for (int bad : {0, -1, 4, 100}) {
        Q->SetRecNo(bad);
        EXPECT_EQ(F("ID")->AsInteger(), 2) << bad;
        EXPECT_EQ(Q->RecNo(), 2) << bad;
    }
    Q->Close();
    // On a closed query the same call throws instead of being ignored.
    EXPECT_THROW(Q->SetRecNo(1), vcl::EDatabaseError);
}

TEST_F(RecordAccessTest, SwitchingFilteredToItsValueStillMovesToTheFirstRecord) {
    OpenRows();
    Q->Last();
    // Filtered is already false here, yet setting it again still moves the cursor from ID 3 back
    // to ID 1.
    Q->SetFiltered(false);
    EXPECT_EQ(F("ID")->AsInteger(), 1);
}

TEST_F(RecordAccessTest, BookmarksArePositions) {
    OpenRows();
    vcl::TBookmark first = Mark();
    Q->Last();
    vcl::TBookmark last = Mark();
    EXPECT_TRUE(Q->BookmarkValid(last));
    // Bookmarks compare by position: the earlier position gives -1 and the later gives 1.
    // Comparing with a null bookmark gives 0.
    EXPECT_EQ(Q->CompareBookmarks(first, last), -1);
    EXPECT_EQ(Q->CompareBookmarks(last, first), 1);
    EXPECT_EQ(Q->CompareBookmarks(last, last), 0);
    EXPECT_EQ(Q->CompareBookmarks(first, nullptr), 0);
    EXPECT_FALSE(Q->BookmarkValid(nullptr));

    Q->GotoBookmark(first);
    EXPECT_EQ(F("ID")->AsInteger(), 1);
    Q->GotoBookmark(last);
    // Deleting the last of three records leaves two positions, so the bookmark to position 3 is no
    // longer valid.
    Q->Delete();
    EXPECT_FALSE(Q->BookmarkValid(last));
    // The first position now holds whatever stands there.
    Q->First();
    // After IDs 3 and 1 are deleted, only ID 2 remains at position 1, so the first bookmark now
    // lands on it.
    Q->Delete();
    Q->GotoBookmark(first);
    EXPECT_EQ(F("ID")->AsInteger(), 2);
    // Bookmarks from GetBookmark are handed back with FreeBookmark.
    Q->FreeBookmark(first);
    Q->FreeBookmark(last);
}

TEST_F(RecordAccessTest, DeletingARecordFreesItsBlobOnce) {
    OpenRows();
    // The count is 3 because each of the three rows holds one MEMO text.
    EXPECT_EQ(Q->BlobCount(), 3);
    Q->First();
    EXPECT_EQ(F("MEMO")->AsString(), "m1");
    // Deleting the first record frees its text, so the count drops to 2 and the cursor moves to ID
    // 2.
    Q->Delete();
    EXPECT_EQ(Q->BlobCount(), 2);
    EXPECT_EQ(F("ID")->AsInteger(), 2);
    EXPECT_EQ(F("MEMO")->AsString(), "m2");
    Q->Next();
    EXPECT_EQ(F("MEMO")->AsString(), "m3");
    Q->Close();
    // Close frees the remaining texts, so the count returns to 0.
    EXPECT_EQ(Q->BlobCount(), 0);
}

// Decoded records live in the result's blocks, posted ones in blocks of their
// own: deleting or closing frees each exactly once whichever way it came (the
// sanitizer build reports a leak or a second free).
TEST_F(RecordAccessTest, DecodedAndPostedRecordsAreEachFreedOnce) {
    // The second round reopens the same query after its Close.
    for (int round = 0; round < 2; ++round) {
        OpenRows();
        Q->Append();
        F("ID")->SetAsInteger(10);
        Q->Post();
        Q->Append();
        F("ID")->SetAsInteger(11);
        Q->Post();
        // 3 decoded rows plus 2 appended rows gives 5. The appended rows set only ID, so BlobCount
        // stays at 3.
        EXPECT_EQ(Q->RecordCount(), 5);
        EXPECT_EQ(Q->BlobCount(), 3);
        Q->First();
        Q->Delete(); // decoded, its text never read
        EXPECT_EQ(Q->BlobCount(), 2);
        // Appended rows sit at the end, so Last is ID 11. After deleting IDs 1 and 11, rows 2, 3
        // and 10 remain.
        Q->Last();
        EXPECT_EQ(F("ID")->AsInteger(), 11);
        Q->Delete(); // posted
        EXPECT_EQ(Q->RecordCount(), 3);
        Q->First();
        EXPECT_EQ(F("ID")->AsInteger(), 2);
        EXPECT_EQ(F("MEMO")->AsString(), "m2");
        Q->Last();
        EXPECT_EQ(F("ID")->AsInteger(), 10);
        Q->Close();
        EXPECT_EQ(Q->BlobCount(), 0);
    }
}

// A single switch seen from two sides: turning cached updates off makes the query read-only and
// makes Edit throw. Clearing ReadOnly turns cached updates back on.
TEST_F(RecordAccessTest, CachedUpdatesIsTheNegationOfReadOnly) {
    OpenRows();
    EXPECT_TRUE(Q->GetCachedUpdates());
    EXPECT_TRUE(Q->CanModify());
    Q->SetCachedUpdates(false);
    EXPECT_TRUE(Q->GetReadOnly());
    EXPECT_FALSE(Q->CanModify());
    EXPECT_THROW(Q->Edit(), vcl::EDatabaseError);
    Q->SetReadOnly(false);
    EXPECT_TRUE(Q->GetCachedUpdates());
    Q->Edit();
    F("ID")->SetAsInteger(11);
    Q->Post();
    EXPECT_EQ(F("ID")->AsInteger(), 11);
}

// A caller's buffer of exactly a field's DataSize: reading never writes past
// it (checked on the heap for the sanitizer and with guard bytes without it),
// and writing never reads past it.
void ExpectDataWithinDataSize(vcl::TField* Field, bool Write) {
    // Failures are labelled with the field's name.
    SCOPED_TRACE(Field->FieldName());
    // A blob field reports DataSize 0, so its buffer is empty. The clamp keeps the size from going
    // negative.
    const size_t size = static_cast<size_t>(std::max(Field->DataSize(), 0));
    // A zero-filled heap buffer of exactly DataSize bytes, so the sanitizer flags any access past
    // its end.
    std::unique_ptr<char[]> exact(new char[size]());
    Field->GetData(exact.get());
    constexpr size_t guard = 16;
    // Sixteen 0xA5 guard bytes follow the data. Any of them that changes means GetData wrote past
    // DataSize.
    std::vector<char> guarded(size + guard, '\xA5');
    Field->GetData(guarded.data());
    // Both reads must agree on the data bytes themselves.
    EXPECT_EQ(std::memcmp(guarded.data(), exact.get(), size), 0);
    for (size_t i = size; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], '\xA5') << "byte " << i;
    if (!Write) return;
    // The bytes just read are written back from the exact-size buffer, so the field's string must
    // not change.
    const std::string before = Field->AsString();
    Field->SetData(exact.get());
    EXPECT_EQ(Field->AsString(), before);
}

// Eight column kinds in one row. BIN reports its declared width of 4 and the text column reports
// 0.
TEST_F(RecordAccessTest, FieldDataStaysWithinTheSizeTheFieldReports) {
    FakeOC::QueueResults(FakeOC::Select(
        {Column::Of("BIN", CS_BINARY_TYPE, 4), Column::Of("NAME", CS_CHAR_TYPE, 10), Column::Of("ID", CS_INT_TYPE),
         Column::Of("SI", CS_SMALLINT_TYPE), Column::Of("F", CS_FLOAT_TYPE), Column::Of("DT", CS_DATETIME_TYPE),
         Column::Of("B", CS_BIT_TYPE), Column::Of("M", CS_TEXT_TYPE, 100)},
        {{Value::Binary(std::string_view("\x01\x02\x03\x04", 4)), Value::Char("abcdefghij"), Value::Int(7),
          Value::SmallInt(-2), Value::Float(2.5), Value::DateTime(36525, 300), Value::Bit(true), Value::Text("memo")}}));
    Q->Open();
    EXPECT_EQ(F("BIN")->DataSize(), 4);
    EXPECT_EQ(F("M")->DataSize(), 0);
    Q->Edit();
    for (int i = 0; i < Q->FieldCount(); ++i) {
        vcl::TField* f = Q->Fields()->Fields(i);
        // Blob fields are only read here, not written back.
        ExpectDataWithinDataSize(f, !f->IsBlob());
    }
    // Exactly four bytes: GetData returns true for the non-null value and fills all four.
    char bin[4];
    ASSERT_TRUE(F("BIN")->GetData(bin));
    EXPECT_EQ(std::string(bin, 4), std::string("\x01\x02\x03\x04", 4));
    // NAME fills the full ten-character width of its column. It reads back whole here and again
    // after Post.
    EXPECT_EQ(F("NAME")->AsString(), "abcdefghij");
    EXPECT_EQ(F("M")->AsString(), "memo");
    Q->Post();
    EXPECT_EQ(F("NAME")->AsString(), "abcdefghij");
}

// Calculated date and time fields take the store's 8-byte date slots: the
// calculated area has room for them, so neither the field after one nor the
// end of the record is overwritten.
TEST_F(RecordAccessTest, CalculatedDateAndTimeFieldsKeepToTheirSlots) {
    // Declares persistent fields on the query before Open: ID comes from data, the others are
    // calculated.
    auto add = [this](vcl::TField* f, const char* name, vcl::TFieldKind kind) {
        f->SetFieldName(name);
        f->SetFieldKind(kind);
        f->SetDataSet(Q);
        return f;
    };
    add(new vcl::TIntegerField(Q), "ID", vcl::fkData);
    vcl::TField* date = add(new vcl::TDateField(Q), "D", vcl::fkCalculated);
    vcl::TField* tens = add(new vcl::TIntegerField(Q), "N", vcl::fkCalculated);
    vcl::TField* time = add(new vcl::TTimeField(Q), "T", vcl::fkCalculated);
    // N lies between D and T in the calculated area, and T is the last slot. If D overran, N's
    // per-row 10 and 20 would change; if T overran, the record's end would be overwritten.
    Q->OnCalcFields = [&](vcl::TDataSet*) {
        tens->SetAsInteger(F("ID")->AsInteger() * 10);
        date->SetAsDateTime(vcl::EncodeDate(2001, 2, 3));
        time->SetAsDateTime(vcl::EncodeTime(4, 5, 6, 0));
    };
    FakeOC::QueueResults(FakeOC::Select({Column::Of("ID", CS_INT_TYPE)}, {{Value::Int(1)}, {Value::Int(2)}}));
    Q->Open();
    int id = 0;
    // The loop counts the rows it visits; the check after the loop expects two.
    for (Q->First(); !Q->Eof(); Q->Next()) {
        ++id;
        EXPECT_EQ(tens->AsInteger(), id * 10);
        EXPECT_EQ(date->AsDateTime(), vcl::EncodeDate(2001, 2, 3));
        EXPECT_EQ(time->AsDateTime(), vcl::EncodeTime(4, 5, 6, 0));
        ExpectDataWithinDataSize(date, false);
        ExpectDataWithinDataSize(time, false);
    }
    EXPECT_EQ(id, 2);
}

// An integer field class of the application's with a reader of its own.
class TOffsetIntegerField : public vcl::TIntegerField {
public:
    using vcl::TIntegerField::TIntegerField;

protected:
    // Adds 1000 to whatever the base reader decodes, so a stored 1 reads back as 1001.
    void ReadNative(const char* Data, int32_t& Value) const override {
        vcl::TIntegerField::ReadNative(Data, Value);
        Value += 1000;
    }
};

// The integer field reads the query's slot directly; a class derived from it
// still reads through its own reader, in the filter and on the record.
TEST_F(RecordAccessTest, ADerivedIntegerFieldReadsThroughItsOwnReader) {
    // ID uses the offset reader. BASE subtracts 1000 again, recovering the stored value.
    auto* id = new TOffsetIntegerField(Q);
    id->SetFieldName("ID");
    id->SetDataSet(Q);
    auto* plain = new vcl::TIntegerField(Q);
    plain->SetFieldName("BASE");
    plain->SetFieldKind(vcl::fkCalculated);
    plain->SetDataSet(Q);
    Q->OnCalcFields = [&](vcl::TDataSet*) { plain->SetAsInteger(id->AsInteger() - 1000); };
    FakeOC::QueueResults(FakeOC::Select({Column::Of("ID", CS_INT_TYPE)}, {{Value::Int(1)}, {Value::Int(2)}, {Value::Int(3)}}));
    Q->Open();
    // The filter rejects 1002, which is stored 2. The walk "1001/1 1003/3" shows that both the
    // filter and the record reads went through ReadNative.
    Q->SetOnFilterRecord([&](vcl::TDataSet*, bool& accept) { accept = id->AsInteger() != 1002; });
    Q->SetFiltered(true);
    std::string walked;
    for (Q->First(); !Q->Eof(); Q->Next())
        walked += std::to_string(id->AsInteger()) + "/" + std::to_string(plain->AsInteger()) + " ";
    EXPECT_EQ(walked, "1001/1 1003/3 ");
}

} // namespace
} // namespace QueryTests
