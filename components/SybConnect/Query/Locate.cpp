// Locate and Lookup over the in-memory record list.
#include <cstring>

#include "components/SybConnect.h"
#include "components/SybConnect/Query.h"

namespace SybConnect {

using namespace vcl;

namespace {

// Whether the key names lead the sort names, ending where a sort name ends:
// a key on NA must not ride on a sort by NAME.
bool LeadsSort(const std::string& Keys, const std::string& SortNames) {
    // An empty key never leads. With keys "NA" and sort names "NAME;ID" the prefix matches, but
    // the character after it is 'M', not ';', so the result is false; keys "NAME" give ';' there
    // and pass.
    if (Keys.empty() || SortNames.compare(0, Keys.size(), Keys) != 0) return false;
    return SortNames.size() == Keys.size() || SortNames[Keys.size()] == ';';
}

} // namespace

// Builds a key record from KeyValues, searches the record list for it, and leaves the match in
// FCurrentIndex. Found is set to the outcome, or to false when anything throws.
bool TSybQuery::LocateRecord(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                             bool /*SyncCursor*/) {
    // Only a single value or a one-dimensional array of values is accepted.
    if (KeyValues.ArrayDimCount() > 1) throw ESybQueryError("Variant array of values has invalid dimension count");
    bool found = false;
    try {
        // A pending edit is posted or cancelled before the position can move.
        CheckBrowseMode();
        CursorPosChanged();
        // Reset first, so options from an earlier locate do not carry over into this one.
        FKeyOptions = 0;
        if (Options & loCaseInsensitive) FKeyOptions |= SybDataSet::btcoSet(SybDataSet::btcoCaseInsensitive);
        if (Options & loPartialKey) FKeyOptions |= SybDataSet::btcoSet(SybDataSet::btcoPartialKey);

        TFieldList fields;
        BuildFieldList(fields, KeyFields);
        TRecordBuffer key = AllocRecordBuffer();
        try {
            PopulateRecord(key, KeyFields, KeyValues);
            // When FCalcKey is set, the key buffer's calculated fields are cleared and computed
            // again before any comparison reads them.
            if (FCalcKey) {
                ClearCalcFields(key);
                GetCalcFields(key);
            }
            DisableControls();
            try {
                const int last = RecordListCount() - 1;
                // Halving a list sorted with another case rule could step past
                // a record that matches.
                const bool sameCase =
                    SybDataSet::btcoIn(SybDataSet::btcoCaseInsensitive, FKeyOptions) ==
                    SybDataSet::btcoIn(SybDataSet::btcoCaseInsensitive, FSortOptions);
                // Halving is used only when the list is declared sorted, no filter hides records,
                // both sides use the same case rule, and the key names lead the sort names; in
                // every other case the whole list is read in order.
                if (FDoBinaryLocate && FDeclaredSorted && !IsFiltered() && sameCase &&
                    LeadsSort(KeyFields, FLastSortFieldNames)) {
                    _InternalBinarySearch(fields, 0, last, key, false, found);
                    // Among equal keys the first one is the match.
                    while (found && FCurrentIndex > 0 &&
                           _InternalKeyCompareRecords(fields, key, FRecords[static_cast<size_t>(FCurrentIndex - 1)]) == 0)
                        --FCurrentIndex;
                } else {
                    _InternalSequentialSearch(fields, 0, last, key, false, found);
                }
            } catch (...) {
                EnableControls();
                throw;
            }
            EnableControls();
        } catch (...) {
            FreeRecordBuffer(key);
            throw;
        }
        FreeRecordBuffer(key);
    } catch (...) {
        SetFound(false);
        throw;
    }
    // Set only after the key buffer is freed and controls are enabled again.
    SetFound(found);
    return found;
}

// Before-scroll runs on every call; the resync, which centres the window on the match, and
// after-scroll run only when a record was found.
bool TSybQuery::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    DoBeforeScroll();
    const bool found = LocateRecord(KeyFields, KeyValues, Options, true);
    if (found) {
        Resync(rmExact | rmCenter);
        DoAfterScroll();
    }
    return found;
}

// Returns Null when nothing matches. The bookmark is restored on every path, so the cursor ends
// where it began.
Variant TSybQuery::Lookup(const std::string& KeyFields, const Variant& KeyValues, const std::string& ResultFields) {
    Variant result = Variant::Null();
    const TBookmarkStr kept = GetBookmarkStr();
    try {
        if (LocateRecord(KeyFields, KeyValues, 0, false)) {
            TRecordBuffer scratch = AllocRecordBuffer();
            try {
                // The match is copied to scratch, so calculating fields there leaves the stored
                // record as it is.
                std::memcpy(scratch, FRecords[static_cast<size_t>(FCurrentIndex)],
                            static_cast<size_t>(GetRecordBufferSize()));
                const TDataSetState previous = SetTempState(dsCalcFields);
                try {
                    CalculateFields(scratch);
                    result = GetFieldValue(ResultFields);
                } catch (...) {
                    RestoreState(previous);
                    throw;
                }
                RestoreState(previous);
            } catch (...) {
                FreeRecordBuffer(scratch);
                throw;
            }
            FreeRecordBuffer(scratch);
        }
    } catch (...) {
        SetBookmarkStr(kept);
        throw;
    }
    SetBookmarkStr(kept);
    return result;
}

} // namespace SybConnect
