#include "Driver.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

namespace e2e {

namespace {

// A closed handle on every path out; the few raw Win32 handles here live only
// inside one function.
template <typename T, typename Close>
class Owned {
public:
    Owned(T value, Close close) : value_(value), close_(close) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (value_) close_(value_);
    }
    T get() const { return value_; }
    explicit operator bool() const { return value_ != T{}; }

private:
    T value_;
    Close close_;
};

template <typename T, typename Close>
Owned<T, Close> Own(T value, Close close) {
    return Owned<T, Close>(value, close);
}

HANDLE OpenForRead(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseFile(HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

struct TooltipSearch {
    HWND owner;
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK FindTooltips(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TooltipSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && ClassName(window) == TOOLTIPS_CLASSA && GetWindow(window, GW_OWNER) == search->owner)
        search->found.push_back(window);
    return TRUE;
}

}  // namespace

std::string Env(const char* name, const std::string& fallback) {
    char buf[4096];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return fallback;
    return std::string(buf, n);
}

bool Windows10Run() { return Env("QUARVEL_E2E_WINDOWS") == "10"; }

std::string WindowsFolder() {
    char folder[MAX_PATH] = "";
    UINT n = GetSystemWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder, n < sizeof folder ? n : 0);
}

std::string SystemFolder() {
    char folder[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    return std::string(folder, n < sizeof folder ? n : 0);
}

bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll);
    }
}

std::wstring Wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string Narrow(const wchar_t* text) {
    int n = text ? WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

bool MakeFolders(const std::string& folder) { return MakeFolders(Wide(folder)); }

bool MakeFolders(const std::wstring& folder) {
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeShortcut(const std::string& shortcut, const std::string& target) {
    return MakeShortcut(Wide(shortcut), Wide(target));
}

bool MakeShortcut(const std::wstring& shortcut, const std::wstring& target) {
    bool inFolder = target.find(L'\\') != std::wstring::npos;
    return MakeShortcut(shortcut, target, L"", inFolder ? FolderOf(target) : std::wstring());
}

bool MakeShortcut(const std::string& shortcut, const std::string& target, const std::string& arguments,
                  const std::string& folder) {
    return MakeShortcut(Wide(shortcut), Wide(target), Wide(arguments), Wide(folder));
}

bool MakeShortcut(const std::wstring& shortcut, const std::wstring& target, const std::wstring& arguments,
                  const std::wstring& folder) {
    if (!MakeFolders(FolderOf(shortcut))) return false;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool saved = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->SetPath(target.c_str())) &&
        (arguments.empty() || SUCCEEDED(link->SetArguments(arguments.c_str()))) &&
        (folder.empty() || SUCCEEDED(link->SetWorkingDirectory(folder.c_str()))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(shortcut.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

Process Process::Start(const std::string& exe, const std::string& args, const std::string& cwd) {
    return Start(Wide(exe), Wide(args), Wide(cwd));
}

Process::Process(Process&& other) noexcept
    : info_(std::exchange(other.info_, {})), error_(other.error_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        close();
        info_ = std::exchange(other.info_, {});
        error_ = other.error_;
    }
    return *this;
}

Process::~Process() { close(); }

void Process::close() {
    if (!info_.hProcess) return;
    terminate();
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
    info_ = {};
}

bool Process::running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::waitForExit(Millis timeout) const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

void Process::terminate() {
    if (!running()) return;
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 10000);
}

HWND WaitForWindow(DWORD pid, const char* cls, const char* title, Millis timeout) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, cls, title); w;
                 w = FindWindowExA(nullptr, w, cls, title)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner == pid) {
                    result = w;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return result;
}

std::vector<HWND> VisibleWindows(DWORD pid, const char* cls, const char* title) {
    std::vector<HWND> found;
    for (HWND w = FindWindowExA(nullptr, nullptr, cls, title); w; w = FindWindowExA(nullptr, w, cls, title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) found.push_back(w);
    }
    return found;
}

HWND WaitForVisibleWindow(DWORD pid, const char* cls, const char* title, Millis timeout) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            std::vector<HWND> found = VisibleWindows(pid, cls, title);
            result = found.empty() ? nullptr : found.front();
            return result != nullptr;
        },
        timeout);
    return result;
}

HWND Child(HWND parent, int id) { return GetDlgItem(parent, id); }

