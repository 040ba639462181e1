// SybDataSet: the in-memory record store under every query.
//
// TSybDataSet keeps every row of an open result as one fixed-size record
// buffer in an ordered list and serves the dataset framework from it:
// navigation, counting, filtering through OnFilterRecord, the buffer of each
// state, blob streams. It does not talk to a server; a descendant fills it
// (InternalExec), describes the columns (TBTFetchField) and implements field
// access and bookmarks on top of the record layout below.
//
// Record layout, one block of GetRecordBufferSize() bytes:
//   data area      one slot per fetch field, packed: a flag byte (0 = null,
//                  nonzero = value) then GetFieldSize(type, size) data bytes;
//   record info    8 bytes at RecordInfoOffset(): record number (int32 LE,
//                  1-based position as last read while browsing, -1 else),
//                  bookmark flag (1 byte), 3 reserved bytes;
//   calculated     CalcFieldsSize() bytes, a slot per calculated/lookup field
//                  at the framework's Offset, as wide as a data slot of its
//                  type (CalcFieldDataSize).
// Integers and doubles are little-endian and unaligned (use memcpy).
//
// Blob values live outside the buffers. A blob slot's 4 data bytes hold a
// reference, 0 for none (a pointer would not fit 4 bytes): with the top bit
// set, the position of the value's bytes in the result's text blocks, else a
// handle into the store's blob table. Resolve it with GetSlotBlob /
// GetBlobByRef. The store owns every value: freeing a stored record frees the
// values its slots refer to. Each blob is freed exactly once. Reading a null
// value creates none. The row decoder stores a value's bytes in the result's
// text blocks (StoreSlotText), with a length in front and no table entry; its
// TBTBlob is made from them the first time anything asks for it (GetSlotBlob,
// a write stream, an edit), and from then on is the value, under the same
// reference; a bmRead stream copies the bytes and makes none.
//
// Editing: Edit and Insert take a copy of the active record (the edit copy,
// what OldValue reads); the stored record is untouched until Post. A blob
// written during an edit or insert is a new value of the edit's own, never
// the stored record's blob: Cancel frees it and leaves the stored value as it
// was; Post makes it the record's and frees the value it replaced.
//
// Ownership: the store owns its fetch fields, its stored records, the edit
// copy and its blobs. The framework's buffers are byte copies of stored
// records and share their blob handles.
//
// A concrete descendant must close the dataset in its own destructor
// (`Destroying(); Close();`): closing calls FreeRecordBuffer, which only the
// descendant implements.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "components/SybDataSet/GrowArray.h"
#include "vcl/Classes.h"
#include "vcl/Classes/Streams.h"
#include "vcl/DB.h"

