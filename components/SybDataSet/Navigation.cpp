// Moving through the record list for the framework: GetRecord, the ends,
// FindRecord, and the buffer of each state.
#include <cstring>

#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

inline void TSybDataSet::CopyCurrentRecord(TRecordBuffer Buffer) {
    std::memcpy(Buffer, FRecords[static_cast<size_t>(FCurrentIndex)], static_cast<size_t>(FRecordSize));
    const TDataSetState state = State();
    SetRecordNumber(Buffer, state == dsBrowse || state == dsInactive ? FCurrentIndex + 1 : -1);
    SetRecordFlag(Buffer, bfCurrent);
}

inline void TSybDataSet::PrefetchAhead(int32_t Count) const {
    // A walk reads on in list order: ask for a record some steps ahead now.
    if (FCurrentIndex + PrefetchDistance < Count)
        __builtin_prefetch(FRecords[static_cast<size_t>(FCurrentIndex + PrefetchDistance)]);
}

TGetResult TSybDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    if (GetMode != gmNext) return GetRecordOf(Buffer, GetMode, DoCheck);
    if (IsFiltered()) return GetNextAccepted(Buffer);
    // A walk's step: the next stored record as it is.
    const int32_t count = RecordListCount();
    if (FCurrentIndex >= count - 1) return grEOF;
    ++FCurrentIndex;
    PrefetchAhead(count);
    CopyCurrentRecord(Buffer);
    GetCalcFields(Buffer);
    return grOK;
}

TGetResult TSybDataSet::GetNextAccepted(TRecordBuffer Buffer) {
    const int32_t count = RecordListCount();
    while (FCurrentIndex < count - 1) {
        ++FCurrentIndex;
        PrefetchAhead(count);
        CopyCurrentRecord(Buffer);
        if (AcceptRecord(Buffer)) {
            GetCalcFields(Buffer);
            return grOK;
        }
    }
    return grEOF;
}

TGetResult TSybDataSet::GetRecordOf(TRecordBuffer Buffer, TGetMode GetMode, bool /*DoCheck*/) {
    const int32_t count = RecordListCount();
    // Asked once per read, not per record.
    const bool filtered = IsFiltered();
    TGetResult result;
    bool accepted = true;
    do {
        switch (GetMode) {
        case gmCurrent:
            result = FCurrentIndex < count ? (FCurrentIndex < 0 ? grBOF : grOK) : grEOF;
            break;
        case gmNext:
            if (FCurrentIndex < count - 1) {
                ++FCurrentIndex;
                result = grOK;
            } else {
                result = grEOF;
            }
            break;
        case gmPrior:
            if (FCurrentIndex > 0) {
                --FCurrentIndex;
                result = grOK;
            } else {
                result = grBOF;
            }
            break;
        default:
            result = grError;
            break;
        }
        if (result != grOK) break;
        CopyCurrentRecord(Buffer);
        accepted = !filtered || AcceptRecord(Buffer);
        if (GetMode == gmCurrent && !accepted) result = grError;
        if (result == grOK && accepted) GetCalcFields(Buffer);
    } while (result == grOK && !accepted);
    return result;
}

void TSybDataSet::InternalFirst() { FCurrentIndex = -1; }

void TSybDataSet::InternalLast() { FCurrentIndex = RecordListCount(); }

bool TSybDataSet::FindRecord(bool Restart, bool GoForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    UpdateCursorPos();
    CursorPosChanged();
    if (Restart) {
        // First / Last leave the cursor on the last record they read into the
        // window; a restarted search starts from the end itself.
        if (GoForward) {
            First();
            InternalFirst();
        } else {
            Last();
            InternalLast();
        }
    }
    // One step, and past records the filter rejects: landing on one would
    // make the Resync below fail with "Record not found".
    const int32_t start = FCurrentIndex;
    const int32_t count = RecordListCount();
    const bool filtered = IsFiltered();
    bool moved = false;
    for (;;) {
        if (GoForward ? FCurrentIndex < count - 1 : FCurrentIndex > 0) {
            FCurrentIndex += GoForward ? 1 : -1;
        } else {
            break;
        }
        if (!filtered || AcceptRecord(FRecords[static_cast<size_t>(FCurrentIndex)])) {
            moved = true;
            break;
        }
    }
    if (!moved) FCurrentIndex = start;
    if (moved) {
        Resync(rmExact | rmCenter);
        SetFound(true);
    }
    const bool result = Found();
    if (result) DoAfterScroll();
    return result;
}

} // namespace SybDataSet