std::string ClassName(HWND window) {
    char buf[256];
    int n = GetClassNameA(window, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string Text(HWND window) {
    // WM_GETTEXT through SendMessageTimeout: a desk that hangs fails the test
    // instead of hanging it.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return {};
    text.resize(copied);
    return text;
}

bool SetText(HWND window, const std::string& text) {
    // What a set returns depends on the kind of window; what it leaves does not.
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                               5000, &result) &&
           Text(window) == text;
}

bool PostButtonClick(HWND button) {
    HWND parent = GetParent(button);
    return button && parent &&
           PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
}

int CheckState(HWND button) {
    DWORD_PTR state = 0;
    if (!button || !SendMessageTimeoutA(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state)) return -1;
    return static_cast<int>(state);
}

bool PostCheckClick(HWND button) { return button && PostMessageA(button, BM_CLICK, 0, 0); }

bool PostKeys(HWND window, std::initializer_list<WORD> keys) {
    for (WORD key : keys) {
        UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
        if (!PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16)) ||
            !PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31)))
            return false;
    }
    return true;
}

bool PostChars(HWND window, const std::string& text) {
    for (char ch : text)
        if (!PostMessageA(window, WM_CHAR, static_cast<unsigned char>(ch), 1)) return false;
    return true;
}

namespace {

struct ChildSearch {
    HWND parent;
    const char* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChildren(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    // Only the parent's own children, not the windows inside them (a combo box's edit).
    if (GetParent(window) == search->parent && lstrcmpiA(ClassName(window).c_str(), search->cls) == 0)
        search->found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> Children(HWND parent, const char* cls) {
    ChildSearch search{parent, cls, {}};
    if (parent) EnumChildWindows(parent, CollectChildren, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ChildWithText(HWND parent, const char* cls, const std::string& text) {
    for (HWND child : Children(parent, cls))
        if (Text(child) == text) return child;
    return nullptr;
}

std::string MessageBoxText(HWND box) {
    // A box that shows is not always a box filled in yet: on a busy machine
    // its text comes a moment after it.
    std::string said;
    WaitUntil(
        [&] {
            HWND text = Child(box, 0xFFFF);
            said = text ? Text(text) : std::string();
            return !said.empty() || !IsWindow(box);
        },
        Millis(2000), Millis(20));
    return said;
}

bool ChooseInOpenDialog(HWND dialog, const std::string& path) {
    constexpr int kFileNameBox = 0x47C;  // cmb13: the file name, typed or chosen
    HWND name = Child(dialog, kFileNameBox);
    HWND open = Child(dialog, IDOK);
    return name && open && SetText(name, path) &&
           PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(open));
}

bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = owner;
    data.uID = id;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

namespace {

BOOL CALLBACK CollectTrayIcons(HWND window, LPARAM param) {
    if (ClassName(window) == "__winex11_tray_icon") reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> WineTrayIcons() {
    std::vector<HWND> icons;
    for (HWND tray = FindWindowExA(nullptr, nullptr, "__winex11_standalone_tray", nullptr); tray;
         tray = FindWindowExA(nullptr, tray, "__winex11_standalone_tray", nullptr))
        EnumChildWindows(tray, CollectTrayIcons, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

HWND AwaitNewTrayIcon(const std::vector<HWND>& before, Millis timeout) {
    HWND added = nullptr;
    WaitUntil(
        [&] {
            for (HWND icon : WineTrayIcons())
                if (std::find(before.begin(), before.end(), icon) == before.end()) added = icon;
            return added != nullptr;
        },
        timeout);
    return added;
}

RECT RectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ClientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int TwipsToPixels(int twips) { return MulDiv(twips, ScreenDpi(), 1440); }

namespace {

// The text of the tool (`window`, `id`) of a tooltip owned by `form`'s
// top-level window; see TooltipText.
std::optional<std::string> ToolText(HWND form, HWND window, UINT_PTR id, UINT flags, bool inFull = false) {
    // A pop-up is owned by a top-level window, so the tooltip of a child
    // window's tools is owned by the child's top-level window.
    TooltipSearch search{GetAncestor(form, GA_ROOT), 0, {}};
    GetWindowThreadProcessId(form, &search.pid);
    EnumWindows(FindTooltips, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return std::nullopt;

    auto process = Own(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, search.pid),
                       CloseHandle);
    if (!process) return std::nullopt;
    // The tooltip writes the text where the record points, so both lie in the
    // owner's memory: the record first, its text buffer after it.
    constexpr size_t kTextSize = 1024;
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process.get(), nullptr, sizeof(TOOLINFOA) + kTextSize, MEM_COMMIT | MEM_RESERVE,
                       PAGE_READWRITE));
    if (!remote) return std::nullopt;
    auto release = Own(remote, [&](char* p) { VirtualFreeEx(process.get(), p, 0, MEM_RELEASE); });
    char* remoteText = remote + sizeof(TOOLINFOA);

    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = flags;
    info.hwnd = window;
    info.uId = id;
    auto ask = [&](HWND tooltip, UINT message, WPARAM wp) {
        DWORD_PTR result = 0;
        return WriteProcessMemory(process.get(), remote, &info, sizeof info, nullptr) &&
               SendMessageTimeoutA(tooltip, message, wp, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                                   &result) &&
               result != 0;
    };
    // Of several tooltips with the same owner, the one that knows the tool;
    // asked without a text buffer, it copies none.
    HWND tooltip = nullptr;
    for (HWND candidate : search.found) {
        if (ask(candidate, TTM_GETTOOLINFOA, 0)) {
            tooltip = candidate;
            break;
        }
    }
    if (!tooltip) return std::nullopt;

    info.lpszText = remoteText;
    const char empty = '\0';
    if (!WriteProcessMemory(process.get(), remoteText, &empty, 1, nullptr)) return std::nullopt;
    if (inFull) {
        // In UTF-16, as the tooltip keeps it, handed on in UTF-8.
        const wchar_t none = L'\0';
        if (!WriteProcessMemory(process.get(), remoteText, &none, sizeof none, nullptr)) return std::nullopt;
        ask(tooltip, TTM_GETTEXTW, kTextSize / sizeof(wchar_t));
        std::wstring wide(kTextSize / sizeof(wchar_t), L'\0');
        if (!ReadProcessMemory(process.get(), remoteText, wide.data(), kTextSize, nullptr)) return std::nullopt;
        wide.resize(std::min(wide.find(L'\0'), wide.size()));
        return Utf8(wide.c_str());
    }
    ask(tooltip, TTM_GETTEXTA, kTextSize);  // its result says nothing

    std::string text(kTextSize, '\0');
    if (!ReadProcessMemory(process.get(), remoteText, text.data(), text.size(), nullptr)) return std::nullopt;
    text.resize(text.find('\0'));
    return text;
}

// The accessible object of the desk's slot group, through which a screen
// reader sees each slot as child n; released with the object.
class SlotsObject {
public:
    explicit SlotsObject(HWND form) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        HWND group = SlotGroup(form);
        if (group &&
            FAILED(AccessibleObjectFromWindow(group, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object_))))
            object_ = nullptr;
    }
    SlotsObject(const SlotsObject&) = delete;
    SlotsObject& operator=(const SlotsObject&) = delete;
    ~SlotsObject() {
        if (object_) object_->Release();
    }
    IAccessible* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    IAccessible* object_ = nullptr;
};

VARIANT ChildVariant(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

}  // namespace

std::optional<std::string> TooltipText(HWND form, HWND tool) {
    return ToolText(form, form, reinterpret_cast<UINT_PTR>(tool), TTF_IDISHWND);
}

HWND SlotGroup(HWND form) { return Child(form, kSlotGroupId); }

RECT SlotOnScreen(HWND form, int n) {
    SlotsObject slots(form);
    long left = 0, top = 0, width = 0, height = 0;
    if (!slots || slots->accLocation(&left, &top, &width, &height, ChildVariant(n)) != S_OK) return {};
    return {left, top, left + width, top + height};
}

RECT SlotPictureOnScreen(HWND form, int n) {
    RECT r = SlotOnScreen(form, n);
    if (!IsRectEmpty(&r)) InflateRect(&r, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    return r;
}

POINT SlotCentre(HWND form, int n) {
    RECT r = SlotOnScreen(form, n);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool PostSlotClick(HWND form, int n) {
    HWND group = SlotGroup(form);
    RECT slot = SlotOnScreen(form, n);
    POINT at{(slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2};
    if (!group || IsRectEmpty(&slot) || !ScreenToClient(group, &at)) return false;
    LPARAM where = MAKELPARAM(at.x, at.y);
    return PostMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, where) && PostMessageA(group, WM_LBUTTONUP, 0, where);
}

std::optional<std::string> SlotName(HWND form, int n) {
    SlotsObject slots(form);
    BSTR name = nullptr;
    if (!slots || slots->get_accName(ChildVariant(n), &name) != S_OK || !name) return std::nullopt;
    std::string text = Narrow(name);
    SysFreeString(name);
    return text;
}

int FocusedSlot(HWND form) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread) || thread.hwndFocus != SlotGroup(form))
        return 0;
    SlotsObject slots(form);
    VARIANT focus;
    VariantInit(&focus);
    if (!slots || slots->get_accFocus(&focus) != S_OK || focus.vt != VT_I4) return 0;
    return static_cast<int>(focus.lVal);
}

std::optional<std::string> SlotTooltip(HWND form, int n) {
    return ToolText(form, SlotGroup(form), static_cast<UINT_PTR>(n), 0);
}

// --- names beyond the ANSI code page ---

std::string Utf8(const wchar_t* text) {
    int n = text ? WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::optional<std::string> SlotTooltipInFull(HWND form, int n) {
    return ToolText(form, SlotGroup(form), static_cast<UINT_PTR>(n), 0, true);
}

std::optional<std::string> SlotNameInFull(HWND form, int n) {
    SlotsObject slots(form);
    BSTR name = nullptr;
    if (!slots || slots->get_accName(ChildVariant(n), &name) != S_OK || !name) return std::nullopt;
    std::string text = Utf8(name);
    SysFreeString(name);
    return text;
}

std::optional<ConsoleRun> RunConsole(const std::string& commandLine, Millis timeout) {
    char dir[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "e2e", 0, name)) return std::nullopt;
    const std::string outputFile = name;
    std::optional<ConsoleRun> run;
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        auto output = Own(CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr),
                          CloseFile);
        if (output.get() == INVALID_HANDLE_VALUE) return std::nullopt;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = output.get();
        si.hStdError = output.get();
        PROCESS_INFORMATION pi{};
        std::string command = commandLine;
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                           &pi)) {
            auto process = Own(pi.hProcess, CloseHandle);
            CloseHandle(pi.hThread);
            DWORD code = 0;
            if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(pi.hProcess, &code))
                run = ConsoleRun{code, {}};
            else
                TerminateProcess(pi.hProcess, 1);
        }
    }
    if (run) run->output = ReadFileBytes(outputFile).value_or("");
    DeleteFileA(outputFile.c_str());
    return run;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string TableFile(const SlotLines& table) {
    std::string out;
    for (int n = 1; n <= kSlots; ++n) out += table[n] + "\r\n";
    return out;
}

