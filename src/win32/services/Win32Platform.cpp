#include "win32/services/Win32Platform.h"

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "desk/Form1.h"
#include "desk/Tray.h"
#include "win32/AnsiText.h"
#include "win32/Handle.h"
#include "win32/ResourceIds.h"
#include "win32/services/StartupMark.h"
#include "ui/Twips.h"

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

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

std::string FullPathOf(const std::string& name) {
    DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::string full(needed, '\0');
    DWORD length = GetFullPathNameA(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

bool IsProgramFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".exe" || ending == ".com";
}

// The shell's icon for a file, and whether it is the file's own. Only the
// image list and the index are asked for: with SHGFI_EXETYPE among the flags
// the call would return the file's executable type instead of the list. A
// program file with no icon of its own gets a blank document page from
// Wine's shell where Windows shows its generic program icon: the desk shows
// the program icon on both.
ShellIcon ShellIconOf(const std::string& path, bool& ownIcon) {
    ownIcon = true;
    SHFILEINFOA info{};
    DWORD_PTR list = SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SHELLICONSIZE);
    if (list == 0) return {};
    ownIcon = !IsProgramFile(path) || ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0) > 0;
    return {static_cast<std::uintptr_t>(list), info.iIcon};
}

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

Win32Platform::Win32Platform(Renderer& renderer) : renderer_(renderer), dpi_(ReadScreenDpi()) {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        ticksPerSecond_ = static_cast<double>(frequency.QuadPart);
}

FileRead Win32Platform::readFile(const std::string& name) {
    FileHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {missing ? FileRead::Missing : FileRead::Failed, {}};
    }
    FileRead result{FileRead::Ok, {}};
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
        result.bytes.reserve(static_cast<size_t>(size.QuadPart));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return {FileRead::Failed, {}};
        if (got == 0) break;
        result.bytes.append(buffer.data(), got);
    }
    return result;
}

