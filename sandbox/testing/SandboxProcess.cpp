/*
 * Runs the sandbox server as a child process for tests. The constructor settles the executable and
 * data folder, creating a temporary folder when none is given, then calls Start, which forks,
 * execs the child with port, data and password arguments, and reads its stdout through a pipe
 * until the ready line reports the port. Pause and Resume freeze and thaw the child with SIGSTOP
 * and SIGCONT, while Stop asks it to end with SIGTERM and falls back to SIGKILL, which Kill and
 * the destructor use directly. FPid > 0 marks a live child, and FStdout, the pipe's read end, is
 * closed whenever the child is reaped.
 */
#include "sandbox/testing/SandboxProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vcl/SysUtils.h"

#ifndef KESTREL_SANDBOX_PATH
#define KESTREL_SANDBOX_PATH "kestrel-sandbox"
#endif

namespace sandbox::testing {

namespace {

// The decimal text after this prefix on a stdout line is taken as the port.
constexpr const char* kReady = "kestrel-sandbox listening on 127.0.0.1:";

// True once the child is gone; `clean` tells whether it exited with status 0.
bool WaitExit(pid_t pid, int ms, bool* clean = nullptr) {
    // Polls every 10 ms, so 5000 ms gives 501 checks; ECHILD counts as gone, with clean left false
    // because no status was read.
    for (int waited = 0; waited <= ms; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            if (clean) *clean = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

}  // namespace

TSandboxProcess::TSandboxProcess(TSandboxOptions options) : FOptions(std::move(options)) {
    if (FOptions.Executable.empty()) FOptions.Executable = KESTREL_SANDBOX_PATH;
    FDataDir = FOptions.DataDir;
    if (FDataDir.empty()) {
        // mkdtemp fills in the XXXXXX in place, so it needs the string's writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-sandbox-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw vcl::Exception("Cannot create a data folder for the sandbox: " + std::string(std::strerror(errno)));
        FDataDir = tmpl;
        FOwnsDataDir = true;
    }
    FPort = FOptions.Port;
    // The destructor never runs when a constructor throws, so an owned folder must be removed
    // here.
    try {
        Start();
    } catch (...) {
        if (FOwnsDataDir) {
            std::error_code ec;
            std::filesystem::remove_all(FDataDir, ec);
        }
        throw;
    }
}

TSandboxProcess::~TSandboxProcess() {
    Kill();
    if (FOwnsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(FDataDir, ec);
    }
}

void TSandboxProcess::Start() {
    if (Running()) return;
    // FPort is 0 on the first start, so the child chooses a port; Start then stores the reported
    // port, and a restart asks for that same port.
    std::vector<std::string> args = {FOptions.Executable, "--port", std::to_string(FPort), "--data", FDataDir,
                                      "--password", FOptions.Password};
    if (FOptions.Sample) args.push_back("--sample");
    args.insert(args.end(), FOptions.ExtraArgs.begin(), FOptions.ExtraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the pipe out of the exec'd child, except for the write end, which dup2 makes
    // its stdout.
    if (::pipe2(out, O_CLOEXEC) != 0) throw vcl::Exception("Cannot start the sandbox: pipe: " + std::string(std::strerror(errno)));
    // Captured before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG
    // took effect.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw vcl::Exception("Cannot start the sandbox: fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // Dies with the test process, so a crashed test leaves no server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent is already gone, the death signal would never come, so the child exits at
        // once.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    FPid = pid;
    FStdout = out[0];

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + FOptions.StartTimeout;
    // Reads one byte at a time, so nothing past the ready line is consumed; a poll timeout or
    // interruption only loops back to the deadline check.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            Kill();
            throw vcl::Exception("The sandbox did not report its port within the start timeout");
        }
        pollfd p{FStdout, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c;
        const ssize_t n = ::read(FStdout, &c, 1);
        // EOF or a read error means the child closed stdout or exited without becoming ready.
        if (n <= 0) {
            Kill();
            throw vcl::Exception("The sandbox ended before it was ready: " + FOptions.Executable);
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        // rfind with position 0 tests for the prefix; other lines are dropped, and atoi yields 0
        // if no digits follow.
        if (line.rfind(kReady, 0) == 0) {
            FPort = std::atoi(line.c_str() + std::strlen(kReady));
            return;
        }
        line.clear();
    }
}

void TSandboxProcess::Pause() {
    if (!Running()) return;
    ::kill(FPid, SIGSTOP);
    FPaused = true;
}

void TSandboxProcess::Resume() {
    if (!Running()) return;
    ::kill(FPid, SIGCONT);
    FPaused = false;
}

bool TSandboxProcess::Stop() {
    if (!Running()) return true;
    // A frozen child would never see the SIGTERM. Never a SIGCONT after it:
    // one that lands while the exiting child's leak checker is stopping its
    // threads cancels that stop, and the child hangs until it is killed.
    if (FPaused) Resume();
    ::kill(FPid, SIGTERM);
    bool clean = false;
    // Gives SIGTERM 5 s, then SIGKILL another 5 s; a kill or a non-zero exit makes Stop return
    // false.
    const bool exited = WaitExit(FPid, 5000, &clean);
    if (!exited) {
        ::kill(FPid, SIGKILL);
        WaitExit(FPid, 5000);
    }
    FPid = -1;
    FPaused = false;
    if (FStdout >= 0) ::close(FStdout);
    FStdout = -1;
    return exited && clean;
}

void TSandboxProcess::Kill() {
    if (!Running()) return;
    ::kill(FPid, SIGKILL);
    // Reaps the child so it does not linger as a zombie before the state is reset.
    WaitExit(FPid, 5000);
    FPid = -1;
    FPaused = false;
    if (FStdout >= 0) ::close(FStdout);
    FStdout = -1;
}

}  // namespace sandbox::testing
