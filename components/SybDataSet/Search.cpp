// Key searches over the record list: binary (on a list in sort order) and
// sequential (honouring the filter).
#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

int32_t TSybDataSet::_InternalBinarySearch(const TFieldList& Fields, int First, int Last, TRecordBuffer KeyBuffer,
                                           bool Nearest, bool& Found) {
    Found = false;
    const int count = RecordListCount();
    if (count == 0) return 0;
    // A range outside the list is cut to it, so no read goes past its ends.
    if (First < 0) First = 0;
    if (Last > count - 1) Last = count - 1;
    const bool descending = btcoIn(btcoDescending, FSortOptions);
    for (;;) {
        int mid = First + (Last - First) / 2;
        if (First > Last) {
            // An empty range (First = Last + 1): the key belongs at First.
            if (Nearest) {
                Found = true;
                FCurrentIndex = First;
            }
            return 0;
        }
        int32_t c = _InternalKeyCompareRecords(Fields, KeyBuffer, FRecords[static_cast<size_t>(mid)]);
        Found = c == 0;
        if (First >= Last) {
            if (!Found && Nearest) {
                Found = true;
                // The sort order, not the key order, says which side.
                if ((descending ? -c : c) > 0) ++mid;
            }
            if (Found) FCurrentIndex = mid;
            return 0;
        }
        if (Found) {
            FCurrentIndex = mid;
            return 0;
        }
        if (descending) c = -c;
        if (c < 0)
            Last = mid - 1;
        else
            First = mid + 1;
    }
}

int32_t TSybDataSet::_InternalSequentialSearch(const TFieldList& Fields, int /*First*/, int /*Last*/,
                                               TRecordBuffer KeyBuffer, bool Nearest, bool& Found) {
    const bool filtered = IsFiltered();
    int32_t c = 1;
    for (int i = 0; i < RecordListCount(); ++i) {
        TRecordBuffer record = FRecords[static_cast<size_t>(i)];
        if (filtered && !FilterRecord(record)) continue;
        c = _InternalKeyCompareRecords(Fields, KeyBuffer, record);
        if (Nearest && FSorted && c < 0) c = 0;
        if (c == 0) {
            Found = true;
            FCurrentIndex = i;
            break;
        }
    }
    return c;
}

} // namespace SybDataSet
