// TDataSource: attaching to a dataset, following its state and passing its
// events to the links.
#include "vcl/DB/DataSource.h"

#include <algorithm>

#include "vcl/DB/DataSet.h"

namespace vcl {

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    Destroying();
    // Destruction never raises: links with a fixed source are let go too, and
    // a link hook that raises while being told does not stop the others.
    while (!FDataLinks.empty()) {
        TDataLink* link = FDataLinks.back();
        FDataLinks.pop_back();
        link->FDataSource = nullptr;
        try {
            link->UpdateState();
        } catch (...) {
        }
    }
    if (FDataSet) {
        TDataSet* dataSet = FDataSet;
        // The pointer is cleared before RemoveDataSource, so nothing called from there reaches the
        // dataset through this source.
        FDataSet = nullptr;
        try {
            dataSet->RemoveDataSource(this);
        } catch (...) {
        }
    }
}

bool TDataSource::IsLinkedTo(TDataSet* ADataSet) {
    // Walks from the dataset to its own DataSource, then to that source's dataset, and so on. If
    // source S is set to dataset D whose master source is S, the result is true. A chain that
    // loops without passing this source stops after 100000 steps with false.
    for (int guard = 0; ADataSet && guard < 100000; ++guard) {
        TDataSource* source = ADataSet->GetDataSource();
        if (!source) return false;
        if (source == this) return true;
        ADataSet = source->DataSet();
    }
    return false;
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) return;
    // The cycle check runs before anything is detached, so a raise leaves the old dataset
    // attached.
    if (ADataSet && IsLinkedTo(ADataSet)) DatabaseError("Circular datalinks are not allowed", this);
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = ADataSet;
    if (FDataSet) FDataSet->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // Nothing happens unless AutoEdit is set and the state is dsBrowse.
    if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

void TDataSource::DataSetDestroyed() noexcept {
    FDataSet = nullptr;
    // Whether the state changed is read before it is forced to dsInactive. OnStateChange fires
    // only if it did.
    const bool changed = FState != dsInactive;
    FState = dsInactive;
    // Every link, also when an earlier notice was cut short by a raising hook.
    const std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links) {
        // Links that left during an earlier notice are skipped.
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) == FDataLinks.end()) continue;
        try {
            link->UpdateState();
        } catch (...) {
        }
    }
    if (!changed || HasState(csDestroying) || !OnStateChange) return;
    try {
        OnStateChange(this);
    } catch (...) {
    }
}

void TDataSource::UpdateState() {
    // The state is derived: the dataset's state when a dataset is set and the source is enabled,
    // otherwise dsInactive. No event fires unless it differs from the stored state.
    const TDataSetState state = (FDataSet && FEnabled) ? FDataSet->State() : dsInactive;
    if (state == FState) return;
    const TDataSetState previous = FState;
    FState = state;
    // Links hear of the change before OnStateChange. Coming out of dsInactive also fires
    // OnDataChange with no field.
    NotifyDataLinks(deUpdateState, 0);
    if (HasState(csDestroying)) return;
    if (OnStateChange) OnStateChange(this);
    if (previous == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent Event, intptr_t Info) {
    // A link may leave while it is told; walk a copy and skip the leavers.
    const std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links)
        if (std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end()) link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
    // A state notice is not forwarded as it stands. It recomputes the source's own state, and
    // links hear of it only if that state changed.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    // While inactive, every other event is dropped. Otherwise links are told before the source's
    // own handlers.
    if (FState == dsInactive) return;
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        // For field changes, Info carries the changed TField pointer.
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* Link) {
    FDataLinks.push_back(Link);
    // Adding or removing a link makes the dataset recompute its buffer count. Removing a link that
    // is not present still triggers the recount.
    if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
    auto it = std::find(FDataLinks.begin(), FDataLinks.end(), Link);
    if (it != FDataLinks.end()) FDataLinks.erase(it);
    if (FDataSet) FDataSet->UpdateBufferCount();
}

} // namespace vcl