std::string SlotState(int currentSlot, int editMode) {
    return " " + std::to_string(currentSlot) + " \r\n " + std::to_string(editMode) +
           " \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n";
}

std::string EmptyKeptShortcuts(const std::string& dir) {
    // Wide: a copy may be named beyond the code page.
    std::wstring links = Wide(dir + "\\links\\");
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW((links + L"*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return "";
    std::string left;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!DeleteFileW((links + entry.cFileName).c_str())) left = Narrow(entry.cFileName) + " is still in " + dir + "\\links";
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    return left;
}

std::string WriteDataFiles(const std::string& dir, const std::string& core, const std::string& slotState,
                           const SlotLines& paths, const SlotLines& names) {
    if (std::string left = EmptyKeptShortcuts(dir); !left.empty()) return left;
    const std::string bytes[] = {core, slotState, TableFile(paths), TableFile(names)};
    for (size_t i = 0; i < std::size(kDataFiles); ++i)
        if (!WriteFileBytes(dir + "\\" + kDataFiles[i], bytes[i]))
            return std::string(kDataFiles[i]) + " was not written in " + dir;
    return "";
}

std::vector<ProbeStart> ReadProbeLog(const std::string& path) {
    std::vector<ProbeStart> starts;
    std::optional<std::string> log = ReadFileBytes(path);
    if (!log) return starts;
    std::istringstream lines(*log);
    std::string line;
    ProbeStart record;
    bool open = false;
    auto after = [&](const char* key) -> const char* {
        size_t n = std::strlen(key);
        return line.compare(0, n, key) == 0 ? line.c_str() + n : nullptr;
    };
    // A record counts once its closing blank line is there.
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (open) starts.push_back(record);
            record = {};
            open = false;
            continue;
        }
        open = true;
        if (const char* v = after("cmdline=")) record.cmdline = v;
        if (const char* v = after("cwd=")) record.cwd = v;
        if (const char* v = after("show=")) record.show = std::atoi(v);
        if (const char* v = after("errormode=")) record.errorMode = std::atoll(v);
    }
    return starts;
}

