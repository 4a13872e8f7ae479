// "Add Software" on its own, the way the About box will open it: the desk's
// program object on the real system, with that one window shown and the
// desk itself never started. Closing the window ends the program.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/Desk.h"
#include "win32/render/Renderer.h"
#include "win32/services/Services.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetErrorMode(SEM_FAILCRITICALERRORS);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    quarvel::win32::Renderer renderer;
    quarvel::win32::Win32Services services(renderer);
    quarvel::Desk desk(services.platform(), renderer);
    renderer.setMainForm(desk.form7);
    desk.form7.show();

    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
