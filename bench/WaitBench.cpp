// How much processor a long wait costs: the 3.5 s farewell (five blinks of
// the window icon and the pause before the end) against a reference that
// polls the clock and the message queue the whole time, in the same run.
// The figure is the ratio of the processor time each spent; the goal is a
// wait that costs under 2 % of the polling loop.
//
// Under Wine the process times count in 10 ms steps, which would swing the
// figure between 0 % and 3 %: there the time is read in nanoseconds from
// the Linux side, for the thread that waits (this process's main thread,
// which every wait and handler here runs on) and for the wine server that
// answers its message calls (QUARVEL_WINESERVER_PID names it). On Windows,
// the process times stand in.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/Ui.h"
#include "voice/Voice.h"
#include "win32/render/Renderer.h"
#include "win32/services/Services.h"

namespace {

double ProcessTimesSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
        return static_cast<double>(v.QuadPart) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The first field of a schedstat file: nanoseconds spent on a processor.
bool ScheduledNanoseconds(const std::string& file, long long& total) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char text[64] = {};
    size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    char* end = nullptr;
    long long ns = std::strtoll(text, &end, 10);
    if (got == 0 || end == text) return false;
    total += ns;
    return true;
}

// The main thread's figures: the process's own directory in /proc tells its
// first thread, the one that runs the waits.
constexpr const char* kOwnThread = "Z:\\proc\\self\\schedstat";

struct ProcessorClock {
    std::string server;  // the wine server's schedstat, empty when unknown
    bool fine = false;   // nanoseconds from /proc, else the process times

    ProcessorClock() {
        long long probe = 0;
        fine = ScheduledNanoseconds(kOwnThread, probe);
        if (const char* pid = std::getenv("QUARVEL_WINESERVER_PID"); fine && pid && *pid)
            server = std::string("Z:\\proc\\") + pid + "\\schedstat";
    }
    double seconds() const {
        if (!fine) return ProcessTimesSeconds();
        long long ns = 0;
        ScheduledNanoseconds(kOwnThread, ns);
        if (!server.empty()) ScheduledNanoseconds(server, ns);
        return static_cast<double>(ns) / 1e9;
    }
};

struct Measure {
    double wall, cpu;
};

template <typename F>
Measure Run(quarvel::Clock& wall, const ProcessorClock& cpu, F&& body) {
    double wall0 = wall.now(), cpu0 = cpu.seconds();
    body();
    return {wall.now() - wall0, cpu.seconds() - cpu0};
}

}  // namespace

int main() {
    quarvel::win32::Renderer renderer;
    quarvel::win32::Win32Services services(renderer);
    quarvel::Clock& waits = services.platform().clock;
    quarvel::ui::Form form(renderer, "Bench", "Quar-vel", 3000, 2000);
    form.show();

    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    std::string installDir = std::string(dir) + "\\";

    ProcessorClock clock;
    std::printf("processor time from: %s\n",
                !clock.fine            ? "the process times (10 ms steps under Wine)"
                : clock.server.empty() ? "/proc, the waiting thread (the wine server's share left out)"
                                       : "/proc, the waiting thread and the wine server");
    Measure farewell = Run(waits, clock, [&] {
        quarvel::BlinkIcon(form, waits, installDir, 5, 0.2);
        quarvel::WaitSeconds(waits, 1.5);
    });

    // The reference: the same time spent polling, handling every message
    // between reads of the clock.
    Measure polling = Run(waits, clock, [&] {
        double end = waits.now() + farewell.wall;
        while (waits.now() < end) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    });

    double ratio = polling.cpu > 0 ? farewell.cpu / polling.cpu : 0;
    std::printf("farewell wait: %.3f s wall, %.6f s cpu\n", farewell.wall, farewell.cpu);
    std::printf("polling reference: %.3f s wall, %.6f s cpu\n", polling.wall, polling.cpu);
    std::printf("cpu ratio (farewell / polling): %.2f %% (goal: under 2 %%)\n", ratio * 100);
    form.unload();
    return 0;
}