void EndProbes() {
    std::vector<HANDLE> processes;
    for (HWND w = FindWindowExA(nullptr, nullptr, "QuarvelProbe", nullptr); w;
         w = FindWindowExA(nullptr, w, "QuarvelProbe", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) processes.push_back(p);
        PostMessageA(w, WM_CLOSE, 0, 0);
    }
    for (HANDLE p : processes) {
        if (WaitForSingleObject(p, 5000) != WAIT_OBJECT_0) {
            TerminateProcess(p, 1);
            WaitForSingleObject(p, 5000);
        }
        CloseHandle(p);
    }
}

std::vector<std::string> CrlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string CrlfText(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    auto file = Own(OpenForRead(path), CloseFile);
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(file.get(), buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    auto file = Own(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr),
                    CloseFile);
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteIfThere(const std::string& path) { return !FileExists(path) || DeleteFileA(path.c_str()); }

namespace {

// Runs `draw` on a memory DC holding a 32-bit top-down DIB of the image's
// size, then copies the DIB's pixels into the image.
bool DrawInto(Image& image, const std::function<bool(HDC)>& draw) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return false;
    auto screen = Own(GetDC(nullptr), [](HDC dc) { ReleaseDC(nullptr, dc); });
    auto memory = Own(CreateCompatibleDC(screen.get()), DeleteDC);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto dib = Own(CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0),
                   [](HBITMAP b) { DeleteObject(b); });
    if (!screen || !memory || !dib) return false;
    HGDIOBJ old = SelectObject(memory.get(), dib.get());
    bool drawn = draw(memory.get());
    GdiFlush();
    SelectObject(memory.get(), old);
    if (!drawn) return false;

    const auto* src = static_cast<const uint32_t*>(bits);
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = src[i];  // 0xAARRGGBB
        image.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    return true;
}

}  // namespace

