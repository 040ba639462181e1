#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "vcl/Platform.h"

extern char** environ;

namespace vcl::Platform {

namespace {

bool PosixSpawn(const std::vector<std::string>& Argv) {
    std::vector<char*> argv;
    for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The handler reads nothing from the designer's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // The handler may run as long as the browser or mail program it starts;
    // it is reaped on the side so the caller never waits and no zombie stays.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

TSpawnCall& Spawn() {
    static TSpawnCall spawn = PosixSpawn;
    return spawn;
}

bool IsOpen(const char* Operation) {
    if (!Operation) return true;
    static const char open[] = "open";
    if (std::strlen(Operation) != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(Operation[i])) != open[i]) return false;
    return true;
}

} // namespace

uintptr_t ShellExecuteA(HWND, const char* Operation, const char* File, const char*, const char*, int) {
    if (!IsOpen(Operation)) return SE_ERR_NOASSOC;
    if (!File || !*File || *File == '-') return SE_ERR_FNF;
    return Spawn()({"xdg-open", File}) ? 42 : SE_ERR_FNF;
}

void SetSpawnCall(TSpawnCall Call) { Spawn() = std::move(Call); }
void ResetSpawnCall() { Spawn() = PosixSpawn; }

} // namespace vcl::Platform
