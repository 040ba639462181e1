// The platform calls the design names as Windows calls, as they exist here:
// loading libraries (the dlopen family) and the machine's names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl::Platform {

// A loaded module as the loader returns it, taken as an unsigned number.
// Values below 32 mean the load failed (as on Windows, where they are error codes).
using HMODULE = uintptr_t;
constexpr HMODULE HINSTANCE_ERROR = 32;

HMODULE LoadLibrary(const char* fileName);
void* GetProcAddress(HMODULE module, const char* procName);
bool FreeLibrary(HMODULE module);

// Tests replace the loader to script what the binding sees. Reset restores dlopen.
struct TLibraryLoader {
    std::function<HMODULE(const char* fileName)> Load;
    std::function<void*(HMODULE module, const char* procName)> GetProc;
    std::function<bool(HMODULE module)> Free;
};
void SetLibraryLoader(TLibraryLoader loader);
void ResetLibraryLoader();

// gethostname into a buffer of bufferSize bytes; 0 on success.
int gethostname(char* buffer, int bufferSize);
// The machine's name; on success true with *size set to the characters written.
bool GetComputerNameA(char* buffer, uint32_t* size);

struct THostNameCalls {
    std::function<int(char*, int)> GetHostName;
    std::function<bool(char*, uint32_t*)> GetComputerName;
};
void SetHostNameCalls(THostNameCalls calls);
void ResetHostNameCalls();

} // namespace vcl::Platform

namespace vcl::Platform {

// Locale-aware text comparison (CompareStringA). Locale 0x0419 and any other
// identifier whose primary language is 0x19 compare under a fixed Russian
// collation; every other identifier under the user's default collation
// (DefaultCollationLocale). NORM_IGNORECASE compares at secondary strength
// (letters and accents count, case does not), otherwise at tertiary strength
// with equal collation keys ordered by their bytes, so that only identical
// texts are equal. A count below 0 reads up to the terminator.
// Text is read as UTF-8 when it is valid UTF-8, otherwise each byte as the
// character of the same code (ISO 8859-1), so every byte string has one
// reading and every comparison is a consistent order. Collators are opened
// once per process and shared between threads.
// Returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN; 0 when no collator
// could be opened.
constexpr uint32_t NORM_IGNORECASE = 1;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
int CompareStringA(uint32_t Locale, uint32_t CmpFlags, const char* String1, int Count1, const char* String2,
                   int Count2);

// The locale the user's collation follows, from LC_ALL, LC_COLLATE or LANG
// (the first that is set), read once: "ll_CC" style, "" for C/POSIX or unset
// (the root collation).
const std::string& DefaultCollationLocale();

// Whether Count bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsUtf8(const char* Text, int Count);

} // namespace vcl::Platform

namespace vcl::Platform {

// The shell's open action (ShellExecuteA). Operation "open" (any case) or
// null opens File, a web address or a mail link, with the desktop's handler:
// xdg-open is started with File as its one argument (never through a shell)
// and left to run. Nothing happens, and the result says why, when the
// operation is not "open", File is empty or starts with '-' (xdg-open would
// take it as an option), or xdg-open cannot be started. Returns a value above
// 32 when the handler was started, as the Windows call does. Window, Parameters,
// Directory and ShowCmd are accepted for the call's shape and not used.
using HWND = void*;
constexpr int SW_SHOW = 5;
constexpr uintptr_t SE_ERR_FNF = 2;
constexpr uintptr_t SE_ERR_NOASSOC = 31;
uintptr_t ShellExecuteA(HWND Window, const char* Operation, const char* File, const char* Parameters,
                        const char* Directory, int ShowCmd);

// Tests replace the start of the handler: it gets the argument vector and
// says whether the program started. Reset restores posix_spawnp.
using TSpawnCall = std::function<bool(const std::vector<std::string>& Argv)>;
void SetSpawnCall(TSpawnCall Spawn);
void ResetSpawnCall();

} // namespace vcl::Platform