namespace SybDataSet {

using vcl::TRecordBuffer;

class TSybDataSet;
class TRecordSlabs;
class TBlobTable;

// Width in bytes of the data part of a slot for a field type and declared
// size (the flag byte not included). Types without a slot give 0.
inline int32_t GetFieldSize(vcl::TFieldType DataType, int32_t Size) {
    switch (DataType) {
    case vcl::ftString:
    case vcl::ftFixedChar:
    case vcl::ftWideString:
    case vcl::ftBytes:
        return Size + 1;
    case vcl::ftSmallint:
    case vcl::ftWord:
    case vcl::ftBoolean:
        return 2;
    case vcl::ftInteger:
    case vcl::ftAutoInc:
        return 4;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
    case vcl::ftLargeint:
        return 8;
    case vcl::ftBCD:
        return 34;
    case vcl::ftVarBytes:
    case vcl::ftBlob:
    case vcl::ftMemo:
    case vcl::ftGraphic:
    case vcl::ftFmtMemo:
    case vcl::ftParadoxOle:
    case vcl::ftDBaseOle:
    case vcl::ftTypedBinary:
        return 4;
    default:
        return 0;
    }
}

// Compare options of sorting and key searches.
enum TBTCompareOption : uint8_t { btcoDescending = 0, btcoCaseInsensitive = 1, btcoPartialKey = 2 };
// A set of TBTCompareOption, bit (1 << option).
using TBTCompareOptions = uint8_t;
constexpr TBTCompareOptions btcoSet(TBTCompareOption o) { return static_cast<TBTCompareOptions>(1u << o); }
constexpr bool btcoIn(TBTCompareOption o, TBTCompareOptions s) { return (s & btcoSet(o)) != 0; }

// Windows locale identifiers: MAKELANGID(primary, sub), MAKELCID(language, sort).
constexpr uint16_t MAKELANGID(uint16_t Primary, uint16_t Sub) {
    return static_cast<uint16_t>((Sub << 10) | Primary);
}
constexpr uint32_t MAKELCID(uint16_t Language, uint16_t Sort) { return (uint32_t{Sort} << 16) | Language; }

// Compares two slot data parts of one field: negative, 0 or positive.
// Width is the data part's size in bytes (texts end at their terminator or
// there). Texts: with CaseInsensitive under the fixed Russian collation
// without case, else under the user's collation with case (0 only for
// identical bytes); with PartialKey the second text is cut to the first's
// length, counted in characters when both are UTF-8. Numbers, dates and times
// by value; ftBoolean false before true; ftBCD by exact decimal value (values
// that are not valid packed decimals after all valid ones, by their bytes);
// ftBytes by bytes. Other types compare equal.
int32_t CompareFieldValues(const char* Value1, const char* Value2, vcl::TFieldType Type, int32_t Width,
                           bool CaseInsensitive, bool PartialKey);

// One result column as the store lays it out. Abstract; the query supplies
// the concrete description. Created with a data set, it appends itself to
// that data set's fetch-field list, which owns it from then on (do not delete
// it yourself; ClearFetchFields and closing do).
class TBTFetchField : public vcl::TObject {
public:
    explicit TBTFetchField(TSybDataSet* ADataSet = nullptr);
    ~TBTFetchField() override = default;

    // The field type the column maps to.
    virtual vcl::TFieldType GetVclDataType() = 0;
    // Bytes of the slot's data part; expected to equal GetFieldSize of the
    // column's type and size.
    virtual int32_t GetVclLength() = 0;
    virtual std::string GetName() = 0;
};

// The bytes of one blob value. Owned by the store (see above).
class TBTBlob : public vcl::TObject {
public:
    TBTBlob() = default;
    ~TBTBlob() override = default;

    int32_t Size() const { return FSize; }
    const std::string& Data() const { return FData; }
    void SetData(std::string Value);

    // The stream's whole content becomes the value, whatever its position.
    // A stream above 2 GiB - 1 raises vcl::Exception naming its size.
    void LoadFromStream(vcl::TMemoryStream& Stream);
    // The value becomes the stream's whole content (written through the
    // stream's Write); the position ends at 0.
    void SaveToStream(vcl::TMemoryStream& Stream) const;

private:
    int32_t FSize = 0;
    std::string FData;
};

// A memory stream over one blob field of the active record. It copies the
// blob in when created and back into the blob when destroyed after a change,
// then sets the slot's flag byte (1 when the value has a byte, else 0), the
// field's Modified flag, and signals deFieldChange.
//
// Writes count as a change in bmWrite and bmReadWrite streams; the initial
// copy of the current value never does, and a bmRead stream never writes
// back. A null value reads as an empty stream; its slot gets a blob only when
// a stream writes a value back. Without an active buffer (e.g. browsing an
// empty dataset) the stream is empty and detached and never writes back.
//
// Errors: vcl::EInvalidCast for a field that is not a TBlobField or a
// dataset that is not a TSybDataSet; for bmWrite / bmReadWrite, EDatabaseError
// "vtrReadOnlyErr" on a read-only field, then "vtrEditModeErr" when the
// dataset is not in dsEdit / dsInsert. An error while writing back goes to
// Application()->HandleException and never leaves the destructor.
// A stream belongs to the edit it was opened in: when that edit ends (Post,
// Cancel, Delete), or the dataset closes or goes, the stream is detached.
// What is written to a detached stream stays in its own memory; freeing it
// changes no record. Free a write stream before posting.
class TBTBlobStream : public vcl::TMemoryStream {
public:
    TBTBlobStream(vcl::TBlobField* Field, vcl::TBlobStreamMode Mode);
    ~TBTBlobStream() override;

