/*
 * A thread waits up to Seconds for the destructor to set FDone. If the time runs out, it prints
 * the suspect and calls _Exit(3), which skips destructors and atexit handlers.
 */
#include "tests/support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace TestSupport {

TWatchdog::TWatchdog(int Seconds, std::string Suspect) {
    FThread = std::thread([this, Seconds, Suspect = std::move(Suspect)] {
        std::unique_lock<std::mutex> lock(FMutex);
        // The predicate covers spurious wakeups and a notify that arrives before the wait starts.
        if (FWake.wait_for(lock, std::chrono::seconds(Seconds), [this] { return FDone; })) return;
        std::fprintf(stderr, "watchdog: the case did not end within %d s; %s\n", Seconds, Suspect.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    });
}

TWatchdog::~TWatchdog() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FDone = true;
    }
    FWake.notify_all();
    FThread.join();
}

} // namespace TestSupport
