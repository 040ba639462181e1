// A small TSybDataSet descendant that supplies what the query supplies in the
// product: column descriptions, record buffers, field access over the slot
// layout, bookmarks through the record-info block, and rows from a fixture.
// The edit cycle is the store's own.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "components/SybDataSet.h"

namespace storetest {

using namespace vcl;
using namespace SybDataSet;

// One fixture column. InternalExec hands it to a fetch field, and InternalInitFieldDefs turns it
// into a field def with this Size.
struct TTestColumn {
    std::string Name;
    TFieldType Type;
    int Size = 0;
};

// The fetch field reports its column's type, name and length. The length comes from GetFieldSize
// of type and Size, or is LengthOverride when OverrideLength is set.
class TTestFetchField : public TBTFetchField {
public:
    TTestFetchField(TSybDataSet* DataSet, TTestColumn Column) : TBTFetchField(DataSet), FColumn(std::move(Column)) {}
    TFieldType GetVclDataType() override { return FColumn.Type; }
    int32_t GetVclLength() override { return OverrideLength ? LengthOverride : GetFieldSize(FColumn.Type, FColumn.Size); }
    std::string GetName() override { return FColumn.Name; }
    const TTestColumn& Column() const { return FColumn; }
    bool OverrideLength = false;
    int32_t LengthOverride = 0;

private:
    TTestColumn FColumn;
};

// A test fills Columns, Rows and FillRow, then opens the store. InternalExec builds the fetch
// fields, field defs, fields and one buffer per row from them. Allocated and Freed count the
// record buffers. HandledErrors collects what InternalHandleException catches.
class TTestStore : public TSybDataSet {
public:
    explicit TTestStore(TComponent* AOwner = nullptr) : TSybDataSet(AOwner) {}
    // Close runs here, while the object is still a TTestStore, so this class's overrides (such as
    // the counting FreeRecordBuffer) are the ones called. In the base destructor they would no
    // longer dispatch here.
    ~TTestStore() override {
        Destroying();
        Close();
    }

    // The fixture InternalExec reads.
    std::vector<TTestColumn> Columns;
    // This is the number of records InternalExec allocates and appends, with indexes 0 to Rows -
    // 1.
    int Rows = 0;
    // FillRow is called with the store, a buffer already passed through InternalInitRecord, and
    // the zero-based row. When it is empty, rows stay as initialised.
    std::function<void(TTestStore&, TRecordBuffer, int)> FillRow;
    bool ReadOnlyStore = false;

    // Allocated and Freed count each AllocRecordBuffer call and each FreeRecordBuffer call on a
    // non-null buffer. Equal counts after Close mean every buffer was returned.
    int Allocated = 0;
    int Freed = 0;
    // This holds the message of each vcl::Exception handled, or "?" for any other exception.
    std::vector<std::string> HandledErrors;

    using TSybDataSet::FCalcKey;
    using TSybDataSet::FCurrentIndex;
    using TSybDataSet::FEditCopy;
    using TSybDataSet::FRecords;
    using TSybDataSet::FSorted;
    using TSybDataSet::GetRecord;
    using TSybDataSet::InternalFirst;
    using TSybDataSet::InternalInitRecord;
    using TSybDataSet::InternalLast;
    using TSybDataSet::SetBufListSize;
    using TSybDataSet::BuildFieldList;
    using TSybDataSet::FSortFieldList;
    using TSybDataSet::Resort;
    using TSybDataSet::InternalAddRecord;
    using TSybDataSet::SetBlobRefLimitsForTesting;
    using TSybDataSet::MadeBlobCountForTesting;
    using TSybDataSet::TFieldList;
    using TSybDataSet::_InternalBinarySearch;
    using TSybDataSet::_InternalCompareRecords;
    using TSybDataSet::_InternalQuickSort;
    using TSybDataSet::_InternalSequentialSearch;
    using TSybDataSet::_InternalSortCompareRecords;
    // Any slot: flag 1 and Size value bytes.
    void Put(TRecordBuffer Buffer, int FieldNo, const void* Value, size_t Size) {
        // In the slot layout, byte 0 is the presence flag and the value starts at byte 1. Size
        // bytes are copied as given, so the slot must hold them.
        char* slot = Buffer + FieldOffset(FieldNo);
        slot[0] = 1;
        std::memcpy(slot + 1, Value, Size);
    }
    // These wrappers expose the protected overrides, so buffers taken by tests are counted too.
    TRecordBuffer Alloc() { return AllocRecordBuffer(); }
    void Free(TRecordBuffer& Buffer) { FreeRecordBuffer(Buffer); }

