// Ends the test process when a case runs longer than its limit, so that a hang
// is reported as one (with what was likely hanging) instead of CTest's timeout.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

class TWatchdog {
public:
    // Suspect: what hangs when the limit passes, for the message.
    TWatchdog(int Seconds, std::string Suspect);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};

} // namespace TestSupport
