// The binding over FreeTDS's real CT-Library: the CS calls come from libct.so.4,
// the CT calls through the adapter (found in the library folder through the run
// path), the ones FreeTDS lacks from the adapter's stubs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "EntryPoints.h"
#include "binding/Ctpublic.h"
#include "vcl/System.h"

using namespace Ctpublic;

namespace {

// The CT entry points the adapter library itself supplies; the first test expects these to resolve
// into the adapter, not into libct.so.4.
const std::set<std::string> AdapterStubs = {
    "ct_debug",      "ct_br_column",    "ct_br_table",     "ct_dyndesc", "ct_getformat", "ct_keydata",
    "ct_getloginfo", "ct_setloginfo",   "ct_recvpassthru", "ct_sendpassthru", "ct_remote_pwd", "ct_wakeup",
    "ct_labels",     "ct_ds_lookup",    "ct_ds_dropobj",   "ct_ds_objinfo"};

// FreeTDS's own calls that the adapter wraps.
const std::set<std::string> AdapterWrappers = {"ct_diag"};

// Returns only the base name of the shared object that holds the address; with no '/', npos + 1 is
// 0 and the whole name is kept, and it returns an empty string when dladdr finds nothing, so
// comparisons fail instead of crashing.
std::string FileOf(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    const std::string path = info.dli_fname;
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

class BindingOverFreeTds : public testing::Test {
protected:
    void SetUp() override {
        // SAP's names come first; where they are installed this test is not about FreeTDS.
        if (void* sap = dlopen("libsybcs64.so", RTLD_LAZY)) {
            dlclose(sap);
            GTEST_SKIP() << "SAP Open Client is on the search path";
        }
        Cspublic::Initialization();
        Ctpublic::Initialization();
        ASSERT_TRUE(csDLLLoaded) << "libct.so.4 did not load";
        ASSERT_TRUE(ctDLLLoaded) << "libkestrel_freetds_ct.so did not load";
    }
    void TearDown() override { vcl::RunExitProcs(); }
};

TEST_F(BindingOverFreeTds, ResolvesAllSeventyEntryPoints) {
    // RTLD_NOLOAD returns a handle only if the binding's initialization already loaded the
    // library.
    void* freetds = dlopen("libct.so.4", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(freetds, nullptr) << "libct.so.4 is not loaded";
    for (const auto& [name, address] : CsEntryPoints()) {
        ASSERT_NE(address, nullptr) << name;
        // An equal address proves the binding bound this entry point straight to FreeTDS's symbol.
        EXPECT_EQ(address, dlsym(freetds, name.c_str())) << name;
    }
    for (const auto& [name, address] : CtEntryPoints()) {
        ASSERT_NE(address, nullptr) << name;
        // Stubs and wrapped calls must come from the adapter file; every other CT call must be
        // FreeTDS's own symbol.
        if (AdapterStubs.count(name) || AdapterWrappers.count(name)) {
            EXPECT_EQ(FileOf(address), "libkestrel_freetds_ct.so") << name;
        } else {
            EXPECT_EQ(address, dlsym(freetds, name.c_str())) << name << " should be FreeTDS's own";
        }
    }
    dlclose(freetds);
}

TEST_F(BindingOverFreeTds, CallsReachTheLibraryWithTheirSignatures) {
    CS_CONTEXT* context = nullptr;
    ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context), CS_SUCCEED);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(ct_init(context, CS_VERSION_100), CS_SUCCEED);

    CS_INT timeout = 7;
    EXPECT_EQ(ct_config(context, CS_SET, CS_LOGIN_TIMEOUT, &timeout, CS_UNUSED, nullptr), CS_SUCCEED);

    CS_CONNECTION* connection = nullptr;
    ASSERT_EQ(ct_con_alloc(context, &connection), CS_SUCCEED);
    char user[] = "kestrel";
    EXPECT_EQ(ct_con_props(connection, CS_SET, CS_USERNAME, user, CS_NULLTERM, nullptr), CS_SUCCEED);
    char readBack[64] = {};
    CS_INT length = 0;
    EXPECT_EQ(ct_con_props(connection, CS_GET, CS_USERNAME, readBack, sizeof readBack, &length), CS_SUCCEED);
    EXPECT_STREQ(readBack, "kestrel");

    // A date cracked by the CS-Library: 2000-02-29 12:34:56.500.
    CS_DATETIME value{36583, (12 * 3600 + 34 * 60 + 56) * 300 + 150};
    // value is 36583 days after 1900-01-01 and 13588950 three-hundredths of a second after
    // midnight, that is, 45296 s × 300 + 150, and 150/300 s gives the 500 ms checked below.
    CS_DATEREC rec{};
    ASSERT_EQ(cs_dt_crack(context, CS_DATETIME_TYPE, &value, &rec), CS_SUCCEED);
    EXPECT_EQ(rec.dateyear, 2000);
    EXPECT_EQ(rec.datemonth, 1); // from 0
    EXPECT_EQ(rec.datedmonth, 29);
    EXPECT_EQ(rec.datehour, 12);
    EXPECT_EQ(rec.dateminute, 34);
    EXPECT_EQ(rec.datesecond, 56);
    EXPECT_EQ(rec.datemsecond, 500);

    // The adapter's stubs fail cleanly.
    CS_LOGINFO* loginfo = reinterpret_cast<CS_LOGINFO*>(&length);
    // loginfo is first pointed at a non-null address, so the next check proves the stub writes
    // null.
    EXPECT_EQ(ct_getloginfo(connection, &loginfo), CS_FAIL);
    EXPECT_EQ(loginfo, nullptr);
    EXPECT_EQ(ct_debug(context, connection, CS_SET, 0, nullptr, CS_UNUSED), CS_FAIL);

    EXPECT_EQ(ct_con_drop(connection), CS_SUCCEED);
    EXPECT_EQ(ct_exit(context, CS_FORCE_EXIT), CS_SUCCEED);
    EXPECT_EQ(cs_ctx_drop(context), CS_SUCCEED);
}

// The adapter's ct_diag gives the connection a message callback of its own;
// the messages still reach the inline queue as FreeTDS keeps it.
TEST_F(BindingOverFreeTds, InlineDiagnosticsStillQueueTheClientMessages) {
    // A loopback port that nobody listens on.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binding the zeroed address picks a free loopback port, getsockname reads it back, and
    // closing the socket leaves nobody listening there, so the connect fails.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    close(probe);
    std::string server = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    CS_CONTEXT* context = nullptr;
    ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context), CS_SUCCEED);
    ASSERT_EQ(ct_init(context, CS_VERSION_100), CS_SUCCEED);
    CS_CONNECTION* connection = nullptr;
    ASSERT_EQ(ct_con_alloc(context, &connection), CS_SUCCEED);
    // CS_INIT switches the connection to inline diagnostics, which is where the adapter installs
    // its own client-message callback.
    ASSERT_EQ(ct_diag(connection, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);

    void* onConnection = nullptr;
    void* onContext = nullptr;
    // The connection and the context are queried separately; FileOf shows the connection's
    // callback lives in the adapter while the context keeps FreeTDS's.
    ASSERT_EQ(ct_callback(nullptr, connection, CS_GET, CS_CLIENTMSG_CB, &onConnection), CS_SUCCEED);
    ASSERT_EQ(ct_callback(context, nullptr, CS_GET, CS_CLIENTMSG_CB, &onContext), CS_SUCCEED);
    EXPECT_EQ(FileOf(onConnection), "libkestrel_freetds_ct.so");
    EXPECT_EQ(FileOf(onContext), "libct.so.4");

    EXPECT_EQ(ct_connect(connection, server.data(), CS_NULLTERM), CS_FAIL);
    CS_INT count = 0;
    ASSERT_EQ(ct_diag(connection, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &count), CS_SUCCEED);
    ASSERT_GE(count, 1);
    Cspublic::CS_CLIENTMSG message{};
    // Messages are numbered from 1, so this fetches the first message queued by the failed
    // connect.
    ASSERT_EQ(ct_diag(connection, CS_GET, CS_CLIENTMSG_TYPE, 1, &message), CS_SUCCEED);
    EXPECT_EQ(message.msgnumber, 20009);
    // Clears the queue before the connection is dropped.
    EXPECT_EQ(ct_diag(connection, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr), CS_SUCCEED);

    EXPECT_EQ(ct_con_drop(connection), CS_SUCCEED);
    EXPECT_EQ(ct_exit(context, CS_FORCE_EXIT), CS_SUCCEED);
    EXPECT_EQ(cs_ctx_drop(context), CS_SUCCEED);
}
