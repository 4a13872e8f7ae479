// A shortcut whose program has gone: the shell's own look for where it went,
// on a worker, and the desk's copy pointed at the program found.

#include "win32/services/Shell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>

#include "win32/AnsiText.h"
#include "win32/services/Gathering.h"

namespace quarvel::win32 {

namespace {

// A shell link loaded from its file, which loading wants by its full name.
struct LoadedLink {
    ComHandle<IShellLinkW> link;
    ComHandle<IPersistFile> file;
    std::wstring path;
};

std::optional<LoadedLink> LoadLink(const std::string& shortcut) {
    std::optional<std::wstring> wide = Widened(shortcut);
    if (!wide || wide->empty()) return std::nullopt;
    std::wstring full(MAX_PATH * 4, L'\0');
    DWORD got = GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got == 0 || got >= full.size()) return std::nullopt;
    full.resize(got);
    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
        return std::nullopt;
    ComHandle<IShellLinkW> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return std::nullopt;
    ComHandle<IPersistFile> file(rawFile);
    if (FAILED(file.get()->Load(full.c_str(), STGM_READ))) return std::nullopt;
    return LoadedLink{std::move(link), std::move(file), std::move(full)};
}

// The file a loaded link leads to, as shortcutTarget names it: by its item
// list where it has one, which is the shell's own name of it.
std::optional<std::wstring> LinkTarget(IShellLinkW* link) {
    wchar_t target[MAX_PATH * 2] = L"";
    if (link->GetPath(target, MAX_PATH * 2, nullptr, 0) != S_OK || !target[0]) return std::nullopt;
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link->GetIDList(&items)) && items) {
        wchar_t listed[MAX_PATH * 2] = L"";
        BOOL named = SHGetPathFromIDListW(items, listed);
        CoTaskMemFree(items);
        if (named && listed[0]) return std::wstring(listed);
    }
    return std::wstring(target);
}

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Resolve asks the user nothing with SLR_NO_UI, and then takes its own
// time-out in milliseconds from the high word of the flags.
std::optional<std::string> ResolvedTarget(const std::string& shortcut, double boundSeconds) {
    std::optional<LoadedLink> loaded = LoadLink(shortcut);
    if (!loaded) return std::nullopt;
    DWORD milliseconds = static_cast<DWORD>(std::clamp(boundSeconds * 1000, 1.0, 65535.0));
    DWORD flags = SLR_NO_UI | SLR_NOUPDATE | (milliseconds << 16);
    if (loaded->link.get()->Resolve(nullptr, flags) != S_OK) return std::nullopt;
    std::optional<std::wstring> target = LinkTarget(loaded->link.get());
    if (!target) return std::nullopt;
    return AnsiPath(*target);
}

}  // namespace

std::optional<std::string> Win32Shell::resolveShortcut(const std::string& shortcut, double boundSeconds) {
    double deadline = clock_.now() + boundSeconds;
    Gathered<std::string> resolved = GatherAway<std::string>(
        [shortcut, boundSeconds](Gathering<std::string>& found) {
            // A shell link is a COM object: this thread gets an apartment of its own.
            HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            if (std::optional<std::string> target = ResolvedTarget(shortcut, boundSeconds)) found.add(*target);
            if (SUCCEEDED(com)) CoUninitialize();
        },
        [&](HANDLE finished) { return clock_.awaitHandlingMessages(finished, deadline); });
    // Without a worker it is asked here, held to the bound by its own time-out.
    if (!resolved.started) return ResolvedTarget(shortcut, boundSeconds);
    if (resolved.items.empty()) return std::nullopt;
    return resolved.items.front();
}

bool Win32Shell::repointShortcut(const std::string& shortcut, const std::string& target) {
    std::optional<std::wstring> wideTarget = Widened(target);
    if (!wideTarget || wideTarget->empty()) return false;
    std::optional<LoadedLink> loaded = LoadLink(shortcut);
    if (!loaded) return false;
    IShellLinkW* link = loaded->link.get();
    // "Start in" the old program's own folder, which went with it, would
    // leave the shortcut unable to start: it follows the program.
    wchar_t oldTarget[MAX_PATH * 2] = L"", folder[MAX_PATH * 2] = L"";
    bool followed = link->GetPath(oldTarget, MAX_PATH * 2, nullptr, 0) == S_OK && oldTarget[0] &&
                    SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH * 2)) && folder[0] &&
                    lstrcmpiW(FolderOf(oldTarget).c_str(), folder) == 0;
    if (FAILED(link->SetPath(wideTarget->c_str()))) return false;
    if (followed && FAILED(link->SetWorkingDirectory(FolderOf(*wideTarget).c_str()))) return false;
    return SUCCEEDED(loaded->file.get()->Save(loaded->path.c_str(), TRUE));
}

}  // namespace quarvel::win32