    // Slot writers for fixtures: flag 1 and the value.
    void PutInt(TRecordBuffer Buffer, int FieldNo, int32_t Value) {
        char* slot = Buffer + FieldOffset(FieldNo);
        slot[0] = 1;
        std::memcpy(slot + 1, &Value, sizeof Value);
    }
    void PutString(TRecordBuffer Buffer, int FieldNo, const std::string& Value) {
        char* slot = Buffer + FieldOffset(FieldNo);
        slot[0] = 1;
        // The terminating NUL is copied as well. Row 12's "r12" takes 4 bytes after the flag.
        std::memcpy(slot + 1, Value.c_str(), Value.size() + 1);
    }
    // The value bytes are read whatever the flag says.
    int32_t SlotInt(TRecordBuffer Buffer, int FieldNo) {
        int32_t v;
        std::memcpy(&v, Buffer + FieldOffset(FieldNo) + 1, sizeof v);
        return v;
    }

    // --- what the query supplies -------------------------------------------
    bool GetFieldData(TField* Field, void* Buffer) override {
        // The result is false when there is no field, the cursor is closed, or the active buffer
        // has no slot for the field. Otherwise it is the flag. A null Buffer therefore only asks
        // whether a value is present.
        if (!Field || !IsCursorOpen()) return false;
        char* slot = GetFieldPointer(GetActiveRecordBuffer(), Field);
        if (!slot) return false;
        if (Buffer) std::memcpy(Buffer, slot + 1, ValueBytes(Field));
        return slot[0] != 0;
    }
    void SetFieldData(TField* Field, const void* Buffer) override {
        if (!IsCursorOpen()) return;
        char* slot = GetFieldPointer(GetActiveRecordBuffer(), Field);
        if (!slot) return;
        // A null Buffer clears the flag and leaves the old value bytes in place.
        slot[0] = Buffer ? 1 : 0;
        if (Buffer) std::memcpy(slot + 1, Buffer, ValueBytes(Field));
        const TDataSetState s = State();
        // The field-change event is not sent while calculated fields, the filter or a new value
        // are being set.
        if (s != dsCalcFields && s != dsFilter && s != dsNewValue) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
    }
    // A bookmark holds a 4-byte zero-based index into the record list.
    bool BookmarkValid(TBookmark Bookmark) override {
        if (!Bookmark) return false;
        int32_t b;
        std::memcpy(&b, Bookmark, sizeof b);
        return b >= 0 && b < RecordListCount();
    }
    // The store counts as filtered only when Filtered is on and a filter handler is assigned.
    bool IsFiltered() override { return Filtered() && static_cast<bool>(OnFilterRecord()); }

protected:
    TRecordBuffer AllocRecordBuffer() override {
        ++Allocated;
        // The () zero-fills the buffer, so every slot starts with flag 0 (no value).
        return new char[static_cast<size_t>(GetRecordBufferSize())]();
    }
    void FreeRecordBuffer(TRecordBuffer& Buffer) override {
        if (!Buffer) return;
        ++Freed;
        delete[] Buffer;
        Buffer = nullptr;
    }
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark Data) override {
        // Record number 1 gives bookmark 0. SetBookmarkData adds the 1 back.
        const int32_t b = GetRecordNumber(Buffer) - 1;
        std::memcpy(Data, &b, sizeof b);
    }
    void SetBookmarkData(TRecordBuffer Buffer, TBookmark Data) override {
        int32_t b;
        std::memcpy(&b, Data, sizeof b);
        SetRecordNumber(Buffer, b + 1);
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override { return GetRecordFlag(Buffer); }
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override { SetRecordFlag(Buffer, Value); }
    // Only the low 16 bits of DataSize are kept.
    int GetRecordSize() override { return DataSize() & 0xFFFF; }
    bool GetCanModify() override { return !ReadOnlyStore; }
    void InternalSetToRecord(TRecordBuffer Buffer) override {
        const int32_t n = GetRecordNumber(Buffer);
        // Record number n maps to index n - 1. Both 0 and any negative number give -1.
        FCurrentIndex = n < 0 ? -1 : n - 1;
    }
    void InternalGotoBookmark(TBookmark Bookmark) override {
        int32_t b = -1;
        // An invalid bookmark leaves the position at -1.
        if (BookmarkValid(Bookmark)) std::memcpy(&b, Bookmark, sizeof b);
        FCurrentIndex = b;
    }
    void InternalDelete() override {
        // An out-of-range position goes to TList::Error before anything is removed. The buffer
        // leaves FRecords before it is freed.
        if (FCurrentIndex < 0 || FCurrentIndex >= RecordListCount()) TList::Error(FCurrentIndex);
        TRecordBuffer b = FRecords[static_cast<size_t>(FCurrentIndex)];
        FRecords.erase(FRecords.begin() + FCurrentIndex);
        _InternalFreeRecord(b);
        ReleaseEditCopy();
    }
    void InternalHandleException() override {
        try {
            // Rethrowing sorts the exception by type. The call must come from inside a catch
            // handler, since a bare throw with no active exception calls std::terminate.
            throw;
        } catch (const vcl::Exception& e) {
            HandledErrors.push_back(e.Message());
        } catch (...) {
            HandledErrors.push_back("?");
        }
    }
    void InternalInitFieldDefs() override {
        FieldDefs()->Clear();
        for (int i = 0; i < FetchFieldCount(); ++i) {
            // The cast holds because InternalExec creates only TTestFetchField objects.
            auto* f = static_cast<TTestFetchField*>(GetFetchField(i));
            FieldDefs()->Add(f->Column().Name, f->Column().Type, f->Column().Size);
        }
    }
    void InternalExec() override {
        // The order is: fetch fields, open cursor, field defs, fields (when default fields are
        // used), binding, buffer, then one record per row.
        for (const TTestColumn& c : Columns) new TTestFetchField(this, c);
        FCursorOpen = true;
        InternalInitFieldDefs();
        if (DefaultFields()) CreateFields();
        BindFields(true);
        CreateBuffer();
        FRecords.reserve(static_cast<size_t>(Rows));
        for (int i = 0; i < Rows; ++i) {
            TRecordBuffer b = AllocRecordBuffer();
            // Each buffer is appended first, then initialised and filled in place.
            AddRecord(b);
            InternalInitRecord(b);
            if (FillRow) FillRow(*this, b, i);
        }
    }

private:
    // As the query: the slot width, never more than the field's DataSize.
    static size_t ValueBytes(const TField* Field) {
        // The width is clamped between 0 and the field's DataSize. A width of 10 with a DataSize
        // of 9 copies 9 bytes.
        const int width = GetFieldSize(Field->DataType(), Field->Size());
        return static_cast<size_t>(std::max(0, std::min(width, Field->DataSize())));
    }
};

// prefix followed by n ("r12"). Not prefix + std::to_string(n): g++ 12 at -O3
// reports a false -Wrestrict in that concatenation.
inline std::string Text(const char* prefix, int n) {
    // 32 bytes fit the fixture's short prefixes with any int. snprintf truncates anything longer.
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", prefix, n);
    return text;
}

// Integer column ID (value = row number) and a string column NAME ("r<row>").
inline void IdNameRows(TTestStore& s, TRecordBuffer b, int row) {
    // Row 12 gives ID 12 and NAME "r12".
    s.PutInt(b, 1, row);
    s.PutString(b, 2, Text("r", row));
}

inline void SetupIdName(TTestStore& s, int rows) {
    // Columns 1 and 2 are the field numbers IdNameRows writes.
    s.Columns = {{"ID", ftInteger, 0}, {"NAME", ftString, 9}};
    s.Rows = rows;
    s.FillRow = IdNameRows;
}

} // namespace storetest
