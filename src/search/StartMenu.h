#pragma once
// The Start menu's program shortcuts, which a search adds after what the
// Application Library recognised.

#include <string>
#include <vector>

#include "slots/ProgramFiles.h"

namespace quarvel {

class Platform;

// The look through both Start menus takes no longer than this.
inline constexpr double kStartMenuLookSeconds = 10;
// Folder levels below a Start menu's own folder: vendors file their
// shortcuts a level or two down.
inline constexpr int kStartMenuDepth = 4;

// Whether a name (of a file or of a shortcut) is one of the uninstallers,
// setup programs or help viewers that a search leaves out: patterns in which
// "*" stands for any text, whatever the case.
bool LeftOutOfSearch(Platform& platform, const std::string& name);

// The programs of the user's Start menu and of all users', each once: a
// shortcut (".lnk") whose target is a program file that exists, named as the
// shortcut is, unless its name or its program's file name is left out. In
// alphabetical order of their names; of two shortcuts to one program, the
// first name in that order.
std::vector<SlotProgram> StartMenuPrograms(Platform& platform);

}  // namespace quarvel