    int64_t Write(const void* Buffer, int64_t Count) override;
    // Empties the stream and marks it modified (not in bmRead).
    void Truncate();
    // Copies the blob into the stream (not a change).
    void ReadBlobData();
    // Copies the stream into the blob and sets the flag byte.
    void WriteBlobData();

    bool Modified() const { return FModified; }
    vcl::TBlobStreamMode Mode() const { return FMode; }
    // The blob the stream was loaded from or writes back to; none for a null
    // value, a detached stream, or a bmRead stream over a value whose blob
    // was never made (a reader copies the bytes and makes none).
    TBTBlob* Blob() const { return FBlob; }
    // The slot (flag byte) in the buffer the stream writes back to, or none.
    char* Slot() const { return FSlot; }

private:
    friend class TSybDataSet;
    void Detach();
    // Copies a value's bytes in (not a change).
    void ReadBytes(const char* Data, uint32_t Size);

    vcl::TBlobField* FField;
    TSybDataSet* FDataSet = nullptr;
    vcl::TBlobStreamMode FMode;
    TBTBlob* FBlob = nullptr;
    char* FSlot = nullptr;
    bool FModified = false;
    bool FLoading = false;
};

// The record store. See the top of this header for the layout and ownership.
class TSybDataSet : public vcl::TDataSet {
public:
    explicit TSybDataSet(vcl::TComponent* AOwner);
    ~TSybDataSet() override;

    // --- framework overrides ---------------------------------------------------
    // One step through the stored records (the filter is not consulted);
    // see FindFirst/FindNext. Restart goes to First/Last before the step.
    bool FindRecord(bool Restart, bool GoForward) override;
    // Stored records, or with a filter the records it accepts.
    int GetRecordCount() override;
    // A new TBTBlobStream; the caller owns it.
    vcl::TStream* CreateBlobStream(vcl::TField* Field, vcl::TBlobStreamMode Mode) override;
    // Zeroes the calculated area so every calculated field starts null.
    void ClearCalcFields(TRecordBuffer Buffer) override;
    // Detaches the field's open blob streams (the edit they belong to ended).
    void CloseBlob(vcl::TField* Field) override;

    // --- record store ----------------------------------------------------------
    // The field's slot (its flag byte) in Buffer; none for no buffer or a data
    // field whose number has no slot.
    char* GetFieldPointer(TRecordBuffer Buffer, const vcl::TField* Field) const {
        if (!Buffer || !Field) return nullptr;
        const int no = Field->FieldNo();
        if (no >= 1) {
            if (static_cast<size_t>(no) >= FFieldOffsets.size()) return nullptr;
            return Buffer + FFieldOffsets[static_cast<size_t>(no)];
        }
        return Buffer + FFieldOffsets[0] + Field->Offset();
    }
    // The buffer of the current state, or none.
    TRecordBuffer GetActiveRecordBuffer() {
        switch (State()) {
        case vcl::dsBrowse:
            return IsEmpty() ? nullptr : ActiveBuffer();
        case vcl::dsFilter:
            return FFilterBuffer;
        case vcl::dsEdit:
        case vcl::dsInsert:
        case vcl::dsNewValue:
        case vcl::dsCurValue:
            return ActiveBuffer();
        case vcl::dsCalcFields:
            return CalcBuffer();
        case vcl::dsOldValue:
            return FEditCopy ? FEditCopy : ActiveBuffer();
        default:
            return nullptr;
        }
    }
    // Whether the record in Buffer passes the filter (true when not filtered).
    bool FilterRecord(TRecordBuffer Buffer) { return !IsFiltered() || AcceptRecord(Buffer); }
    // vcl::EListError "List index out of bounds (%d)" outside the list.
    TBTFetchField* GetFetchField(int Index) const;
    int FetchFieldCount() const { return static_cast<int>(FFetchFields.size()); }
    // Frees the fetch fields, last first.
    void ClearFetchFields();
    // Lays out the record from the fetch fields and CalcFieldsSize. Raises
    // EDatabaseError naming the column for a negative length or a record above
    // 2 GiB; the previous layout then stays.
    void CreateBuffer();
    // Appends; the list owns the buffer from then on. The sorted flag stays.
    void AddRecord(TRecordBuffer Buffer);
    // Appends and clears the sorted flag.
    void _InternalAdd(TRecordBuffer Buffer);
    // Inserts at Position (negative counts as 0, the record count appends);
    // above the record count raises vcl::EListError and changes nothing.
    // Clears the sorted flag.
    void _InternalInsert(int Position, TRecordBuffer Buffer);
    // Frees the blobs Buffer's blob slots refer to, then the buffer
    // (FreeRecordBuffer). For stored records leaving the list.
    void _InternalFreeRecord(TRecordBuffer Buffer);

