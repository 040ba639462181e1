// TDataSet: the record-buffer window and moving through the data.
#include <algorithm>

#include "vcl/DB/DataSet.h"
#include "vcl/DB/DataSource.h"
#include "vcl/DB/Field.h"

namespace vcl {

namespace {

// Runs Final after Body whether or not Body raised, like try/finally: an
// exception from Final replaces the one in flight.
template <typename Body, typename Final>
void TryFinally(Body body, Final final) {
    try {
        body();
    } catch (...) {
        final();
        throw;
    }
    final();
}

} // namespace

void TDataSet::SetBufListSize(int Value) {
    // A negative Value counts as zero.
    const size_t wanted = static_cast<size_t>(std::max(Value, 0));
    if (wanted > FBuffers.size()) {
        // Reserving first means the final insert cannot reallocate. Once every buffer is
        // allocated, none can be lost to a failing insert.
        FBuffers.reserve(wanted);
        std::vector<TRecordBuffer> added;
        added.reserve(wanted - FBuffers.size());
        // New buffers collect in a side list. If an allocation raises, the ones already made are
        // freed and FBuffers keeps its old size.
        try {
            while (FBuffers.size() + added.size() < wanted) added.push_back(AllocRecordBuffer());
        } catch (...) {
            for (TRecordBuffer& b : added) FreeRecordBuffer(b);
            throw;
        }
        FBuffers.insert(FBuffers.end(), added.begin(), added.end());
    } else {
        // Shrinking frees buffers from the back.
        while (FBuffers.size() > wanted) {
            TRecordBuffer b = FBuffers.back();
            FBuffers.pop_back();
            FreeRecordBuffer(b);
        }
    }
}

void TDataSet::SetBufferCount(int Value) {
    if (Value == FBufferCount) return;
    // Values below 1 become 1, after the equality test above.
    if (Value < 1) Value = 1;
    if (FRecordCount > Value) {
        // Keep the active record inside the smaller window: the rows before it
        // drop out first, then the rows after it.
        int delta = std::max(0, FActiveRecord - Value + 1);
        if (delta > 0) {
            std::rotate(FBuffers.begin(), FBuffers.begin() + delta, FBuffers.end());
            FActiveRecord -= delta;
            // A current record that was rotated out becomes -1, meaning none.
            FCurrentRecord = FCurrentRecord >= delta ? FCurrentRecord - delta : -1;
            FRecordCount -= delta;
            for (TDataSource* source : FDataSources)
                for (TDataLink* link : source->FDataLinks) link->FFirstRecord = std::max(0, link->FFirstRecord - delta);
        }
        // Rows past the new window are cut. In the example, 5 rows become 3.
        if (FRecordCount > Value) {
            if (FCurrentRecord >= Value) FCurrentRecord = -1;
            FRecordCount = Value;
        }
    }
    // FBuffers holds one buffer beyond the window. Fetches land in that buffer before it is moved
    // into the window.
    SetBufListSize(Value + 1);
    FBufferCount = Value;
    // Refills toward both ends, up to the new size, then lets each active link recompute its
    // range.
    GetNextRecords();
    GetPriorRecords();
    for (TDataSource* source : FDataSources)
        for (TDataLink* link : source->FDataLinks)
            if (link->Active()) link->UpdateRange();
}

// An empty window, with both BOF and EOF set and no current record.
void TDataSet::ClearBuffers() {
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
}

// A window holding exactly one row, row 0, which is both active and current.
void TDataSet::ActivateBuffers() {
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

// The buffer at CurIndex ends at NewIndex, and those in between shift one place toward CurIndex.
void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    auto first = FBuffers.begin();
    // A window of one record and its spare: the two change places.
    if (CurIndex - NewIndex == 1 || NewIndex - CurIndex == 1) {
        std::swap(first[CurIndex], first[NewIndex]);
        return;
    }
    // With indexes 0 and 3, [a,b,c,d] becomes [b,c,d,a]. With indexes 3 and 0, it becomes
    // [d,a,b,c].
    if (CurIndex < NewIndex)
        std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
    else
        std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
}

// Places the underlying cursor by the buffer's bookmark flag. Stored records are sought directly;
// BOF and EOF markers send it to the first or last record. Any other flag only updates
// FCurrentRecord.
void TDataSet::MoveCursorTo(int Index) {
    TRecordBuffer buffer = FBuffers[static_cast<size_t>(Index)];
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
        InternalSetToRecord(buffer);
        break;
    case bfBOF:
        InternalFirst();
        break;
    case bfEOF:
        InternalLast();
        break;
    }
    FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos() {
    // An empty window has nothing to point the cursor at, so nothing happens.
    if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord() { return FetchNextRecord(); }

// GetNextRecord's body, inlined into MoveBy's steps: a walk takes it per record.
inline bool TDataSet::FetchNextRecord() {
    TGetMode mode = gmNext;
    if (FRecordCount > 0) {
        // The cursor is moved to the window's last row first, so the fetch continues from there.
        SetCurrentRecord(FRecordCount - 1);
        // While inserting, if the last row is the active row and carries bfCurrent, the record
        // under the cursor is read again with gmCurrent instead of advancing.
        if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    // On failure the window is left as it was. CursorPosChanged runs, and false is returned.
    if (GetRecord(TempBuffer(), mode, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    // After a fetch, an empty window becomes a window of one row. A window that is not full grows
    // by one. A full window drops its first row: the buffer after the last row becomes the new
    // last row, and old row 0 moves to the spare slot.
    if (FRecordCount == 0)
        ActivateBuffers();
    else if (FRecordCount < FBufferCount)
        ++FRecordCount;
    else if (FRecordCount == 1)
        std::swap(FBuffers[0], FBuffers[1]);
    else
        MoveBuffer(0, FRecordCount);
    FCurrentRecord = FRecordCount - 1;
    return true;
}

bool TDataSet::GetPriorRecord() {
    // Fetches the record before row 0 by positioning the cursor there.
    if (FRecordCount > 0) SetCurrentRecord(0);
    if (GetRecord(TempBuffer(), gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        ActivateBuffers();
    } else {
        // The buffer after the window moves to row 0, and the other rows shift down one. In a full
        // window the old last row falls into the spare slot.
        MoveBuffer(FRecordCount, 0);
        if (FRecordCount < FBufferCount) {
            ++FRecordCount;
            // The active row index rises with the count, so it keeps naming the same record.
            ++FActiveRecord;
        }
    }
    FCurrentRecord = 0;
    return true;
}

int TDataSet::GetNextRecords() {
    int count = 0;
    while (FRecordCount < FBufferCount && GetNextRecord()) ++count;
    return count;
}

int TDataSet::GetPriorRecords() {
    int count = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord()) ++count;
    return count;
}

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    // The window is emptied before InternalFirst, so the fetches below rebuild it from the start.
    ClearBuffers();
    TryFinally(
        [&] {
            InternalFirst();
            GetNextRecord();
            GetNextRecords();
        },
        [&] {
            // BOF is set and the change events fire even if fetching raised.
            FBOF = true;
            DataEvent(deDataSetChange, 0);
            DoAfterScroll();
        });
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    TryFinally(
        [&] {
            InternalLast();
            GetPriorRecord();
            GetPriorRecords();
        },
        [&] {
            // EOF is set and the change events fire even if fetching raised.
            FEOF = true;
            DataEvent(deDataSetChange, 0);
            DoAfterScroll();
        });
}

// MoveBy(1), what a walk does per record: the loop below for one step.
int TDataSet::StepForward() {
    // At EOF, no scroll events fire and the result is 0.
    if (FEOF) return 0;
    FBOF = false;
    int shift = 0;
    bool moved = true;
    try {
        // Moving inside the window needs no fetch.
        if (FActiveRecord < FRecordCount - 1) {
            ++FActiveRecord;
        } else {
            // Fullness is read before the fetch. Only a full window shifts its rows up, which is
            // reported as a scroll of -1.
            const bool full = FRecordCount >= FBufferCount;
            if (FetchNextRecord()) {
                if (full) shift = -1;
                FActiveRecord = FRecordCount - 1;
            } else {
                FEOF = true;
                moved = false;
            }
        }
    } catch (...) {
        // The scroll notice and the after-scroll step also run when the fetch raises.
        MoveEvent(deDataSetScroll, shift);
        AfterScrollStep();
        throw;
    }
    MoveEvent(deDataSetScroll, shift);
    AfterScrollStep();
    return moved ? 1 : 0;
}

int TDataSet::MoveBy(int Distance) {
    // CheckBrowseMode and DoBeforeScroll, their calls skipped where they
    // would do nothing.
    CheckActive();
    MoveEvent(deCheckBrowseMode, 0);
    if (FState == dsEdit || FState == dsInsert || FState == dsSetKey) EndPendingEdit();
    BeforeScrollStep();
    // A step of exactly 1 takes the single-record path. Every other distance, including 0 and
    // negative ones, goes through MoveSteps.
    return Distance == 1 ? StepForward() : MoveSteps(Distance);
}

// MoveBy past its first steps.
int TDataSet::MoveSteps(int Distance) {
    int result = 0;
    // Zero distance, or moving toward an edge already reached, returns 0 without clearing flags or
    // firing scroll events.
    if (Distance == 0 || (Distance > 0 && FEOF) || (Distance < 0 && FBOF)) return 0;
    FBOF = false;
    FEOF = false;
    int shift = 0;
    TryFinally(
        [&] {
            while (Distance > 0) {
                if (FActiveRecord < FRecordCount - 1) {
                    ++FActiveRecord;
                } else {
                    const bool full = FRecordCount >= FBufferCount;
                    if (!FetchNextRecord()) {
                        FEOF = true;
                        break;
                    }
                    // Each fetch into a full window shifts rows up one place, and shift records
                    // the total. With BufferCount 3, a full window, active row 2 and Distance 2,
                    // both fetches succeed: shift ends at -2, the active row stays 2, and 2 is
                    // returned.
                    if (full) --shift;
                    FActiveRecord = FRecordCount - 1;
                }
                --Distance;
                ++result;
            }
            while (Distance < 0) {
                if (FActiveRecord > 0) {
                    --FActiveRecord;
                } else {
                    const bool full = FRecordCount >= FBufferCount;
                    // A failed fetch sets BOF and stops. The result then counts only the steps
                    // taken, negated for backward moves.
                    if (!GetPriorRecord()) {
                        FBOF = true;
                        break;
                    }
                    if (full) ++shift;
                    FActiveRecord = 0;
                }
                ++Distance;
                --result;
            }
        },
        [&] {
            // The accumulated shift goes out once, even when a fetch raised partway through.
            DataEvent(deDataSetScroll, shift);
            DoAfterScroll();
        });
    return result;
}

void TDataSet::Resync(TResyncMode Mode) {
    if (FBuffers.empty()) DatabaseError("Cannot perform this operation on a closed dataset", this);
    // Mode is a bit set. An exact resync first marks the cursor position as stale, then raises
    // "Record not found" if the current record cannot be read again.
    if (Mode & rmExact) {
        CursorPosChanged();
        if (GetRecord(TempBuffer(), gmCurrent, true) != grOK) DatabaseError("Record not found", this);
    } else if (GetRecord(TempBuffer(), gmCurrent, false) != grOK && GetRecord(TempBuffer(), gmNext, false) != grOK &&
               GetRecord(TempBuffer(), gmPrior, false) != grOK) {
        // When no current, next or prior record can be read, the window is emptied and a
        // dataset-change event is sent.
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The count is how many rows to load before the found record. Centred mode uses the middle
    // row, for example 2 when BufferCount is 5. Otherwise it keeps the old active row.
    int count = (Mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    // The freshly read record, sitting just after the window, becomes row 0. ActivateBuffers then
    // makes it the window's only row.
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    TryFinally(
        [&] {
            while (count > 0 && GetPriorRecord()) --count;
            GetNextRecords();
            GetPriorRecords();
        },
        [&] { DataEvent(deDataSetChange, 0); });
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    Fire(BeforeRefresh);
    // The cursor is put on the active record before InternalRefresh. Resync(0), which is neither
    // exact nor centred, then rebuilds the window around that record.
    UpdateCursorPos();
    InternalRefresh();
    Resync(0);
    Fire(AfterRefresh);
}

} // namespace vcl
