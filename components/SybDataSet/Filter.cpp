// Filtering through OnFilterRecord, and counting with a filter.
#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

bool TSybDataSet::AcceptRecord(TRecordBuffer Buffer) {
    bool accept = true;
    // During OnFilterRecord, field reads use FFilterBuffer. The previous buffer and state are
    // restored on every path, so nested calls unwind correctly.
    const TDataSetState previous = SetTempState(dsFilter);
    TRecordBuffer previousBuffer = FFilterBuffer;
    FFilterBuffer = Buffer;
    try {
        if (FCalcKey) {
            ClearCalcFields(Buffer);
            GetCalcFields(Buffer);
        }
        // accept stays true when the set is not filtered or has no handler.
        if (Filtered() && OnFilterRecord()) OnFilterRecord()(this, accept);
    } catch (...) {
        FFilterBuffer = previousBuffer;
        RestoreState(previous);
        throw;
    }
    FFilterBuffer = previousBuffer;
    RestoreState(previous);
    return accept;
}

int TSybDataSet::GetRecordCount() {
    // With no filter, the list size is the count.
    if (!IsFiltered()) return RecordListCount();
    const TDataSetState previous = SetTempState(dsBrowse);
    const int32_t index = FCurrentIndex;
    TRecordBuffer buffer = nullptr;
    int count = 0;
    // Whatever the filter does, the state, the position and the buffer come
    // back as they were.
    auto restore = [&] {
        if (buffer) FreeRecordBuffer(buffer);
        FCurrentIndex = index;
        RestoreState(previous);
    };
    try {
        buffer = AllocRecordBuffer();
        // Walks every record from the start; each grOK from GetRecord is a record the filter
        // accepted.
        InternalFirst();
        while (GetRecord(buffer, gmNext, true) == grOK) ++count;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return count;
}

} // namespace SybDataSet