    // A record for the row decoder, initialised as InternalInitRecord leaves
    // it (zeros, record number -1), carved from the open result's slabs. The
    // store owns it until the result closes, whether it stays in the record
    // list or not: FreeRecordBuffer of it must release nothing (see
    // IsSlabRecord), and closing frees all of them at once. Records that
    // AllocRecordBuffer gives (inserted, posted) are freed one by one as before.
    TRecordBuffer NewStoredRecord();
    // NewStoredRecord appended to the record list (AddRecord); when the list
    // cannot take it, the slabs still own it.
    TRecordBuffer AppendStoredRecord();
    // Whether Buffer came from NewStoredRecord of the open result.
    bool IsSlabRecord(const char* Buffer) const;
    // Gives back the spare room of the record list, the blob table and the
    // last text block once a result is complete, so that what it keeps grows
    // with its rows only.
    void ReleaseSpareRoom();

    // Writes Value into Field's slot of Buffer: null clears the slot; texts
    // are cut to the field's size. A value that does not convert raises the
    // variant conversion error; a non-null value for a BCD or bytes field
    // raises EDatabaseError naming the field.
    void PopulateField(TRecordBuffer Buffer, vcl::TField* Field, const vcl::Variant& Value);
    // Writes the named fields (field-list syntax) of Buffer from a single
    // value (one field) or a one-dimensional variant array indexed from 0,
    // one element per field. Other fields keep their bytes.
    void PopulateRecord(TRecordBuffer Buffer, const std::string& FieldNames, const vcl::Variant& Values);

    // --- blobs -----------------------------------------------------------------
    // The blob a slot (flag byte pointer) refers to, or none.
    TBTBlob* GetSlotBlob(const char* Slot) const;
    TBTBlob* GetBlobByRef(uint32_t Ref) const;
    // A new empty blob owned by the store, its reference written into the
    // slot's data part; the flag byte is not changed.
    TBTBlob* NewSlotBlob(char* Slot);
    // Takes over Blob and writes its reference into the slot's data part; the
    // flag byte is not changed. For the row decoder.
    TBTBlob* StoreSlotBlob(char* Slot, std::unique_ptr<TBTBlob> Blob);
    // A new value of Size bytes (a copy of Data) owned by the store, its
    // reference written into the slot's data part; the flag byte is not
    // changed. Its TBTBlob is made on first use. For the row decoder.
    // A value above 2 GiB - 1 raises vcl::Exception naming its size. These
    // three raise EDatabaseError "Too many blob values in one result" when no
    // reference is left (the table's 2^31 - 1 entries, which given blobs and
    // values stored past 2 GiB of text take, are used up); the slot is then
    // unchanged and nothing is kept.
    void StoreSlotText(char* Slot, const char* Data, size_t Size);
    // The bytes of the value a slot (flag byte pointer) refers to, making no
    // blob: its blob's when made, else those the row decoder stored. They
    // stay valid until the store next changes (a move does not change it).
    // False, with no bytes, for a slot that refers to no live value.
    bool GetSlotBytes(const char* Slot, const char*& Data, size_t& Size) const;
    // Values alive in the store (made into blobs or not).
    int BlobCount() const;

