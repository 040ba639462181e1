// Attaching a result-set query to its master and detaching it again.
#include <algorithm>

#include "components/SybConnect/Query.h"

namespace SybConnect {

namespace {

void RemoveFirst(std::vector<TSybQuery*>& list, TSybQuery* query) {
    auto it = std::find(list.begin(), list.end(), query);
    if (it != list.end()) list.erase(it);
}

} // namespace

// A query hears of its master's end only through the framework's free
// notification, whatever owns the two.
void TSybQuery::SetMaster(TSybQuery* Value) {
    if (Value == FMaster) return;
    if (FMaster) {
        if (FMaster->FResultSetQueries) RemoveFirst(*FMaster->FResultSetQueries, this);
        FMaster->RemoveFreeNotification(this);
    }
    FMaster = Value;
    if (Value) {
        Value->FreeNotification(this);
        if (Value->FResultSetQueries) Value->FResultSetQueries->push_back(this);
    }
}

void TSybQuery::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    SybDataSet::TSybDataSet::Notification(AComponent, Operation);
    if (Operation != vcl::opRemove || !AComponent) return;
    if (FMaster && AComponent == FMaster) {
        if (FMaster->HasState(vcl::csDestroying)) {
            // Its own parts may be gone already, its list with them: only forget it.
            FMaster->RemoveFreeNotification(this);
            FMaster = nullptr;
        } else {
            SetMaster(nullptr);
        }
    }
    if (AComponent == FConnectionInUse) FConnectionInUse = nullptr;
    if (AComponent == FExternalConnect) FExternalConnect = nullptr;
}

} // namespace SybConnect
