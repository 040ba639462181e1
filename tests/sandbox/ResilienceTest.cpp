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

TEST(SandboxResilience, ALoginOverTheConnectionLimitGetsAFailureItCanShow) {
    Watchdog dog(30);
    TSandboxProcess server(With({"--max-connections", "2"}));
    auto first = std::make_unique<WireClient>(server.Port());
    WireClient second(server.Port());
    ASSERT_TRUE(first->Login());
    ASSERT_TRUE(second.Login());

    {
        // On the wire: error 1601 and a LOGINACK with the failure status, then the end.
        WireClient third(server.Port());
        ASSERT_TRUE(third.SendPacket(0x02, LoginRecord("sa", "")));
        std::vector<uint8_t> reply;
        ASSERT_EQ(third.ReadReply(5000, &reply), WireClient::Outcome::Reply);
        bool message = false, failed = false;
        for (size_t i = 0; i + 6 < reply.size(); ++i) {
            if (reply[i] == 0xE5 && reply[i + 3] == 0x41 && reply[i + 4] == 0x06 && reply[i + 5] == 0) message = true;
            if (reply[i] == 0xAD && reply[i + 3] == 6) failed = true;
        }
        EXPECT_TRUE(message);
        EXPECT_TRUE(failed);
        EXPECT_EQ(third.ReadReply(5000), WireClient::Outcome::Closed);
    }
    {
        // Through the client library: the connect fails with the server's message.
        CtClient refused;
        EXPECT_FALSE(refused.Connect(server.Address()));
        bool shown = false;
        for (const CtMessage& m : refused.TakeMessages())
            if (m.number == 1601 && m.text.find("user connections") != std::string::npos) shown = true;
        EXPECT_TRUE(shown);
    }

    // A freed slot serves the next client.
    first.reset();
    bool served = false;
    for (const auto start = Clock::now(); !served && SecondsSince(start) < 10;) {
        CtClient next;
        if (next.Connect(server.Address())) {
            const auto o = next.Run("select 40 + 2");
            served = o.First(CS_ROW_RESULT) && o.First(CS_ROW_RESULT)->rows[0][0] == "42";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(served);
}

TEST(SandboxResilience, AClientThatNeverReadsLosesItsSessionAtTheSendTimeout) {
    Watchdog dog(40);
    TSandboxProcess server(With({"--max-connections", "2", "--send-timeout", "1"}));
    WireClient deaf(server.Port());
    ASSERT_TRUE(deaf.Login());
    // A million rows: far more than the socket buffers hold.
    ASSERT_TRUE(deaf.SendPacket(0x0F, LanguageToken("use kestrel_sample select a.n, b.label from many_rows a, many_rows b")));

    // Both slots serve again once the deaf client's session is ended.
    bool served = false;
    for (const auto start = Clock::now(); !served && SecondsSince(start) < 15;) {
        CtClient one, two;
        if (one.Connect(server.Address()) && two.Connect(server.Address())) {
            const auto a = one.Run("select 40 + 2");
            const auto b = two.Run("select 40 + 2");
            served = a.First(CS_ROW_RESULT) && b.First(CS_ROW_RESULT) && b.First(CS_ROW_RESULT)->rows[0][0] == "42";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    EXPECT_TRUE(served);
}

namespace {

// A waitfor with a second request already sent behind it.
void StartWaitWithRequestQueued(WireClient& c) {
    ASSERT_TRUE(c.Login());
    ASSERT_TRUE(c.SendPacket(0x0F, LanguageToken("waitfor delay '00:00:30'")));
    ASSERT_TRUE(c.SendPacket(0x0F, LanguageToken("select 1")));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace

TEST(SandboxResilience, AWaitForWithARequestQueuedBehindItHonoursAnAttention) {
    Watchdog dog(20);
    TSandboxProcess server;
    WireClient c(server.Port());
    StartWaitWithRequestQueued(c);
    ExpectServes(server);
    ASSERT_TRUE(c.SendPacket(0x06, {}));
    std::vector<uint8_t> reply;
    ASSERT_EQ(c.ReadReply(10000, &reply), WireClient::Outcome::Reply);
    ASSERT_GE(reply.size(), 9u);
    EXPECT_EQ(reply[reply.size() - 9], 0xFD);
    EXPECT_EQ(reply[reply.size() - 8] & 0x20, 0x20);  // DONE with ATTN
    // The session goes on.
    ASSERT_TRUE(c.SendPacket(0x0F, LanguageToken("select 2")));
    EXPECT_EQ(c.ReadReply(5000), WireClient::Outcome::Reply);
}

TEST(SandboxResilience, AWaitForWithARequestQueuedBehindItEndsOnAnOrderlyStop) {
    Watchdog dog(30);
    TSandboxProcess server;
    WireClient c(server.Port());
    StartWaitWithRequestQueued(c);
    ExpectServes(server);
    EXPECT_TRUE(server.Stop()) << "the sandbox had to be killed or did not exit cleanly";
}

namespace {

// 300 columns with 240-byte names: a format of about 75,000 bytes.
std::string WideSelect() {
    std::string sql = "select ";
    for (int k = 0; k < 300; ++k) {
        std::string name = "c" + std::to_string(k) + "_";
        name.resize(240, 'x');
        sql += (k ? ", " : "") + std::to_string(k) + " as " + name;
    }
    return sql;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(SandboxResilience, AFormatOver65535BytesIsSentWideOrRefusedNeverWithAWrappedLength) {
    Watchdog dog(30);
    TSandboxProcess server;
    const std::string sql = WideSelect();
    {
        // A client that asked for wide tables gets the wide row format, its
        // 32-bit length ending exactly where the row begins.
        WireClient wide(server.Port());
        auto login = LoginRecord("sa", "");
        std::vector<uint8_t> request(14, 0);
        request[13 - 59 / 8] = 1 << (59 % 8);
        const std::vector<uint8_t> response(14, 0);
        login.insert(login.end(), {0xE2, 32, 0, 1, 14});
        login.insert(login.end(), request.begin(), request.end());
        login.insert(login.end(), {2, 14});
        login.insert(login.end(), response.begin(), response.end());
        ASSERT_TRUE(wide.SendPacket(0x02, login));
        ASSERT_EQ(wide.ReadReply(5000), WireClient::Outcome::Reply);
        ASSERT_TRUE(wide.SendPacket(0x0F, LanguageToken(sql)));
        std::vector<uint8_t> reply;
        ASSERT_EQ(wide.ReadReply(10000, &reply), WireClient::Outcome::Reply);
        ASSERT_GT(reply.size(), 5u);
        ASSERT_EQ(reply[0], 0x61);
        const size_t length = U32At(reply, 1);
        EXPECT_GT(length, 65535u);
        ASSERT_GT(reply.size(), 5 + length);
        EXPECT_EQ(reply[5 + length], 0xD1);  // ROW
    }
    {
        // One that did not gets a clear error, and its session goes on.
        WireClient narrow(server.Port());
        ASSERT_TRUE(narrow.Login());
        ASSERT_TRUE(narrow.SendPacket(0x0F, LanguageToken(sql)));
        std::vector<uint8_t> reply;
        ASSERT_EQ(narrow.ReadReply(10000, &reply), WireClient::Outcome::Reply);
        ASSERT_GT(reply.size(), 7u);
        EXPECT_EQ(reply[0], 0xE5);
        EXPECT_EQ(U32At(reply, 3), 16003u);
        const std::string text(reply.begin(), reply.end());
        EXPECT_NE(text.find("more than the 65535"), std::string::npos);
        ASSERT_TRUE(narrow.SendPacket(0x0F, LanguageToken("select 2")));
        EXPECT_EQ(narrow.ReadReply(5000), WireClient::Outcome::Reply);
    }
    // FreeTDS asks for wide tables and reads the result whole.
    CtClient client;
    ASSERT_TRUE(client.Connect(server.Address()));
    const auto o = client.Run(sql);
    ASSERT_NE(o.First(CS_ROW_RESULT), nullptr);
    const CtResult& r = *o.First(CS_ROW_RESULT);
    ASSERT_EQ(r.columns.size(), 300u);
    EXPECT_EQ(r.columns[299].name.substr(0, 5), "c299_");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][299], "299");
}

namespace {

std::string NestedConverts(int levels) {
    std::string sql = "select ";
    for (int k = 0; k < levels; ++k) sql += "convert(int, ";
    sql += "7";
    sql += std::string(static_cast<size_t>(levels), ')');
    return sql;
}

}  // namespace

TEST(SandboxResilience, DeepNestingIsRefusedAndLongWorkHonoursAnAttention) {
    Watchdog dog(30);
    TSandboxProcess server;
    CtClient client;
    ASSERT_TRUE(client.Connect(server.Address()));
    {
        const auto o = client.Run(NestedConverts(20000));
        EXPECT_TRUE(o.HasMessage(191));
        EXPECT_EQ(o.First(CS_ROW_RESULT), nullptr);
    }
    {
        // The same inside exec(): the text is checked before it runs.
        const auto o = client.Run("exec ('" + NestedConverts(20000) + "')");
        EXPECT_TRUE(o.HasMessage(191));
        EXPECT_EQ(o.First(CS_ROW_RESULT), nullptr);
    }
    {
        const auto o = client.Run(NestedConverts(30));
        ASSERT_NE(o.First(CS_ROW_RESULT), nullptr);
        EXPECT_EQ(o.First(CS_ROW_RESULT)->rows[0][0], "7");
    }

    // A statement that would run for hours stops at the attention.
    WireClient c(server.Port());
    ASSERT_TRUE(c.Login());
    ASSERT_TRUE(c.SendPacket(0x0F, LanguageToken("use kestrel_sample select count(*) from many_rows a, many_rows b, many_rows c")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ExpectServes(server);
    ASSERT_TRUE(c.SendPacket(0x06, {}));
    std::vector<uint8_t> reply;
    ASSERT_EQ(c.ReadReply(10000, &reply), WireClient::Outcome::Reply);
    ASSERT_GE(reply.size(), 9u);
    EXPECT_EQ(reply[reply.size() - 9], 0xFD);
    EXPECT_EQ(reply[reply.size() - 8] & 0x20, 0x20);  // DONE with ATTN
    EXPECT_EQ(client.Run("select 40 + 2").First(CS_ROW_RESULT)->rows[0][0], "42");
}
