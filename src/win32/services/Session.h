#pragma once
// The desk's place in the session on the real system: the single desk's
// named objects, the tray icon, the hotkey, the screen and the end.

#include <functional>

#include "platform/Session.h"
#include "win32/Handle.h"
#include "win32/render/Renderer.h"
#include "win32/services/Clock.h"

namespace quarvel::win32 {

class Win32Session final : public Session {
public:
    // The renderer names the desk's windows, which hold the tray icon and the
    // hotkey; a later start's call comes back through the clock's window.
    Win32Session(Renderer& renderer, Win32Clock& clock);
    Win32Session(const Win32Session&) = delete;
    Win32Session& operator=(const Win32Session&) = delete;

    DeskClaim claimDesk() override;
    void giveUpDesk(std::function<void()> onNextStart) override;
    // The desk has reached its message loop: a later start that waits to
    // tell it to come up may do so now.
    void announceReady();

    bool addTrayIcon(ui::Form& owner) override;
    void deleteTrayIcon(ui::Form& owner) override;
    bool registerHotkey(ui::Form& owner) override;
    void unregisterHotkey(ui::Form& owner) override;
    int screenWidthTwips() override;
    int screenHeightTwips() override;
    void endProgram() override;
    void markStartup(const char* what) override;

private:
    // Tells the running desk to come up, letting its process take the front.
    void showRunningDesk();
    void publishDeskId();
    static void CALLBACK NextStartCame(void* session, BOOLEAN timedOut);

    Renderer& renderer_;
    Win32Clock& clock_;
    ScreenDpi dpi_;
    IconHandle trayIcon_;
    KernelHandle deskMutex_, deskReady_;
    // The single desk's other signs: its process, held till it has gone; a
    // start's call to a desk that is ending; the running desk's process id.
    KernelHandle deskProcess_, deskWanted_, deskId_;
    bool holdsDesk_ = false;
    std::function<void()> onNextStart_;
    HWND nextStartWindow_ = nullptr;
    // Last, so that it is given back first: no callback of it still runs
    // once what the callback reaches is gone.
    WaitHandle nextStartWait_;
};

}  // namespace quarvel::win32
