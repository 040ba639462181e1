// Drives the scripted Open Client through its exported C entry points, the way
// the binding's callers do, and checks what the control API reports.
#include "tests/fakeoc/Exports.h"
#include "tests/fakeoc/FakeOC.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Counts heap allocations, to show that serving generated rows allocates nothing per row.
namespace {
// Bumped by every call to the replaced global operator new and operator new[].
std::atomic<long> Allocations{0};
// A zero-byte request is turned into malloc(1), because operator new must return a distinct
// non-null pointer. Failure throws std::bad_alloc, as the standard requires.
void* Allocate(std::size_t n) {
    ++Allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace
// Replacing the global operators routes default allocations through the counter. Every delete
// form, sized ones included, must use std::free, because the memory comes from std::malloc.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace B = Cstypes;
using Cspublic::CS_CLIENTMSG;
using Cspublic::CS_SERVERMSG;

// The C entry points take char* parameters, so string literals are passed through this cast.
char* Text(const char* s) { return const_cast<char*>(s); }

class FakeOCTest : public ::testing::Test {
protected:
    // Resetting on both sides gives each test fresh counters, handle ids starting at #1, no
    // scripts and no queued results.
    void SetUp() override { FakeOC::Reset(); }
    void TearDown() override { FakeOC::Reset(); }

    // Context, connection with inline diagnostics, logged in to SRV.
    void Login() {
        // ASSERT_* inside a void helper only returns from the helper; the calling test goes on
        // running.
        ASSERT_EQ(cs_ctx_alloc(B::CS_VERSION_100, &ctx), B::CS_SUCCEED);
        ASSERT_EQ(ct_init(ctx, B::CS_VERSION_100), B::CS_SUCCEED);
        ASSERT_EQ(ct_con_alloc(ctx, &con), B::CS_SUCCEED);
        // CS_INIT on the connection makes its messages readable later through ct_diag CS_STATUS
        // and CS_GET, which MessagesServedThroughCtDiag relies on.
        ASSERT_EQ(ct_diag(con, B::CS_INIT, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
        ASSERT_EQ(ct_connect(con, Text("SRV"), B::CS_NULLTERM), B::CS_SUCCEED);
    }

    // The order matters. ct_con_drop refuses an open connection, as MisusesAreRecordedNotCrashed
    // shows, so ct_close must come first, and the context is dropped last.
    void Logout() {
        EXPECT_EQ(ct_close(con, B::CS_UNUSED), B::CS_SUCCEED);
        EXPECT_EQ(ct_con_drop(con), B::CS_SUCCEED);
        EXPECT_EQ(ct_exit(ctx, B::CS_FORCE_EXIT), B::CS_SUCCEED);
        EXPECT_EQ(cs_ctx_drop(ctx), B::CS_SUCCEED);
    }

    // Allocates a new command on every call, and the caller must drop it. The length comes from
    // strlen, so "select * from t" is logged with length 15.
    B::CS_COMMAND* Send(const char* sql) {
        B::CS_COMMAND* cmd = nullptr;
        EXPECT_EQ(ct_cmd_alloc(con, &cmd), B::CS_SUCCEED);
        EXPECT_EQ(ct_command(cmd, B::CS_LANG_CMD, Text(sql), static_cast<B::CS_INT>(std::strlen(sql)), B::CS_UNUSED),
                  B::CS_SUCCEED);
        EXPECT_EQ(ct_send(cmd), B::CS_SUCCEED);
        return cmd;
    }

    // Folds two outputs into one value: the result type on CS_SUCCEED, otherwise the return code
    // itself. CS_END_RESULTS can then be compared directly.
    B::CS_INT NextResult(B::CS_COMMAND* cmd) {
        B::CS_INT type = -1;
        B::CS_RETCODE rc = ct_results(cmd, &type);
        return rc == B::CS_SUCCEED ? type : rc;
    }

    B::CS_CONTEXT* ctx = nullptr;
    B::CS_CONNECTION* con = nullptr;
};

TEST_F(FakeOCTest, BothLibraryNamesAreThisObjectWithEveryEntryPoint) {
    // RTLD_NOW resolves every symbol at load time, so a missing entry point fails here rather than
    // at first call.
    void* cs = dlopen("libsybcs64.so", RTLD_NOW);
    void* ct = dlopen("libsybct64.so", RTLD_NOW);
    ASSERT_NE(cs, nullptr) << dlerror();
    ASSERT_NE(ct, nullptr) << dlerror();
    // Equal handles mean both library names load the same object.
    EXPECT_EQ(cs, ct);
    // The symbol looked up dynamically has the same address as the function linked into the test.
    EXPECT_EQ(dlsym(ct, "ct_fetch"), reinterpret_cast<void*>(&ct_fetch));
    // The sample includes the first and last names of each prefix in the fake's name table.
    for (const char* name : {"cs_calc", "cs_conv_mult", "cs_dt_crack", "ct_debug", "ct_setparam", "ct_ds_objinfo"})
        EXPECT_NE(dlsym(cs, name), nullptr) << name;
    dlclose(cs);
    dlclose(ct);
}

TEST_F(FakeOCTest, LoginIsLoggedWithArgumentsAndPropertiesAreKept) {
    Login();
    B::CS_INT on = 1, timeout = 5;
    EXPECT_EQ(ct_con_props(con, B::CS_SET, B::CS_DIAG_TIMEOUT, &on, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(ct_con_props(con, B::CS_SET, B::CS_USERNAME, Text("sa"), B::CS_NULLTERM, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(ct_config(ctx, B::CS_SET, B::CS_LOGIN_TIMEOUT, &timeout, B::CS_UNUSED, nullptr), B::CS_SUCCEED);

    EXPECT_EQ(FakeOC::ConPropText(B::CS_USERNAME), "sa");
    EXPECT_EQ(FakeOC::ConPropInt(B::CS_DIAG_TIMEOUT), 1);
    EXPECT_EQ(FakeOC::ConfigInt(B::CS_LOGIN_TIMEOUT), 5);
    EXPECT_EQ(FakeOC::ConnectedServer(), "SRV");
    char user[16] = "xxxxxxxxxxxxxx";
    B::CS_INT len = 0;
    // The buffer is pre-filled with 'x', so EXPECT_STREQ passing shows a terminator was written
    // right after the two copied bytes.
    EXPECT_EQ(ct_con_props(con, B::CS_GET, B::CS_USERNAME, user, sizeof user, &len), B::CS_SUCCEED);
    EXPECT_EQ(len, 2);
    EXPECT_STREQ(user, "sa");

    auto connect = FakeOC::Find("ct_connect");
    ASSERT_TRUE(connect);
    // A call record prints as name(arguments) = result. The -9 is the CS_NULLTERM length as
    // logged.
    EXPECT_EQ(connect->Text(), "ct_connect(con#1, SRV, -9) = 1");
    // The second ct_con_props call is the username set. The action and property are logged as the
    // numbers passed, the text is logged followed by its length, and the null out-length is logged
    // as "null".
    EXPECT_EQ(FakeOC::Find("ct_con_props", 2)->Args,
              (std::vector<std::string>{"con#1", "34", "9100", "sa", "-9", "null"}));
    // The integer buffer is logged by the value it holds, 5, followed by the CS_UNUSED length.
    EXPECT_EQ(FakeOC::Find("ct_config")->Args,
              (std::vector<std::string>{"ctx#1", "34", "9116", "5", "-99999", "null"}));

    // Date order: default 1, scriptable, or left as the caller had it.
    B::CS_INT order = 0;
    EXPECT_EQ(ct_options(con, B::CS_GET, B::CS_OPT_DATEFORMAT, &order, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(order, 1);
    FakeOC::SetDateFormat(3);
    ct_options(con, B::CS_GET, B::CS_OPT_DATEFORMAT, &order, B::CS_UNUSED, nullptr);
    EXPECT_EQ(order, 3);
    // From here, a CS_GET leaves the caller's variable as it was, so 42 survives.
    FakeOC::LeaveDateFormatUntouched();
    order = 42;
    EXPECT_EQ(ct_options(con, B::CS_GET, B::CS_OPT_DATEFORMAT, &order, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(order, 42);

    Logout();
    // The log spans the whole session, from the first allocation to the last drop.
    EXPECT_EQ(FakeOC::CallNames().front(), "cs_ctx_alloc");
    EXPECT_EQ(FakeOC::CallNames().back(), "cs_ctx_drop");
    EXPECT_EQ(FakeOC::LiveHandles(), 0);
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();
}

TEST_F(FakeOCTest, ScriptedRowResultThroughDescribeBindFetch) {
    using FakeOC::Column;
    using FakeOC::Value;
    // Queued before Login and Send, so the next command sent is served this row result. The "name"
    // column is four bytes wide. The second row mixes NULLs with a six-character value.
    FakeOC::QueueResults(FakeOC::Select(
        {Column::Of("id", B::CS_INT_TYPE), Column::Of("name", B::CS_CHAR_TYPE, 4),
         Column::Of("at", B::CS_DATETIME_TYPE), Column::Numeric("amount", 5, 2)},
        {{Value::Int(7), Value::Char("abc"), Value::DateTime(1, 300), Value::NumericOf(5, 2, -12345)},
         {Value::Null(), Value::Char("abcdef"), Value::Null(), Value::Null()}}));
    Login();
    B::CS_COMMAND* cmd = Send("select * from t");
    ASSERT_EQ(NextResult(cmd), B::CS_ROW_RESULT);
    B::CS_INT cols = 0;
    ASSERT_EQ(ct_res_info(cmd, B::CS_NUMDATA, &cols, sizeof cols, nullptr), B::CS_SUCCEED);
    ASSERT_EQ(cols, 4);

    B::CS_DATAFMT fmt[4];
    std::memset(fmt, 0, sizeof fmt);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(ct_describe(cmd, i + 1, &fmt[i]), B::CS_SUCCEED);
    EXPECT_STREQ(fmt[1].name, "name");
    EXPECT_EQ(fmt[1].namelen, 4);
    EXPECT_EQ(fmt[1].datatype, B::CS_CHAR_TYPE);
    EXPECT_EQ(fmt[1].maxlength, 4);
    // The numeric column is described with maxlength 35, and ct_fetch later reports the same 35 as
    // copied.
    EXPECT_EQ(fmt[3].maxlength, 35);
    EXPECT_EQ(fmt[3].precision, 5);
    EXPECT_EQ(fmt[3].scale, 2);

    B::CS_INT id = 0, copied[4] = {};
    char name[4] = {};
    B::CS_DATETIME at{};
    B::CS_NUMERIC amount{};
    B::CS_SMALLINT ind[4] = {};
    void* buffers[4] = {&id, name, &at, &amount};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(ct_bind(cmd, i + 1, &fmt[i], buffers[i], &copied[i], &ind[i]), B::CS_SUCCEED);
    EXPECT_EQ(FakeOC::Find("ct_bind", 2)->Args,
              (std::vector<std::string>{"cmd#1", "2", "0", "4", "0", "ptr", "ptr", "ptr"}));

    ASSERT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(copied[0], 4);
    EXPECT_EQ(std::string(name, copied[1]), "abc");
    EXPECT_EQ(at.dtdays, 1);
    EXPECT_EQ(at.dttime, 300);
    EXPECT_EQ(copied[3], 35);
    EXPECT_EQ(amount.precision, 5);
    // NumericOf(5, 2, -12345): the first byte 1 marks the sign. The magnitude 12345 = 0x3039
    // follows big-endian as 0x00, 0x30, 0x39.
    EXPECT_EQ(amount.array[0], 1); // negative
    EXPECT_EQ(amount.array[1], 0x00);
    EXPECT_EQ(amount.array[2], 0x30);
    EXPECT_EQ(amount.array[3], 0x39);
    EXPECT_EQ(ind[0], 0);

    // NULLs leave their buffers alone; a value too long is cut and reported.
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_ROW_FAIL);
    // A NULL sets the indicator to -1 and copied to 0, and leaves the buffer unchanged, so id
    // keeps 7 from row one.
    EXPECT_EQ(ind[0], -1);
    EXPECT_EQ(copied[0], 0);
    EXPECT_EQ(id, 7);
    // "abcdef" is cut to the four-byte buffer. The indicator holds the full length, 6.
    EXPECT_EQ(std::string(name, copied[1]), "abcd");
    EXPECT_EQ(ind[1], 6);

    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_END_DATA);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_DONE);
    EXPECT_EQ(ct_res_info(cmd, B::CS_ROW_COUNT, &cols, sizeof cols, nullptr), B::CS_SUCCEED);
    // The row count includes the truncated row, giving 2.
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(NextResult(cmd), B::CS_END_RESULTS);
    EXPECT_EQ(ct_cmd_drop(cmd), B::CS_SUCCEED);
    Logout();
    // The log outlives Logout. 148 is CS_LANG_CMD as passed, and 15 is strlen of the query.
    EXPECT_EQ(FakeOC::Find("ct_command")->Args,
              (std::vector<std::string>{"cmd#1", "148", "select * from t", "15", "-99999"}));
    EXPECT_EQ(FakeOC::LiveHandles(), 0);
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();
}

TEST_F(FakeOCTest, ResultKindsGetDataAndUnscriptedCommands) {
    using FakeOC::Column;
    using FakeOC::Result;
    using FakeOC::Value;
    // Four results in order: return status, output parameter, then succeed and done.
    FakeOC::QueueResults({Result::StatusResult(-6),
                          Result::ParamResult({Column::Of("@memo", B::CS_TEXT_TYPE, 100)}, {Value::Text("0123456789")}),
                          Result::CmdSucceed(), Result::CmdDone()});
    Login();
    B::CS_COMMAND* cmd = Send("exec p");
    ASSERT_EQ(NextResult(cmd), B::CS_STATUS_RESULT);
    B::CS_DATAFMT fmt{};
    fmt.datatype = B::CS_INT_TYPE; // a zeroed format, maxlength 0: fixed types ignore it
    B::CS_INT status = 0;
    // Null copied and indicator pointers are accepted.
    ASSERT_EQ(ct_bind(cmd, 1, &fmt, &status, nullptr, nullptr), B::CS_SUCCEED);
    // A status result is one row, then CS_END_DATA.
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_END_DATA);
    EXPECT_EQ(status, -6);

    ASSERT_EQ(NextResult(cmd), B::CS_PARAM_RESULT);
    ASSERT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    char piece[4];
    B::CS_INT got = 0;
    std::string memo;
    B::CS_RETCODE rc;
    while ((rc = ct_get_data(cmd, 1, piece, sizeof piece, &got)) == B::CS_SUCCEED) memo.append(piece, got);
    memo.append(piece, got);
    EXPECT_EQ(rc, B::CS_END_DATA); // the last column's last piece
    EXPECT_EQ(memo, "0123456789");
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_END_DATA);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_SUCCEED);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_DONE);
    EXPECT_EQ(NextResult(cmd), B::CS_END_RESULTS);

    // Nothing queued: a command that only succeeds.
    ASSERT_EQ(ct_command(cmd, B::CS_LANG_CMD, Text("use db"), 6, B::CS_UNUSED), B::CS_SUCCEED);
    ASSERT_EQ(ct_send(cmd), B::CS_SUCCEED);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_SUCCEED);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_DONE);
    EXPECT_EQ(NextResult(cmd), B::CS_END_RESULTS);
    ct_cmd_drop(cmd);
    Logout();
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();
}

TEST_F(FakeOCTest, DataInfoDescribesTheColumnLastReadWithGetData) {
    using FakeOC::Column;
    using FakeOC::Value;
    FakeOC::QueueResults(FakeOC::Select({Column::Of("t", B::CS_TEXT_TYPE, 100), Column::Of("img", B::CS_IMAGE_TYPE, 100)},
                                        {{Value::Text("abc"), Value::Null()}, {Value::Text(""), Value::Image("xy")}}));
    Login();
    B::CS_COMMAND* cmd = Send("select t, img from x");
    ASSERT_EQ(NextResult(cmd), B::CS_ROW_RESULT);
    char buf[8];
    B::CS_INT got = 0;
    auto describe = [&](B::CS_INT column) {
        B::CS_IODESC desc;
        // Any field ct_data_info does not set would keep the 0x5A pattern and fail the checks
        // below.
        std::memset(&desc, 0x5A, sizeof desc); // what the caller leaves must not show through
        EXPECT_EQ(ct_data_info(cmd, B::CS_GET, column, &desc), B::CS_SUCCEED);
        return desc;
    };
    // One entry per row and column. total_txtlen is the whole value's length: 3 for "abc", 0 for
    // "", 2 for "xy". The NULL image gives -1. Names carry a leading '.'.
    const struct {
        B::CS_INT Column;
        B::CS_INT DataType;
        B::CS_INT Total;
        const char* Name;
    } expected[2][2] = {{{1, B::CS_TEXT_TYPE, 3, ".t"}, {2, B::CS_IMAGE_TYPE, -1, ".img"}},
                        {{1, B::CS_TEXT_TYPE, 0, ".t"}, {2, B::CS_IMAGE_TYPE, 2, ".img"}}};
    for (const auto& row : expected) {
        ASSERT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
        for (const auto& e : row) {
            // Partly read: the total is still the whole value's.
            ct_get_data(cmd, e.Column, buf, 1, &got);
            const B::CS_IODESC desc = describe(e.Column);
            EXPECT_EQ(desc.total_txtlen, e.Total) << e.Column;
            EXPECT_EQ(desc.datatype, e.DataType);
            EXPECT_EQ(desc.iotype, B::CS_IODATA);
            EXPECT_EQ(std::string(desc.name, static_cast<size_t>(desc.namelen)), e.Name);
            EXPECT_EQ(desc.textptrlen, 0);
        }
    }
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();

    // Only the column just read has a descriptor, and only until the next fetch.
    B::CS_IODESC desc{};
    // Column 2 was the last read with ct_get_data, so column 1 has no descriptor now and a misuse
    // is recorded.
    EXPECT_EQ(ct_data_info(cmd, B::CS_GET, 1, &desc), B::CS_FAIL);
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_END_DATA);
    // After CS_END_DATA there is no fetched row, which gives the second misuse.
    EXPECT_EQ(ct_data_info(cmd, B::CS_GET, 2, &desc), B::CS_FAIL);
    const auto misuses = FakeOC::Misuses();
    ASSERT_EQ(misuses.size(), 2u) << FakeOC::LogText();
    EXPECT_EQ(misuses[0], "ct_data_info: column 1 was not read with ct_get_data");
    EXPECT_EQ(misuses[1], "ct_data_info: no fetched row on cmd#1");
    // Results are still pending, so the command must be cancelled before ct_cmd_drop accepts it.
    EXPECT_EQ(ct_cancel(nullptr, cmd, B::CS_CANCEL_ALL), B::CS_SUCCEED);
    EXPECT_EQ(ct_cmd_drop(cmd), B::CS_SUCCEED);
    Logout();
}

TEST_F(FakeOCTest, ReturnCodesByOccurrence) {
    struct Case {
        const char* call;
        int occurrence;
        B::CS_RETCODE code;
        std::vector<B::CS_RETCODE> expected; // of three ct_con_props calls or three connects
    };
    // Login calls ct_con_props zero times, so the three calls are occurrences 1 to 3. Occurrence 2
    // with CS_FAIL gives {1, 0, 1}. Occurrence 0 fails all three. Occurrence 3 with CS_PENDING
    // returns -2 only on the third call.
    for (const Case& k : {Case{"ct_con_props", 2, B::CS_FAIL, {1, 0, 1}},
                          Case{"ct_con_props", 0, B::CS_FAIL, {0, 0, 0}},
                          Case{"ct_con_props", 3, B::CS_PENDING, {1, 1, -2}}}) {
        // Reset inside the loop clears the scripts, counters and handles left by the previous
        // iteration's session.
        FakeOC::Reset();
        FakeOC::FailCall(k.call, k.occurrence, k.code);
        Login();
        std::vector<B::CS_RETCODE> got;
        for (int i = 0; i < 3; ++i)
            got.push_back(ct_con_props(con, B::CS_SET, B::CS_APPNAME, Text("app"), B::CS_NULLTERM, nullptr));
        EXPECT_EQ(got, k.expected) << k.call << " occurrence " << k.occurrence;
        // Calls given a scripted code are still counted.
        EXPECT_EQ(FakeOC::Count(k.call), 3);
    }

    // A scripted failure has no effect: a failed connect leaves the connection
    // closed, ct_fetch keeps its row; a scripted CS_END_DATA ends the rows.
    FakeOC::Reset();
    // With no code given, the first connect returns CS_FAIL, as checked below.
    FakeOC::FailCall("ct_connect", 1);
    // Fetch 1 returns CS_ROW_FAIL without consuming a row, so fetch 2 delivers row one. Fetch 3's
    // scripted CS_END_DATA ends the rows although row two is still queued.
    FakeOC::FailCall("ct_fetch", 1, B::CS_ROW_FAIL);
    FakeOC::FailCall("ct_fetch", 3, B::CS_END_DATA);
    FakeOC::QueueResults(FakeOC::Select({FakeOC::Column::Of("n", B::CS_INT_TYPE)},
                                        {{FakeOC::Value::Int(1)}, {FakeOC::Value::Int(2)}}));
    ASSERT_EQ(cs_ctx_alloc(B::CS_VERSION_100, &ctx), B::CS_SUCCEED);
    // Its return code is not checked here.
    ct_init(ctx, B::CS_VERSION_100);
    ASSERT_EQ(ct_con_alloc(ctx, &con), B::CS_SUCCEED);
    EXPECT_EQ(ct_connect(con, Text("SRV"), B::CS_NULLTERM), B::CS_FAIL);
    EXPECT_FALSE(FakeOC::ConnectionOpen());
    EXPECT_EQ(ct_connect(con, Text("SRV"), B::CS_NULLTERM), B::CS_SUCCEED);
    B::CS_COMMAND* cmd = Send("select 1");
    ASSERT_EQ(NextResult(cmd), B::CS_ROW_RESULT);
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_ROW_FAIL);
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr), B::CS_END_DATA);
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_DONE);
    EXPECT_EQ(NextResult(cmd), B::CS_END_RESULTS);
    EXPECT_EQ(ct_cmd_drop(cmd), B::CS_SUCCEED);
    Logout();
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();

    // An unknown entry-point name throws when the script is set up.
    EXPECT_THROW(FakeOC::FailCall("ct_frobnicate"), std::invalid_argument);
}

