#include "win32/services/Session.h"

#include <shellapi.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "desk/Tray.h"
#include "ui/Twips.h"
#include "win32/ResourceIds.h"
#include "win32/services/StartupMark.h"

namespace quarvel::win32 {

namespace {

// Owned by the desk that runs and has not begun to end.
constexpr const wchar_t* kDeskMutexName = L"Local\\Quarvel.Desk";
// Owned by a desk's process from its claim until the process has gone: the
// system gives it up with the process, however it ends.
constexpr const wchar_t* kDeskProcessMutexName = L"Local\\Quarvel.DeskProcess";
constexpr const wchar_t* kDeskReadyEventName = L"Local\\Quarvel.DeskReady";
constexpr const wchar_t* kDeskWantedEventName = L"Local\\Quarvel.DeskWanted";
constexpr const wchar_t* kDeskIdName = L"Local\\Quarvel.DeskId";
// The farewell takes 3.5 s; a desk still there well after it is held up.
constexpr DWORD kEndingDeskBound = 10000;
constexpr DWORD kStartingDeskBound = 10000;
constexpr int kDeskHotkeyId = 1;

// A mutex whose owner ended without giving it up is this thread's all the same.
bool Owns(HANDLE mutex, DWORD milliseconds) {
    DWORD woke = WaitForSingleObject(mutex, milliseconds);
    return woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED;
}

static_assert(kTrayFlags == (NIF_MESSAGE | NIF_ICON | NIF_TIP));
#ifndef _WIN64
// On 32-bit Windows the first-version record is 88 bytes, its tip field at byte 24.
static_assert(NOTIFYICONDATAA_V1_SIZE == 88 && offsetof(NOTIFYICONDATAA, szTip) == 24);
#endif

// The first-version record: the shell of every Windows reads it.
NOTIFYICONDATAA TrayRecord(HWND window, HICON icon) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = kTrayFlags;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon;
    std::array<char, 64> tip = TrayTipField();
    std::memcpy(data.szTip, tip.data(), tip.size());
    return data;
}

}  // namespace

Win32Session::Win32Session(Renderer& renderer, Win32Clock& clock)
    : renderer_(renderer), clock_(clock), dpi_(ReadScreenDpi()) {}

int Win32Session::screenWidthTwips() { return ui::PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi_.x); }
int Win32Session::screenHeightTwips() { return ui::PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi_.y); }

DeskClaim Win32Session::claimDesk() {
    if (!deskMutex_) {
        // Named in the session's own namespace: another user's desk on the
        // same machine is theirs. The names alone, not a window caption, tell
        // a desk: any program may open a window called "Quar-vel".
        deskMutex_.reset(CreateMutexW(nullptr, FALSE, kDeskMutexName));
        deskProcess_.reset(CreateMutexW(nullptr, FALSE, kDeskProcessMutexName));
        deskReady_.reset(CreateEventW(nullptr, TRUE, FALSE, kDeskReadyEventName));
        deskWanted_.reset(CreateEventW(nullptr, FALSE, FALSE, kDeskWantedEventName));
        deskId_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), kDeskIdName));
        // Without them nothing can tell another desk: this one runs.
        if (!deskMutex_ || !deskProcess_) return DeskClaim::Claimed;
    }
    if (!holdsDesk_) {
        if (!Owns(deskMutex_.get(), 0)) {
            // The running desk may still be starting: its windows take the
            // message only once it is ready.
            if (deskReady_) WaitForSingleObject(deskReady_.get(), kStartingDeskBound);
            showRunningDesk();
            // A desk that began to end meanwhile could not come up: this
            // start is the one that goes on.
            if (!Owns(deskMutex_.get(), 0)) return DeskClaim::AnotherRuns;
        }
        holdsDesk_ = true;
        // Left set by an earlier desk whose event some process still holds,
        // it would tell a later start that this desk is ready before it is.
        if (deskReady_) ResetEvent(deskReady_.get());
        publishDeskId();
    }
    // A desk that has begun to end still deletes the pointer file and its
    // tray icon as it goes, the very ones this desk makes at its start: the
    // start waits until that desk's process has gone.
    if (Owns(deskProcess_.get(), 0)) return DeskClaim::Claimed;
    if (deskWanted_) SetEvent(deskWanted_.get());
    return Owns(deskProcess_.get(), kEndingDeskBound) ? DeskClaim::Claimed : DeskClaim::EndingDeskStays;
}

