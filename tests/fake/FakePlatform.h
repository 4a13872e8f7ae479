#pragma once
// The operating system for the unit tests: drives are folders under a fresh
// temporary directory, the clock is virtual, and every effect is recorded.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace quarvel::fake {

// Thrown by endProgram so that nothing after it runs, as in the real program.
struct ProgramEnded {};

struct StartedProcess {
    std::string commandLine;
    ShowCommand show;
    std::string currentDirectory;  // the working folder the process was given
    double at;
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

class FakePlatform : public Files,
                     public Processes,
                     public CodePages,
                     public Shell,
                     public Sound,
                     public Clock,
                     public Dialogs,
                     public Registry,
                     public Session {
public:
    FakePlatform();
    ~FakePlatform() override;
    Platform services() { return {*this, *this, *this, *this, *this, *this, *this, *this, *this}; }
    operator Platform() { return services(); }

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
    void putShortcut(const std::string& windowsPath, const std::string& target);
    // The shell's folders; one mapped to "" the system does not have.
    std::map<ShellFolder, std::string> shellFolders = {
        {ShellFolder::UserPrograms, "C:\\Users\\Ann\\AppData\\Local\\Programs"},
        {ShellFolder::StartMenu, "C:\\Users\\Ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {ShellFolder::CommonStartMenu, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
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
    // How long the command interpreter takes to list a drive, in virtual
    // seconds, and the drives whose listing never ends.
    double listingSeconds = 3;
    std::set<char> hangingListings;
    // Runs an event at a virtual time, from inside whatever wait spans it.
    void at(double time, std::function<void()> event);
    // The events queued and not delivered yet; a program that ended takes
    // them with it.
    size_t pendingEvents() const { return events_.size(); }
    void dropEvents() { events_.clear(); }

    // --- what happened ---
    std::vector<StartedProcess> started;
    std::vector<BatchRunRecord> batches;
    std::vector<ShellOpen> shellOpens;
    std::vector<PlayedSound> sounds;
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
    // The bare names of the clips played, in order.
    std::vector<std::string> clipNames() const;
    double clock() const { return now_; }
    char currentDrive() const { return drive_; }
    std::string driveDirectory(char drive) const { return dirs_.at(drive); }

    // --- Platform ---
    FileRead readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::string& bytes) override;
    bool isOrdinaryFile(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    std::string programDirectory() override { return programDir_; }
    std::string systemDirectory() override { return "C:\\WINDOWS\\system32"; }
    std::string currentDirectory() override { return dirs_.at(drive_); }
    bool setCurrentDirectory(const std::string& path) override;
    bool setDriveDirectory(char drive, const std::string& path) override;
    unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                               const std::string& workingDirectory) override;
    std::string describeError(unsigned long code) override;
    // The command interpreter of a listing batch, read in the OEM code page
    // as the real one reads it: the drive line, then "dir /b /s *.exe >>
    // list", which makes the list (empty when nothing is found) and writes
    // it in UTF-16, as the desk starts the real one.
    BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                      double boundSeconds) override;
    // The OEM code page is 437 and the ANSI one 1252; upper case is Latin-1's.
    std::string listToAnsi(const std::string& list) override;
    static std::string OemToAnsi(const std::string& text);
    static std::string AnsiToUtf16(const std::string& text);
    std::optional<std::string> ansiToOem(const std::string& text) override;
    std::string upperCase(const std::string& text) override;
    bool isLeadByte(char byte) override { return leadBytes.count(static_cast<unsigned char>(byte)) != 0; }
    static std::string AnsiToOem(const std::string& text);
    ShellIcon shellIcon(const std::string& path) override;
    // Delivered at once, unless the test holds them back to hand them over
    // with deliverShellIcons.
    void shellIconsInBackground(std::vector<std::string> paths,
                                std::function<void(std::size_t, ShellIcon)> deliver) override;
    bool holdShellIcons = false;
    void deliverShellIcons();
    void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) override;
    std::string findFileName(const std::string& pattern) override;
    std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                   const std::string& name) override;
    std::optional<std::string> shortcutTarget(const std::string& shortcut) override;
    std::string shellFolder(ShellFolder folder) override;
    FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                          double boundSeconds) override;
    ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                std::function<bool(const std::string&)> check, double boundSeconds) override;
    void playSound(const std::string& path) override;
    double now() override { return now_; }
    void handleMessagesUntil(double deadline) override;
    // At once: the fake's message loop is the test itself.
    void later(std::function<void()> action) override { action(); }
    void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                    MessageBoxKind kind) override;
    bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) override;
    int screenWidthTwips() override;
    int screenHeightTwips() override;
    DeskClaim claimDesk() override;
    void giveUpDesk(std::function<void()> onNextStart) override;
    void endProgram() override;
    void markStartup(const char* what) override { startupMarks.push_back(what); }
    std::vector<std::string> startupMarks;
    std::optional<std::string> openFileDialog(const std::string& filterName,
                                              const std::string& pattern) override;
    long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& data) override;
    bool addTrayIcon(ui::Form& owner) override;
    void deleteTrayIcon(ui::Form& owner) override;
    bool registerHotkey(ui::Form&) override {
        if (hotkeyTaken) return false;
        hotkey = true;
        return true;
    }
    void unregisterHotkey(ui::Form&) override { hotkey = false; }

    // The full Windows name that a name resolves to ("C:\A\B"), as the
    // system would resolve it from the current drive and directories.
    std::string resolve(const std::string& name) const;

private:
    std::filesystem::path hostPath(const std::string& fullWindowsPath) const;
    bool isDirectory(const std::string& fullWindowsPath) const;

    std::filesystem::path root_;
    std::map<char, std::string> dirs_;  // remembered directory of each drive
    char drive_ = 'C';
    std::string programDir_ = "C:\\Quarvel";
    std::vector<std::string> listExecutables(const std::string& fullDir) const;
    std::set<std::string> hidden_, unreadable_, unwritable_;
    std::set<char> noMedium_;
    unsigned long startError_ = 0;
    double now_ = 1000.0;
    std::multimap<double, std::function<void()>> events_;
    std::vector<std::function<void()>> heldIcons_;
};

}  // namespace quarvel::fake
