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
void Finalization() {
    if (!CTLibConnections) return;
    UnregisterStreamClasses();
    std::vector<void*> live;
    {
        vcl::TThreadListLock list(*CTLibConnections);
        live = list->Items();
    }
    for (void* item : live) {
        {
            // An OnDisconnect handler may have destroyed one of the others.
            vcl::TThreadListLock list(*CTLibConnections);
            if (list->IndexOf(item) < 0) continue;
        }
        static_cast<TSybConnect*>(item)->ReleaseAtEnd();
    }
    delete CTLibConnections;
    CTLibConnections = nullptr;
}

} // namespace SybConnect
