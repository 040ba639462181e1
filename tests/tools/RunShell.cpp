/*
 * Runs the built shell as a child process, with pipes for its standard input, output and error,
 * and collects everything it prints. A single poll loop feeds the input and drains both outputs at
 * once, so neither side stalls on a full pipe. A time limit turns a hang into a kill rather than a
 * stuck test. MaskTiming then makes the shell's batch-timing lines comparable across runs.
 */
#include "tests/tools/RunShell.h"

#include <cctype>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace ShellTests {

TShellRun RunShell(const std::vector<std::string>& Args, const std::string& Input, int LimitSeconds) {
    int in[2], out[2], err[2];
    // All pipe ends are close-on-exec. After dup2 the child keeps only fds 0 to 2, so its copies
    // of the other ends close at exec. Without this, the child would hold its own output pipes
    // open and the parent would never see EOF.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
    // The built binary is argv[0], followed by the caller's arguments in order.
    std::vector<std::string> args = {KESTREL_SQL_PATH};
    args.insert(args.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    // _exit(127) is reached only when execv fails. It skips the parent's exit handlers in the
    // forked copy, and the run reports Status 127.
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);

    TShellRun run;
    size_t written = 0;
    int inFd = in[1];
    // With no input, stdin is closed at once, so a child reading it sees EOF immediately.
    if (Input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    int fds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&run.Out, &run.Err};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds);
    bool killed = false;
    // The loop ends only when both outputs have hit EOF or an error. Input still unwritten at that
    // point is dropped.
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd p[3];
        int n = 0;
        for (int i = 0; i < 2; ++i) p[n++] = {fds[i], POLLIN, 0};
        // An inFd of -1 makes poll ignore this entry.
        p[n++] = {inFd, POLLOUT, 0};
        // The wait is infinite when there is no limit or after the kill. The loop then waits for
        // the dead child's pipes to close.
        int wait = -1;
        if (LimitSeconds > 0 && !killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                killed = true;
            } else {
                wait = static_cast<int>(left.count());
            }
        }
        // Any poll failure other than an interrupted call ends collection.
        if (::poll(p, static_cast<nfds_t>(n), wait) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // On POLLHUP or POLLERR the read still runs; it returns 0 or -1, and that closes the
            // descriptor.
            if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t got = ::read(fds[i], buf, sizeof buf);
            if (got > 0) sinks[i]->append(buf, static_cast<size_t>(got));
            else {
                ::close(fds[i]);
                fds[i] = -1;
            }
        }
        if (inFd >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::write(inFd, Input.data() + written, Input.size() - written);
            if (put > 0) written += static_cast<size_t>(put);
            // A failed write, or the last byte written, closes stdin so the child sees EOF.
            if (put <= 0 || written == Input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // For example, a child killed by the limit's SIGKILL (9) gives Status 137.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// For example, "(batch took 12.3 ms)" becomes "(batch took T)". "(batch took 12 ms)" is left as it
// is, and the search resumes just after its "(batch took ".
std::string MaskTiming(const std::string& Out) {
    // Only the shell's own form: digits, a point, one digit, " ms)".
    const std::string head = "(batch took ";
    std::string r;
    size_t at = 0;
    for (size_t found; (found = Out.find(head, at)) != std::string::npos;) {
        size_t i = found + head.size();
        const size_t digits = i;
        while (i < Out.size() && std::isdigit(static_cast<unsigned char>(Out[i]))) ++i;
        // The checks run in this order, so that i + 2 never exceeds the size when the " ms)"
        // comparison runs.
        const bool ok = i > digits && Out.compare(i, 1, ".") == 0 && i + 1 < Out.size() &&
                        std::isdigit(static_cast<unsigned char>(Out[i + 1])) && Out.compare(i + 2, 4, " ms)") == 0;
        r += Out.substr(at, found - at);
        if (ok) {
            r += "(batch took T)";
            // i is at the point, and ".3 ms)" is 6 characters.
            at = i + 6;
        } else {
            r += head;
            at = found + head.size();
        }
    }
    return r + Out.substr(at);
}

} // namespace ShellTests
