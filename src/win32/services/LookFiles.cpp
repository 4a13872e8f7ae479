// The platform's shell objects and folders, and the bounded look for files.

#include "win32/services/Win32Platform.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/AnsiText.h"
#include "win32/Handle.h"
#include "win32/services/Gathering.h"

namespace quarvel::win32 {

namespace {

bool EqualAnyCase(const wchar_t* a, const wchar_t* b) {
    return CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

bool Wanted(const std::wstring& file, const std::wstring& name) {
    if (file.empty()) return false;
    if (name.rfind(L"*.", 0) == 0) {
        size_t ending = name.size() - 1;
        return file.size() > ending && EqualAnyCase(file.c_str() + file.size() - ending, name.c_str() + 1);
    }
    return EqualAnyCase(file.c_str(), name.c_str());
}

// A folder as it is walked, in UTF-16, and as what is found in it is handed
// on, in the ANSI code page.
struct Folder {
    std::wstring wide;
    std::string ansi;
};

// Level by level, so that what lies nearest is found first should the bound
// cut the look short. Only the worker's own strings are touched here. The
// wide calls: the ANSI ones hand over a name outside the code page as "?"
// or as a look-alike, which finds nothing or another file.
void Walk(const std::vector<std::string>& folders, const std::string& wanted, int depth,
          Gathering<std::string>& look) {
    const std::wstring name = Widened(wanted).value_or(std::wstring());
    std::vector<Folder> level;
    for (const std::string& folder : folders)
        if (std::optional<std::wstring> wide = Widened(folder)) level.push_back({*wide, folder});
    for (int d = 0; d <= depth && !level.empty(); ++d) {
        std::vector<Folder> below;
        for (const Folder& folder : level) {
            if (look.stopped()) return;
            bool bare = folder.ansi.empty() || folder.ansi.back() == '\\';
            std::wstring base = bare ? folder.wide : folder.wide + L'\\';
            std::string ansiBase = bare ? folder.ansi : folder.ansi + '\\';
            WIN32_FIND_DATAW entry;
            FindHandle search(
                FindFirstFileExW((base + L'*').c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0));
            if (!search) continue;
            do {
                std::wstring file = entry.cFileName;
                DWORD attributes = entry.dwFileAttributes;
                if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // A junction may lead back up the tree ("Application Data" in a profile).
                    if (file == L"." || file == L".." || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
                    // Below a folder the code page cannot name, nothing could be handed on.
                    if (std::optional<std::string> ansi = AnsiName(entry))
                        below.push_back({base + file, ansiBase + *ansi});
                } else if (!(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
                    // Matched by the name it is handed on by: a short name
                    // alone would take "notes.lnk2" (NOTES~1.LNK) for a shortcut.
                    std::optional<std::string> own = Narrowed(file);
                    bool wanted = own ? Wanted(file, name) : Wanted(entry.cAlternateFileName, name);
                    std::optional<std::string> ansi = own ? own : AnsiName(entry);
                    if (wanted && ansi) look.add(ansiBase + *ansi);
                }
            } while (FindNextFileW(search.get(), &entry));
        }
        level = std::move(below);
    }
}

}  // namespace

FileLook Win32Platform::lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                     double boundSeconds) {
    // On a worker: one folder on a sleeping disk or a network drive that has
    // gone can hold FindFirstFile for many seconds, and the desk must answer
    // meanwhile and give up when the bound has passed.
    double deadline = now() + boundSeconds;
    Gathered<std::string> look = GatherAway<std::string>(
        [=](Gathering<std::string>& found) { Walk(folders, name, depth, found); },
        [&](HANDLE finished) { return awaitHandlingMessages(finished, deadline); });
    return {look.items, look.complete};
}

std::string Win32Platform::shellFolder(ShellFolder folder) {
    int id = folder == ShellFolder::StartMenu         ? CSIDL_PROGRAMS
             : folder == ShellFolder::CommonStartMenu ? CSIDL_COMMON_PROGRAMS
                                                      : CSIDL_LOCAL_APPDATA;
    wchar_t path[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) return {};
    std::string ansi = AnsiPath(path);
    // The user's own programs, where per-user installers put them.
    if (folder == ShellFolder::UserPrograms) ansi += "\\Programs";
    return ansi;
}

std::optional<std::string> Win32Platform::shortcutTarget(const std::string& shortcut) {
    std::wstring wide(MAX_PATH * 4, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    if (length <= 0) return std::nullopt;
    wide.resize(static_cast<size_t>(length - 1));
    // Loading wants a full path.
    std::wstring full(MAX_PATH * 4, L'\0');
    DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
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
    // No Resolve: it may search the disks or ask the user, and a shortcut
    // whose program has gone is to be refused, not repaired.
    wchar_t target[MAX_PATH * 2] = L"";
    HRESULT result = link.get()->GetPath(target, MAX_PATH * 2, nullptr, 0);
    // S_FALSE: a shell item or a web address, no file.
    if (result != S_OK || !target[0]) return std::string();
    // The item list names the target as the shell knows it. The path may
    // have been kept in the ANSI code page of whoever made the shortcut,
    // with look-alike letters: "Łąka" read back as "Laka", another folder.
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link.get()->GetIDList(&items)) && items) {
        wchar_t listed[MAX_PATH * 2] = L"";
        BOOL named = SHGetPathFromIDListW(items, listed);
        CoTaskMemFree(items);
        if (named && listed[0]) return AnsiPath(listed);
    }
    return AnsiPath(target);
}

}  // namespace quarvel::win32
