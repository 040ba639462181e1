// Clients that misbehave on purpose: none of them may take the sandbox down or
// hold a slot for ever, and each case shows a second client still served.
// Deadlines are shortened on the command line so the cases stay quick.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "CtClient.h"
#include "WireClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Ends the process when a case hangs: a server that never answers must fail
// the case, not stall the suite.
class Watchdog {
public:
    explicit Watchdog(int seconds) {
        FThread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (FWake.wait_for(lock, std::chrono::seconds(seconds), [this] { return FDone; })) return;
            std::fprintf(stderr, "watchdog: the case did not end within %d s\n", seconds);
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FThread.join();
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};

TSandboxOptions With(std::vector<std::string> args) {
    TSandboxOptions o;
    o.ExtraArgs = std::move(args);
    return o;
}

// A second, well-behaved client gets its answer.
void ExpectServes(const TSandboxProcess& server) {
    CtClient client;
    ASSERT_TRUE(client.Connect(server.Address()));
    const auto o = client.Run("select 40 + 2");
    ASSERT_NE(o.First(CS_ROW_RESULT), nullptr);
    EXPECT_EQ(o.First(CS_ROW_RESULT)->rows[0][0], "42");
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

TEST(SandboxResilience, ALoginTrickledByteByByteEndsAtTheTotalDeadline) {
    Watchdog dog(30);
    TSandboxProcess server(With({"--login-timeout", "1"}));
    std::vector<uint8_t> packet = {0x02, 0x01, 0, 0, 0, 0, 0, 0};
    const auto record = LoginRecord("sa", "");
    packet.insert(packet.end(), record.begin(), record.end());
    packet[2] = static_cast<uint8_t>(packet.size() >> 8);
    packet[3] = static_cast<uint8_t>(packet.size());

    WireClient slow(server.Port());
    const auto start = Clock::now();
    bool closed = false;
    // One byte every 200 ms: each read is quick, the whole login would take minutes.
    for (size_t i = 0; i < packet.size() && SecondsSince(start) < 8; ++i) {
        if (!slow.Send({packet[i]}) || slow.ReadReply(200) == WireClient::Outcome::Closed) {
            closed = true;
            break;
        }
        if (i == 2) ExpectServes(server);
    }
    EXPECT_TRUE(closed) << "the trickled login still open after " << SecondsSince(start) << " s";
    EXPECT_LT(SecondsSince(start), 5);
    ExpectServes(server);
}
