#pragma once
// The shell: program icons, documents opened by their association,
// shortcuts and the folders it keeps for programs.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

namespace ui {
class Form;
}

// A program's icon as the shell shows it: an entry of the system image list,
// or the system's generic program icon where the list has none for it.
struct ShellIcon {
    std::uintptr_t imageList = 0;  // 0: the shell found no icon
    int index = 0;
    bool genericProgram = false;
    bool operator==(const ShellIcon&) const = default;
};

// One shortcut read away from the windows: its target as shortcutTarget
// gives it, and whether that target is an ordinary file (asked only of the
// targets the reader was told to check).
struct ShortcutRead {
    std::optional<std::string> target;
    bool targetIsFile = false;
    // What it hands the target, as stored, in UTF-8: compared, never shown.
    std::string arguments;
    // Its "Start in" folder, variables expanded, in the ANSI code page as the
    // target is; empty where it names none.
    std::string workingFolder;
};

// A path a shortcut keeps with variables in it ("%ProgramFiles%\App\app.exe"),
// made ready to be expanded as the 64-bit shell expands it, for a 32-bit
// desk on 64-bit Windows: the program folders there are the 64-bit ones,
// which such a desk finds as %ProgramW6432% and %CommonProgramW6432%, its own
// %ProgramFiles% being "Program Files (x86)". Every other variable is the
// same in both, and stays.
inline std::string WithNativeVariables(const std::string& stored) {
    static constexpr const char* kNative[][2] = {
        {"%PROGRAMFILES%", "%ProgramW6432%"},
        {"%COMMONPROGRAMFILES%", "%CommonProgramW6432%"},
    };
    std::string out;
    for (size_t i = 0; i < stored.size();) {
        bool replaced = false;
        for (const auto& [name, native] : kNative) {
            std::string_view n(name);
            if (stored.size() - i < n.size()) continue;
            bool same = true;
            for (size_t k = 0; k < n.size() && same; ++k)
                same = std::toupper(static_cast<unsigned char>(stored[i + k])) == n[k];
            if (!same) continue;
            out += native;
            i += n.size();
            replaced = true;
            break;
        }
        if (!replaced) out += stored[i++];
    }
    return out;
}

// What a bounded reading of shortcuts got through: one entry for each of the
// first shortcuts, in the order given, and whether it read them all.
struct ShortcutsRead {
    std::vector<ShortcutRead> read;
    bool complete = true;
};

// Folders the shell keeps for programs.
enum class ShellFolder {
    UserPrograms,     // the user's own program folder, AppData\Local\Programs
    StartMenu,        // the user's Start menu programs
    CommonStartMenu,  // the Start menu programs of all users
    ProgramFiles,     // where programs are installed for every user ("C:\Program Files")
    LocalAppData,     // the user's AppData\Local, where Windows keeps its app execution aliases
};

class Shell {
public:
    virtual ~Shell() = default;

    virtual ShellIcon shellIcon(const std::string& path) = 0;
    // The shell icons of many files, looked up away from the windows so that
    // nothing waits for them: each is handed to `deliver`, with its place in
    // `paths`, on the windows' own thread while messages are handled.
    virtual void shellIconsInBackground(std::vector<std::string> paths,
                                        std::function<void(std::size_t, ShellIcon)> deliver) = 0;
    // "Open" on a document by the program Windows associates with it, from
    // the directory given; the window owns whatever the shell shows.
    virtual void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) = 0;
    // The program file or document a shortcut (.lnk) leads to, as a full
    // path in the ANSI code page: empty when it leads to no file (a web
    // address, a shell item); nothing when the file is no shortcut that can
    // be read. Whether the target exists is not asked.
    virtual std::optional<std::string> shortcutTarget(const std::string& shortcut) = 0;
    // The full path of a shell folder, empty when the system has none.
    virtual std::string shellFolder(ShellFolder folder) = 0;
    // Reads shortcuts in turn as shortcutTarget does, and asks whether each
    // target that `check` takes is an ordinary file (`check` is called away
    // from the windows: a pure test of the name). A shortcut or a target on a
    // share that has gone can hold a read for the network's time-out: takes
    // at most `boundSeconds` while window messages are handled, and returns
    // what was read by then.
    virtual ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                        std::function<bool(const std::string&)> check, double boundSeconds) = 0;
    // Whether the system still has a viewer for Windows help (.hlp) files:
    // Windows before Vista. Later versions only show HTML help (.chm).
    virtual bool hasWinHelpViewer() = 0;

    // A shortcut whose program has gone, repaired by the shell.
    // Where the shell finds the shortcut's target now (a program moved on
    // its volume, or found by the shell's own search), as shortcutTarget
    // gives it; nothing when it finds none. The user is asked nothing, the
    // shortcut is not changed, and the look takes at most `boundSeconds`
    // while window messages are handled.
    virtual std::optional<std::string> resolveShortcut(const std::string& shortcut, double boundSeconds) = 0;
    // Points a shortcut at another program in its own file, keeping its
    // arguments, icon and window state, and its working folder unless that
    // was the old program's own folder, which moves with the program. False
    // when the shortcut cannot be read or saved.
    virtual bool repointShortcut(const std::string& shortcut, const std::string& target) = 0;
};

}  // namespace quarvel
