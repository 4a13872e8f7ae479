// How fast the desk comes up with all 82 slots filled, against a bare window
// program that only shows a window and adds a tray icon, in the same run.
// Each process marks its own points of the start (see win32/StartupMark.h),
// measured from its creation: the tray icon added, and the message loop
// reached. Then, once the start is over, the bench clicks the tray icon,
// and each marks its first show fully drawn (the desk with every slot's
// own icon). The figures are ratios of the medians: the
// tray icon and the message loop each no later than 1.5 times the bare
// window's, and the first whole show, from the click, within 2 times the
// bare window's first paint after a show.
//
//   startup_bench DESK_EXE BARE_EXE INSTALL_DIR [RUNS]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runs.h"

namespace {

using bench::Median;
using bench::ReadMarks;
using Marks = std::map<std::string, double>;  // milliseconds

struct Closer {
    DWORD pid;
};

// The window of the process that its tray icon talks to: the desk's first
// form, or the bare window.
HWND TrayWindowOf(DWORD pid) {
    return bench::TopWindowOf(pid, [](HWND, const std::string& cls, const std::string& title) {
        return (cls == "QuarvelForm" && title == "Quar-vel") || cls == "QuarvelBareWindow";
    });
}

unsigned long long Ticks(const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Milliseconds since the process was created, on the clock its marks use.
double SinceCreation(HANDLE process) {
    using Precise = void(WINAPI*)(LPFILETIME);
    static const auto precise = reinterpret_cast<Precise>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now, created, exited, kernel, user;
    if (precise)
        precise(&now);
    else
        GetSystemTimeAsFileTime(&now);
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return static_cast<double>(Ticks(now) - Ticks(created)) / 10000.0;
}

BOOL CALLBACK CloseOwnWindows(HWND hwnd, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    if (pid == reinterpret_cast<Closer*>(lp)->pid &&
        (std::string(cls) == "QuarvelForm" || std::string(cls) == "QuarvelBareWindow"))
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// One start, to its message loop, then an end through the close box.
Marks StartOnce(const std::string& exe, const std::string& dir, const std::string& log) {
    DeleteFileA(log.c_str());
    std::string command = '"' + exe + '"';
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
        std::exit(1);
    }
    // The marks are taken inside the process; this only waits for them.
    WaitForInputIdle(pi.hProcess, 30000);
    // The click on the tray icon once the start is over: the desk marks
    // "prepared" when its windows are made and every icon is in, the bare
    // window has nothing to prepare beyond its message loop. A user's click
    // comes later than either.
    const char* over = exe.find("bare_window") == std::string::npos ? "prepared" : "ready";
    Marks marks;
    for (int i = 0; i < 3000 && !marks.count(over); ++i) {
        marks = ReadMarks(log);
        if (!marks.count(over)) Sleep(5);
    }
    double clicked = 0;
    if (HWND tray = TrayWindowOf(pi.dwProcessId)) {
        clicked = SinceCreation(pi.hProcess);
        PostMessageA(tray, WM_APP + 1, 1, WM_LBUTTONUP);
    }
    for (int i = 0; i < 1500 && !(marks.count("ready") && marks.count("drawn")); ++i) {
        marks = ReadMarks(log);
        if (!(marks.count("ready") && marks.count("drawn"))) Sleep(20);
    }
    if (marks.count("drawn")) marks["shown"] = marks["drawn"] - clicked;
    Closer closer{pi.dwProcessId};
    EnumWindows(CloseOwnWindows, reinterpret_cast<LPARAM>(&closer));
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!marks.count("ready") || !marks.count("tray") || !marks.count("shown")) {
        std::fprintf(stderr, "%s left no start-up marks\n", exe.c_str());
        std::exit(1);
    }
    return marks;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_bench DESK_EXE BARE_EXE INSTALL_DIR [RUNS]\n");
        return 2;
    }
    std::string desk = argv[1], bare = argv[2], dir = argv[3];
    int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 15;

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string log = std::string(temp) + "quarvel-startup.log";
    SetEnvironmentVariableA("QUARVEL_STARTUP_LOG", log.c_str());

    // One start of each first: the system's caches warm up for both alike.
    StartOnce(desk, dir, log);
    StartOnce(bare, dir, log);
    std::map<std::string, std::vector<double>> deskMarks, bareMarks;
    for (int i = 0; i < runs; ++i) {
        for (auto& [what, ms] : StartOnce(desk, dir, log)) deskMarks[what].push_back(ms);
        for (auto& [what, ms] : StartOnce(bare, dir, log)) bareMarks[what].push_back(ms);
    }
    DeleteFileA(log.c_str());

    double deskTray = Median(deskMarks["tray"]), bareTray = Median(bareMarks["tray"]);
    double deskReady = Median(deskMarks["ready"]), bareReady = Median(bareMarks["ready"]);
    double deskShown = Median(deskMarks["shown"]), bareShown = Median(bareMarks["shown"]);
    std::printf("start-up over %d runs each, medians from process creation:\n", runs);
    std::printf("  desk with 82 slots: tray icon %.1f ms, message loop %.1f ms\n", deskTray, deskReady);
    std::printf("  bare window:        tray icon %.1f ms, message loop %.1f ms\n", bareTray, bareReady);
    std::printf("  desk prepared for its first show (windows made, every icon in): %.1f ms\n",
                Median(deskMarks["prepared"]));
    std::printf("first show after a click on the tray icon, medians from the click:\n");
    std::printf("  desk drawn whole, every icon in: %.1f ms; bare window's first paint: %.1f ms\n", deskShown,
                bareShown);
    auto figure = [](const char* what, double desk, double bare, double goal) {
        double ratio = desk / bare;
        std::printf("  %-26s %5.2f   (goal: %g or less)  %s\n", what, ratio, goal, ratio <= goal ? "met" : "MISSED");
    };
    std::printf("every mark of the desk, medians from process creation:");
    for (const auto& [what, ms] : deskMarks) std::printf(" %s %.1f", what.c_str(), Median(ms));
    std::printf("\n");
    std::printf("ratios to the bare window:\n");
    figure("tray icon:", deskTray, bareTray, 1.5);
    figure("message loop:", deskReady, bareReady, 1.5);
    figure("first whole show:", deskShown, bareShown, 2);
    return 0;
}
