#pragma once
// Which files can go into a slot: program files, and shortcuts that lead to
// one. A drop onto the desk and the Start menu's shortcuts in the search go
// by the same rules.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quarvel {

class Files;
class Shell;

// A program file by its name: ".exe" or ".com", in any case.
bool IsProgramName(const std::string& path);
// A shortcut by its name: ".lnk", in any case.
bool IsShortcutName(const std::string& path);
// What a shortcut that a slot takes may lead to: a program file, or a
// management console (".msc", the system's own tools of Computer
// Management, Services and the like), which the shell starts by its host.
bool IsShortcutProgramName(const std::string& path);
// A path that lost letters on its way into the ANSI code page: each is a
// "?", which no file name holds, so it can only be refused, never taken
// for another file.
inline bool LostLetters(std::string_view path) { return path.find('?') != std::string_view::npos; }
// "PATH cannot be used: …": what the user is told of a file chosen by name
// that lost letters so.
std::string LostLettersMessage(const std::string& path);
// A shortcut's own name, as the user sees it: its file name without ".lnk".
std::string ShortcutName(const std::string& path);

// A program as a slot holds it.
struct SlotProgram {
    std::string path, name;
};
// A file that cannot go into a slot, and why, in words for the user.
struct NotAProgram {
    std::string file, why;
};

// A program file is named by its file name, as "Add an Icon" names it; a
// shortcut gives the program (or console) it leads to under the shortcut's
// own name. Anything else (a document, a folder, a shortcut to either or to
// a web address, a program that is not there) is not a program.
std::variant<SlotProgram, NotAProgram> ProgramFor(Files& files, Shell& shell, const std::string& file);

// The folder beside the data files where the desk keeps its own copies of
// the shortcuts its slots hold: a slot then lives on when the original is
// deleted or the Start menu changes.
inline constexpr const char* kLinksFolder = "links";

// A shortcut copied into the links folder: the copy's full path, or the file
// that could not be read or written, and which.
struct KeptShortcut {
    std::optional<std::string> copy;
    std::string failedFile;
    const char* failed = "";  // "read" or "written"
};

// Copies a shortcut byte for byte into the links folder of the install
// directory (which ends in a backslash), under its own name, "Name (2).lnk"
// and on where that is taken: a copy already there may be another slot's.
// A copy there that is the same shortcut byte for byte, under its name or a
// numbered one, is taken instead of making another: a second search or drop
// of a shortcut then piles up no copies. With its full name (UTF-8, as the
// Start menu gives it), the copy is named by that in full, letters beyond
// the code page and all, and reached by its short path; without, by the
// name of the path it is read from.
KeptShortcut KeepShortcut(Files& files, const std::string& installDir, const std::string& shortcut,
                          const std::optional<std::string>& fullName = std::nullopt);

// Whether a slot's shortcut still leads to a program that is there: the
// copy itself, and the file it names.
bool ShortcutLeadsToProgram(Files& files, Shell& shell, const std::string& shortcut);

}  // namespace quarvel
