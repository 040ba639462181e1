// Sorting the record list: field lists, the quicksort, the sort operations and
// re-positioning one posted record.
#include <algorithm>
#include <utility>

#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

namespace {

bool Sortable(TFieldType Type) {
    switch (Type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftAutoInc:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace

void TSybDataSet::BuildFieldList(TFieldList& List, const std::string& FieldNames) {
    List.clear();
    FCalcKey = false;
    int pos = 1;
    while (pos <= static_cast<int>(FieldNames.size())) {
        TField* field = FieldByName(ExtractFieldName(FieldNames, pos));
        const TFieldKind kind = field->FieldKind();
        if ((kind != fkData && kind != fkCalculated) || !Sortable(field->DataType()))
            DatabaseErrorFmt("E_UNSUPPORTED_FIELD_TYPE", {field->DisplayName()});
        List.push_back(field);
        if (kind == fkCalculated) FCalcKey = true;
    }
}

void TSybDataSet::_InternalQuickSort(const TFieldList& Fields, int First, int Last) {
    if (First < 0 || Last >= RecordListCount() || First >= Last) return;
    QuickSortRange(Fields, First, Last);
}

void TSybDataSet::QuickSortRange(const TFieldList& Fields, int L, int R) {
    // Bounded scans keep I and J inside L..R even when the comparison is not
    // a consistent order; with one, they never reach the bounds anyway. The
    // smaller part is sorted by recursion, the larger by the loop, so the
    // stack stays logarithmic whatever the data.
    while (L < R) {
        int I = L;
        int J = R;
        const TRecordBuffer P = FRecords[static_cast<size_t>(L + (R - L) / 2)];
        do {
            while (I < R && _InternalSortCompareRecords(Fields, FRecords[static_cast<size_t>(I)], P) < 0) ++I;
            while (J > L && _InternalSortCompareRecords(Fields, FRecords[static_cast<size_t>(J)], P) > 0) --J;
            if (I <= J) {
                std::swap(FRecords[static_cast<size_t>(I)], FRecords[static_cast<size_t>(J)]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            if (L < J) QuickSortRange(Fields, L, J);
            L = I;
        } else {
            if (I < R) QuickSortRange(Fields, I, R);
            R = J;
        }
    }
}

void TSybDataSet::InternalSort(const TFieldList& Fields) {
    if (!Active() || FRecords.empty() || Fields.empty()) return;
    // The framework's buffers are dropped below: an edit in progress is
    // posted (or cancelled when unchanged) first, as any move does.
    CheckBrowseMode();
    if (FRecords.empty()) return;
    const TBookmarkStr bookmark = GetBookmarkStr();
    try {
        _InternalQuickSort(Fields, 0, RecordListCount() - 1);
        SetBufListSize(0);
        try {
            SetBufListSize(BufferCount() + 1);
        } catch (...) {
            SetState(dsInactive);
            CloseCursor();
            throw;
        }
    } catch (...) {
        // Back to the position if the dataset is still open; the first error
        // is the one that counts.
        if (Active()) {
            try {
                SetBookmarkStr(bookmark);
            } catch (...) {
            }
        }
        throw;
    }
    SetBookmarkStr(bookmark);
    FSorted = true;
}

void TSybDataSet::Sort(TBTCompareOptions Options) {
    FSortOptions = Options;
    FLastSortFieldNames = FSortFields;
    InternalSort(FSortFieldList);
}

void TSybDataSet::SortOn(const std::string& FieldNames, TBTCompareOptions Options) {
    FSortOptions = Options;
    FLastSortFieldNames = FieldNames;
    TFieldList fields;
    BuildFieldList(fields, FieldNames);
    InternalSort(fields);
}

void TSybDataSet::SortDefault() { Sort(FSortOptions); }

void TSybDataSet::SetAutoSort(bool Value) {
    if (Value && Active() && (!FAutoSort || !FSorted || FLastSortFieldNames != FSortFields)) {
        // Takes effect before the sort, so that a failing sort still leaves
        // the new value as the property says.
        FAutoSort = Value;
        Sort(FSortOptions);
    }
    FAutoSort = Value;
}

void TSybDataSet::SetSortFieldNames(const std::string& Value) {
    if (IsCursorOpen()) {
        // Built aside: on a bad name the list keeps matching SortFields, so a
        // later post is not re-positioned by a half-built list.
        TFieldList fields;
        BuildFieldList(fields, Value);
        FSortFieldList = std::move(fields);
        FSortFields = Value;
        FSorted = false;
        SortDefault();
    } else {
        FSortFields = Value;
    }
}

void TSybDataSet::DoAfterOpen() {
    try {
        BuildFieldList(FSortFieldList, FSortFields);
    } catch (...) {
        FSortFields.clear();
        FSortFieldList.clear();
        throw;
    }
    if (FAutoSort) Sort(FSortOptions);
    TDataSet::DoAfterOpen();
}

int TSybDataSet::Resort(int Position) {
    const int n = RecordListCount();
    if (Position < 0 || Position >= n) return Position;
    const bool descending = btcoIn(btcoDescending, FSortOptions);
    TRecordBuffer record = FRecords[static_cast<size_t>(Position)];
    auto compare = [&](TRecordBuffer a, TRecordBuffer b) {
        const int32_t r = _InternalCompareRecords(FSortFieldList, a, b, FSortOptions);
        return descending ? -r : r;
    };
    bool forward;
    if (Position >= n - 1) {
        forward = false;
    } else if (Position <= 0) {
        forward = true;
    } else {
        const int32_t c = compare(record, FRecords[static_cast<size_t>(Position + 1)]);
        if (c == 0) return Position;
        forward = c > 0;
    }
    int target;
    if (forward) {
        int b = Position + 1;
        while (b < n && compare(record, FRecords[static_cast<size_t>(b)]) > 0) ++b;
        target = b - 1;
    } else {
        int b = Position - 1;
        while (b >= 0 && compare(FRecords[static_cast<size_t>(b)], record) > 0) --b;
        target = b + 1;
    }
    if (target == Position) return Position;
    // One move of the entries between, not an erase and an insert.
    if (target > Position)
        std::rotate(FRecords.begin() + Position, FRecords.begin() + Position + 1, FRecords.begin() + target + 1);
    else
        std::rotate(FRecords.begin() + target, FRecords.begin() + Position, FRecords.begin() + Position + 1);
    return target;
}

} // namespace SybDataSet
