#include "slots/MovedProgram.h"

#include <algorithm>

#include "platform/Platform.h"
#include "slots/ProgramFiles.h"
#include "store/DataFiles.h"
#include "store/Library.h"

namespace quarvel {

namespace {

// A folder as a place to look in: a bare drive ("C:") is its root.
std::string AsFolder(const std::string& folder) { return folder.size() == 2 ? folder + '\\' : folder; }

// Adds what is not there yet, whatever its case; the old path itself is gone.
void AddNew(CodePages& codePages, std::vector<std::string>& into, const std::vector<std::string>& found,
            const std::string& oldPath) {
    std::string old = codePages.upperCase(oldPath);
    for (const std::string& path : found) {
        std::string upper = codePages.upperCase(path);
        if (upper == old) continue;
        auto same = [&](const std::string& p) { return codePages.upperCase(p) == upper; };
        if (std::none_of(into.begin(), into.end(), same)) into.push_back(path);
    }
}

}  // namespace

std::string FoundElsewhereQuestion(const std::string& name, const std::string& oldPath, const std::string& newPath) {
    return name + " was not found at " + oldPath + ". Use " + newPath + " instead?";
}

std::vector<std::string> MovedProgramCandidates(const Platform& platform, const std::string& oldPath,
                                                const Library* library, double boundSeconds) {
    std::vector<std::string> candidates;
    std::string name = FileNamePart(oldPath);
    std::string folder = FolderPart(oldPath);
    if (name.empty() || folder.empty()) return candidates;
    double deadline = platform.clock.now() + boundSeconds;

    std::string above = FolderPart(folder);
    if (!above.empty()) {
        FileLook look = platform.files.lookForFiles({AsFolder(above)}, name, kMovedProgramDepth, boundSeconds);
        AddNew(platform.codePages, candidates, look.found, oldPath);
    }
    if (!candidates.empty() || !library) return candidates;

    std::string upperOld = platform.codePages.upperCase(oldPath);
    std::vector<std::string> tails;
    for (int r = 1; r <= kLibraryRecords; ++r) {
        if ((*library)[r].free()) continue;
        std::string tail = platform.codePages.upperCase((*library)[r].tail);
        if (upperOld.ends_with(tail)) tails.push_back(tail);
    }
    double left = deadline - platform.clock.now();
    if (tails.empty() || left <= 0 || oldPath.size() < 2 || oldPath[1] != ':') return candidates;

    std::string drive = oldPath.substr(0, 2);
    std::vector<std::string> roots = {drive + "\\Program Files", drive + "\\Program Files (x86)"};
    std::string own = platform.shell.shellFolder(ShellFolder::UserPrograms);
    if (own.size() >= 2 && platform.codePages.upperCase(own.substr(0, 2)) == platform.codePages.upperCase(drive))
        roots.push_back(own);
    FileLook look = platform.files.lookForFiles(roots, name, kMovedProgramDepth, left);
    std::vector<std::string> ending;
    for (const std::string& path : look.found) {
        std::string upper = platform.codePages.upperCase(path);
        if (std::any_of(tails.begin(), tails.end(), [&](const std::string& t) { return upper.ends_with(t); }))
            ending.push_back(path);
    }
    AddNew(platform.codePages, candidates, ending, oldPath);
    return candidates;
}

std::optional<std::string> FindMovedProgram(const Platform& platform, const std::string& installDir,
                                            const std::string& oldPath) {
    Loaded<Library> library = ReadLibrary(platform.files, installDir);
    std::vector<std::string> candidates = MovedProgramCandidates(
        platform, oldPath, library.status == ReadStatus::Ok ? &library.value : nullptr, kMovedProgramLookSeconds);
    if (candidates.size() != 1) return std::nullopt;
    return candidates.front();
}

std::optional<std::string> FindMovedShortcutTarget(const Platform& platform, const std::string& installDir,
                                                   const std::string& shortcut, const std::string& oldTarget) {
    std::string old = platform.codePages.upperCase(oldTarget);
    auto usable = [&](const std::optional<std::string>& found) {
        return found && IsShortcutProgramName(*found) && !LostLetters(*found) &&
               platform.codePages.upperCase(*found) != old && platform.files.isOrdinaryFile(*found);
    };
    std::optional<std::string> resolved = platform.shell.resolveShortcut(shortcut, kMovedProgramLookSeconds);
    if (usable(resolved)) return resolved;
    std::optional<std::string> found = FindMovedProgram(platform, installDir, oldTarget);
    if (usable(found)) return found;
    return std::nullopt;
}

}  // namespace quarvel
