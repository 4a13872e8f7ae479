// The start-up benchmark's reference: the least a tray program does to come
// up. It registers a class, shows a window of the desk's size, adds a tray
// icon and reaches its message loop, marking the same two points as the desk.
// A click on its tray icon shows the window again, and its first paint
// after that is the third mark, "drawn".

#include <windows.h>
#include <shellapi.h>

#include "win32/services/StartupMark.h"

namespace {

constexpr UINT kTrayCallback = WM_APP + 1;

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case kTrayCallback:
            if (LOWORD(lp) == WM_LBUTTONUP) {
                ShowWindow(hwnd, SW_HIDE);
                SetPropA(hwnd, "showing", reinterpret_cast<HANDLE>(1));
                ShowWindow(hwnd, SW_SHOWNORMAL);
                UpdateWindow(hwnd);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            if (RemovePropA(hwnd, "showing")) quarvel::win32::MarkStartup("drawn");
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "QuarvelBareWindow";
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowA(wc.lpszClassName, "Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 460,
                              nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);

    NOTIFYICONDATAA tray{};
    tray.cbSize = NOTIFYICONDATAA_V1_SIZE;
    tray.hWnd = hwnd;
    tray.uID = 1;
    tray.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    tray.uCallbackMessage = kTrayCallback;
    tray.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    lstrcpynA(tray.szTip, "Bare", sizeof tray.szTip);
    if (Shell_NotifyIconA(NIM_ADD, &tray)) quarvel::win32::MarkStartup("tray");
    quarvel::win32::MarkStartup("ready");

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Shell_NotifyIconA(NIM_DELETE, &tray);
    return 0;
}