    // --- layout and state ------------------------------------------------------
    int32_t DataSize() const { return FDataSize; }
    int32_t RecordInfoOffset() const { return FRecordInfoOffset; }
    // Bytes per record buffer (data + 8 + calculated area).
    int32_t GetRecordBufferSize() const { return FRecordSize; }
    // Entry FieldNo of the field offset table (0: the calculated area).
    int32_t FieldOffset(int FieldNo) const;
    int RecordListCount() const { return static_cast<int>(FRecords.size()); }
    // vcl::EListError outside the list.
    TRecordBuffer GetStoredRecord(int Position) const;
    int32_t CurrentIndex() const { return FCurrentIndex; }
    bool IsSorted() const { return FSorted; }
    const std::string& SortFields() const { return FSortFields; }
    bool AutoSort() const { return FAutoSort; }
    bool DoBinaryLocate() const { return FDoBinaryLocate; }
    void SetDoBinaryLocate(bool Value) { FDoBinaryLocate = Value; }

    // --- sorting -----------------------------------------------------------------
    // Field lists are names separated by ';' (blanks around a name ignored).
    // Sorting moves the stored records and keeps the position: after a sort the
    // dataset stands on the same position, which holds whichever record sorted
    // there. Nulls come first ascending, last descending. Pending edits are
    // posted first. Unknown names raise the framework's field-not-found error;
    // fields of other types than strings, numbers, dates and times, booleans,
    // BCD and bytes raise EDatabaseError "E_UNSUPPORTED_FIELD_TYPE".
    //
    // Sorts by SortFields with the options.
    void Sort(TBTCompareOptions Options);
    // Sorts by FieldNames with the options; SortFields stays.
    void SortOn(const std::string& FieldNames, TBTCompareOptions Options);
    // Sort with the options of the last sort.
    void SortDefault();
    // Keeps the list in SortFields order: sorts now (when open and not
    // already sorted that way) and re-positions every posted record.
    void SetAutoSort(bool Value);
    // On an open dataset checks the names, then sorts at once (a bad name
    // keeps the old text, field list and order); on a closed one the names
    // are checked at open, and a bad name there empties SortFields and fails
    // the open.
    void SetSortFieldNames(const std::string& Value);
    TBTCompareOptions SortOptions() const { return FSortOptions; }
    TBTCompareOptions KeyOptions() const { return FKeyOptions; }
    void SetKeyOptions(TBTCompareOptions Value) { FKeyOptions = Value; }
    const std::string& LastSortFieldNames() const { return FLastSortFieldNames; }

    // The record-info block of a buffer.
    int32_t GetRecordNumber(const char* Buffer) const {
        int32_t value;
        std::memcpy(&value, Buffer + FRecordInfoOffset, sizeof value);
        return value;
    }
    void SetRecordNumber(char* Buffer, int32_t Value) const {
        std::memcpy(Buffer + FRecordInfoOffset, &Value, sizeof Value);
    }
    vcl::TBookmarkFlag GetRecordFlag(const char* Buffer) const {
        return static_cast<vcl::TBookmarkFlag>(static_cast<uint8_t>(Buffer[FRecordInfoOffset + BookmarkFlagOffset]));
    }
    void SetRecordFlag(char* Buffer, vcl::TBookmarkFlag Value) const {
        Buffer[FRecordInfoOffset + BookmarkFlagOffset] = static_cast<char>(Value);
    }

protected:
    vcl::TGetResult GetRecord(TRecordBuffer Buffer, vcl::TGetMode GetMode, bool DoCheck) override;
    void InternalClose() override;
    void InternalFirst() override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalLast() override;
    void InternalOpen() override;
    bool IsCursorOpen() override { return FCursorOpen; }
    // A calculated slot is as wide as a data slot of the field's type
    // (GetFieldSize). Blob-reference types cannot be calculated: nothing would
    // own the blob.
    int CalcFieldDataSize(const vcl::TField* Field) const override;

    // Builds the sort field list from SortFields and sorts under AutoSort.
    void DoAfterOpen() override;

