#include "search/StartMenu.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/Platform.h"
#include "store/DataFiles.h"

namespace quarvel {

namespace {

// Upper case, "*" for any text: the file names of uninstallers and setup
// programs as the common installers make them, the shortcuts they leave,
// and the system's help viewers.
constexpr const char* kLeftOut[] = {
    "UNINS*",        // unins000.exe, uninst.exe, uninstall.exe, "Uninstall Zyloph"
    "*UNINSTALL*",   // "Zyloph Uninstall", zyloph-uninstaller.exe
    "SETUP*",        // setup.exe, setup_x86.exe, "Setup Zyloph"
    "*SETUP",        // "Zyloph Setup"
    "*SETUP.EXE",    // zylophsetup.exe
    "INSTALL.EXE",   //
    "INSTALLER.EXE", //
    "MSIEXEC.EXE",   // the system's installer, which uninstall shortcuts start
    "HH.EXE",        // the help viewers
    "WINHLP32.EXE",  //
    "WINHELP.EXE",   //
    "HELPPANE.EXE",  //
};

bool Matches(std::string_view pattern, std::string_view text) {
    size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == text;
    std::string_view head = pattern.substr(0, star);
    if (!text.starts_with(head)) return false;
    pattern.remove_prefix(star + 1);
    text.remove_prefix(head.size());
    for (size_t i = 0; i <= text.size(); ++i)
        if (Matches(pattern, text.substr(i))) return true;
    return false;
}

}  // namespace

bool LeftOutOfSearch(CodePages& codePages, const std::string& name) {
    std::string upper = codePages.upperCase(name);
    return std::any_of(std::begin(kLeftOut), std::end(kLeftOut), [&](const char* p) { return Matches(p, upper); });
}

StartMenuFound StartMenuPrograms(const Platform& platform) {
    std::vector<std::string> menus;
    for (ShellFolder f : {ShellFolder::StartMenu, ShellFolder::CommonStartMenu}) {
        std::string folder = platform.shell.shellFolder(f);
        if (!folder.empty()) menus.push_back(folder);
    }
    if (menus.empty()) return {};
    FileLook look = platform.files.lookForFiles(menus, "*.lnk", kStartMenuDepth, kStartMenuLookSeconds);
    // The rules of a shortcut dropped onto a slot (ProgramFor), the reading
    // and the check of the target done on the shell's worker.
    ShortcutsRead reads = platform.shell.readShortcuts(
        look.found, [](const std::string& target) { return IsProgramName(target) && !LostLetters(target); },
        kStartMenuReadSeconds);

    struct Found {
        std::string key, upperPath;
        SlotProgram program;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < reads.read.size() && i < look.found.size(); ++i) {
        const ShortcutRead& read = reads.read[i];
        if (!read.target || read.target->empty() || !IsProgramName(*read.target) || LostLetters(*read.target) ||
            !read.targetIsFile)
            continue;
        SlotProgram program{*read.target, ShortcutName(look.found[i])};
        if (LeftOutOfSearch(platform.codePages, program.name) ||
            LeftOutOfSearch(platform.codePages, FileNamePart(program.path)))
            continue;
        found.push_back({platform.codePages.upperCase(program.name), platform.codePages.upperCase(program.path),
                         std::move(program)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.program.name != b.program.name) return a.program.name < b.program.name;
        return a.upperPath < b.upperPath;
    });
    StartMenuFound menu;
    menu.foldersLeftOut = !look.complete;
    menu.shortcutsFound = look.found.size();
    menu.shortcutsLeftOut = look.found.size() - std::min(look.found.size(), reads.read.size());
    std::set<std::string> seen;
    for (Found& f : found)
        if (seen.insert(f.upperPath).second) menu.programs.push_back(std::move(f.program));
    return menu;
}

std::string StartMenuLeftOutText(const StartMenuFound& found) {
    const std::string head = "The Start menus took too long to read: ";
    const std::string shortcuts = std::to_string(found.shortcutsLeftOut) + " of the " +
                                  std::to_string(found.shortcutsFound) + " shortcuts found";
    if (found.foldersLeftOut && found.shortcutsLeftOut > 0)
        return head + "some of their folders, and " + shortcuts + ", were left out.";
    if (found.foldersLeftOut) return head + "some of their folders were left out.";
    if (found.shortcutsLeftOut > 0) return head + shortcuts + " were left out.";
    return {};
}

}  // namespace quarvel
