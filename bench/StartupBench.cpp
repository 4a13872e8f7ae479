// How fast the desk comes up with all 82 slots filled, against a bare window
// program that only shows a window and adds a tray icon, in the same run.
// Each process marks its own points of the start (see win32/StartupMark.h),
// measured from its creation: the tray icon added, and the message loop
// reached with every slot's program and icon read. The figure is the ratio
// of the medians; the goal is a desk whose tray icon comes no later than 1.5
// times the bare window's.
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

namespace {

using Marks = std::map<std::string, double>;  // milliseconds

Marks ReadMarks(const std::string& log) {
    Marks marks;
    std::ifstream in(log, std::ios::binary);
    std::string what;
    double micro;
    while (in >> what >> micro) marks[what] = micro / 1000.0;
    return marks;
}

struct Closer {
    DWORD pid;
};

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
    Marks marks;
    for (int i = 0; i < 1500 && !marks.count("ready"); ++i) {
        marks = ReadMarks(log);
        if (!marks.count("ready")) Sleep(20);
    }
    Closer closer{pi.dwProcessId};
    EnumWindows(CloseOwnWindows, reinterpret_cast<LPARAM>(&closer));
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!marks.count("ready") || !marks.count("tray")) {
        std::fprintf(stderr, "%s left no start-up marks\n", exe.c_str());
        std::exit(1);
    }
    return marks;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
    std::printf("start-up over %d runs each, medians from process creation:\n", runs);
    std::printf("  desk with 82 slots: tray icon %.1f ms, message loop %.1f ms\n", deskTray, deskReady);
    std::printf("  bare window:        tray icon %.1f ms, message loop    %.1f ms\n", bareTray, bareReady);
    std::printf("  ratio to the bare window: tray icon %.2f (goal 1.5 or less), message loop %.2f\n",
                deskTray / bareTray, deskReady / bareReady);
    return 0;
}
