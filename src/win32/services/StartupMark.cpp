#include "win32/services/StartupMark.h"

#include <windows.h>

#include <cstdio>

namespace quarvel::win32 {

namespace {

unsigned long long Ticks(const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The precise clock where the system has it (Windows 8 on); the plain one,
// a tick of about 16 ms, before.
FILETIME SystemTimeNow() {
    using Precise = void(WINAPI*)(LPFILETIME);
    static const auto precise = reinterpret_cast<Precise>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now;
    if (precise)
        precise(&now);
    else
        GetSystemTimeAsFileTime(&now);
    return now;
}

}  // namespace

void MarkStartup(const char* what) {
    char log[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QUARVEL_STARTUP_LOG", log, sizeof log);
    if (n == 0 || n >= sizeof log) return;
    FILETIME now = SystemTimeNow();
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    unsigned long long micro = (Ticks(now) - Ticks(created)) / 10;
    if (FILE* f = std::fopen(log, "ab")) {
        std::fprintf(f, "%s %llu\r\n", what, micro);
        std::fclose(f);
    }
}

}  // namespace quarvel::win32