void Win32Session::publishDeskId() {
    if (!deskId_) return;
    if (auto* id = static_cast<DWORD*>(MapViewOfFile(deskId_.get(), FILE_MAP_WRITE, 0, 0, sizeof(DWORD)))) {
        *id = GetCurrentProcessId();
        UnmapViewOfFile(id);
    }
}

void Win32Session::showRunningDesk() {
    UINT showDesk = RegisterWindowMessageA(kShowDeskMessage);
    if (!showDesk) return;
    // This start has the right to take the front; the desk's process alone
    // needs it, to come up over what the user is looking at.
    if (deskId_) {
        if (auto* id = static_cast<const DWORD*>(MapViewOfFile(deskId_.get(), FILE_MAP_READ, 0, 0, sizeof(DWORD)))) {
            if (*id) AllowSetForegroundWindow(*id);
            UnmapViewOfFile(id);
        }
    }
    PostMessageA(HWND_BROADCAST, showDesk, 0, 0);
}

void Win32Session::giveUpDesk(std::function<void()> onNextStart) {
    if (holdsDesk_) {
        // A call that an earlier start left for a desk in its farewell is not
        // for this one.
        if (deskWanted_) ResetEvent(deskWanted_.get());
        ReleaseMutex(deskMutex_.get());
        holdsDesk_ = false;
    }
    if (!onNextStart || onNextStart_ || !deskWanted_) return;
    nextStartWindow_ = clock_.messageWindow();
    if (!nextStartWindow_) return;
    onNextStart_ = std::move(onNextStart);
    // Waited for off the windows' thread, which may sit in a box; the call
    // comes back to it as a message, which the box's own loop hands on.
    HANDLE wait = nullptr;
    if (RegisterWaitForSingleObject(&wait, deskWanted_.get(), NextStartCame, this, INFINITE, WT_EXECUTEONLYONCE))
        nextStartWait_.reset(wait);
}

void CALLBACK Win32Session::NextStartCame(void* session, BOOLEAN) {
    auto* self = static_cast<Win32Session*>(session);
    Win32Clock::RunOnWindowsThread(self->nextStartWindow_, [self] {
        if (self->onNextStart_) std::function<void()>(self->onNextStart_)();
    });
}

void Win32Session::announceReady() {
    if (deskReady_) SetEvent(deskReady_.get());
}

void Win32Session::endProgram() { ExitProcess(0); }

void Win32Session::markStartup(const char* what) { MarkStartup(what); }

bool Win32Session::addTrayIcon(ui::Form& owner) {
    HWND window = renderer_.windowOf(owner);
    if (!window) return false;
    if (!trayIcon_)
        trayIcon_.reset(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_DESK),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0)));
    NOTIFYICONDATAA data = TrayRecord(window, trayIcon_.get());
    if (!Shell_NotifyIconA(NIM_ADD, &data)) return false;
    MarkStartup("tray");
    return true;
}

bool Win32Session::registerHotkey(ui::Form& owner) {
    HWND window = renderer_.windowOf(owner);
    if (!window) return false;
    // Held down, the keys would bring the desk up again and again; systems
    // before Windows 7 refuse the flag that stops that, and take the keys without it.
    if (RegisterHotKey(window, kDeskHotkeyId, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'Q')) return true;
    return RegisterHotKey(window, kDeskHotkeyId, MOD_CONTROL | MOD_ALT, 'Q') != FALSE;
}

void Win32Session::unregisterHotkey(ui::Form& owner) {
    if (HWND window = renderer_.windowOf(owner)) UnregisterHotKey(window, kDeskHotkeyId);
}

void Win32Session::deleteTrayIcon(ui::Form& owner) {
    HWND window = renderer_.windowOf(owner);
    if (!window) return;
    NOTIFYICONDATAA data = TrayRecord(window, trayIcon_.get());
    Shell_NotifyIconA(NIM_DELETE, &data);
}

}  // namespace quarvel::win32
