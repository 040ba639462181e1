// TDataLink: one client's window onto a data source.
#include <algorithm>

#include "vcl/DB/DataSet.h"
#include "vcl/DB/DataSource.h"

namespace vcl {

TDataLink::~TDataLink() {
    if (!FDataSource) return;
    TDataSource* source = FDataSource;
    // FDataSource is cleared before removal, so callbacks made during RemoveDataLink see the link
    // as detached.
    FDataSource = nullptr;
    // Resizing the dataset's window may read records (and run OnCalcFields);
    // nothing it raises leaves a destructor.
    try {
        source->RemoveDataLink(this);
    } catch (...) {
    }
}

void TDataLink::SetDataSource(TDataSource* ADataSource) {
    if (ADataSource == FDataSource) return;
    // A fixed link raises an error for any change; assigning the same source is already a no-op
    // above.
    if (FDataSourceFixed) DatabaseError("DataSource cannot be changed", ADataSource);
    if (FDataSource) FDataSource->RemoveDataLink(this);
    FDataSource = ADataSource;
    // The link moves from the old source to the new one before the active and editing states are
    // recomputed.
    if (FDataSource) FDataSource->AddDataLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    UpdateState();
}

void TDataLink::UpdateState() {
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    // Editing requires both an edit-mode state and a link that is not read-only.
    SetEditing(FDataSource && IsEditMode(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value)
        UpdateRange();
    else
        FFirstRecord = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (Value == FEditing) return;
    FEditing = Value;
    EditingChanged();
}

void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    // The dataset's active record stays among this link's rows, and the rows
    // stay inside the dataset's window.
    const int active = ds->FActiveRecord;
    // Worked example with 10 records, BufferCount 4, active record 7 and first record 2:
    // min(2,6)=2, max(2,4)=4, min(4,7)=4, max(4,0)=4. The link then shows rows 4 to 7, with the
    // active record on row 3.
    FFirstRecord = std::min(FFirstRecord, std::max(0, ds->FRecordCount - FBufferCount));
    FFirstRecord = std::max(FFirstRecord, active - FBufferCount + 1);
    FFirstRecord = std::min(FFirstRecord, active);
    FFirstRecord = std::max(FFirstRecord, 0);
}

void TDataLink::SetBufferCount(int Value) {
    // Values below 1 become 1. The dataset is asked to resize its window only while the link is
    // active.
    if (Value < 1) Value = 1;
    if (Value == FBufferCount) return;
    FBufferCount = Value;
    if (FActive) {
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

int TDataLink::ActiveRecord() const {
    if (!FDataSource || FDataSource->State() == dsSetKey) return 0;
    return FDataSource->DataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
    if (!FDataSource || FDataSource->State() == dsSetKey) return;
    TDataSet* ds = FDataSource->DataSet();
    const int index = Value + FFirstRecord;
    // Only rows that hold records; anything else would point at a stale buffer.
    if (index >= 0 && index < std::max(ds->FRecordCount, 1)) ds->FActiveRecord = index;
}

int TDataLink::RecordCount() const {
    if (!FDataSource) return 0;
    // In dsSetKey the link always reports one row, the key buffer.
    if (FDataSource->State() == dsSetKey) return 1;
    return std::min(FDataSource->DataSet()->FRecordCount, FBufferCount);
}

bool TDataLink::Bof() const { return DataSet() ? DataSet()->Bof() : true; }

bool TDataLink::Eof() const { return DataSet() ? DataSet()->Eof() : true; }

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // The result tells whether editing actually began, not whether it was requested.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // FUpdating stops RecordChanged while UpdateData writes values back; it is reset on both a
    // normal return and an exception.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
    // State changes are handled even while the link is inactive; every other event is ignored
    // until the link is active.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(Event == deFieldChange ? reinterpret_cast<TField*>(Info) : nullptr);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (FDataSource->State() != dsSetKey) {
            // Info is the shift of the dataset's window. It is applied to the first record, the
            // result is clamped again, and count is how far the clamp moved it; that count is what
            // DataSetScrolled receives.
            const int before = FFirstRecord + static_cast<int>(Info);
            FFirstRecord = before;
            UpdateRange();
            count = FFirstRecord - before;
        }
        if (Event == deDataSetChange)
            DataSetChanged();
        else if (Event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField*>(Info));
        break;
    default:
        break;
    }
}

} // namespace vcl
