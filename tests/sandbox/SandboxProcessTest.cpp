// The test harness's process control, against a stand-in child that logs the
// signals it gets: an orderly stop sends the SIGTERM last (a SIGCONT behind it
// can cancel the stop an exiting child's leak checker makes of its threads,
// and the child then hangs), and only a clean exit counts as orderly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;
namespace fs = std::filesystem;

namespace {

// Arguments as the harness passes them: --port N --data DIR --password PW,
// then the extra one, the status to exit with after a SIGTERM.
constexpr const char* kChild = R"(#!/bin/bash
log="$4/signals"
trap 'echo CONT >> "$log"' CONT
trap 'echo TERM >> "$log"; stop=1' TERM
echo "kestrel-sandbox listening on 127.0.0.1:1"
while [ -z "$stop" ]; do sleep 0.02; done
# Alive a little longer, so a signal sent behind the SIGTERM is seen.
sleep 0.3
exit "$7"
)";

class StandInChild {
public:
    StandInChild() {
        std::string tmpl = (fs::temp_directory_path() / "kestrel-stand-in-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        FDir = tmpl;
        std::ofstream(FDir / "child") << kChild;
        fs::permissions(FDir / "child", fs::perms::owner_all);
    }
    ~StandInChild() {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    TSandboxOptions Options(int exitStatus) const {
        TSandboxOptions o;
        o.Executable = (FDir / "child").string();
        o.Sample = false;
        o.ExtraArgs = {std::to_string(exitStatus)};
        return o;
    }

private:
    fs::path FDir;
};

std::string Signals(const TSandboxProcess& p) {
    std::ifstream in(fs::path(p.DataDir()) / "signals");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SandboxProcess, AnOrderlyStopSendsNothingBehindTheTerminationAndNeedsACleanExit) {
    const StandInChild child;
    const struct {
        int exitStatus;
        bool pause;
        bool orderly;
        const char* signals;  // what the running child saw; empty: not checked
    } cases[] = {
        {0, false, true, "TERM\n"},
        {1, false, false, "TERM\n"},
        {0, true, true, ""},  // a frozen child is let go first, or it never sees the SIGTERM
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("exit status " + std::to_string(c.exitStatus) + (c.pause ? ", paused" : ""));
        TSandboxProcess p(child.Options(c.exitStatus));
        if (c.pause) p.Pause();
        EXPECT_EQ(p.Stop(), c.orderly);
        EXPECT_FALSE(p.Running());
        const std::string seen = Signals(p);
        EXPECT_NE(seen.find("TERM"), std::string::npos) << seen;
        if (*c.signals) {
            EXPECT_EQ(seen, c.signals);
        }
    }
}
