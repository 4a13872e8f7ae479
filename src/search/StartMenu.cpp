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

bool UninstallsByArguments(const std::string& arguments) {
    std::string upper;
    for (char c : arguments) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // A switch of its own, "--uninstall" or "--uninstall=App", never part of
    // a file name such as "uninstall-notes.txt".
    for (const char* sw : {"--UNINSTALL", "-UNINSTALL", "/UNINSTALL"})
        for (size_t at = upper.find(sw); at != std::string::npos; at = upper.find(sw, at + 1)) {
            size_t end = at + std::string_view(sw).size();
            bool starts = at == 0 || upper[at - 1] == ' ' || upper[at - 1] == '"';
            bool ends = end == upper.size() || upper[end] == ' ' || upper[end] == '=' || upper[end] == '"';
            if (starts && ends) return true;
        }
    return false;
}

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
    auto taken = [](const std::string& target) { return IsShortcutProgramName(target) && !LostLetters(target); };
    ShortcutsRead reads = platform.shell.readShortcuts(look.found, taken, kStartMenuReadSeconds);

    struct Found {
        std::string key;
        OtherProgram program;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < reads.read.size() && i < look.found.size(); ++i) {
        const ShortcutRead& read = reads.read[i];
        if (!read.target || !taken(*read.target) || !read.targetIsFile) continue;
        const std::string& fullName = look.fullNames.at(i);
        OtherProgram program{look.found[i], platform.codePages.utf8ToAnsi(ShortcutName(fullName)), *read.target,
                             ProgramMeaning(platform.codePages, *read.target, read.arguments, read.workingFolder),
                             fullName};
        if (LeftOutOfSearch(platform.codePages, program.name) ||
            LeftOutOfSearch(platform.codePages, FileNamePart(program.program)) || UninstallsByArguments(read.arguments))
            continue;
        found.push_back({platform.codePages.upperCase(program.name), std::move(program)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.program.name != b.program.name) return a.program.name < b.program.name;
        return a.program.meaning < b.program.meaning;
    });
    StartMenuFound menu;
    menu.foldersLeftOut = !look.complete;
    menu.shortcutsFound = look.found.size();
    menu.shortcutsLeftOut = look.found.size() - std::min(look.found.size(), reads.read.size());
    std::set<std::string> seen;
    for (Found& f : found)
        if (seen.insert(f.program.meaning).second) menu.programs.push_back(std::move(f.program));
    return menu;
}

void KeepStartMenuShortcuts(Files& files, const std::string& installDir, SearchSlots& slots) {
    for (const auto& [slot, program, fullName] : slots.shortcuts) {
        KeptShortcut kept = KeepShortcut(files, installDir, slots.paths[slot], fullName);
        if (kept.copy) slots.paths[slot] = *kept.copy;
        else if (IsProgramName(program)) slots.paths[slot] = program;
        else {
            slots.paths[slot].clear();
            slots.names[slot].clear();
        }
    }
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
