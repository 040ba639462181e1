// FreeTDS's own tsql against the sandbox, TDS 5.0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

// Runs tsql with `input` on standard input; returns everything it printed.
std::string Tsql(const TSandboxProcess& server, const std::string& password, const std::string& input,
                 const std::string& version = "5.0") {
    // The input goes to a file that tsql reads on standard input; mkstemp fills in the XXXXXX and
    // creates the file, which is unlinked once tsql has finished.
    char path[] = "/tmp/kestrel-tsql-XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fd);
    // TDSVER picks the protocol version tsql speaks, timeout stops a hung run after 30 seconds,
    // and 2>&1 folds error output into the captured text so login failures can be matched too.
    const std::string cmd = "TDSVER=" + version + " timeout 30 tsql -H 127.0.0.1 -p " + std::to_string(server.Port()) +
                            " -U sa -P '" + password + "' < " + path + " 2>&1";
    std::string out;
    // If popen fails, the output stays empty and the caller's searches fail.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    ::unlink(path);
    return out;
}

}  // namespace

// The default server accepts sa with an empty password; customer 2 of the sample database is
// expected by name.
TEST(SandboxTsql, LogsInAndRunsASelect) {
    TSandboxProcess server;
    const std::string out = Tsql(server, "", "use kestrel_sample\ngo\nselect name from customers where id = 2\ngo\n");
    EXPECT_NE(out.find("Blaise Pascal"), std::string::npos) << out;
    EXPECT_NE(out.find("(1 row affected)"), std::string::npos) << out;
}

// Only the server's password is set. A mismatch must print the login failure and no row count,
// showing that the select never ran.
TEST(SandboxTsql, WrongPasswordFailsWithLoginFailed) {
    TSandboxOptions options;
    options.Password = "right";
    TSandboxProcess server(options);
    const std::string out = Tsql(server, "wrong", "select 1\ngo\n");
    EXPECT_NE(out.find("Login failed."), std::string::npos) << out;
    EXPECT_EQ(out.find("(1 row affected)"), std::string::npos) << out;
}

TEST(SandboxTsql, PlainTextLanguagePacketsRunAsBatches) {
    // In this mode tsql sends each batch as a plain-text language packet.
    TSandboxProcess server;
    // Version 4.2 makes tsql send each batch as plain text. The error for the missing table must
    // not end the session, so the third batch still prints.
    const std::string out = Tsql(server, "", "select 40 + 2 as answer\ngo\nselect * from nosuch\ngo\nselect 'still here'\ngo\n", "4.2");
    EXPECT_NE(out.find("42"), std::string::npos) << out;
    EXPECT_NE(out.find("nosuch not found"), std::string::npos) << out;
    EXPECT_NE(out.find("still here"), std::string::npos) << out;
}