TEST_F(FakeOCTest, MessagesServedThroughCtDiag) {
    FakeOC::ServerMessage error;
    error.MsgNumber = 208;
    error.Severity = 16;
    error.State = 1;
    // 2000 characters exceed the message field, so the text comes back cut to CS_MAX_MSG - 1 bytes
    // plus a terminator.
    error.Text = std::string(2000, 'x'); // longer than the record's field
    error.Server = "SRV";
    FakeOC::ClientMessage broken;
    broken.Severity = 9;
    broken.MsgNumber = 20009;
    broken.Text = "Unable to connect";
    // Queued at the first ct_init, before any connection exists: it waits for the next one.
    FakeOC::QueueServerMessage("ct_init", 1, error);
    FakeOC::QueueClientMessage("ct_connect", 1, broken);
    Login();

    B::CS_INT n = -1;
    ASSERT_EQ(ct_diag(con, B::CS_STATUS, B::CS_SERVERMSG_TYPE, B::CS_UNUSED, &n), B::CS_SUCCEED);
    EXPECT_EQ(n, 1);
    ct_diag(con, B::CS_STATUS, B::CS_CLIENTMSG_TYPE, B::CS_UNUSED, &n);
    EXPECT_EQ(n, 1);
    ct_diag(con, B::CS_STATUS, B::CS_ALLMSG_TYPE, B::CS_UNUSED, &n);
    // CS_ALLMSG_TYPE counts server and client messages together: 1 + 1.
    EXPECT_EQ(n, 2);

    CS_SERVERMSG s{};
    ASSERT_EQ(ct_diag(con, B::CS_GET, B::CS_SERVERMSG_TYPE, 1, &s), B::CS_SUCCEED);
    EXPECT_EQ(s.msgnumber, 208);
    EXPECT_EQ(s.severity, 16);
    EXPECT_EQ(s.textlen, B::CS_MAX_MSG - 1);
    EXPECT_EQ(s.text[B::CS_MAX_MSG - 1], '\0');
    EXPECT_STREQ(s.svrname, "SRV");
    CS_CLIENTMSG m{};
    ASSERT_EQ(ct_diag(con, B::CS_GET, B::CS_CLIENTMSG_TYPE, 1, &m), B::CS_SUCCEED);
    EXPECT_EQ(m.severity, 9);
    EXPECT_EQ(std::string(m.msgstring, m.msgstringlen), "Unable to connect");
    // Index 2 is past the single client message, giving CS_NOMSG.
    EXPECT_EQ(ct_diag(con, B::CS_GET, B::CS_CLIENTMSG_TYPE, 2, &m), B::CS_NOMSG);

    EXPECT_EQ(ct_diag(con, B::CS_CLEAR, B::CS_ALLMSG_TYPE, B::CS_UNUSED, nullptr), B::CS_SUCCEED);
    ct_diag(con, B::CS_STATUS, B::CS_ALLMSG_TYPE, B::CS_UNUSED, &n);
    EXPECT_EQ(n, 0);
    Logout();
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();
}