    // --- the edit cycle ------------------------------------------------------
    // Edit and Insert: the framework's step, then the edit copy.
    void InternalEdit() override;
    void InternalInsert() override;
    // Drops the edit copy and the blobs the edit wrote; the store is unchanged.
    void InternalCancel() override;
    // Writes the active buffer into the store. Edit: over the record at its
    // position. Insert: a new record in front of the record that was current
    // (first when there was none); append: last. Under AutoSort with sort
    // fields the record then moves to its place in sort order. The posted
    // record is the current one afterwards. An edit whose buffer names no
    // stored record raises vcl::EListError naming the position, before
    // anything is written; the edit goes on. Insert and append clear the
    // sorted flag, an edit does not.
    void InternalPost() override;
    // Stores a copy of a complete record buffer: appended with Append, else
    // inserted at the current index. The copy gets blob values of its own.
    // Not re-positioned under AutoSort; a pending edit is not touched.
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    // Ends an edit without storing it: frees the edit copy and the blobs the
    // edit wrote. For a descendant's InternalDelete (a record deleted while
    // it is edited).
    void ReleaseEditCopy();
    // Test knob: lowers the largest text position and the number of table
    // entries a blob reference can carry (2^31 - 1 each by default), so that
    // a test reaches the fallbacks past them with a few values.
    void SetBlobRefLimitsForTesting(uint32_t MaxTextPosition, uint32_t MaxTableEntries);
    // For tests: blobs made from decoded bytes since the result opened.
    int MadeBlobCountForTesting() const;

    // --- sorting and searching internals -------------------------------------
    using TFieldList = std::vector<vcl::TField*>;
    // Fills List with the named fields (see Sort); on an error it holds the
    // fields accepted before. Sets FCalcKey when one is calculated.
    void BuildFieldList(TFieldList& List, const std::string& FieldNames);
    void InternalSort(const TFieldList& Fields);
    // Sorts positions First..Last in place; stays inside them whatever the
    // comparison answers.
    void _InternalQuickSort(const TFieldList& Fields, int First, int Last);
    // Field by field, nulls first; no buffer compares equal. Descending is
    // not applied here.
    int32_t _InternalCompareRecords(const TFieldList& Fields, TRecordBuffer KeyBuffer, TRecordBuffer CompareBuffer,
                                    TBTCompareOptions Options);
    // With the sort options, ties by record number, reversed when descending.
    int32_t _InternalSortCompareRecords(const TFieldList& Fields, TRecordBuffer A, TRecordBuffer B);
    // The key against a stored record with the key options.
    int32_t _InternalKeyCompareRecords(const TFieldList& Fields, TRecordBuffer KeyBuffer, TRecordBuffer Record);
    // Moves the stored record at Position to its place in SortFields order
    // with the sort options (one linear scan); returns where it now stands
    // (Position itself when it stays or is outside the list).
    int Resort(int Position);
    // Searches positions First..Last of a list in sort order. Found and the
    // current index tell the result; with Nearest a missing key gives the
    // position it would be inserted at. Returns 0.
    int32_t _InternalBinarySearch(const TFieldList& Fields, int First, int Last, TRecordBuffer KeyBuffer,
                                  bool Nearest, bool& Found);
    // Scans the whole list from the start, past records the filter rejects.
    // Sets Found (never clears it) and the current index on a match; returns
    // the last comparison (0 when found, 1 when nothing was compared).
    int32_t _InternalSequentialSearch(const TFieldList& Fields, int First, int Last, TRecordBuffer KeyBuffer,
                                      bool Nearest, bool& Found);

    // Runs the statement and fills the store; nothing here.
    virtual void InternalExec() {}
    // Whether filtering is in force; false here.
    virtual bool IsFiltered() { return false; }

    // --- state (the query and the editing and sorting code work on it) -------
    std::vector<std::unique_ptr<TBTFetchField>> FFetchFields;
    TGrowArray<TRecordBuffer> FRecords;
    int32_t FCurrentIndex = -1;
    int32_t FDataSize = 0;
    int32_t FRecordInfoOffset = 0;
    int32_t FRecordSize = 0;
    // Entry 0: the calculated area; entry n: the slot of field number n.
    // Sized by the column count, so any number of columns fits.
    std::vector<int32_t> FFieldOffsets{0};
    bool FCursorOpen = false;
    TRecordBuffer FEditCopy = nullptr;
    TRecordBuffer FFilterBuffer = nullptr;