std::optional<Image> CaptureScreen(const RECT& area) {
    Image image;
    image.area = area;
    bool copied = DrawInto(image, [&](HDC dc) {
        auto screen = Own(GetDC(nullptr), [](HDC s) { ReleaseDC(nullptr, s); });
        return BitBlt(dc, 0, 0, image.width(), image.height(), screen.get(), area.left, area.top,
                      SRCCOPY | CAPTUREBLT) != FALSE;
    });
    if (!copied) return std::nullopt;
    return image;
}

std::string AwaitPainted(HWND window, COLORREF background, const std::function<bool(HDC)>& paint,
                         Millis timeout) {
    return AwaitPainted([window] { return ClientOnScreen(window); }, window, background, paint, timeout);
}

std::string AwaitPainted(const std::function<RECT()>& area, HWND window, COLORREF background,
                         const std::function<bool(HDC)>& paint, Millis timeout) {
    std::string wrong;
    WaitUntil(
        [&] {
            RECT client = area();
            POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
            if (WindowFromPoint(centre) != window) {
                wrong = "the window is covered";
                return false;
            }
            bool drawn = false;
            Image expected = Painted(client.right - client.left, client.bottom - client.top, background,
                                     [&](HDC dc) { drawn = paint(dc); });
            std::optional<Image> shot = CaptureScreen(client);
            if (!drawn || !shot) {
                wrong = "the expected look cannot be drawn, or the screen cannot be read";
                return false;
            }
            if (std::all_of(expected.pixels.begin(), expected.pixels.end(),
                            [&](COLORREF c) { return c == background; })) {
                wrong = "the expected look is bare";
                return false;
            }
            wrong = Difference(*shot, client.left, client.top, expected);
            return wrong.empty();
        },
        timeout);
    return wrong;
}

Image Painted(int width, int height, COLORREF background, const std::function<void(HDC)>& paint) {
    Image image;
    image.area = RECT{0, 0, width, height};
    DrawInto(image, [&](HDC dc) {
        auto brush = Own(CreateSolidBrush(background), [](HBRUSH b) { DeleteObject(b); });
        FillRect(dc, &image.area, brush.get());
        paint(dc);
        return true;
    });
    return image;
}

