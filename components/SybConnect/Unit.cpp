#include <vector>

#include "components/SybConnect.h"

namespace SybConnect {

void RegisterStreamClasses();
void UnregisterStreamClasses();

namespace {
bool Started = false;
}

void Initialization() {
    if (Started) return;
    Started = true;
    CTLibConnections = new vcl::TThreadList;
    RegisterStreamClasses();
}

// The libraries are released right after this unit ends: every live connection
// logs out now, while they are still there, and holds no library handle after.
// Each leaves the registry before it logs out, so that no OnDisconnect handler
// can log it in again (Connect refuses connections outside the registry); one a
// handler builds meanwhile is taken by the next round.
void Finalization() {
    Started = false; // the package's next start builds a new registry
    if (!CTLibConnections) return;
    UnregisterStreamClasses();
    for (;;) {
        std::vector<void*> live;
        {
            vcl::TThreadListLock list(*CTLibConnections);
            live = list->Items();
        }
        if (live.empty()) break;
        for (void* item : live) {
            {
                // An OnDisconnect handler may have destroyed one of the others.
                vcl::TThreadListLock list(*CTLibConnections);
                if (list->IndexOf(item) < 0) continue;
                list->Remove(item);
            }
            static_cast<TSybConnect*>(item)->ReleaseAtEnd();
        }
    }
    delete CTLibConnections;
    CTLibConnections = nullptr;
}

} // namespace SybConnect
