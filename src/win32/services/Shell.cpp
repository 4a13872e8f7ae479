#include "win32/services/Shell.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cctype>
#include <memory>
#include <utility>

#include "search/ShortcutFile.h"
#include "win32/AnsiText.h"

namespace quarvel::win32 {

namespace {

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

// A path with variables expanded, the 64-bit program folders taken for the
// program folders under WOW64; as it stands when it cannot be expanded.
std::wstring ExpandedAsShellDoes(const std::wstring& path, bool wow64) {
    std::wstring asked = path;
    if (wow64)
        if (std::optional<std::wstring> native = Widened(WithNativeVariables(Utf8Of(path)), CP_UTF8)) asked = *native;
    std::wstring expanded(MAX_PATH * 4, L'\0');
    DWORD n = ExpandEnvironmentStringsW(asked.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
    if (n == 0 || n > expanded.size()) return path;
    expanded.resize(n - 1);
    return expanded;
}

}  // namespace

void Win32Shell::shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) {
    // The shell's result is not looked at: a document that is missing, or
    // that no program takes, is the shell's to report or not.
    ShellExecuteA(renderer_.windowOf(owner), "Open", file.c_str(), "", directory.c_str(), SW_SHOWNORMAL);
}

bool Win32Shell::hasWinHelpViewer() {
    // GetVersionEx answers with the newest Windows the program's manifest
    // names, not the one it runs on; the kernel's own record is the
    // system's. A system without the call is older than Windows 2000, and
    // had WinHelp.
    using GetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    auto rtlGetVersion = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    if (!rtlGetVersion) return true;
    RTL_OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (rtlGetVersion(&version) != 0) return true;
    // Windows Vista is 6.0; it was the first to ship without the viewer.
    return version.dwMajorVersion < 6;
}

ShellIcon Win32Shell::shellIcon(const std::string& path) {
    bool ownIcon = true;
    ShellIcon icon = ShellIconOf(path, ownIcon);
    if (!ownIcon) GenericProgram(icon);
    return icon;
}

void Win32Shell::GenericProgram(ShellIcon& icon) {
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
    Win32Shell& shell;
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
        Win32Clock::RunOnWindowsThread(lookup->window, [lookup, i, icon, own] {
            ShellIcon shown = icon;
            if (!own) lookup->shell.GenericProgram(shown);
            lookup->deliver(i, shown);
        });
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

void Win32Shell::shellIconsInBackground(std::vector<std::string> paths,
                                        std::function<void(std::size_t, ShellIcon)> deliver) {
    if (paths.empty()) return;
    HWND window = clock_.messageWindow();
    auto lookup = std::make_shared<IconLookup>(IconLookup{std::move(paths), std::move(deliver), window, *this});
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

Win32Shell::~Win32Shell() {
    // A lookup still running reads files only; it is given a moment to end.
    for (KernelHandle& thread : iconThreads_) WaitForSingleObject(thread.get(), 2000);
}

std::string Win32Shell::shellFolder(ShellFolder folder) {
    int id = CSIDL_LOCAL_APPDATA;
    switch (folder) {
        case ShellFolder::StartMenu: id = CSIDL_PROGRAMS; break;
        case ShellFolder::CommonStartMenu: id = CSIDL_COMMON_PROGRAMS; break;
        case ShellFolder::ProgramFiles: id = CSIDL_PROGRAM_FILES; break;
        case ShellFolder::UserPrograms:
        case ShellFolder::LocalAppData: break;
    }
    wchar_t path[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) return {};
    std::string ansi = AnsiPath(path);
    // The user's own programs, where per-user installers put them.
    if (folder == ShellFolder::UserPrograms) ansi += "\\Programs";
    return ansi;
}

std::optional<std::string> Win32Shell::shortcutTarget(const std::string& shortcut) {
    return readLink(shortcut).target;
}

ShortcutRead Win32Shell::readLink(const std::string& shortcut) {
    ShortcutRead read;
    std::wstring wide(MAX_PATH * 4, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    if (length <= 0) return read;
    wide.resize(static_cast<size_t>(length - 1));
    // Loading wants a full path.
    std::wstring full(MAX_PATH * 4, L'\0');
    DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got == 0 || got >= full.size()) return read;
    full.resize(got);

    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
        return read;
    ComHandle<IShellLinkW> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return read;
    ComHandle<IPersistFile> file(rawFile);
    if (FAILED(file.get()->Load(full.c_str(), STGM_READ))) return read;
    // No Resolve: it may search the disks or ask the user, and a shortcut
    // whose program has gone is to be refused, not repaired.
    wchar_t target[MAX_PATH * 2] = L"";
    HRESULT result = link.get()->GetPath(target, MAX_PATH * 2, nullptr, 0);
    // A shortcut that keeps its target with variables was expanded by the
    // loading with this program's own, which under WOW64 are the 32-bit
    // world's: "%ProgramFiles%" would lead to "Program Files (x86)", where
    // the program the 64-bit shell starts is not. It is expanded again as
    // that shell expands it, from the stored path, which is read from the
    // file itself: not every shell hands it out.
    const bool wow64 = files_.runsUnderWow64();
    std::optional<std::wstring> stored;
    if (wow64)
        if (std::optional<std::string> kept = StoredVariableTarget(files_.readFile(shortcut).bytes))
            stored = Widened(*kept, CP_UTF8);
    // S_FALSE: a shell item or a web address, no file.
    if ((result != S_OK || !target[0]) && !stored) {
        read.target = std::string();
        return read;
    }
    // Long enough for a browser's web-app switches; a longer tail is cut
    // alike from every copy of the same shortcut.
    std::wstring arguments(4096, L'\0');
    if (SUCCEEDED(link.get()->GetArguments(arguments.data(), static_cast<int>(arguments.size())))) {
        arguments.resize(wcslen(arguments.c_str()));
        read.arguments = Utf8Of(arguments);
    }
    wchar_t folder[MAX_PATH * 2] = L"";
    if (SUCCEEDED(link.get()->GetWorkingDirectory(folder, MAX_PATH * 2)) && folder[0])
        read.workingFolder = NativeSystemPath(files_, AnsiPath(ExpandedAsShellDoes(folder, wow64)));
    if (stored) {
        read.target = NativeSystemPath(files_, AnsiPath(ExpandedAsShellDoes(*stored, true)));
        return read;
    }
    // The item list names the target as the shell knows it. The path may
    // have been kept in the ANSI code page of whoever made the shortcut,
    // with look-alike letters: "Łąka" read back as "Laka", another folder.
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link.get()->GetIDList(&items)) && items) {
        wchar_t listed[MAX_PATH * 2] = L"";
        BOOL named = SHGetPathFromIDListW(items, listed);
        CoTaskMemFree(items);
        if (named && listed[0]) {
            read.target = NativeSystemPath(files_, AnsiPath(listed));
            return read;
        }
    }
    read.target = NativeSystemPath(files_, AnsiPath(target));
    return read;
}

}  // namespace quarvel::win32
