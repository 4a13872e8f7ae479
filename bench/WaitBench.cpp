// How much processor a long wait costs: the 3.5 s farewell (five blinks of
// the window icon and the pause before the end) against a reference that
// polls the clock and the message queue the whole time, in the same run.
// The figure is the ratio of the two processes' CPU times; the goal is a
// wait that costs under 2 % of the polling loop.

#include <windows.h>

#include <cstdio>

#include "ui/Ui.h"
#include "voice/Voice.h"
#include "win32/Renderer.h"
#include "win32/Win32Platform.h"

namespace {

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
        return static_cast<double>(v.QuadPart) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct Measure {
    double wall, cpu;
};

template <typename F>
Measure Run(quarvel::Platform& platform, F&& body) {
    double wall0 = platform.now(), cpu0 = CpuSeconds();
    body();
    return {platform.now() - wall0, CpuSeconds() - cpu0};
}

}  // namespace

int main() {
    quarvel::win32::Renderer renderer;
    quarvel::win32::Win32Platform platform(renderer);
    quarvel::ui::Form form(renderer, "Bench", "Quar-vel", 3000, 2000);
    form.show();

    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    std::string installDir = std::string(dir) + "\\";

    Measure farewell = Run(platform, [&] {
        quarvel::BlinkIcon(form, platform, installDir, 5, 0.2);
        quarvel::WaitSeconds(platform, 1.5);
    });

    // The reference: the same time spent polling, handling every message
    // between reads of the clock.
    Measure polling = Run(platform, [&] {
        double end = platform.now() + farewell.wall;
        while (platform.now() < end) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    });

    double ratio = polling.cpu > 0 ? farewell.cpu / polling.cpu : 0;
    std::printf("farewell wait: %.3f s wall, %.4f s cpu\n", farewell.wall, farewell.cpu);
    std::printf("polling reference: %.3f s wall, %.4f s cpu\n", polling.wall, polling.cpu);
    std::printf("cpu ratio (farewell / polling): %.2f %% (goal: under 2 %%)\n", ratio * 100);
    form.unload();
    return 0;
}
