#include "win32/services/Clock.h"

#include <cmath>
#include <exception>
#include <memory>

#include "desk/Form1.h"

namespace quarvel::win32 {

namespace {

constexpr UINT kRunOnWindows = WM_APP + 2;
constexpr char kMessageWindowClass[] = "QuarvelMessages";

// A wait's timeout for the time that remains, rounded up so that the wait
// does not end before its deadline.
DWORD Milliseconds(double seconds) {
    double milliseconds = std::ceil(seconds * 1000.0);
    if (milliseconds <= 0) return 0;
    return milliseconds >= INFINITE - 1.0 ? INFINITE - 1 : static_cast<DWORD>(milliseconds);
}

// Handles every message that is waiting. False once a quit message came:
// that one is left for the main message loop, which ends the program.
bool HandleWaitingMessages(Renderer& renderer) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (renderer.handleDialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

}  // namespace

Win32Clock::Win32Clock(Renderer& renderer) : renderer_(renderer) {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        ticksPerSecond_ = static_cast<double>(frequency.QuadPart);
}

Win32Clock::~Win32Clock() {
    if (messageWindow_) DestroyWindow(messageWindow_);
}

double Win32Clock::now() {
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return static_cast<double>(ticks.QuadPart) / ticksPerSecond_;
}

void Win32Clock::handleMessagesUntil(double deadline) {
    for (;;) {
        double remaining = deadline - now();
        if (remaining <= 0) return;
        // Sleeps until a message comes or the time is up; MWMO_INPUTAVAILABLE
        // also wakes for messages that arrived before the wait began.
        MsgWaitForMultipleObjectsEx(0, nullptr, Milliseconds(remaining), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (!HandleWaitingMessages(renderer_)) return;
    }
}

bool Win32Clock::awaitHandlingMessages(HANDLE event, double deadline) {
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &event, Milliseconds(deadline - now()), QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke == WAIT_FAILED || !HandleWaitingMessages(renderer_)) return false;
        if (now() >= deadline) return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    }
}

HWND Win32Clock::messageWindow() {
    if (messageWindow_) return messageWindow_;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MessageWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kMessageWindowClass;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    messageWindow_ = CreateWindowExA(0, kMessageWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    return messageWindow_;
}

bool Win32Clock::Post(HWND window, std::unique_ptr<std::function<void()>>& action) {
    if (!window || !PostMessageA(window, kRunOnWindows, 0, reinterpret_cast<LPARAM>(action.get()))) return false;
    action.release();
    return true;
}

bool Win32Clock::RunOnWindowsThread(HWND window, std::function<void()> action) {
    auto posted = std::make_unique<std::function<void()>>(std::move(action));
    return Post(window, posted);
}

void Win32Clock::later(std::function<void()> action) {
    auto posted = std::make_unique<std::function<void()>>(std::move(action));
    if (Post(messageWindow(), posted)) return;
    // Nowhere to put it off to: it runs now.
    (*posted)();
}

LRESULT CALLBACK Win32Clock::MessageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kRunOnWindows) return DefWindowProcA(hwnd, msg, wp, lp);
    std::unique_ptr<std::function<void()>> action(reinterpret_cast<std::function<void()>*>(lp));
    // No exception may cross user32: an icon that cannot be shown, or an
    // action that fails, leaves the desk as it is.
    try {
        (*action)();
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    } catch (...) {
        MessageBoxA(nullptr, "Unexpected error.", kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    }
    return 0;
}

}  // namespace quarvel::win32