bool Win32Platform::writeFile(const std::string& name, const std::string& bytes) {
    // Written beside the target and moved over it, so that a reader (or a
    // crash) never meets half a file.
    std::string full = FullPathOf(name);
    if (full.empty()) return false;
    std::string temporary = UnfinishedWriteName(full);
    {
        FileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
        file.reset();
        if (!written) {
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExA(temporary.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool Win32Platform::isOrdinaryFile(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return false;
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA(name.c_str(), &found));
    if (!search) return false;
    return (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool Win32Platform::deleteFile(const std::string& name) { return DeleteFileA(name.c_str()) != 0; }

std::string Win32Platform::programDirectory() {
    // Asked in UTF-16: the ANSI call would hand back question marks for a
    // folder named in letters of another code page, and every data file
    // would then be looked for in a folder that does not exist.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    return WholeAnsiPath(path.substr(0, slash)).value_or(std::string());
}

std::string Win32Platform::systemDirectory() {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return {};
    return std::string(directory, length);
}

std::string Win32Platform::currentDirectory() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring dir(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, dir.data());
    if (length == 0 || length >= needed) return {};
    dir.resize(length);
    return AnsiPath(dir);
}

bool Win32Platform::setCurrentDirectory(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

bool Win32Platform::setDriveDirectory(char drive, const std::string& path) {
    // Each drive's remembered directory lives in the hidden variable "=D:",
    // which is where the system looks when it resolves "D:name".
    if (!std::isalpha(static_cast<unsigned char>(drive))) return false;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    char variable[] = "=D:";
    variable[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    return SetEnvironmentVariableA(variable, path.c_str()) != 0;
}

unsigned long Win32Platform::startProcess(const std::string& commandLine, ShowCommand show,
                                          const std::string& workingDirectory) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');  // CreateProcessA may write into the command line
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION started{};
    // The desk's own error mode keeps an empty drive quiet; a started program
    // gets the system's, so that a DLL it lacks is reported, not fatal in silence.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &started)) {
        DWORD error = GetLastError();
        return error != 0 ? error : ERROR_GEN_FAILURE;
    }
    // Never waited for.
    KernelHandle process(started.hProcess), thread(started.hThread);
    return 0;
}

std::string Win32Platform::describeError(unsigned long code) {
    char buffer[1024];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "Error " + std::to_string(code);
    return text;
}

BatchRun Win32Platform::runBatch(const std::string& batchFile, const std::string& startDirectory,
                                  double boundSeconds) {
    // The interpreter by its full path: a bare name is looked for in the
    // current directory first, and that is the root of the drive being
    // listed, a stick's perhaps.
    std::string system = systemDirectory();
    if (system.empty()) return BatchRun::NotStarted;
    std::string interpreter = system + "\\cmd.exe";
    // With /s the interpreter takes off the outer pair of quotes and runs the
    // rest as it stands, the quoted batch path included. Input comes from
    // nul, so a batch that asks for input cannot hang. With /u what dir
    // writes to the list is UTF-16: no code page stands between the paths
    // and the search, and the interpreter need not ask its console for one.
    std::string commandLine = Quoted(interpreter) + " /u /s /c \"" + Quoted(batchFile) + " < nul\"";
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');  // CreateProcessA may write into the command line
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    // Started suspended and put into the desk's job before it runs, so that
    // a desk that ends in mid-search takes its listing with it.
    //
    // CREATE_NO_WINDOW gives the interpreter a console of its own that is
    // made without a window, so on Windows none can flash; and dir, a
    // command of the interpreter's own, starts no program that could make
    // one. Writing in a code page, Wine's interpreter would ask that console
    // for it at every write to the list, a round trip to the console host
    // each time (about 5 s for a drive of 12,000 programs); in UTF-16 it
    // asks nothing.
    if (!CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE, nullptr,
                        startDirectory.c_str(), &startup, &started))
        return BatchRun::NotStarted;
    KernelHandle process(started.hProcess), thread(started.hThread);
    if (HANDLE job = listingJob()) AssignProcessToJobObject(job, process.get());
    ResumeThread(thread.get());

    double deadline = now() + boundSeconds;
    for (;;) {
        HANDLE handle = process.get();
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &handle, Milliseconds(deadline - now()), QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) return BatchRun::Ended;
        if (woke == WAIT_FAILED || !HandleWaitingMessages(renderer_)) break;
        if (now() >= deadline) {
            if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return BatchRun::Ended;
            break;
        }
    }
    // A listing left running would go on appending to the list file.
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
    return BatchRun::Overran;
}

std::string Win32Platform::listToAnsi(const std::string& list) {
    // Little-endian UTF-16 without a mark, as the interpreter writes it.
    size_t units = list.size() / 2;
    if (units == 0) return {};
    std::wstring wide(units, L'\0');
    std::memcpy(wide.data(), list.data(), units * 2);
    if (std::optional<std::string> whole = Narrowed(wide)) return *whole;
    // Line by line: each path the code page cannot hold goes by the short
    // names of its parts, or, on a volume that keeps none, keeps the mark of
    // what it lost, so that it can name no other file.
    AnsiPaths paths;
    std::string ansi;
    ansi.reserve(units);
    size_t pos = 0;
    while (pos < units) {
        size_t end = wide.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = units;
        std::wstring line = wide.substr(pos, end - pos);
        std::optional<std::string> held = paths.of(line);
        ansi += held ? *held : MarkedAnsi(line);
        size_t next = wide.find_first_not_of(L"\r\n", end);
        if (next == std::wstring::npos) next = units;
        ansi += MarkedAnsi(wide.substr(end, next - end));
        pos = next;
    }
    return ansi;
}

std::optional<std::string> Win32Platform::ansiToOem(const std::string& text) {
    std::optional<std::wstring> wide = Widened(text, CP_ACP);
    if (!wide) return std::nullopt;
    return Narrowed(*wide, CP_OEMCP);
}

bool Win32Platform::isLeadByte(char byte) { return IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE; }

std::string Win32Platform::upperCase(const std::string& text) {
    std::string upper = text;
    if (!upper.empty()) CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

void Win32Platform::shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) {
    // The shell's result is not looked at: a document that is missing, or
    // that no program takes, is the shell's to report or not.
    ShellExecuteA(renderer_.windowOf(owner), "Open", file.c_str(), "", directory.c_str(), SW_SHOWNORMAL);
}

std::string Win32Platform::findFileName(const std::string& pattern) {
    std::optional<std::wstring> wide = Widened(pattern, CP_ACP);
    if (!wide) return {};
    WIN32_FIND_DATAW found;
    FindHandle search(FindFirstFileExW(wide->c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0));
    if (!search) return {};
    return AnsiName(found).value_or(MarkedAnsi(found.cFileName));
}

std::optional<RegistryValue> Win32Platform::queryRegistryValue(RegistryRoot root, const std::string& key,
                                                              const std::string& name) {
    // Read access is all a query needs; asking for more fails for every
    // user who is not an administrator.
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key.c_str(), 0,
                      KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    KeyHandle keyHandle(opened);
    char buffer[1024] = {};
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueExA(keyHandle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return RegistryValue{type, std::string(buffer, size)};
}

ShellIcon Win32Platform::shellIcon(const std::string& path) {
    bool ownIcon = true;
    ShellIcon icon = ShellIconOf(path, ownIcon);
    if (!ownIcon) GenericProgram(icon);
    return icon;
}

void Win32Platform::GenericProgram(ShellIcon& icon) {
    // The shell's stock icon where it has one (Windows Vista on). Wine's
    // answers without an index; the renderer then draws the system's own
    // program icon. Nothing is added to the shell's image list: it keeps a
    // large and a small list in step, index for index.
    if (genericProgramIcon_ == kNotLookedUp) {
        genericProgramIcon_ = -1;
        using StockIconInfo = HRESULT(WINAPI*)(SHSTOCKICONID, UINT, SHSTOCKICONINFO*);
        auto stock = reinterpret_cast<StockIconInfo>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetStockIconInfo")));
        SHSTOCKICONINFO info{};
        info.cbSize = sizeof info;
        if (stock && SUCCEEDED(stock(SIID_APPLICATION, SHGSI_SYSICONINDEX, &info)) && info.iSysImageIndex >= 0)
            genericProgramIcon_ = info.iSysImageIndex;
    }
    if (genericProgramIcon_ >= 0)
        icon.index = genericProgramIcon_;
    else
        icon.genericProgram = true;
}

namespace {

// One batch of icons: the worker reads them in the order asked and hands
// each back as it comes; the windows' thread finishes what only it may do.
struct IconLookup {
    std::vector<std::string> paths;
    std::function<void(std::size_t, ShellIcon)> deliver;
    HWND window;
};

constexpr UINT kIconArrived = WM_APP + 1;
constexpr UINT kRunLater = WM_APP + 2;
constexpr UINT kNextStartCame = WM_APP + 3;
constexpr char kMessageWindowClass[] = "QuarvelMessages";

struct IconResult {
    std::shared_ptr<IconLookup> lookup;
    std::size_t index;
    ShellIcon icon;
    bool ownIcon;
};

DWORD WINAPI LookUpIcons(void* parameter) {
    std::unique_ptr<std::shared_ptr<IconLookup>> held(
        static_cast<std::shared_ptr<IconLookup>*>(parameter));
    std::shared_ptr<IconLookup> lookup = *held;
    // The shell's file information expects COM on the thread that asks.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    for (std::size_t i = 0; i < lookup->paths.size(); ++i) {
        bool own = true;
        ShellIcon icon = ShellIconOf(lookup->paths[i], own);
        auto* result = new IconResult{lookup, i, icon, own};
        if (!PostMessageA(lookup->window, kIconArrived, 0, reinterpret_cast<LPARAM>(result))) delete result;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

void Win32Platform::shellIconsInBackground(std::vector<std::string> paths,
                                           std::function<void(std::size_t, ShellIcon)> deliver) {
    if (paths.empty()) return;
    HWND window = messageWindow();
    auto lookup = std::make_shared<IconLookup>(IconLookup{std::move(paths), std::move(deliver), window});
    auto* handed = new std::shared_ptr<IconLookup>(lookup);
    HANDLE thread = window ? CreateThread(nullptr, 0, LookUpIcons, handed, 0, nullptr) : nullptr;
    if (thread) {
        iconThreads_.emplace_back(thread);
        return;
    }
    // Without a thread or a window to come back to, the icons are read here.
    delete handed;
    for (std::size_t i = 0; i < lookup->paths.size(); ++i) lookup->deliver(i, shellIcon(lookup->paths[i]));
}

HWND Win32Platform::messageWindow() {
    if (messageWindow_) return messageWindow_;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MessageWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kMessageWindowClass;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    messageWindow_ = CreateWindowExA(0, kMessageWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    if (messageWindow_) SetWindowLongPtrA(messageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return messageWindow_;
}

void Win32Platform::later(std::function<void()> action) {
    auto* posted = new std::function<void()>(std::move(action));
    HWND window = messageWindow();
    if (window && PostMessageA(window, kRunLater, 0, reinterpret_cast<LPARAM>(posted))) return;
    // Nowhere to put it off to: it runs now.
    std::unique_ptr<std::function<void()>> now(posted);
    (*now)();
}

void CALLBACK Win32Platform::NextStartCame(void* window, BOOLEAN) {
    PostMessageA(static_cast<HWND>(window), kNextStartCame, 0, 0);
}

LRESULT CALLBACK Win32Platform::MessageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kIconArrived && msg != kRunLater && msg != kNextStartCame) return DefWindowProcA(hwnd, msg, wp, lp);
    auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // No exception may cross user32: an icon that cannot be shown, or an
    // action that fails, leaves the desk as it is.
    try {
        if (msg == kNextStartCame) {
            if (platform && platform->onNextStart_) std::function<void()>(platform->onNextStart_)();
        } else if (msg == kRunLater) {
            std::unique_ptr<std::function<void()>> action(reinterpret_cast<std::function<void()>*>(lp));
            (*action)();
        } else if (platform) {
            platform->iconArrived(lp);
        } else {
            delete reinterpret_cast<IconResult*>(lp);
        }
    } catch (const std::exception& e) {
        MessageBoxA(nullptr, e.what(), kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    } catch (...) {
        MessageBoxA(nullptr, "Unexpected error.", kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    }
    return 0;
}

void Win32Platform::iconArrived(LPARAM lp) {
    std::unique_ptr<IconResult> result(reinterpret_cast<IconResult*>(lp));
    ShellIcon icon = result->icon;
    if (!result->ownIcon) GenericProgram(icon);
    result->lookup->deliver(result->index, icon);
}

Win32Platform::~Win32Platform() {
    // A lookup still running reads files only; it is given a moment to end.
    for (KernelHandle& thread : iconThreads_) WaitForSingleObject(thread.get(), 2000);
    nextStartWait_.reset();
    if (messageWindow_) DestroyWindow(messageWindow_);
}

void Win32Platform::playSound(const std::string& path) {
    // A missing clip stays silent: no default sound, and the clip that plays
    // goes on.
    if (!isOrdinaryFile(path)) return;
    sndPlaySoundA(path.c_str(), SND_ASYNC | SND_NODEFAULT);
}

double Win32Platform::now() {
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return static_cast<double>(ticks.QuadPart) / ticksPerSecond_;
}

void Win32Platform::handleMessagesUntil(double deadline) {
    for (;;) {
        double remaining = deadline - now();
        if (remaining <= 0) return;
        // Sleeps until a message comes or the time is up; MWMO_INPUTAVAILABLE
        // also wakes for messages that arrived before the wait began.
        MsgWaitForMultipleObjectsEx(0, nullptr, Milliseconds(remaining), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (!HandleWaitingMessages(renderer_)) return;
    }
}

HWND Win32Platform::boxOwner(const ui::Form& form) const {
    // Owned by the window that raised it, which the box disables while it is
    // open: a second click there cannot run the same step again. A window
    // out of sight (the desk in the tray) would hide its box with it.
    HWND owner = renderer_.windowOf(form);
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    return owner;
}

bool Win32Platform::askYesNo(const ui::Form& form, const std::string& text, const std::string& caption) {
    return MessageBoxA(boxOwner(form), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) ==
           IDYES;
}

bool Win32Platform::awaitHandlingMessages(HANDLE event, double deadline) {
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &event, Milliseconds(deadline - now()), QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke == WAIT_FAILED || !HandleWaitingMessages(renderer_)) return false;
        if (now() >= deadline) return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    }
}

void Win32Platform::messageBox(const ui::Form& form, const std::string& text, const std::string& caption,
                               MessageBoxKind kind) {
    HWND owner = boxOwner(form);
    UINT style = MB_OK | MB_SETFOREGROUND;
    if (kind == MessageBoxKind::OkInformation) style |= MB_ICONINFORMATION;
    if (kind == MessageBoxKind::OkExclamation) style |= MB_ICONEXCLAMATION;
    MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

int Win32Platform::screenWidthTwips() { return ui::PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi_.x); }
int Win32Platform::screenHeightTwips() { return ui::PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), dpi_.y); }

DeskClaim Win32Platform::claimDesk() {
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

void Win32Platform::publishDeskId() {
    if (!deskId_) return;
    if (auto* id = static_cast<DWORD*>(MapViewOfFile(deskId_.get(), FILE_MAP_WRITE, 0, 0, sizeof(DWORD)))) {
        *id = GetCurrentProcessId();
        UnmapViewOfFile(id);
    }
}

void Win32Platform::showRunningDesk() {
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

void Win32Platform::giveUpDesk(std::function<void()> onNextStart) {
    if (holdsDesk_) {
        // A call that an earlier start left for a desk in its farewell is not
        // for this one.
        if (deskWanted_) ResetEvent(deskWanted_.get());
        ReleaseMutex(deskMutex_.get());
        holdsDesk_ = false;
    }
    if (!onNextStart || onNextStart_ || !deskWanted_) return;
    HWND window = messageWindow();
    if (!window) return;
    onNextStart_ = std::move(onNextStart);
    // Waited for off the windows' thread, which may sit in a box; the call
    // comes back to it as a message, which the box's own loop hands on.
    HANDLE wait = nullptr;
    if (RegisterWaitForSingleObject(&wait, deskWanted_.get(), NextStartCame, window, INFINITE, WT_EXECUTEONLYONCE))
        nextStartWait_.reset(wait);
}

void Win32Platform::announceReady() {
    if (deskReady_) SetEvent(deskReady_.get());
}

HANDLE Win32Platform::listingJob() {
    if (!listingJob_) {
        listingJob_.reset(CreateJobObjectA(nullptr, nullptr));
        if (!listingJob_) return nullptr;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(listingJob_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
            listingJob_.reset();
    }
    return listingJob_.get();
}

void Win32Platform::endProgram() { ExitProcess(0); }

std::optional<std::string> Win32Platform::openFileDialog(const std::string& filterName,
                                                         const std::string& pattern) {
    // Asked in UTF-16: the ANSI dialog hands a name outside the code page
    // over with look-alike letters, the path of another file.
    std::wstring filter = Widened(filterName + '\0' + pattern + '\0', CP_ACP).value_or(std::wstring(L"*.*\0*.*\0", 8));
    wchar_t file[MAX_PATH * 4] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH * 4;
    // The handlers rely on the current drive and directory staying where they are.
    ofn.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // The dialog's library is loaded at the first "Browse": linked in, it and
    // what it pulls in would cost every start of the desk the time to load.
    using OpenFileName = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const auto getOpenFileName = reinterpret_cast<OpenFileName>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("comdlg32.dll"), "GetOpenFileNameW")));
    if (!getOpenFileName || !getOpenFileName(&ofn)) return std::nullopt;
    return AnsiPath(file);
}

namespace {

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

long Win32Platform::setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                      const std::string& data) {
    HKEY rootKey = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY opened = nullptr;
    DWORD disposition = 0;
    char noClass[] = "";
    LONG result = RegCreateKeyExA(rootKey, key.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                  &opened, &disposition);
    if (result != ERROR_SUCCESS) return result;
    KeyHandle handle(opened);
    // The stored length counts the terminating zero, as REG_SZ readers expect.
    result = RegSetValueExA(handle.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    LONG closed = RegCloseKey(handle.release());
    return result != ERROR_SUCCESS ? result : closed;
}

bool Win32Platform::addTrayIcon(ui::Form& owner) {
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

bool Win32Platform::registerHotkey(ui::Form& owner) {
    HWND window = renderer_.windowOf(owner);
    if (!window) return false;
    // Held down, the keys would bring the desk up again and again; systems
    // before Windows 7 refuse the flag that stops that, and take the keys without it.
    if (RegisterHotKey(window, kDeskHotkeyId, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'Q')) return true;
    return RegisterHotKey(window, kDeskHotkeyId, MOD_CONTROL | MOD_ALT, 'Q') != FALSE;
}

void Win32Platform::unregisterHotkey(ui::Form& owner) {
    if (HWND window = renderer_.windowOf(owner)) UnregisterHotKey(window, kDeskHotkeyId);
}

void Win32Platform::deleteTrayIcon(ui::Form& owner) {
    HWND window = renderer_.windowOf(owner);
    if (!window) return;
    NOTIFYICONDATAA data = TrayRecord(window, trayIcon_.get());
    Shell_NotifyIconA(NIM_DELETE, &data);
}

}  // namespace quarvel::win32
