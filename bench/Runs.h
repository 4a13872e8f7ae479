#pragma once
// What the Windows benchmarks share: the median of a run's figures, the
// points a started process marks in its log, and the top-level window of a
// process.

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The points a process marked in its start-up log (win32/StartupMark.h), in
// milliseconds since its creation: each line a name, which may hold blanks,
// and a count of microseconds.
inline std::map<std::string, double> ReadMarks(const std::string& log) {
    std::map<std::string, double> marks;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t blank = line.find_last_of(' ');
        if (blank == std::string::npos) continue;
        marks[line.substr(0, blank)] = std::atof(line.c_str() + blank + 1) / 1000.0;
    }
    return marks;
}

// The first top-level window of `pid` that `wanted` takes, given the
// window, its class and its title; nullptr when none is.
using WindowTest = std::function<bool(HWND, const std::string& cls, const std::string& title)>;

namespace detail {

struct WindowSearch {
    DWORD pid;
    const WindowTest& wanted;
    HWND found = nullptr;
};

inline BOOL CALLBACK TestWindow(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->pid) return TRUE;
    char cls[64] = "", title[128] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, title, sizeof title);
    if (!search->wanted(hwnd, cls, title)) return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace detail

inline HWND TopWindowOf(DWORD pid, const WindowTest& wanted) {
    detail::WindowSearch search{pid, wanted};
    EnumWindows(detail::TestWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace bench