Image SlotPicture(const RECT& area, const std::string& path, const std::string& emptyIcon, bool& drawn) {
    drawn = true;
    return Painted(area.right - area.left, area.bottom - area.top, kSlotBlue, [&](HDC dc) {
        drawn = path.empty() ? DrawIconFile(dc, emptyIcon) : DrawShellIcon(dc, path);
    });
}

bool DrawShellIcon(HDC dc, const std::string& path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SHFILEINFOA info{};
    auto list = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SHELLICONSIZE));
    if (!list) return false;
    int index = info.iIcon;
    // A program file with no icon of its own shows as Windows shows it: the
    // system's generic program icon: the shell's stock one where it has an
    // index (not under Wine), else user32's.
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((ending == ".exe" || ending == ".com") && ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0) == 0) {
        using StockIconInfo = HRESULT(WINAPI*)(SHSTOCKICONID, UINT, SHSTOCKICONINFO*);
        auto stock = reinterpret_cast<StockIconInfo>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetStockIconInfo")));
        SHSTOCKICONINFO generic{};
        generic.cbSize = sizeof generic;
        if (!stock || FAILED(stock(SIID_APPLICATION, SHGSI_SYSICONINDEX, &generic)) || generic.iSysImageIndex < 0)
            return DrawIconEx(dc, 0, 0, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)), 32, 32, 0,
                              nullptr, DI_NORMAL);
        index = generic.iSysImageIndex;
    }
    return ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
}

bool DrawIconFile(HDC dc, const std::string& path) {
    auto icon = Own(static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE)),
                    DestroyIcon);
    return icon && DrawIconEx(dc, 0, 0, icon.get(), 32, 32, 0, nullptr, DI_NORMAL);
}

std::string Difference(const Image& shot, int left, int top, const Image& expected) {
    size_t count = 0;
    std::string first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            COLORREF want = expected.pixels[static_cast<size_t>(y) * expected.width() + x];
            COLORREF got = shot.at(left + x, top + y);
            if (got == want) continue;
            if (count++ == 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "first at (%d, %d): 0x%06lX instead of 0x%06lX", x, y,
                              static_cast<unsigned long>(got), static_cast<unsigned long>(want));
                first = buf;
            }
        }
    }
    if (count == 0) return {};
    return std::to_string(count) + " of " + std::to_string(expected.pixels.size()) + " pixels differ, " + first;
}

bool SaveBmp(const Image& image, const std::string& path) {
    const int w = image.width(), h = image.height();
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;  // bottom row first, which every reader takes
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride) * h;
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;

    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    std::string row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            COLORREF c = image.pixels[static_cast<size_t>(y) * w + x];
            row[x * 3 + 0] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        bytes += row;
    }
    return WriteFileBytes(path, bytes);
}

std::string StartUpLog() {
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    return std::string(dir, n > 0 && n < sizeof dir ? n : 0) + "quarvel-e2e-startup.log";
}

Process StartDeskProcess(const std::string& exe, const std::string& directory) {
    return StartDeskProcess(Wide(exe), Wide(directory));
}

bool AwaitStartUp(Millis timeout) {
    // Waiting for input idleness would not do: the shell and COM calls of
    // the start handle messages, and the process counts as idle in them.
    const std::string log = StartUpLog();
    return WaitUntil(
        [&] {
            std::optional<std::string> marks = ReadFileBytes(log);
            return marks && marks->find("ready ") != std::string::npos;
        },
        timeout);
}

std::string StartDeskInTray(Process& desk, HWND& form, const std::string& exe, const std::string& directory) {
    return StartDeskInTray(desk, form, Wide(exe), Wide(directory));
}

bool ShowFromTray(HWND form, Millis timeout) {
    constexpr UINT kTrayCallback = WM_APP + 1;
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    PostMessageA(form, kTrayCallback, 1, WM_LBUTTONUP);
    return WaitUntil(
        [&] { return IsWindowVisible(form) && !IsIconic(form) && Text(Child(form, LabelId(2))) == "NORM"; },
        timeout);
}

bool SaveWindowShot(HWND window, const std::string& path) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    std::optional<Image> shot = CaptureScreen(r);
    return shot && SaveBmp(*shot, path);
}