// Lean (the benchmarks' mode) must answer exactly as the full path does.
TEST_F(FakeOCTest, DatesCrackLikeOpenClient) {
  // The whole sequence runs twice, in full mode and in lean mode, and must give the same answers
  // both times.
  for (bool lean : {false, true}) {
    SCOPED_TRACE(lean ? "lean" : "full");
    struct Case {
        B::CS_INT days, ticks;
        FakeOC::DateParts want;
    };
    for (const Case& k : {
             // Days count from 1900-01-01, and a tick is 1/300 s. Month is zero-based, so 0 is
             // January and 11 is December. 10*3600*300 + 299 ticks is 10:00:00 plus 996.67 ms,
             // reported as 997. 25919999 is the last tick of a day: 23:59:59.997. 300 * 45296 + 1
             // is 12:34:56 plus 3.33 ms, reported as 3.
             Case{0, 0, {1900, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
             Case{-53690, 10 * 3600 * 300 + 299, {1753, 0, 1, 1, 1, 10, 0, 0, 997, 0}},
             Case{2958463, 25919999, {9999, 11, 31, 365, 5, 23, 59, 59, 997, 0}},
             Case{36583, 300 * 45296 + 1, {2000, 1, 29, 60, 2, 12, 34, 56, 3, 0}},
         }) {
        B::CS_DATETIME v{k.days, k.ticks};
        B::CS_DATEREC rec{};
        FakeOC::Reset();
        ASSERT_EQ(cs_ctx_alloc(B::CS_VERSION_100, &ctx), B::CS_SUCCEED);
        // Lean mode is switched on after the context is allocated, so only the crack calls run
        // lean.
        FakeOC::SetLean(lean);
        // Twice: the second call finds the context resolved already.
        ASSERT_EQ(cs_dt_crack(ctx, B::CS_DATETIME_TYPE, &v, &rec), B::CS_SUCCEED);
        rec = {};
        ASSERT_EQ(cs_dt_crack(ctx, B::CS_DATETIME_TYPE, &v, &rec), B::CS_SUCCEED);
        EXPECT_EQ(FakeOC::Count("cs_dt_crack"), 2);
        FakeOC::DateParts got{rec.dateyear, rec.datemonth, rec.datedmonth, rec.datedyear, rec.datedweek,
                              rec.datehour, rec.dateminute, rec.datesecond, rec.datemsecond, rec.datetzone};
        EXPECT_EQ(got, k.want) << "days " << k.days << " ticks " << k.ticks;
    }
    // 65535 days after 1900-01-01 is 2079-06-06, shown as month 5 because months are zero-based.
    // 61 in the second field reads as 01:01.
    B::CS_DATETIME4 small{65535, 61};
    B::CS_DATEREC rec{};
    ASSERT_EQ(cs_dt_crack(ctx, B::CS_DATETIME4_TYPE, &small, &rec), B::CS_SUCCEED);
    EXPECT_EQ(rec.dateyear, 2079);
    EXPECT_EQ(rec.datemonth, 5);
    EXPECT_EQ(rec.datedmonth, 6);
    EXPECT_EQ(rec.datehour, 1);
    EXPECT_EQ(rec.dateminute, 1);

    // Scripted (occurrences count since Reset): the next call fills chosen parts, the one after fails.
    int next = FakeOC::Count("cs_dt_crack") + 1;
    FakeOC::DateParts parts;
    parts.Year = 1999;
    // Only the parts that are set are filled; here that is Year.
    FakeOC::ScriptDateCrack(next, parts);
    FakeOC::FailCall("cs_dt_crack", next + 1);
    B::CS_DATETIME v{0, 0};
    EXPECT_EQ(cs_dt_crack(ctx, B::CS_DATETIME_TYPE, &v, &rec), B::CS_SUCCEED);
    EXPECT_EQ(rec.dateyear, 1999);
    EXPECT_EQ(cs_dt_crack(ctx, B::CS_DATETIME_TYPE, &v, &rec), B::CS_FAIL);
    // A non-date type fails.
    EXPECT_EQ(cs_dt_crack(ctx, B::CS_INT_TYPE, &v, &rec), B::CS_FAIL);
    EXPECT_EQ(cs_ctx_drop(ctx), B::CS_SUCCEED);
    // A dropped context is refused, lean or not.
    EXPECT_TRUE(FakeOC::Misuses().empty());
    // A dropped context is refused even in lean mode, and exactly one misuse is recorded.
    EXPECT_EQ(cs_dt_crack(ctx, B::CS_DATETIME_TYPE, &v, &rec), B::CS_FAIL);
    EXPECT_EQ(FakeOC::Misuses().size(), 1u);
  }
}

TEST_F(FakeOCTest, MisusesAreRecordedNotCrashed) {
    Login();
    B::CS_COMMAND* cmd = Send("select 1");
    // Dropping with results pending is refused; so is dropping an open connection.
    EXPECT_EQ(ct_cmd_drop(cmd), B::CS_FAIL);
    EXPECT_EQ(ct_con_drop(con), B::CS_FAIL);
    // Without CS_FORCE_CLOSE, closing with results pending fails; forcing it closes the connection
    // anyway.
    EXPECT_EQ(ct_close(con, B::CS_UNUSED), B::CS_FAIL); // results pending
    EXPECT_EQ(ct_close(con, B::CS_FORCE_CLOSE), B::CS_SUCCEED);
    EXPECT_EQ(ct_con_drop(con), B::CS_SUCCEED);
    // The command outlives its connection: nothing may reach the released
    // connection through it, but dropping it is fine.
    EXPECT_EQ(ct_cancel(nullptr, cmd, B::CS_CANCEL_ALL), B::CS_FAIL);
    EXPECT_EQ(ct_diag(con, B::CS_CLEAR, B::CS_ALLMSG_TYPE, B::CS_UNUSED, nullptr), B::CS_FAIL);
    int foreign = 0;
    // The address of a local int is unknown to the fake, so it is reported as a foreign handle.
    EXPECT_EQ(ct_close(reinterpret_cast<B::CS_CONNECTION*>(&foreign), B::CS_UNUSED), B::CS_FAIL);
    // The released connection no longer counts as live.
    EXPECT_EQ(FakeOC::LiveHandles(), 2); // the context and the command
    EXPECT_EQ(ct_cmd_drop(cmd), B::CS_SUCCEED);

    auto misuses = FakeOC::Misuses();
    ASSERT_EQ(misuses.size(), 5u) << FakeOC::LogText();
    EXPECT_EQ(misuses[0], "ct_cmd_drop: cmd#1 dropped with results pending (ct_cancel first)");
    EXPECT_EQ(misuses[1], "ct_con_drop: con#1 dropped while open (ct_close first)");
    EXPECT_EQ(misuses[2], "ct_cancel: cmd#1 belongs to dropped con#1");
    EXPECT_EQ(misuses[3], "ct_diag: dropped con#1");
    EXPECT_EQ(misuses[4], "ct_close: foreign connection handle");
    // The third ct_close's record shows the unknown pointer logged as "foreign".
    EXPECT_EQ(FakeOC::Find("ct_close", 3)->Args[0], "foreign");

    EXPECT_EQ(ct_exit(ctx, B::CS_FORCE_EXIT), B::CS_SUCCEED);
    EXPECT_EQ(cs_ctx_drop(ctx), B::CS_SUCCEED);
    EXPECT_EQ(FakeOC::LiveHandles(), 0);
}

TEST_F(FakeOCTest, GeneratedRowsWithLoggingOff) {
    using FakeOC::Column;
    constexpr int64_t Rows = 1000;
    FakeOC::QueueResults({FakeOC::Result::GeneratedRowResult(
                              {Column::Of("n", B::CS_INT_TYPE), Column::Of("s", B::CS_CHAR_TYPE, 8)}, Rows,
                              [](int64_t row, FakeOC::RowWriter& out) {
                                  // Rows are numbered from 0, so n is 2*row and the sum over 1000
                                  // rows is 1000 * 999. Every tenth row, where row % 10 == 0,
                                  // leaves column 2 unset and comes back NULL, giving 100 NULLs.
                                  out.SetInt(1, static_cast<int32_t>(row * 2));
                                  char text[8];
                                  int n = std::snprintf(text, sizeof text, "r%d", static_cast<int>(row));
                                  if (row % 10) out.SetBytes(2, text, static_cast<std::size_t>(n));
                              }),
                          FakeOC::Result::CmdDone()});
    Login();
    // Only ct_fetch stops being logged, and only from this point on.
    FakeOC::SetLogging("ct_fetch", false);
    B::CS_COMMAND* cmd = Send("select n, s from big");
    ASSERT_EQ(NextResult(cmd), B::CS_ROW_RESULT);
    B::CS_DATAFMT fmt[2]{};
    B::CS_INT n = 0, len = 0;
    char s[8];
    B::CS_SMALLINT ind = 0;
    ct_describe(cmd, 1, &fmt[0]);
    ct_describe(cmd, 2, &fmt[1]);
    ct_bind(cmd, 1, &fmt[0], &n, nullptr, nullptr);
    ct_bind(cmd, 2, &fmt[1], s, &len, &ind);
    int64_t rows = 0, sum = 0, nulls = 0;
    long allocationsAfterFirstRow = 0;
    while (ct_fetch(cmd, B::CS_UNUSED, B::CS_UNUSED, B::CS_UNUSED, nullptr) == B::CS_SUCCEED) {
        // The baseline is taken after the first row, so one-time allocations made while setting up
        // the result are not counted.
        if (++rows == 1) allocationsAfterFirstRow = Allocations;
        sum += n;
        if (ind == -1) {
            ++nulls;
        } else if (rows == 2) {
            // The second fetched row is row 1, whose text is "r1".
            EXPECT_EQ(std::string(s, len), "r1");
        }
    }
    EXPECT_EQ(Allocations - allocationsAfterFirstRow, 0);
    EXPECT_EQ(rows, Rows);
    EXPECT_EQ(sum, Rows * (Rows - 1));
    EXPECT_EQ(nulls, Rows / 10);
    // The count includes the final CS_END_DATA fetch, giving 1001, even though no fetch was
    // logged.
    EXPECT_EQ(FakeOC::Count("ct_fetch"), Rows + 1);
    EXPECT_TRUE(FakeOC::Calls("ct_fetch").empty());
    EXPECT_EQ(NextResult(cmd), B::CS_CMD_DONE);
    EXPECT_EQ(NextResult(cmd), B::CS_END_RESULTS);
    ct_cmd_drop(cmd);
    Logout();
    EXPECT_TRUE(FakeOC::Misuses().empty()) << FakeOC::LogText();
}

} // namespace