    // Sorting and searching state.
    std::string FSortFields;
    bool FAutoSort = false;
    bool FDoBinaryLocate = false;
    std::vector<vcl::TField*> FSortFieldList;
    TBTCompareOptions FSortOptions = 0;
    TBTCompareOptions FKeyOptions = 0;
    std::string FLastSortFieldNames;
    bool FSorted = false;
    bool FCalcKey = false;

private:
    friend class TBTFetchField;
    friend class TBTBlobStream;

    // Record-info block: record number (4), bookmark flag (1), reserved (3).
    static constexpr int32_t RecordInfoSize = 8;
    static constexpr int32_t BookmarkFlagOffset = 4;

    static bool IsBlobSlotType(vcl::TFieldType Type);
    // Records ahead of a walk's step that GetRecord asks the memory for.
    static constexpr int32_t PrefetchDistance = 8;
    void PrefetchAhead(int32_t Count) const;
    // GetRecord's next step with a filter in force: on to the next record
    // the filter accepts.
    vcl::TGetResult GetNextAccepted(TRecordBuffer Buffer);
    // GetRecord of every case but the next step.
    vcl::TGetResult GetRecordOf(TRecordBuffer Buffer, vcl::TGetMode GetMode, bool DoCheck);
    // The filter's verdict on Buffer, filtering known to be in force.
    bool AcceptRecord(TRecordBuffer Buffer);
    // Buffer becomes a copy of the stored record at the current index, as
    // GetRecord delivers it (record number, flag; no calculated fields yet).
    void CopyCurrentRecord(TRecordBuffer Buffer);
    // Bytes of the field's slot data part.
    int32_t SlotDataWidth(const vcl::TField* Field) const;
    void QuickSortRange(const TFieldList& Fields, int L, int R);
    void FreeBlobRef(uint32_t Ref);
    // The slot's value for a reader, making no blob: its blob when made,
    // else its bytes in the result's text blocks (good until the store next
    // changes). False when the slot refers to no live value.
    bool PeekSlotValue(const char* Slot, TBTBlob*& Blob, const char*& Data, uint32_t& Size) const;
    // The blob reference in the data part of the blob slot at Offset.
    static uint32_t SlotRef(const char* Buffer, int32_t Offset);
    // The slot's blob when the current edit wrote it, else none.
    TBTBlob* EditBlob(const char* Slot) const;
    // Takes over Blob as a value of the current edit, referred to by Slot.
    TBTBlob* AdoptEditBlob(char* Slot, std::unique_ptr<TBTBlob> Blob);
    // After a post: the values Posted no longer refers to (OldRefs: the
    // stored record's before, one per blob slot) and the edit's blobs it did
    // not take are freed; the rest are the record's.
    void SettleEditBlobs(const std::vector<uint32_t>& OldRefs, const char* Posted);
    void TakeEditCopy();
    void FreeAllBlobs();
    void RegisterStream(TBTBlobStream* Stream);
    void UnregisterStream(TBTBlobStream* Stream);
    // Detaches the live streams on Field (all streams without one).
    void DetachBlobStreams(const vcl::TField* Field = nullptr);

    // Every blob value of the open result and the bytes of those the decoder
    // stored (BlobTable.h). Blobs are made lazily by the const lookups.
    std::unique_ptr<TBlobTable> FBlobTable;
    // Offsets of the blob-type slots of the layout, from CreateBuffer.
    std::vector<int32_t> FBlobSlots;
    std::vector<TBTBlobStream*> FStreams;
    // Blobs written during the current edit or insert, owned by no stored
    // record yet.
    std::vector<uint32_t> FEditBlobs;
    // The decoded records of the open result (NewStoredRecord).
    std::unique_ptr<TRecordSlabs> FSlabs;
};

} // namespace SybDataSet