Process Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd) {
    Process p;
    std::wstring command = L"\"" + exe + L"\"";
    if (!args.empty()) command += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &p.info_)) {
        p.error_ = GetLastError();
        p.info_ = {};
    }
    return p;
}

Process StartDeskProcess(const std::wstring& exe, const std::wstring& directory) {
    const std::string log = StartUpLog();
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("QUARVEL_STARTUP_LOG", log.c_str());
    return Process::Start(exe, L"", directory);
}

std::string StartDeskInTray(Process& desk, HWND& form, const std::wstring& exe, const std::wstring& directory) {
    desk = StartDeskProcess(exe, directory);
    if (!desk.running()) return "CreateProcess failed: " + std::to_string(desk.startError());
    form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 30s);
    if (!form) return desk.running() ? "no desk window" : "quarvel.exe ended";
    if (!AwaitStartUp(30s)) return "start-up does not end";
    if (IsWindowVisible(form)) return "the desk stays on the screen";
    return "";
}

bool PressKeys(std::initializer_list<WORD> chord) {
    // The keys of the navigation block are extended keys on a real keyboard.
    auto extended = [](WORD key) {
        switch (key) {
            case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
            case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
                return true;
            default:
                return false;
        }
    };
    std::vector<INPUT> events;
    auto add = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
        events.push_back(input);
    };
    for (WORD key : chord) add(key, false);
    for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) add(*key, true);
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) == events.size();
}

HWND FocusIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return thread && GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::string Upper(std::string text) {
    if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

Locked::Locked(const std::string& path, DWORD share)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

void Locked::release() {
    if (held()) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

std::vector<DWORD> ProcessesOf(const char* exe, std::optional<DWORD> parent) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if ((!parent || entry.th32ParentProcessID == *parent) && lstrcmpiA(entry.szExeFile, exe) == 0)
            found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

std::string StartFirstRun(const RunPlaces& run, Process& desk, HWND& form, HWND& search) {
    search = nullptr;
    if (!WriteFileBytes(run.InInstall("ecore.dat"), " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n"))
        return "ecore.dat was not written";
    if (!WriteFileBytes(run.InInstall("settings.dat"), " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"))
        return "settings.dat was not written";
    for (const char* table : {"ipath.dat", "iprog.dat"})
        if (!DeleteIfThere(run.InInstall(table))) return std::string(table) + " is still there";
    if (std::string left = EmptyKeptShortcuts(run.installDir); !left.empty()) return left;
    std::string started = StartDeskInTray(desk, form, run.InInstall("quarvel.exe"), run.installDir);
    if (!started.empty()) return started;
    search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
    return search ? "" : "no \"Application Search\" window";
}

PostedDrop::PostedDrop(HWND window, POINT client, const std::vector<std::wstring>& files) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid);
    if (!process_) return;
    std::wstring names;
    for (const std::wstring& f : files) names += f + L'\0';
    names += L'\0';
    std::string record(sizeof(DROPFILES) + names.size() * sizeof(wchar_t), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = client;
    header.fNC = FALSE;
    header.fWide = TRUE;
    memcpy(record.data(), &header, sizeof header);
    memcpy(record.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
    remote_ = VirtualAllocEx(process_, nullptr, record.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    posted_ = remote_ && WriteProcessMemory(process_, remote_, record.data(), record.size(), nullptr) &&
              PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote_), 0);
}

PostedDrop::PostedDrop(HWND window, POINT client, const std::vector<std::string>& files)
    : PostedDrop(window, client, [&] {
          std::vector<std::wstring> wide;
          for (const std::string& f : files) wide.push_back(Wide(f));
          return wide;
      }()) {}

PostedDrop::~PostedDrop() {
    if (remote_) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
}

std::vector<std::string> Tails(const std::string& library) {
    std::vector<std::string> lines = CrlfLines(library), tails;
    for (size_t i = 0; i < lines.size(); i += 2)
        if (!lines[i].empty()) tails.push_back(Upper(lines[i]));
    return tails;
}

bool EndsLikeARecord(const std::string& path, const std::vector<std::string>& tails) {
    std::string upper = Upper(path);
    return std::any_of(tails.begin(), tails.end(), [&](const std::string& t) {
        return upper.size() >= t.size() && upper.compare(upper.size() - t.size(), t.size(), t) == 0;
    });
}

bool RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L'\\' + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(found, &entry));
        FindClose(found);
    }
    return RemoveDirectoryW(folder.c_str()) || GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// --- sizes and places at any DPI, measured from the screen's pixels ---

