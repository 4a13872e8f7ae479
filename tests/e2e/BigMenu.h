#pragma once
// What the big Start menu's story and the search benchmark share: a Start
// menu folder of thousands of shortcuts, each to a program of its own, and
// the messages by which the desk's answers are timed while it reads them.
// Header only: the benchmark links nothing of the driver.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

inline unsigned long long Ticks(const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The system's time in 100 ns steps, the clock of the desk's marks.
inline unsigned long long SystemTicks() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return Ticks(now);
}

// The performance counter in seconds (nanoseconds under Wine).
inline double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

namespace bigmenu {

inline std::wstring FromAnsi(const std::string& text) {
    std::wstring w(text.size() + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w.data(), static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return w;
}

inline std::string Numbered(const std::string& head, int i, const char* tail) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", i);
    return head + text + tail;
}

inline bool Write(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    return CloseHandle(file) && whole;
}

inline bool Folder(const std::string& folder) {
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace bigmenu

// The bytes of a shortcut that starts `target` with `arguments` in
// `folder`, as the shell saves one; empty when the shell makes none. Saved through a
// stream and written by hand: Wine's shell hands every shortcut file it
// saves to its menu builder, a process each, which stays for a while;
// thousands of them would take minutes and fill the display's clients.
inline std::string ShortcutBytes(const std::string& target, const std::string& arguments,
                                 const std::string& folder) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    std::string bytes;
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    if (SUCCEEDED(link->SetPath(bigmenu::FromAnsi(target).c_str())) &&
        (arguments.empty() || SUCCEEDED(link->SetArguments(bigmenu::FromAnsi(arguments).c_str()))) &&
        SUCCEEDED(link->SetWorkingDirectory(bigmenu::FromAnsi(folder).c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) && SUCCEEDED(persist->Save(stream, TRUE))) {
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)))
            if (const char* data = static_cast<const char*>(GlobalLock(memory))) {
                bytes.assign(data, static_cast<size_t>(stat.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
    }
    if (stream) stream->Release();
    if (persist) persist->Release();
    link->Release();
    return bytes;
}

// The same for a shortcut that starts `target` bare in its own folder.
inline std::string ShortcutBytes(const std::string& target) {
    return ShortcutBytes(target, "", target.substr(0, target.find_last_of('\\')));
}

// Shortcut i of a big Start menu's folder, "Program 0001.lnk" onwards, and
// the program it leads to, "p0001.exe" onwards in the programs' folder.
inline std::string MenuShortcut(const std::string& menu, int i) {
    return bigmenu::Numbered(menu + "\\Program ", i, ".lnk");
}
inline std::string MenuProgram(const std::string& programs, int i) {
    return bigmenu::Numbered(programs + "\\p", i, ".exe");
}

// `count` programs that exist, each with a shortcut written out in full, the
// folders made as needed; COM must be started on this thread. Empty when all
// were made, else the first file that was not.
inline std::string MakeBigMenu(const std::string& menu, const std::string& programs, int count) {
    if (!bigmenu::Folder(menu)) return menu;
    if (!bigmenu::Folder(programs)) return programs;
    for (int i = 1; i <= count; ++i) {
        const std::string program = MenuProgram(programs, i), shortcut = MenuShortcut(menu, i);
        if (!bigmenu::Write(program, "MZ")) return program;
        const std::string bytes = ShortcutBytes(program);
        if (bytes.empty() || !bigmenu::Write(shortcut, bytes)) return shortcut;
    }
    return {};
}

// Whatever MakeBigMenu made, gone.
inline void RemoveBigMenu(const std::string& menu, const std::string& programs, int count) {
    for (int i = 1; i <= count; ++i) {
        DeleteFileA(MenuShortcut(menu, i).c_str());
        DeleteFileA(MenuProgram(programs, i).c_str());
    }
    RemoveDirectoryA(menu.c_str());
    RemoveDirectoryA(programs.c_str());
}

// One message sent to the desk and answered: when it went, on the system's
// clock, how long the answer took, on the performance counter, and to which
// window.
struct Ping {
    unsigned long long sent;
    double seconds;
    bool answered;
    HWND window;
};

// Asks the windows for their texts in turn (WM_GETTEXT through
// SendMessageTimeout), one every 5 ms, until told to stop. Its thread runs
// above the others of this program, so that what it measures is the desk's
// answer and not its own turn.
class Pinger {
public:
    explicit Pinger(std::vector<HWND> windows) : windows_(std::move(windows)) {
        thread_ = std::thread([this] {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
            for (size_t i = 0; !stop_; ++i) {
                HWND window = windows_[i % windows_.size()];
                char text[256] = "";
                DWORD_PTR got = 0;
                unsigned long long sent = SystemTicks();
                double t0 = Now();
                LRESULT ok = SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                                 SMTO_NORMAL, 10000, &got);
                pings_.push_back({sent, Now() - t0, ok != 0, window});
                Sleep(5);
            }
        });
    }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;
    ~Pinger() { stop(); }

    const std::vector<Ping>& stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return pings_;
    }

private:
    std::vector<HWND> windows_;
    std::vector<Ping> pings_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace e2e
