#pragma once
// The operating system as the product sees it: one narrow interface, grouped by
// service. The Win32 build implements it with the real calls; the unit tests
// implement it over a temporary folder with a virtual clock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

struct FileRead {
    enum Status { Ok, Missing, Failed } status = Missing;
    std::string bytes;
};

enum class ShowCommand { Hidden = 0, Normal = 1, Maximized = 3 };

enum class MessageBoxKind { Ok, OkInformation, OkExclamation };

// What a start of the desk found: no other desk (it runs as the one desk),
// another desk running (told to come up), or a desk that has begun to end
// and is still there after the wait for it.
enum class DeskClaim { Claimed, AnotherRuns, EndingDeskStays };

// A failure that the system raises instead of returning: its number and
// what the system says of it.
struct RaisedError {
    long number;
    std::string description;
};

enum class RegistryRoot { LocalMachine, CurrentUser };

// A registry value as stored: its type (1 a string, 4 a 32-bit number) and bytes.
struct RegistryValue {
    unsigned long type = 0;
    std::string bytes;
    bool operator==(const RegistryValue&) const = default;
};

// How a batch file run to its end went.
enum class BatchRun { Ended, Overran, NotStarted };

// What a bounded look for files found: full paths in the order found, and
// whether every folder was looked through before the bound.
struct FileLook {
    std::vector<std::string> found;
    bool complete = true;
};

// One shortcut read away from the windows: its target as shortcutTarget
// gives it, and whether that target is an ordinary file (asked only of the
// targets the reader was told to check).
struct ShortcutRead {
    std::optional<std::string> target;
    bool targetIsFile = false;
};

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
};

// The temporary a whole-file write goes through. A write cut off by a crash
// or a kill leaves it behind, the file itself whole.
inline std::string UnfinishedWriteName(const std::string& name) { return name + ".new"; }

class Platform {
public:
    virtual ~Platform() = default;

    // Files, with Windows drive semantics. Names may be full ("C:\x\y.dat"),
    // rooted on the current drive ("\_ap.dat") or relative to the current
    // directory; the system resolves them as Windows does.
    virtual FileRead readFile(const std::string& name) = 0;
    // Writes the whole file so that readers see either the old or the new
    // bytes: through a temporary beside it (UnfinishedWriteName), moved over it.
    virtual bool writeFile(const std::string& name, const std::string& bytes) = 0;
    // True for an ordinary file: not a folder, not hidden, not a system file.
    virtual bool isOrdinaryFile(const std::string& name) = 0;
    virtual bool deleteFile(const std::string& name) = 0;
    // The directory that holds the running program file, without a trailing
    // backslash, in the ANSI code page: its short name where its own name
    // holds letters outside that code page, and empty when it has none.
    virtual std::string programDirectory() = 0;
    // The system's own folder ("C:\WINDOWS\system32"), where its tools lie.
    virtual std::string systemDirectory() = 0;
    // The current directory of the current drive, as a full path ("C:\x").
    virtual std::string currentDirectory() = 0;
    // Makes a directory current and its drive the current drive.
    virtual bool setCurrentDirectory(const std::string& path) = 0;
    // Sets the current directory that a drive other than the current one
    // remembers, leaving the current drive as it is.
    virtual bool setDriveDirectory(char drive, const std::string& path) = 0;

