// Blob values: who frees them, and the blob-stream rules.
#include <gtest/gtest.h>

#include <memory>

#include "tests/sybdataset/TestStore.h"
#include "vcl/Forms.h"

using namespace storetest;

namespace {

int gBlobsDestroyed = 0;

struct CountingBlob : TBTBlob {
    ~CountingBlob() override { ++gBlobsDestroyed; }
};

// ID and MEMO; rows whose ID is in WithBlob get a blob "v<id>" (flag 255, as
// the row decoder writes), the others a null slot holding 0.
struct BlobStore : ::testing::Test {
    TTestStore s;
    std::vector<int> withBlob{0, 2};
    void SetUp() override {
        gBlobsDestroyed = 0;
        s.Columns = {{"ID", ftInteger, 0}, {"MEMO", ftMemo, 0}};
        s.Rows = 3;
        s.FillRow = [this](TTestStore& st, TRecordBuffer b, int row) {
            st.PutInt(b, 1, row);
            if (std::find(withBlob.begin(), withBlob.end(), row) == withBlob.end()) return;
            char* slot = b + st.FieldOffset(2);
            auto blob = std::make_unique<CountingBlob>();
            blob->SetData(Text("v", row));
            st.StoreSlotBlob(slot, std::move(blob));
            slot[0] = static_cast<char>(255);
        };
        s.Open();
    }
    TBlobField* memo() { return static_cast<TBlobField*>(s.FieldByName("MEMO")); }
    char* storedSlot(int pos) { return s.GetStoredRecord(pos) + s.FieldOffset(2); }
    std::unique_ptr<TBTBlobStream> stream(TBlobStreamMode mode) {
        return std::unique_ptr<TBTBlobStream>(static_cast<TBTBlobStream*>(s.CreateBlobStream(memo(), mode)));
    }
    static void write(TStream& st, const std::string& text) { st.WriteBuffer(text.data(), static_cast<int64_t>(text.size())); }
};

} // namespace

