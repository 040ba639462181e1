#include "tests/forms/GuiFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace FormsTests {

namespace {

// Below CTest's limit for the gui tests (60 s).
constexpr int kCaseSeconds = 45;

} // namespace

TXvfb::TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Xvfb writes the display number to descriptor 3 once it accepts clients.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start Xvfb (is the xvfb package installed?)");
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        throw std::runtime_error("Xvfb did not report a display");
    }
    FDisplay = ":" + number;
}

TXvfb::~TXvfb() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(FPid, nullptr, WNOHANG) == FPid) return;
        usleep(20000);
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
}

void GuiTest::SetUp() {
    Watchdog = std::make_unique<TWatchdog>(kCaseSeconds, "a window or the X server hangs");
    // One server for the process: the toolkit keeps its connection to the
    // display until the process ends (CTest runs each case in its own).
    static TXvfb server;
    setenv("DISPLAY", server.Display().c_str(), 1);
}

void GuiTest::TearDown() {
    // The toolkit keeps its connection for the process; each case is a process.
    Watchdog.reset();
}

std::string GuiTest::ScreenshotPath(const std::string& Name) {
    return std::string(KESTREL_SCREENSHOT_DIR) + "/" + Name + ".png";
}

} // namespace FormsTests
