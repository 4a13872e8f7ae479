// The bounded look for files, on a worker thread.

#include "win32/services/Files.h"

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

// A file found: the ANSI path that opens it, and its own name in full.
struct FoundFile {
    std::string path, fullName;
};

// Level by level, so that what lies nearest is found first should the bound
// cut the look short. Only the worker's own strings are touched here. The
// wide calls: the ANSI ones hand over a name outside the code page as "?"
// or as a look-alike, which finds nothing or another file.
void Walk(const std::vector<std::string>& folders, const std::string& wanted, int depth,
          Gathering<FoundFile>& look) {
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
                    if (wanted && ansi) look.add({ansiBase + *ansi, Utf8Of(file)});
                }
            } while (FindNextFileW(search.get(), &entry));
        }
        level = std::move(below);
    }
}

}  // namespace

FileLook Win32Files::lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                  double boundSeconds) {
    // On a worker: one folder on a sleeping disk or a network drive that has
    // gone can hold FindFirstFile for many seconds, and the desk must answer
    // meanwhile and give up when the bound has passed.
    double deadline = clock_.now() + boundSeconds;
    Gathered<FoundFile> look = GatherAway<FoundFile>(
        [=](Gathering<FoundFile>& found) { Walk(folders, name, depth, found); },
        [&](HANDLE finished) { return clock_.awaitHandlingMessages(finished, deadline); });
    FileLook result;
    for (FoundFile& file : look.items) {
        result.found.push_back(std::move(file.path));
        result.fullNames.push_back(std::move(file.fullName));
    }
    result.complete = look.complete;
    return result;
}

}  // namespace quarvel::win32
