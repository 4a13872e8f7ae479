#pragma once
// The machine behind the fake services: drives are folders under a fresh
// temporary directory, the clock is virtual, and every effect is recorded.
// A test sets its knobs and reads its records; each fake service works on it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

namespace quarvel::fake {

struct StartedProcess {
    std::string commandLine;
    ShowCommand show;
    std::string currentDirectory;  // the working folder the process was given
    double at;
    bool ownConsole = false;  // in a console window of its own
    bool throughShell = false;  // a shortcut the shell started
};

struct BatchRunRecord {
    std::string batchFile;
    std::string startDirectory;
    double at;
    BatchRun outcome;
};

struct ShellOpen {
    std::string owner;  // the owning form's name
    std::string file, directory, currentDirectory;
};

struct PlayedSound {
    std::string path;
    double at;
};

struct ShownMessage {
    std::string text;
    std::string caption;
    double at;
    std::string owner;  // the name of the form that raised it
    bool question = false;  // asked with Yes and No
};

struct FileLookRecord {
    std::vector<std::string> folders;
    std::string name;
    int depth;
    double bound, at;
};

class FakeMachine {
public:
    FakeMachine();
    ~FakeMachine();
    FakeMachine(const FakeMachine&) = delete;
    FakeMachine& operator=(const FakeMachine&) = delete;

