// Timeouts end the call: a login to a server that accepts and never answers
// fails once LoginTimeout has passed, a command on a server that stops
// answering fails once CommandTimeout has passed, and in both cases nothing is
// left behind and the next login works. The time limits only tell "it ended"
// from "it hung"; the watchdog catches a call that never returns.
#include "tests/integration/Fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace Integration {
namespace {

using Clock = std::chrono::steady_clock;

class TimeoutTest : public IntegrationTest {};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A loopback listener that never accepts: the kernel completes the handshake
// and the peer waits for an answer that never comes.
class TSilentListener {
public:
    TSilentListener() {
        FSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(FSocket, 8) != 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot open the silent listener");
        FPort = ntohs(address.sin_port);
    }
    ~TSilentListener() { close(FSocket); }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;
    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

private:
    int FSocket = -1;
    int FPort = 0;
};

// What fn raised (empty: nothing) and how long it took.
struct TOutcome {
    std::string Message;
    double Seconds;
};

// Ended by a 2-second timeout, not by the 20-second statement or a hang; the
// margin holds on a loaded machine under the sanitizers.
constexpr double EndedByTheTimeout = 10.0;

TOutcome Timed(const std::function<void()>& fn) {
    const auto start = Clock::now();
    std::string message;
    try {
        fn();
    } catch (const std::exception& e) {
        message = e.what();
    }
    return {message, std::chrono::duration<double>(Clock::now() - start).count()};
}

TEST_F(TimeoutTest, ALoginNobodyAnswersEndsAfterLoginTimeoutAndTheNextLoginWorks) {
    TSilentListener silent;
    struct TCase {
        const char* Name;
        std::function<std::string()> Address; // where the login goes
        std::function<void()> After;          // undoes the silence
    };
    const std::vector<TCase> cases = {
        {"silent listener", [&] { return silent.Address(); }, [] {}},
        {"frozen server",
         [&] {
             Server->Pause();
             return Server->Address();
         },
         [&] { Server->Resume(); }},
    };
    const int socketsBefore = OpenSockets();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Conn->SetServerName(c.Address());
        Conn->SetLoginTimeout(2);
        const TOutcome failed = Timed([&] { Conn->Connect(); });
        EXPECT_TRUE(Contains(failed.Message, "timed out")) << failed.Message;
        EXPECT_LT(failed.Seconds, EndedByTheTimeout);
        EXPECT_FALSE(Conn->GetConnected());
        EXPECT_EQ(Conn->GetConnection(), nullptr);
        EXPECT_EQ(Conn->GetContext(), nullptr);
        EXPECT_EQ(OpenSockets(), socketsBefore);
        c.After();

        Conn->SetServerName(Server->Address());
        EXPECT_EQ(Select("select 1"), (std::vector<TRow>{{"1"}}));
        Conn->Disconnect();
        EXPECT_EQ(OpenSockets(), socketsBefore);
    }
}

TEST_F(TimeoutTest, ACommandOverCommandTimeoutFailsReleasesTheLoginAndTheNextOneWorks) {
    struct TCase {
        const char* Name;
        bool SetWhileConnected;
        std::function<void()> Silence;
        std::function<void()> After;
    };
    const std::vector<TCase> cases = {
        {"slow statement, timeout set before login", false, [] {}, [] {}},
        {"slow statement, timeout set while connected", true, [] {}, [] {}},
        {"frozen server", false, [&] { Server->Pause(); }, [&] { Server->Resume(); }},
    };
    const int socketsBefore = OpenSockets();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int disconnects = 0;
        Conn->SetOnDisconnect([&](vcl::TObject*) { ++disconnects; });
        if (!c.SetWhileConnected) Conn->SetCommandTimeout(2);
        Conn->Connect();
        if (c.SetWhileConnected) Conn->SetCommandTimeout(2);
        EXPECT_EQ(Select("select 1"), (std::vector<TRow>{{"1"}}));

        c.Silence();
        TSybQuery* q = NewQuery("waitfor delay '00:00:20' select 2");
        const TOutcome failed = Timed([&] { q->Open(); });
        EXPECT_TRUE(Contains(failed.Message, "timed out")) << failed.Message;
        EXPECT_LT(failed.Seconds, EndedByTheTimeout);
        EXPECT_FALSE(q->Active());
        EXPECT_FALSE(Conn->GetConnected());
        EXPECT_EQ(Conn->GetConnection(), nullptr);
        EXPECT_EQ(disconnects, 0);
        c.After();

        Conn->Reconnect();
        EXPECT_EQ(Select("select 3"), (std::vector<TRow>{{"3"}}));
        Conn->Disconnect();
        Conn->SetCommandTimeout(0);
        EXPECT_EQ(OpenSockets(), socketsBefore);
    }
}

} // namespace
} // namespace Integration
