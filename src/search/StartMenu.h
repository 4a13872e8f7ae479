#pragma once
// The Start menu's program shortcuts, which a search adds after what the
// Application Library recognised.

#include <string>
#include <vector>

#include "slots/ProgramFiles.h"

namespace quarvel {

class CodePages;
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

// What the Start menus gave, and what a look that ran out of time left out.
struct StartMenuFound {
    std::vector<SlotProgram> programs;
    bool foldersLeftOut = false;
    size_t shortcutsFound = 0, shortcutsLeftOut = 0;
};

// The programs of the user's Start menu and of all users', each once: a
// shortcut (".lnk") whose target is a program file that exists, named as the
// shortcut is, unless its name or its program's file name is left out. In
// alphabetical order of their names; of two shortcuts to one program, the
// first name in that order. The shortcuts are read away from the windows,
// which answer meanwhile.
StartMenuFound StartMenuPrograms(const Platform& platform);

// What the search window says of a look that ran out of time; empty when
// nothing was left out.
std::string StartMenuLeftOutText(const StartMenuFound& found);

}  // namespace quarvel