TEST_F(BlobStore, CloseFreesEachStoredBlobOnce) {
    EXPECT_EQ(memo()->AsString(), "v0");
    s.Next();
    EXPECT_TRUE(memo()->IsNull());
    s.Close();
    EXPECT_EQ(gBlobsDestroyed, 2); // record 1's slot holds 0: nothing for it
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(BlobStore, DeleteFreesTheRecordsBlobOnce) {
    s.Last();
    EXPECT_EQ(memo()->AsString(), "v2");
    s.Delete();
    EXPECT_EQ(gBlobsDestroyed, 1);
    EXPECT_EQ(s.RecordCount(), 2);
    s.Close();
    EXPECT_EQ(gBlobsDestroyed, 2);
}

TEST_F(BlobStore, ReadingNullBlobsAddsNoBlobs) {
    // A grid repainting a null memo column reads it over and over: what the
    // store holds must follow the data, not the number of reads.
    s.Close();
    s.Rows = 300; // blobs in rows 0 and 2 only
    s.Open();
    const int stored = s.BlobCount();
    ASSERT_EQ(stored, 2);
    int nulls = 0, wrongValues = 0;
    for (int pass = 0; pass < 5; ++pass)
        for (s.First(); !s.Eof(); s.Next()) {
            const bool isNull = memo()->IsNull();
            nulls += isNull;
            if (memo()->AsString().empty() != isNull) ++wrongValues;
            if ((stream(bmRead)->Size() == 0) != isNull) ++wrongValues;
        }
    EXPECT_EQ(nulls, 5 * 298);
    EXPECT_EQ(wrongValues, 0);
    EXPECT_EQ(s.BlobCount(), stored);

    // Neither do reads while editing, nor write streams that were refused.
    s.First();
    s.Next(); // a null row
    EXPECT_THROW(stream(bmWrite), EDatabaseError);
    EXPECT_THROW(stream(bmReadWrite), EDatabaseError);
    s.Edit();
    EXPECT_EQ(memo()->AsString(), "");
    EXPECT_EQ(stream(bmRead)->Size(), 0);
    s.Cancel();
    EXPECT_EQ(s.BlobCount(), stored);
    EXPECT_EQ(s.GetSlotBlob(s.GetFieldPointer(s.ActiveBuffer(), memo())), nullptr);
    EXPECT_EQ(s.GetSlotBlob(storedSlot(1)), nullptr);
}

TEST_F(BlobStore, NoActiveBufferGivesAnEmptyDetachedStream) {
    TTestStore e;
    e.Columns = {{"MEMO", ftMemo, 0}};
    e.Open();
    for (TBlobStreamMode mode : {bmRead, bmReadWrite, bmWrite}) {
        std::unique_ptr<TStream> st(e.CreateBlobStream(e.FieldByName("MEMO"), mode));
        auto* bs = static_cast<TBTBlobStream*>(st.get());
        EXPECT_EQ(bs->Slot(), nullptr);
        EXPECT_EQ(st->Size(), 0);
        write(*st, "lost");
    }
    EXPECT_EQ(e.BlobCount(), 0);
}

TEST_F(BlobStore, WriteBackSetsTheFlagByte) {
    struct Case {
        int record;
        std::string text;
        char flag;
    };
    for (const Case& c : {Case{0, "", 0}, Case{0, "abc", 1}, Case{1, "xy", 1}, Case{1, "", 0}}) {
        SCOPED_TRACE(c.record);
        s.First();
        s.MoveBy(c.record);
        s.Edit();
        int changes = 0;
        memo()->OnChange = [&](TField*) { ++changes; };
        {
            auto st = stream(bmWrite);
            EXPECT_EQ(st->Size(), 0); // bmWrite starts empty
            write(*st, c.text);
        }
        memo()->OnChange = nullptr;
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(memo()->Modified());
        EXPECT_TRUE(s.Modified());
        char* slot = s.GetFieldPointer(s.ActiveBuffer(), memo());
        EXPECT_EQ(slot[0], c.flag);
        s.Post();
        EXPECT_EQ(storedSlot(c.record)[0], c.flag);
        EXPECT_EQ(memo()->IsNull(), c.text.empty());
        EXPECT_EQ(memo()->AsString(), c.text);
    }
}

TEST_F(BlobStore, WriteStreamChecksReadOnlyBeforeEditMode) {
    auto message = [&](TBlobStreamMode mode) -> std::string {
        try {
            stream(mode);
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return "no error";
    };
    memo()->SetReadOnly(true);
    EXPECT_EQ(message(bmWrite), "vtrReadOnlyErr");
    EXPECT_EQ(message(bmReadWrite), "vtrReadOnlyErr");
    EXPECT_EQ(message(bmRead), "no error");
    memo()->SetReadOnly(false);
    EXPECT_EQ(message(bmWrite), "vtrEditModeErr");
    EXPECT_EQ(message(bmReadWrite), "vtrEditModeErr");
    EXPECT_EQ(memo()->AsString(), "v0"); // nothing written by the refused streams
}

TEST_F(BlobStore, ReadStreamNeverWritesBack) {
    s.Last();
    s.Edit();
    {
        auto st = stream(bmRead);
        EXPECT_EQ(st->Size(), 2);
        st->Seek(0, soEnd);
        write(*st, "zz");
        EXPECT_FALSE(st->Modified());
        st->Truncate(); // not even an emptied read stream
        EXPECT_FALSE(st->Modified());
    }
    EXPECT_EQ(memo()->AsString(), "v2");
    EXPECT_FALSE(memo()->Modified());
    EXPECT_FALSE(s.Modified());
    s.Cancel();
}

TEST_F(BlobStore, ReadWriteStreamWritesBackOnlyWhatIsWritten) {
    s.Edit();
    {
        auto st = stream(bmReadWrite);
        EXPECT_EQ(st->Size(), 2); // the current value is loaded...
        EXPECT_FALSE(st->Modified()); // ...and is not a change
    }
    EXPECT_FALSE(memo()->Modified());
    EXPECT_FALSE(s.Modified());
    {
        auto st = stream(bmReadWrite);
        st->Seek(0, soEnd);
        write(*st, "+w");
        EXPECT_TRUE(st->Modified());
    }
    EXPECT_EQ(memo()->AsString(), "v0+w");
    s.Post();
    EXPECT_EQ(memo()->AsString(), "v0+w");
}

TEST_F(BlobStore, AnEditWritesABlobOfItsOwnUntilThePost) {
    // Records 0 and 2 hold v0 and v2, record 1 is null.
    struct Case {
        int record;
        std::string text; // written through a bmWrite stream
        bool post;
    } cases[] = {
        {0, "new", false}, {0, "", false}, {1, "new", false},
        {0, "new", true},  {0, "", true},  {1, "new", true}, {2, "twice", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " '" << c.text << "'" << (c.post ? " post" : " cancel"));
        SetUp(); // opens the store again after the last round closed it
        s.First();
        s.MoveBy(c.record);
        const std::string before = memo()->AsString();
        const char flagBefore = storedSlot(c.record)[0];
        TBTBlob* storedBlob = s.GetSlotBlob(storedSlot(c.record));
        const int blobsBefore = s.BlobCount();
        s.Edit();
        {
            auto st = stream(bmWrite);
            write(*st, c.text == "twice" ? "first" : c.text);
        }
        if (c.text == "twice") { // a second stream writes into the edit's own value
            auto st = stream(bmWrite);
            write(*st, c.text);
        }
        EXPECT_EQ(memo()->AsString(), c.text);
        // The stored record, and with it the old value, are untouched.
        const Variant old = memo()->OldValue();
        EXPECT_EQ(old.IsNull() ? std::string() : old.AsString(), before);
        EXPECT_EQ(storedSlot(c.record)[0], flagBefore);
        EXPECT_EQ(s.GetSlotBlob(storedSlot(c.record)), storedBlob);
        EXPECT_EQ(storedBlob ? storedBlob->Data() : std::string(), before);
        if (c.post) {
            s.Post();
        } else {
            s.Cancel();
        }
        const std::string expected = c.post ? c.text : before;
        EXPECT_EQ(memo()->AsString(), expected);
        EXPECT_EQ(memo()->IsNull(), expected.empty());
        const TBTBlob* now = s.GetSlotBlob(storedSlot(c.record));
        EXPECT_EQ(now ? now->Data() : std::string(), expected);
        // Cancelled: the edit's blob is gone at once. Posted: the replaced
        // value is gone at once, the new one is the record's.
        const int replaced = c.post && storedBlob ? 1 : 0;
        EXPECT_EQ(gBlobsDestroyed, replaced);
        EXPECT_EQ(s.BlobCount(), blobsBefore - replaced + (c.post && !c.text.empty() ? 1 : 0));
        s.Close();
        EXPECT_EQ(gBlobsDestroyed, 2); // each fixture blob exactly once
        EXPECT_EQ(s.BlobCount(), 0);
    }
}

TEST_F(BlobStore, AddedRecordGetsBlobsOfItsOwn) {
    // The copy of a stored record's buffer must not share its blob: deleting
    // either leaves the other's value, and each is freed once (ASan).
    s.InternalAddRecord(s.GetStoredRecord(0), true);
    EXPECT_EQ(s.BlobCount(), 3);
    EXPECT_NE(s.GetSlotBlob(storedSlot(3)), s.GetSlotBlob(storedSlot(0)));
    s.First();
    s.Delete();
    EXPECT_EQ(gBlobsDestroyed, 1);
    s.Last();
    EXPECT_EQ(memo()->AsString(), "v0");
    s.Close();
    EXPECT_EQ(gBlobsDestroyed, 2);
    EXPECT_EQ(s.BlobCount(), 0);
}

TEST_F(BlobStore, DeletingTheRecordBeingEditedFreesTheEditsBlob) {
    s.Edit();
    {
        auto st = stream(bmWrite);
        write(*st, "edited");
    }
    EXPECT_EQ(s.BlobCount(), 3);
    s.Delete();
    EXPECT_EQ(s.State(), dsBrowse);
    EXPECT_EQ(s.BlobCount(), 1);
    EXPECT_EQ(memo()->AsString(), "");
}

TEST_F(BlobStore, BlobsOfCancelledAndPostedInsertsAreFreedOnce) {
    s.Insert();
    {
        auto st = stream(bmWrite);
        write(*st, "cancelled");
    }
    s.Cancel();
    EXPECT_EQ(s.BlobCount(), 2); // the cancelled insert's blob went with it
    s.Append();
    s.FieldByName("ID")->SetAsInteger(9);
    {
        auto st = stream(bmWrite);
        write(*st, "posted");
    }
    s.Post();
    EXPECT_EQ(s.RecordCount(), 4);
    s.Last();
    EXPECT_EQ(memo()->AsString(), "posted");
    const int live = s.BlobCount();
    s.Delete(); // frees the posted record's blob, not the cancelled one
    EXPECT_EQ(s.BlobCount(), live - 1);
    s.Close();
    EXPECT_EQ(s.BlobCount(), 0); // ASan reports anything left or freed twice
}

TEST_F(BlobStore, WriteBackErrorGoesToTheApplication) {
    std::vector<std::string> reported;
    TObject* sender = nullptr;
    Application()->OnException = [&](TObject* Sender, const std::exception& E) {
        sender = Sender;
        reported.push_back(E.what());
    };
    s.Edit();
    TBTBlobStream* raw = nullptr;
    memo()->OnChange = [](TField*) { DatabaseError("change refused"); };
    {
        auto st = stream(bmWrite);
        raw = st.get();
        write(*st, "kept");
    } // must not raise here
    memo()->OnChange = nullptr;
    Application()->OnException = nullptr;
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "change refused");
    EXPECT_EQ(sender, raw);
    EXPECT_EQ(memo()->AsString(), "kept");
    s.Cancel();
}

TEST_F(BlobStore, StreamOutlivingTheRecordIsDetached) {
    s.Last();
    s.Edit();
    auto st = stream(bmWrite);
    write(*st, "late");
    s.Cancel();
    s.Delete(); // frees the blob the stream points at
    EXPECT_EQ(st->Blob(), nullptr);
    st.reset(); // writes nothing anywhere
    EXPECT_EQ(s.RecordCount(), 2);
    auto st2 = stream(bmRead);
    s.Close();
    EXPECT_EQ(st2->Slot(), nullptr);
}

TEST_F(BlobStore, StreamFreedAfterPostOrCancelChangesNoRecord) {
    // The natural scope: the stream lives in a block that also posts or
    // cancels, so it is freed after the edit has ended. Three window rows, so
    // the buffers that the edit used are reused for other records.
    TDataSource src(nullptr);
    TDataLink link;
    link.SetBufferCount(3);
    link.SetDataSource(&src);
    src.SetDataSet(&s);
    struct Memo {
        bool null;
        std::string text;
        bool operator==(const Memo&) const = default;
    };
    auto storedMemos = [&] {
        std::vector<Memo> memos;
        for (int p = 0; p < s.RecordListCount(); ++p) {
            const TBTBlob* blob = s.GetSlotBlob(storedSlot(p));
            memos.push_back({storedSlot(p)[0] == 0, blob ? blob->Data() : std::string()});
        }
        return memos;
    };
    struct Case {
        int record;
        bool post;
    };
    for (const Case& c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}}) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << (c.post ? " post" : " cancel"));
        const std::vector<Memo> original = storedMemos();
        s.First();
        s.MoveBy(c.record);
        s.Edit();
        {
            auto st = stream(bmWrite);
            write(*st, "late");
            if (c.post)
                s.Post();
            else
                s.Cancel();
            write(*st, " and later");
        }
        EXPECT_EQ(s.State(), dsBrowse);
        EXPECT_FALSE(memo()->Modified());
        EXPECT_TRUE(storedMemos() == original);
        const int saved = link.ActiveRecord();
        for (int row = 0; row < link.RecordCount(); ++row) {
            link.SetActiveRecord(row);
            const Memo& expected = original[static_cast<size_t>(s.FieldByName("ID")->AsInteger())];
            EXPECT_EQ(memo()->IsNull(), expected.null) << "window row " << row;
            EXPECT_EQ(memo()->AsString(), expected.text) << "window row " << row;
        }
        link.SetActiveRecord(saved);
    }
}

