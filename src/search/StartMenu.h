#pragma once
// The Start menu's program shortcuts, which a search adds after what the
// Application Library recognised.

#include <string>
#include <vector>

#include "search/Matcher.h"

namespace quarvel {

class CodePages;
class Files;
struct Platform;

// The look through both Start menus takes no longer than this, and the
// reading of the shortcuts it found no longer than that: a folder, a
// shortcut or a program on a share that has gone holds each for the
// network's time-out.
inline constexpr double kStartMenuLookSeconds = 10;
inline constexpr double kStartMenuReadSeconds = 20;
// Folder levels below a Start menu's own folder: vendors file their
// shortcuts a level or two down.
inline constexpr int kStartMenuDepth = 4;

// Whether a name (of a file or of a shortcut) is one of the uninstallers,
// setup programs or help viewers that a search leaves out: patterns in which
// "*" stands for any text, whatever the case.
bool LeftOutOfSearch(CodePages& codePages, const std::string& name);
// Whether a shortcut's arguments make it an uninstaller: "--uninstall" and
// its kin, as updaters and installers leave them beside the program's own.
bool UninstallsByArguments(const std::string& arguments);

// What the Start menus gave, and what a look that ran out of time left out.
struct StartMenuFound {
    std::vector<OtherProgram> programs;
    bool foldersLeftOut = false;
    size_t shortcutsFound = 0, shortcutsLeftOut = 0;
};

// The programs of the user's Start menu and of all users', each meaning
// once: a shortcut (".lnk") whose target is a program file or a management
// console that exists, named as the shortcut is, unless its name, its
// program's file name or its arguments leave it out. In alphabetical order
// of their names; of two shortcuts with one meaning, the first name in that
// order. The shortcuts are read away from the windows, which answer meanwhile.
StartMenuFound StartMenuPrograms(const Platform& platform);

// Puts the desk's own copy of each Start-menu shortcut that took a slot in
// the links folder, and the copy's path in its slot, before the slots are
// stored: the slot then starts what the shortcut starts, arguments and
// working folder and all, and lives on when the Start menu changes. Where no
// copy can be made, the slot holds the shortcut's program alone, as a slot
// holds a program file, or stays empty when that is no program file.
void KeepStartMenuShortcuts(Files& files, const std::string& installDir, SearchSlots& slots);

// What the search window says of a look that ran out of time; empty when
// nothing was left out.
std::string StartMenuLeftOutText(const StartMenuFound& found);

}  // namespace quarvel
