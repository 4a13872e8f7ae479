#pragma once
// Time and the message loop on the real system, and the hidden window that
// work done away from the windows comes back through.

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "win32/render/Renderer.h"

namespace quarvel::win32 {

class Win32Clock final : public Clock {
public:
    // The renderer hands the dialogs' own keys to them while messages are handled.
    explicit Win32Clock(Renderer& renderer);
    ~Win32Clock() override;
    Win32Clock(const Win32Clock&) = delete;
    Win32Clock& operator=(const Win32Clock&) = delete;

    double now() override;
    void handleMessagesUntil(double deadline) override;
    void later(std::function<void()> action) override;

    // Waits until `event` is set or the deadline has passed, handling window
    // messages meanwhile; true when the event was set. A quit message ends
    // the wait, and is left for the main loop.
    bool awaitHandlingMessages(HANDLE event, double deadline);

    // Icons looked up in the background, the actions put off till later and
    // a later start's call come back to this window on the windows' thread,
    // one message each. Made at the first call, which the windows' thread
    // makes; null when the system gives none.
    HWND messageWindow();
    // From any thread: `action` runs on the windows' thread while messages
    // are handled there. False when the window could not take it; the action
    // is then dropped unrun.
    static bool RunOnWindowsThread(HWND window, std::function<void()> action);

private:
    // The window owns the action once it took the message.
    static bool Post(HWND window, std::unique_ptr<std::function<void()>>& action);
    static LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    Renderer& renderer_;
    double ticksPerSecond_ = 1;
    HWND messageWindow_ = nullptr;
};

}  // namespace quarvel::win32
