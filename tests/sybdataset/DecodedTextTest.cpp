// Text values as the row decoder stores them: bytes in the result's text
// blocks under a reference that needs no table entry, the blob made from them
// on first use and from then on the value, and the table taking over past
// what a reference can address.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "tests/sybdataset/TestStore.h"

using namespace storetest;

namespace {

// A reference with this bit addresses the text blocks; without it, the table.
constexpr uint32_t TextTag = 0x80000000u;

using TText = std::optional<std::string>; // none: null

// ID and MEMO; MEMO of row n is Texts[n], stored as the decoder stores it.
struct DecodedText : ::testing::Test {
    TTestStore s;
    std::vector<TText> texts;
    void Open() {
        s.Columns = {{"ID", ftInteger, 0}, {"MEMO", ftMemo, 0}};
        s.Rows = static_cast<int>(texts.size());
        s.FillRow = [this](TTestStore& st, TRecordBuffer b, int row) {
            st.PutInt(b, 1, row);
            const TText& text = texts[static_cast<size_t>(row)];
            if (!text) return;
            char* slot = b + st.FieldOffset(2);
            st.StoreSlotText(slot, text->data(), text->size());
            slot[0] = static_cast<char>(255);
        };
        s.Open();
        s.ReleaseSpareRoom(); // as the query does once a result is complete
    }
    TField* memo() { return s.FieldByName("MEMO"); }
    char* storedSlot(int pos) { return s.GetStoredRecord(pos) + s.FieldOffset(2); }
    static uint32_t Ref(const char* slot) {
        uint32_t ref;
        std::memcpy(&ref, slot + 1, sizeof ref);
        return ref;
    }
    uint32_t storedRef(int pos) { return Ref(storedSlot(pos)); }
    TText storedValue(int pos) {
        const TBTBlob* blob = s.GetSlotBlob(storedSlot(pos));
        if (!blob) return std::nullopt;
        return blob->Data();
    }
    std::unique_ptr<TBTBlobStream> stream(TBlobStreamMode mode) {
        return std::unique_ptr<TBTBlobStream>(static_cast<TBTBlobStream*>(s.CreateBlobStream(memo(), mode)));
    }
    void write(TBlobStreamMode mode, const std::string& text) {
        auto st = stream(mode);
        st->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
    int nonNull() const { return static_cast<int>(std::count_if(texts.begin(), texts.end(), [](const TText& t) { return t.has_value(); })); }
};

} // namespace

TEST_F(DecodedText, ValuesOfEverySizeReadBackAndNullStaysApartFromEmpty) {
    // Lengths around the prefix's byte steps, values larger than the first
    // text block and than a block's own-block limit, and enough short ones
    // to fill several blocks.
    texts = {std::nullopt, "", "a", std::string(63, 'b'), std::string(64, 'c'), std::string(8191, 'd'),
             std::string(8192, 'e'), std::string(20000, 'f'), std::string(300000, 'g')};
    for (int i = 0; i < 3000; ++i) texts.push_back(Text("t", i));
    texts.push_back(std::nullopt);
    texts.push_back("");
    Open();
    ASSERT_EQ(s.RecordCount(), static_cast<int>(texts.size()));
    EXPECT_EQ(s.BlobCount(), nonNull());
    int wrong = 0;
    for (int p = 0; p < static_cast<int>(texts.size()); ++p) {
        const TText& text = texts[static_cast<size_t>(p)];
        const uint32_t ref = storedRef(p);
        // Every decoded value is addressed without a table entry.
        if (text ? (ref & TextTag) == 0 : ref != 0) ++wrong;
        if (storedValue(p) != text) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Made or not, each is still one value.
    EXPECT_EQ(s.BlobCount(), nonNull());

    // Through the framework: null reads as null, empty as an empty value.
    s.First();
    EXPECT_TRUE(memo()->IsNull());
    s.Next();
    EXPECT_FALSE(memo()->IsNull());
    EXPECT_EQ(memo()->AsString(), "");
    s.MoveBy(6);
    EXPECT_EQ(memo()->AsString(), texts[7]);

    // A value stored after the spare room went back still finds its room.
    TRecordBuffer spare = s.Alloc();
    s.InternalInitRecord(spare);
    s.StoreSlotText(spare + s.FieldOffset(2), "late", 4);
    EXPECT_EQ(s.GetSlotBlob(spare + s.FieldOffset(2))->Data(), "late");
    EXPECT_EQ(storedValue(static_cast<int>(texts.size()) - 3), "t2999");
    s._InternalFreeRecord(spare);
    EXPECT_EQ(s.BlobCount(), nonNull());
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(DecodedText, TheBlobMadeFromTheBytesIsTheValueUnderTheSameReference) {
    texts = {"first", "second", std::nullopt};
    Open();
    const uint32_t ref = storedRef(0);
    std::vector<char> copy(storedSlot(0), storedSlot(0) + 5); // a buffer's copy of the slot
    s.First();
    char* active = s.GetFieldPointer(s.ActiveBuffer(), memo());

    TBTBlob* blob = s.GetSlotBlob(storedSlot(0));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->Data(), "first");
    EXPECT_EQ(storedRef(0), ref);
    // Every copy of the reference finds that one blob, made once.
    EXPECT_EQ(s.GetSlotBlob(storedSlot(0)), blob);
    EXPECT_EQ(s.GetSlotBlob(copy.data()), blob);
    EXPECT_EQ(s.GetSlotBlob(active), blob);
    EXPECT_EQ(s.BlobCount(), 2);
    blob->SetData("changed");
    EXPECT_EQ(memo()->AsString(), "changed");

    // A copied record gets a value of its own, in the table.
    s.InternalAddRecord(s.GetStoredRecord(1), true);
    EXPECT_EQ(storedRef(3) & TextTag, 0u);
    EXPECT_NE(s.GetSlotBlob(storedSlot(3)), s.GetSlotBlob(storedSlot(1)));
    EXPECT_EQ(storedValue(3), "second");
    EXPECT_EQ(s.BlobCount(), 3);

    // Freed with its record: a stream on it lets go, and the old reference
    // misses, although the bytes are still there.
    auto reader = stream(bmRead);
    EXPECT_EQ(reader->Blob(), blob);
    s.Delete();
    EXPECT_EQ(reader->Blob(), nullptr);
    EXPECT_EQ(s.BlobCount(), 2);
    EXPECT_EQ(s.GetSlotBlob(copy.data()), nullptr);
    EXPECT_EQ(s.GetBlobByRef(ref), nullptr);
    EXPECT_EQ(storedValue(0), "second");
    EXPECT_EQ(storedValue(2), "second");
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(DecodedText, AnEditSharesTheDecodedValueUntilItWritesItsOwn) {
    texts = {"kept", "other"};
    Open();
    const uint32_t ref = storedRef(0);
    s.First();
    s.Edit(); // nothing read before: the value is still only bytes
    EXPECT_EQ(memo()->OldValue().AsString(), "kept");
    char* active = s.GetFieldPointer(s.ActiveBuffer(), memo());
    EXPECT_EQ(Ref(active), ref);
    EXPECT_EQ(s.GetSlotBlob(active), s.GetSlotBlob(storedSlot(0)));

    write(bmWrite, "edited");
    EXPECT_NE(Ref(active), ref);
    EXPECT_EQ(memo()->AsString(), "edited");
    EXPECT_EQ(storedValue(0), "kept");
    EXPECT_EQ(s.BlobCount(), 3);
    s.Cancel();
    EXPECT_EQ(storedRef(0), ref);
    EXPECT_EQ(memo()->AsString(), "kept");
    EXPECT_EQ(s.BlobCount(), 2);

    s.Edit();
    write(bmWrite, "posted");
    s.Post();
    EXPECT_EQ(storedValue(0), "posted");
    EXPECT_EQ(s.GetBlobByRef(ref), nullptr); // the replaced value went at the post
    EXPECT_EQ(s.BlobCount(), 2);
    s.Next();
    s.Edit();
    write(bmWrite, "");
    s.Post();
    EXPECT_TRUE(memo()->IsNull());
    EXPECT_EQ(s.BlobCount(), 1);
    EXPECT_EQ(storedValue(0), "posted");
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(DecodedText, PastWhatAReferenceAddressesTheTableTakesOverThenTheStoreRefuses) {
    // Small limits stand in for 2 GiB of text and 2^31 table entries: values
    // of 30 bytes take 31 with their length, so positions 0, 31, 62 and 93
    // fit a reference and the rest need the table.
    constexpr uint32_t MaxPosition = 100, MaxEntries = 8;
    s.SetBlobRefLimitsForTesting(MaxPosition, MaxEntries);
    for (int i = 0; i < 7; ++i) texts.push_back(Text("value ", i) + std::string(23, '.'));
    texts.push_back(std::nullopt);
    texts.push_back("");
    Open();
    const int n = static_cast<int>(texts.size());
    int tagged = 0;
    std::vector<uint32_t> refs;
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(storedValue(p), texts[static_cast<size_t>(p)]);
        const uint32_t ref = storedRef(p);
        if (ref & TextTag) {
            ++tagged;
            EXPECT_LE(ref & ~TextTag, MaxPosition);
        }
        if (ref != 0) refs.push_back(ref);
    }
    EXPECT_EQ(tagged, 4);
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(std::adjacent_find(refs.begin(), refs.end()), refs.end()); // none wrapped onto another

    // Freeing either kind frees that value only.
    s.First();
    s.Delete(); // a position reference
    s.MoveBy(4);
    EXPECT_EQ(memo()->AsString(), texts[5]);
    s.Delete(); // a table entry
    EXPECT_EQ(s.BlobCount(), nonNull() - 2);
    for (int p : {0, 1, 2, 3, 4}) EXPECT_EQ(storedValue(p), texts[static_cast<size_t>(p < 4 ? p + 1 : p + 2)]);

    // Once the table is full too, a value is refused before anything is
    // stored or written into the slot.
    TRecordBuffer spare = s.Alloc();
    s.InternalInitRecord(spare);
    char* slot = spare + s.FieldOffset(2);
    const int live = s.BlobCount();
    int stored = 0;
    std::string error;
    for (; stored < 20; ++stored) {
        const uint32_t before = Ref(slot);
        try {
            s.StoreSlotText(slot, "x", 1);
        } catch (const EDatabaseError& e) {
            error = e.Message();
            EXPECT_EQ(Ref(slot), before);
            break;
        }
    }
    EXPECT_EQ(error, "Too many blob values in one result");
    EXPECT_EQ(stored, static_cast<int>(MaxEntries) - 4); // rows 4..8 took four entries, the null none
    EXPECT_EQ(s.BlobCount(), live + stored);
    EXPECT_THROW(s.StoreSlotBlob(slot, std::make_unique<TBTBlob>()), EDatabaseError); // and freed (ASan)
    EXPECT_EQ(s.BlobCount(), live + stored);
    s.Free(spare); // its values are the store's until the close
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(DecodedText, CloseFreesEveryKindOfValueAtOnce) {
    // Values under positions and in the table, made into blobs or not, given
    // by an edit, with a stream open: each freed once (ASan), the stream let go.
    s.SetBlobRefLimitsForTesting(40, 1000);
    for (int i = 0; i < 12; ++i) texts.push_back(Text("row ", i));
    Open();
    for (int p : {0, 1, 10, 11}) ASSERT_TRUE(storedValue(p)); // made: two of each kind
    ASSERT_NE(storedRef(0) & TextTag, 0u);
    ASSERT_EQ(storedRef(11) & TextTag, 0u);
    s.Last();
    s.Edit();
    write(bmWrite, "given");
    s.Post();
    auto reader = stream(bmRead);
    EXPECT_EQ(reader->Size(), 5);
    EXPECT_EQ(s.BlobCount(), 12);
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
    EXPECT_EQ(reader->Slot(), nullptr);
    EXPECT_EQ(reader->Blob(), nullptr);

    // The next result starts afresh.
    texts = {"again"};
    Open();
    EXPECT_EQ(storedValue(0), "again");
    EXPECT_NE(storedRef(0) & TextTag, 0u);
}

TEST_F(DecodedText, ReadsCopyTheBytesAndMakeNoBlob) {
    // Under positions, and with small limits in table entries too; values
    // around the length prefix's one-byte limit and null.
    struct TCase {
        const char* Name;
        uint32_t MaxPosition;
    };
    for (const TCase c : {TCase{"positions", 0x7FFFFFFFu}, TCase{"table entries", 0}}) {
        SCOPED_TRACE(c.Name);
        s.Close();
        s.SetBlobRefLimitsForTesting(c.MaxPosition, 1000);
        texts = {std::nullopt, "", "short", std::string(63, 'a'), std::string(64, 'b'), std::string(300, 'c') + "end"};
        Open();
        const int live = s.BlobCount();
        ASSERT_EQ(live, nonNull());
        int row = 0;
        for (s.First(); !s.Eof(); s.Next(), ++row) {
            SCOPED_TRACE(row);
            const TText& text = texts[static_cast<size_t>(row)];
            EXPECT_EQ(memo()->IsNull(), !text);
            EXPECT_EQ(memo()->AsString(), text.value_or(""));
            const char* data = nullptr;
            size_t size = 0;
            EXPECT_EQ(s.GetSlotBytes(s.GetFieldPointer(s.ActiveBuffer(), memo()), data, size), text.has_value());
            EXPECT_EQ(std::string(data ? data : "", size), text.value_or(""));
            auto reader = stream(bmRead);
            EXPECT_EQ(reader->Blob(), nullptr);
            EXPECT_EQ(reader->Size(), static_cast<int64_t>(text.value_or("").size()));
            std::string bytes(static_cast<size_t>(reader->Size()), '\0');
            if (!bytes.empty()) reader->ReadBuffer(bytes.data(), reader->Size());
            EXPECT_EQ(bytes, text.value_or(""));
            // Written to, a reader changes nothing when it goes.
            reader->WriteBuffer("xyz", 3);
            reader.reset();
            EXPECT_EQ(memo()->AsString(), text.value_or(""));
        }
        EXPECT_EQ(s.BlobCount(), live);
        EXPECT_EQ(s.MadeBlobCountForTesting(), 0);
        // A blob made since is what later readers read.
        s.First();
        s.Next();
        s.Next();
        TBTBlob* blob = s.GetSlotBlob(s.GetFieldPointer(s.ActiveBuffer(), memo()));
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(s.MadeBlobCountForTesting(), 1);
        blob->SetData("made");
        EXPECT_EQ(stream(bmRead)->Blob(), blob);
        EXPECT_EQ(memo()->AsString(), "made");
        const char* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(s.GetSlotBytes(s.GetFieldPointer(s.ActiveBuffer(), memo()), data, size));
        EXPECT_EQ(std::string(data, size), "made");
        EXPECT_EQ(s.BlobCount(), live);
    }
}

TEST_F(DecodedText, AValueReadThenEditedBehavesAsBefore) {
    texts = {"kept", std::string(100, 'k'), std::nullopt};
    Open();
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        const TText original = texts[static_cast<size_t>(row)];
        s.First();
        s.MoveBy(row);
        auto reader = stream(bmRead); // open across the edits below
        EXPECT_EQ(memo()->AsString(), original.value_or(""));
        const int live = s.BlobCount();

        s.Edit();
        write(bmWrite, "cancelled");
        EXPECT_EQ(memo()->AsString(), "cancelled");
        s.Cancel();
        EXPECT_EQ(memo()->AsString(), original.value_or(""));
        EXPECT_EQ(storedValue(row), original);
        EXPECT_EQ(s.BlobCount(), live);

        s.Edit();
        write(bmReadWrite, "ignored");
        {
            auto rw = stream(bmReadWrite);
            rw->Truncate();
            rw->WriteBuffer("posted", 6);
        }
        s.Post();
        EXPECT_EQ(storedValue(row), "posted");
        EXPECT_EQ(memo()->AsString(), "posted");
        EXPECT_EQ(s.BlobCount(), original ? live : live + 1);
        // The reader kept its copy and was let go by the edit's end.
        EXPECT_EQ(reader->Slot(), nullptr);
        EXPECT_EQ(reader->Size(), static_cast<int64_t>(original.value_or("").size()));
    }
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(DecodedText, AReaderOutlivesItsRecordAndItsResult) {
    texts = {std::string(80, 'd'), "second", "third"};
    Open();
    s.First();
    auto deleted = stream(bmRead);
    s.Delete();
    EXPECT_EQ(deleted->Slot(), nullptr);
    auto closed = stream(bmRead);
    EXPECT_NE(closed->Slot(), nullptr);
    s.Close();
    EXPECT_EQ(closed->Slot(), nullptr);
    // Their copies are their own: read and written after the store let go.
    for (auto* reader : {deleted.get(), closed.get()}) {
        std::string bytes(static_cast<size_t>(reader->Size()), '\0');
        reader->Seek(0, soBeginning);
        reader->ReadBuffer(bytes.data(), reader->Size());
        EXPECT_EQ(bytes, reader == deleted.get() ? texts[0] : texts[1]);
        reader->WriteBuffer("more", 4);
    }
    deleted.reset();
    closed.reset();
    EXPECT_EQ(s.BlobCount(), 0);
}
