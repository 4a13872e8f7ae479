// The program: the desk on the real system, then the message loop.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "app/Desk.h"
#include "win32/render/Renderer.h"
#include "win32/services/Services.h"

namespace {

// DLLs come from the program's folder and the system's, never from the
// current directory, wherever the desk was started from.
void KeepCurrentDirectoryOutOfDllSearch() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDirectories>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) SetDllDirectoryA("");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    KeepCurrentDirectoryOutOfDllSearch();
    // An empty removable drive must fail quietly, not ask the user.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The shell's file information and the open-file dialog expect COM on
    // the thread that calls them.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    try {
        quarvel::win32::Renderer renderer;
        quarvel::win32::Win32Services services(renderer);
        quarvel::Desk desk(services.platform(), renderer);
        renderer.setMainForm(desk.form1);
        desk.start();
        services.session().announceReady();
        services.session().markStartup("ready");

        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (renderer.handleDialogMessage(msg)) continue;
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