TEST(BlobStreamLifetime, StreamsOutlivingCloseAndTheDataSetAreDetached) {
    auto open = [](int rows) {
        auto ds = std::make_unique<TTestStore>();
        ds->Columns = {{"MEMO", ftMemo, 0}};
        ds->Rows = rows;
        ds->Open();
        return ds;
    };
    auto blobStream = [](TTestStore& ds, TBlobStreamMode mode) {
        return std::unique_ptr<TStream>(ds.CreateBlobStream(ds.FieldByName("MEMO"), mode));
    };
    std::vector<std::unique_ptr<TStream>> streams;
    auto closed = open(1);
    closed->Edit();
    streams.push_back(blobStream(*closed, bmWrite));
    streams.back()->WriteBuffer("closed", 6);
    closed->Close();
    auto destroyed = open(1);
    destroyed->Edit();
    streams.push_back(blobStream(*destroyed, bmWrite));
    streams.back()->WriteBuffer("gone", 4);
    streams.push_back(blobStream(*destroyed, bmRead));
    auto empty = open(0); // no record: a stream that never had a slot
    streams.push_back(blobStream(*empty, bmRead));
    destroyed.reset();
    empty.reset();
    closed.reset();
    for (auto& st : streams) {
        EXPECT_EQ(static_cast<TBTBlobStream*>(st.get())->Slot(), nullptr);
        st->WriteBuffer("x", 1); // still its own memory
        st.reset(); // and nothing reaches any record (ASan)
    }
}

TEST_F(BlobStore, NonBlobFieldIsAnInvalidCast) {
    try {
        s.CreateBlobStream(s.FieldByName("ID"), bmRead);
        FAIL() << "no error";
    } catch (const vcl::EInvalidCast& e) {
        EXPECT_EQ(e.Message(), "Invalid class typecast");
    }
}

TEST(Blob, LoadAndSaveTheWholeStream) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    TBTBlob b;
    EXPECT_EQ(b.Size(), 0);
    b.LoadFromStream(m); // position at the end does not matter
    EXPECT_EQ(b.Size(), 5);
    EXPECT_EQ(b.Data(), "hello");
    TMemoryStream out;
    out.WriteBuffer("0123456789", 10);
    b.SaveToStream(out);
    EXPECT_EQ(out.Size(), 5);
    EXPECT_EQ(out.Position(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), 5), "hello");
}