namespace {

constexpr const char* kDesktopKey = R"(Control Panel\Desktop)";

}  // namespace

std::optional<DWORD> LogPixels() {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, &type, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool SetLogPixels(std::optional<DWORD> dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    auto closed = Own(key, RegCloseKey);
    LONG result = dpi ? RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*dpi),
                                       sizeof *dpi)
                      : RegDeleteValueA(key, "LogPixels");
    return result == ERROR_SUCCESS || (!dpi && result == ERROR_FILE_NOT_FOUND);
}

namespace {

using DpiContext = HANDLE;
using SetThreadContext = DpiContext(WINAPI*)(DpiContext);

SetThreadContext ThreadContextSetter() {
    return reinterpret_cast<SetThreadContext>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
}

}  // namespace

ScreenPixels::ScreenPixels() {
    // Per monitor, version 2 where there is one; each scales nothing.
    if (SetThreadContext set = ThreadContextSetter()) {
        previous_ = set(reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-4)));
        if (!previous_) previous_ = set(reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-3)));
    }
}

ScreenPixels::~ScreenPixels() {
    if (SetThreadContext set = ThreadContextSetter(); set && previous_) set(previous_);
}

std::optional<Image> SettledShot(HWND window, Millis timeout) {
    std::optional<Image> before, shot;
    WaitUntil(
        [&] {
            RECT r{};
            if (!GetWindowRect(window, &r)) return false;
            before = std::move(shot);
            shot = CaptureScreen(r);
            return before && shot && EqualRect(&before->area, &shot->area) && before->pixels == shot->pixels;
        },
        timeout, 300ms);
    if (!before || !shot || before->pixels != shot->pixels) return std::nullopt;
    return shot;
}

RECT InkBox(const Image& image, const RECT& area, const Ink& ink) {
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ink(image.at(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.left < box.right ? box : RECT{};
}

RECT InsideFrame(const Image& image, RECT area, COLORREF background) {
    auto ringShowsBackground = [&](const RECT& r) {
        for (int x = r.left; x < r.right; ++x)
            if (image.at(x, r.top) == background || image.at(x, r.bottom - 1) == background) return true;
        for (int y = r.top; y < r.bottom; ++y)
            if (image.at(r.left, y) == background || image.at(r.right - 1, y) == background) return true;
        return false;
    };
    while (area.right - area.left > 2 && area.bottom - area.top > 2 && !ringShowsBackground(area))
        InflateRect(&area, -1, -1);
    return area;
}

namespace {

std::vector<Run> Runs(int from, int to, const std::function<bool(int)>& inked) {
    std::vector<Run> runs;
    for (int i = from; i < to; ++i) {
        if (!inked(i)) continue;
        if (runs.empty() || runs.back().end != i)
            runs.push_back({i, i + 1});
        else
            runs.back().end = i + 1;
    }
    return runs;
}

}  // namespace

std::vector<Run> InkRows(const Image& image, const RECT& area, const Ink& ink) {
    return Runs(area.top, area.bottom, [&](int y) {
        for (int x = area.left; x < area.right; ++x)
            if (ink(image.at(x, y))) return true;
        return false;
    });
}

std::vector<Run> InkColumns(const Image& image, const RECT& area, const Ink& ink) {
    return Runs(area.left, area.right, [&](int x) {
        for (int y = area.top; y < area.bottom; ++y)
            if (ink(image.at(x, y))) return true;
        return false;
    });
}

std::string Describe(const RECT& r) {
    return std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top) + " at " +
           std::to_string(r.left) + ", " + std::to_string(r.top);
}

bool SendDpiChanged(HWND window, int dpi, const RECT& suggested) {
    constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    auto process = Own(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid),
                       CloseHandle);
    if (!process) return false;
    void* remote = VirtualAllocEx(process.get(), nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote) return false;
    auto release = Own(remote, [&](void* p) { VirtualFreeEx(process.get(), p, 0, MEM_RELEASE); });
    DWORD_PTR result = 0;
    return WriteProcessMemory(process.get(), remote, &suggested, sizeof suggested, nullptr) &&
           SendMessageTimeoutA(window, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                               SMTO_ABORTIFHUNG, 10000, &result);
}

}  // namespace e2e