    // Processes. Starts a command line in the working folder given, never the
    // desk's own current directory by default, and with the system's default
    // error mode, so that the started program reports its own missing DLLs.
    // Returns 0 when the program started, else the system's error code.
    virtual unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                                       const std::string& workingDirectory) = 0;
    virtual std::string describeError(unsigned long code) = 0;
    // Runs a batch file by the system's own command interpreter in a hidden
    // window, started in `startDirectory`, and waits for its end while window
    // messages are handled. One still running after the bound is ended, and
    // so is one still running when the desk ends. The program's own current
    // directory is left alone: a handler run inside the wait may change it,
    // and the listing must not follow.
    virtual BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                              double boundSeconds) = 0;

    // Code pages: the command interpreter reads a batch file in the OEM code
    // page, and writes a listing's list in UTF-16; the data files hold ANSI
    // text. Upper case is the ANSI code page's own.
    // The list a listing batch wrote, in the ANSI code page: a listed path
    // the code page cannot hold goes by the short names of the parts it
    // cannot hold, and where the volume keeps none, each character it has
    // not becomes "?", which no file name holds. Never a look-alike letter.
    virtual std::string listToAnsi(const std::string& list) = 0;
    // Nothing when a character of the text has no counterpart in the OEM code page.
    virtual std::optional<std::string> ansiToOem(const std::string& text) = 0;
    virtual std::string upperCase(const std::string& text) = 0;
    // The first byte of a two-byte character of the ANSI code page.
    virtual bool isLeadByte(char byte) = 0;

    // Shell.
    virtual ShellIcon shellIcon(const std::string& path) = 0;
    // The shell icons of many files, looked up away from the windows so that
    // nothing waits for them: each is handed to `deliver`, with its place in
    // `paths`, on the windows' own thread while messages are handled.
    virtual void shellIconsInBackground(std::vector<std::string> paths,
                                        std::function<void(std::size_t, ShellIcon)> deliver) = 0;
    // "Open" on a document by the program Windows associates with it, from
    // the directory given; the window owns whatever the shell shows.
    virtual void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) = 0;
    // The name the system's file search returns for a path, wildcards
    // allowed (the bare file name of the first match), empty when nothing
    // matches.
    virtual std::string findFileName(const std::string& pattern) = 0;

    // The program file or document a shortcut (.lnk) leads to, as a full
    // path in the ANSI code page: empty when it leads to no file (a web
    // address, a shell item); nothing when the file is no shortcut that can
    // be read. Whether the target exists is not asked.
    virtual std::optional<std::string> shortcutTarget(const std::string& shortcut) = 0;
    // The full path of a shell folder, empty when the system has none.
    virtual std::string shellFolder(ShellFolder folder) = 0;
    // Looks in each folder and its subfolders, down to `depth` levels below
    // it, for ordinary files named `name` (any case) or, for a name "*.ext",
    // ending in that extension. Folders reached through links are not
    // entered. Takes at most `boundSeconds` while window messages are
    // handled, and returns what it found by then.
    virtual FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                  double boundSeconds) = 0;
    // Reads shortcuts in turn as shortcutTarget does, and asks isOrdinaryFile
    // of each target that `check` takes (called away from the windows: a
    // pure test of the name). A shortcut or a target on a share that has gone
    // can hold a read for the network's time-out: takes at most
    // `boundSeconds` while window messages are handled, and returns what was
    // read by then.
    virtual ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                        std::function<bool(const std::string&)> check, double boundSeconds) = 0;

    // Sound: starts a clip and returns at once; a new clip cuts the old one off.
    virtual void playSound(const std::string& path) = 0;

    // Time: a monotonic clock in seconds, and waiting for window messages
    // (handling each one) until the deadline on that clock has passed.
    virtual double now() = 0;
    virtual void handleMessagesUntil(double deadline) = 0;
    // Runs an action from the message loop, once the messages waiting now
    // are handled: work that may come after the program answers the user.
    virtual void later(std::function<void()> action) = 0;

    // Dialogs. A message box is owned by the window that raised it and is
    // modal to it: while it is open, that window takes no clicks.
    virtual void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                            MessageBoxKind kind) = 0;
    // A question with Yes and No, owned and modal like a message box: true
    // for Yes.
    virtual bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) = 0;
    // The open-file dialog with one filter. Leaves the current drive and
    // directories as they were; nothing when the user cancels. The chosen
    // file comes in the ANSI code page as listToAnsi hands on a listed path:
    // by short names where it must, marked by "?" where it has none.
    virtual std::optional<std::string> openFileDialog(const std::string& filterName,
                                                      const std::string& pattern) = 0;

    // Registry: creates or opens the key and stores a text value in it.
    // Returns 0 when the value was stored, else the system's error code; a
    // registry that cannot be called at all raises RaisedError.
    virtual long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                   const std::string& data) = 0;

    // Reads a value of at most 1024 bytes; nothing when the key or the value
    // is not there, or is longer.
    virtual std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                           const std::string& name) = 0;

    // Tray: the desk's one icon, with the desk's designed icon and tip.
    virtual bool addTrayIcon(ui::Form& owner) = 0;
    virtual void deleteTrayIcon(ui::Form& owner) = 0;

    // The desk's hotkey, Ctrl+Alt+Q, raising the form's Hotkey event from
    // anywhere; false when another program holds the keys.
    virtual bool registerHotkey(ui::Form& owner) = 0;
    virtual void unregisterHotkey(ui::Form& owner) = 0;

    // The screen in twips, at its real pixels per inch.
    virtual int screenWidthTwips() = 0;
    virtual int screenHeightTwips() = 0;

    // One desk a user session. A later start tells the running desk to come
    // up and must end without touching a file; one that meets a desk which
    // has begun to end waits, bounded, for that desk's process to go.
    virtual DeskClaim claimDesk() = 0;
    // The desk has begun to end: a later start runs as the one desk once this
    // process has gone. `onNextStart`, when given, runs should such a start
    // come before the end, and ends the program at once.
    virtual void giveUpDesk(std::function<void()> onNextStart) = 0;

    // Ends the program at once: no further event is handled.
    virtual void endProgram() = 0;

    // A point of the start that the start-up benchmark measures.
    virtual void markStartup(const char* what) = 0;
};

}  // namespace quarvel
