// The program: the desk on the real system, then the message loop.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "app/Desk.h"
#include "win32/Renderer.h"
#include "win32/StartupMark.h"
#include "win32/Win32Platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // An empty removable drive must fail quietly, not ask the user.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The shell's file information and the open-file dialog expect COM on
    // the thread that calls them.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    try {
        quarvel::win32::Renderer renderer;
        quarvel::win32::Win32Platform platform(renderer);
        quarvel::Desk desk(platform, renderer);
        renderer.setMainForm(desk.form1);
        desk.start();
        quarvel::win32::MarkStartup("ready");

        // No IsDialogMessage: Enter goes to the control that has the focus,
        // the desk's command box among them, unless its form has a default button.
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (renderer.handleDialogKey(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return static_cast<int>(msg.wParam);
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), quarvel::kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    } catch (...) {
        MessageBoxA(nullptr, "Unexpected error.", quarvel::kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    }
    return 1;
}
