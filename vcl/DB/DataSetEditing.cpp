// TDataSet: the edit cycle (edit, insert, append, post, cancel, delete).
#include "vcl/DB/DataSet.h"
#include "vcl/DB/Field.h"
#include "vcl/Variants.h"

namespace vcl {

void TDataSet::CheckCanModify() {
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
}

// Runs the descendant's hook with the cursor first placed on the active record. On an
// EDatabaseError, the handler picks the outcome: daFail rethrows (it is also the default if the
// handler leaves action unchanged), daAbort calls Abort, and any other answer loops to reposition
// the cursor and try the hook again. With no handler, the error propagates unchanged.
void TDataSet::CheckOperation(TOperation Operation, const TDataSetErrorEvent& ErrorEvent) {
    for (;;) {
        try {
            UpdateCursorPos();
            (this->*Operation)();
            return;
        } catch (EDatabaseError& E) {
            if (!ErrorEvent) throw;
            TDataAction action = daFail;
            ErrorEvent(this, E, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
            // daRetry: round again.
        }
    }
}

// Values pending in controls are flushed before deciding. An edit or insert is posted only when a
// field change set FModified; otherwise it is cancelled, so an untouched inserted row disappears.
// A key state is always posted.
void TDataSet::EndPendingEdit() {
    switch (FState) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (!IsEditMode(FState)) DatabaseError("Dataset not in edit or insert mode", this);
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
    InternalInitRecord(Buffer);
    ClearCalcFields(Buffer);
    SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) return;
    // An empty window has no record to edit, so the edit becomes an insert.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeEdit);
    CheckOperation(&TDataSet::DoInternalEdit, OnEditError);
    // Calculated fields are refreshed before links learn of dsEdit.
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    Fire(AfterEdit);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    DoBeforeScroll();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    const TBookmarkStr oldCurrent = GetBookmarkStr();
    // Example: with BufferCount 5, ActiveRecord 1 and the cursor on entry 4, the next lines raise
    // the cursor to 5. That is past the window, so it becomes -1 and the next UpdateCursorPos
    // repositions it.
    MoveBuffer(FRecordCount, FActiveRecord);
    // The buffer the cursor stands on moved up a row (or out of the window).
    if (FCurrentRecord >= FActiveRecord) {
        ++FCurrentRecord;
        if (FCurrentRecord >= FBufferCount) FCurrentRecord = -1;
    }
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    // An empty dataset marks the new row bfBOF. Otherwise the row carries the bookmark of the
    // record that was active before the insert, when there was one.
    if (FRecordCount == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else if (!oldCurrent.empty())
        SetBookmarkData(buffer, const_cast<char*>(oldCurrent.data()));
    // A full window does not grow; its last record has been pushed out.
    if (FRecordCount < FBufferCount) ++FRecordCount;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    // Append rebuilds the window from scratch. The new row sits in buffer 0, flagged bfEOF, and
    // GetPriorRecords then fills in the records before it from the cursor.
    ClearBuffers();
    TRecordBuffer buffer = FBuffers[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    // If OnNewRecord raises, the insert is abandoned: the state returns to browse and the window
    // is rebuilt before the error is rethrown.
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync(0);
        throw;
    }
    // Values assigned by OnNewRecord do not count as changes, so a CheckBrowseMode with no further
    // edits cancels the row.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    Fire(AfterInsert);
    DoAfterScroll();
}

void TDataSet::Post() {
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    Fire(BeforePost);
    CheckOperation(&TDataSet::DoInternalPost, OnPostError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterPost);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    Fire(BeforeCancel);
    const bool wasInsert = FState == dsInsert;
    // Cancelling an insert leaves the new row, so scroll events bracket it; cancelling an edit
    // stays on the same record.
    if (wasInsert) DoBeforeScroll();
    UpdateCursorPos();
    InternalCancel();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterCancel);
    if (wasInsert) DoAfterScroll();
}

void TDataSet::Delete() {
    CheckActive();
    // A pending insert or key has nothing stored to delete, so it is simply cancelled.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    Fire(BeforeDelete);
    DoBeforeScroll();
    CheckOperation(&TDataSet::DoInternalDelete, OnDeleteError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    Fire(AfterDelete);
    DoAfterScroll();
}

void TDataSet::ClearFields() {
    if (!IsEditMode(FState)) DatabaseError("Dataset not in edit or insert mode", this);
    DataEvent(deCheckBrowseMode, 0);
    FreeFieldBuffers();
    InternalInitRecord(ActiveBuffer());
    if (FState != dsSetKey) GetCalcFields(ActiveBuffer());
    DataEvent(deRecordChange, 0);
}

void TDataSet::SetFieldValues(const std::vector<Variant>& Values) {
    if (static_cast<int>(Values.size()) > FieldCount())
        DatabaseError("More fields specified than really exist", this);
    // Values go to fields by position; with fewer values than fields, the remaining fields keep
    // their initial values.
    for (size_t i = 0; i < Values.size(); ++i) (*FFields)[static_cast<int>(i)]->AssignValue(Values[i]);
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) {
    Insert();
    // If an assignment or the post fails, the new row is cancelled, leaving the dataset in browse
    // state before the error propagates.
    try {
        SetFieldValues(Values);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values) {
    Append();
    try {
        SetFieldValues(Values);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

} // namespace vcl