    // --- set-up ---
    // A drive; one without a medium (an empty removable drive) cannot be made current.
    void addDrive(char drive, bool medium = true);
    // Writes a file by its Windows name ("C:\Quarvel\ecore.dat"), making folders.
    void put(const std::string& windowsPath, const std::string& bytes);
    void makeDir(const std::string& windowsPath);
    // The bytes of a file, or "<missing>".
    std::string contents(const std::string& windowsPath) const;
    bool exists(const std::string& windowsPath) const;
    void setHidden(const std::string& windowsPath) { hidden_.insert(resolve(windowsPath)); }
    void failReads(const std::string& windowsPath) { unreadable_.insert(resolve(windowsPath)); }
    void allowReads(const std::string& windowsPath) { unreadable_.erase(resolve(windowsPath)); }
    void failWrites(const std::string& windowsPath) { unwritable_.insert(resolve(windowsPath)); }
    // Every write from now on runs out of room part of the way.
    bool diskFull = false;
    // How many more writes the disk takes before it refuses every one, as a
    // medium that turns read-only or is pulled; below zero, no end.
    int writesLeft = -1;
    void setProgramDirectory(std::string dir) { programDir_ = std::move(dir); }
    void setStartError(unsigned long code) { startError_ = code; }
    // The command interpreter may not be run by this user.
    bool interpreterDenied = false;
    // Another desk runs in the session: this one's claim fails.
    bool anotherDesk = false;
    // A desk that has begun to end, and is still there after this many
    // waits of a start for it.
    int endingDeskStays = 0;
    int deskClaims = 0;
    // When this desk gave up its claim, what it had said and played by then,
    // and what a start coming before its end makes it do.
    struct GivenUp {
        double at;
        size_t messagesBefore, soundsBefore;
        std::function<void()> onNextStart;
    };
    std::optional<GivenUp> deskGivenUp;
    // What happens while the next message box is open, once.
    std::function<void()> whileNextBoxIsOpen;
    // The lead bytes of a double-byte ANSI code page; none for code page 1252.
    std::set<unsigned char> leadBytes;
    // The screen: its pixels and its pixels per inch, twips following them.
    int dpi = 96;
    int screenWidthPixels = 1024, screenHeightPixels = 768;
    // What the user answers the next Yes/No questions, in turn; No once
    // none is left.
    std::vector<bool> answers;
    // Virtual seconds the user takes over a message box, a question or an
    // open-file dialog, whose modal loops handle window messages meanwhile.
    double answerSeconds = 0;
    // A shortcut file leading to `target`; an empty target leads to no file
    // (a web address). Any other file with a ".lnk" name reads as no shortcut.
    void putShortcut(const std::string& windowsPath, const std::string& target, const std::string& arguments = "",
                     const std::string& workingFolder = "");
    // The shell's folders; one mapped to "" the system does not have.
    std::map<ShellFolder, std::string> shellFolders = {
        {ShellFolder::UserPrograms, "C:\\Users\\Ann\\AppData\\Local\\Programs"},
        {ShellFolder::StartMenu, "C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {ShellFolder::CommonStartMenu, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {ShellFolder::ProgramFiles, "C:\\Program Files"},
        {ShellFolder::LocalAppData, "C:\\Users\\Ann\\AppData\\Local"},
    };
    // Virtual seconds that a look spends on each folder it lists, window
    // messages handled meanwhile (none: a disk that answers at once); and
    // folders that are links, which a look does not enter.
    double folderLookSeconds = 0;
    std::set<std::string> folderLinks;
    void makeFolderLink(const std::string& windowsPath) {
        makeDir(windowsPath);
        folderLinks.insert(resolve(windowsPath));
    }
    std::vector<FileLookRecord> looks;
    // Virtual seconds that reading one shortcut takes, window messages
    // handled meanwhile; and the readings asked for.
    double shortcutReadSeconds = 0;
    struct ShortcutReading {
        size_t shortcuts;
        double bound, at;
    };
    std::vector<ShortcutReading> shortcutReadings;
    // Where the shell resolves a shortcut to now, by the shortcut's full
    // name; a shortcut not named here resolves to its own target while that
    // is there, and to nothing once it is gone. The virtual seconds a
    // resolve takes, and the resolves asked for.
    std::map<std::string, std::string> shortcutResolves;
    double shortcutResolveSeconds = 0;
    struct ShortcutResolve {
        std::string shortcut;
        double bound, at;
    };
    std::vector<ShortcutResolve> resolves;
    // A Windows from before Vista, which still shows .hlp files.
    bool winHelpViewer = true;
    // What the user picks in the next open-file dialogs, in turn; nullopt cancels.
    std::vector<std::optional<std::string>> fileChoices;
    bool trayAddFails = false;
    // The registry: values by root, key and name; roots whose writes are
    // refused (no administrator rights); a registry that raises.
    std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> registry;
    std::set<RegistryRoot> registryDenied;
    // What queries find; the program's own writes go to `registry`.
    std::map<std::tuple<RegistryRoot, std::string, std::string>, RegistryValue> registryValues;
    std::optional<RaisedError> registryRaises;
    int registryWrites = 0;

    // --- a 32-bit desk on 64-bit Windows ---
    // The desk runs under WOW64. Its file reads and checks of
    // "C:\WINDOWS\system32" then land in "C:\WINDOWS\SysWOW64", and
    // "C:\WINDOWS\Sysnative" reaches the real system32, as Windows redirects
    // them; a set-up's own put and makeDir name the folders as they are.
    bool wow64 = false;
    // What reads of the registry's 64-bit view find under WOW64, where
    // `registryValues` is what the 32-bit view (WOW6432Node) holds.
    std::map<std::tuple<RegistryRoot, std::string, std::string>, RegistryValue> nativeRegistryValues;
    // A resolved full name as the desk's own file calls reach it.
    std::string seenByDesk(const std::string& full) const;
    // How long the command interpreter takes to list a drive, in virtual
    // seconds, and the drives whose listing never ends.
    double listingSeconds = 3;
    std::set<char> hangingListings;
    // Shell icons are delivered at once, unless the test holds them back to
    // hand them over with deliverShellIcons.
    bool holdShellIcons = false;
    void deliverShellIcons();
    // Runs an event at a virtual time, from inside whatever wait spans it.
    void at(double time, std::function<void()> event);
    // The events queued and not delivered yet; a program that ended takes
    // them with it.
    size_t pendingEvents() const { return events_.size(); }
    void dropEvents() { events_.clear(); }

    // --- names beyond the ANSI code page ---
    // A file whose own name (UTF-8) code page 1252 cannot hold lies under a
    // short name the machine makes for it ("_DA1B~1.LNK"), the way NTFS does;
    // gives the ANSI path that opens it. On volumes that keep no short names
    // it gets none, and no ANSI path reaches it.
    std::string putFullNamed(const std::string& folder, const std::string& fullName, const std::string& bytes);
    bool noShortNames = false;
    // The own name in full of the file a path names, in UTF-8.
    std::string fullNameOf(const std::string& windowsPath) const;

    // --- what happened ---
    std::vector<StartedProcess> started;
    std::vector<BatchRunRecord> batches;
    std::vector<ShellOpen> shellOpens;
    std::vector<PlayedSound> sounds;
    // When the system's default beep sounded.
    std::vector<double> beeps;
    std::vector<ShownMessage> messages;
    bool ended = false;
    bool trayIcon = false;
    int trayAdds = 0;
    // The desk holds its hotkey; another program may hold the keys first.
    bool hotkey = false;
    bool hotkeyTaken = false;
    struct FileDialog {
        std::string filterName, pattern;
    };
    std::vector<FileDialog> fileDialogs;
    std::vector<std::string> startupMarks;
    // The bare names of the clips played, in order.
    std::vector<std::string> clipNames() const;
    double clock() const { return now_; }
    char currentDrive() const { return drive_; }
    std::string driveDirectory(char drive) const { return dirs_.at(drive); }

    // The full Windows name that a name resolves to ("C:\A\B"), as the
    // system would resolve it from the current drive and directories.
    std::string resolve(const std::string& name) const;

private:
    friend class FakeFiles;
    friend class FakeProcesses;
    friend class FakeCodePages;
    friend class FakeShell;
    friend class FakeSound;
    friend class FakeClock;
    friend class FakeDialogs;
    friend class FakeRegistry;
    friend class FakeSession;

    static char Upper(char c);
    // The first bytes of a shell link, then the fake's own mark and the target.
    static const std::string kShortcutMark;

    std::filesystem::path hostPath(const std::string& fullWindowsPath) const;
    bool isDirectory(const std::string& fullWindowsPath) const;
    // The names in a folder, each with whether it is a folder, in no order.
    std::vector<std::pair<std::string, bool>> folderEntries(const std::string& fullWindowsPath) const;
    // Every wait of the program: the clock runs to the deadline, and the
    // events due before it are delivered on the way.
    void runUntil(double deadline);

    std::filesystem::path root_;
    std::map<char, std::string> dirs_;  // remembered directory of each drive
    char drive_ = 'C';
    std::string programDir_ = "C:\\Quarvel";
    std::set<std::string> hidden_, unreadable_, unwritable_;
    std::set<char> noMedium_;
    unsigned long startError_ = 0;
    double now_ = 1000.0;
    std::multimap<double, std::function<void()>> events_;
    std::vector<std::function<void()>> heldIcons_;
    // The full names of the files that lie under a short name, by the
    // resolved short path.
    std::map<std::string, std::string> fullNames_;
    // The resolved path under which a new file of that full name lies in a
    // resolved folder: its short name, or a name no ANSI path reaches.
    std::string fullNamedPath(const std::string& folder, const std::string& fullName) const;
};

}  // namespace quarvel::fake
