// Which Open Client a benchmark program loads: the binding opens the libraries
// by file name, so the choice is the library search path, which must be set
// before the process starts. Each function re-executes the program with the
// path it needs (run paths of the executable do not reliably cover it).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrelbench {

#ifdef KESTREL_FAKEOC_DIR
// The scripted Open Client, from its build folder.
inline void SelectTheFake(char** argv) {
    const std::string folder = KESTREL_FAKEOC_DIR;
    const char* current = std::getenv("LD_LIBRARY_PATH");
    if (current && std::string(current).find(folder) != std::string::npos) return;
    const std::string value = current && *current ? folder + ":" + current : folder;
    ::setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::perror("re-executing with the scripted Open Client on LD_LIBRARY_PATH");
    std::exit(2);
}
#endif

// FreeTDS speaking TDS 5.0, not the scripted Open Client.
inline void SelectFreeTds(char** argv) {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    ::setenv("TDSVER", "5.0", 1);
    if (!path || std::string(path).find("fakeoc") == std::string::npos) return;
    ::unsetenv("LD_LIBRARY_PATH");
    ::execv("/proc/self/exe", argv);
    std::perror("re-executing without the scripted Open Client");
    std::exit(2);
}

} // namespace kestrelbench
