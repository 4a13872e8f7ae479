#pragma once
// The platform on the real system calls.

#include "platform/Platform.h"
#include <cstddef>
#include <functional>
#include <vector>

#include "win32/render/Renderer.h"
#include "win32/services/StartupMark.h"

namespace quarvel::win32 {

class Win32Platform final : public Files,
                            public Processes,
                            public CodePages,
                            public Shell,
                            public Sound,
                            public Clock,
                            public Dialogs,
                            public Registry,
                            public Session {
public:
    // The renderer tells which window is the desk, the owner of message boxes.
    explicit Win32Platform(Renderer& renderer);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;
    Platform services() { return {*this, *this, *this, *this, *this, *this, *this, *this, *this}; }

    FileRead readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::string& bytes) override;
    bool isOrdinaryFile(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    std::string programDirectory() override;
    std::string systemDirectory() override;
    std::string currentDirectory() override;
    bool setCurrentDirectory(const std::string& path) override;
    bool setDriveDirectory(char drive, const std::string& path) override;

    unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                               const std::string& workingDirectory) override;
    std::string describeError(unsigned long code) override;
    // A quit message met while waiting cuts the wait short like the bound:
    // the batch is ended and the message is left for the main loop.
    BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                      double boundSeconds) override;

    std::string listToAnsi(const std::string& list) override;
    std::optional<std::string> ansiToOem(const std::string& text) override;
    std::string upperCase(const std::string& text) override;
    bool isLeadByte(char byte) override;

    ShellIcon shellIcon(const std::string& path) override;
    void shellIconsInBackground(std::vector<std::string> paths,
                                std::function<void(std::size_t, ShellIcon)> deliver) override;
    void markStartup(const char* what) override { MarkStartup(what); }
    void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) override;
    std::string findFileName(const std::string& pattern) override;
    std::optional<RegistryValue> queryRegistryValue(RegistryRoot root, const std::string& key,
                                                   const std::string& name) override;

    // The shell's own objects and folders, and the look on a worker thread
    // that touches no window (LookFiles.cpp).
    std::optional<std::string> shortcutTarget(const std::string& shortcut) override;
    std::string shellFolder(ShellFolder folder) override;
    FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                          double boundSeconds) override;
    // On a worker with its own COM apartment (ShortcutReader.cpp).
    ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                std::function<bool(const std::string&)> check, double boundSeconds) override;

    void playSound(const std::string& path) override;

    double now() override;
    void handleMessagesUntil(double deadline) override;
    void later(std::function<void()> action) override;

    void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                    MessageBoxKind kind) override;
    bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) override;

    int screenWidthTwips() override;
    int screenHeightTwips() override;
    DeskClaim claimDesk() override;
    void giveUpDesk(std::function<void()> onNextStart) override;
    // The desk has reached its message loop: a later start that waits to
    // tell it to come up may do so now.
    void announceReady();

    void endProgram() override;

    std::optional<std::string> openFileDialog(const std::string& filterName,
                                              const std::string& pattern) override;
    // Always callable here: failures come back as the system's result codes.
    long setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& data) override;
    bool addTrayIcon(ui::Form& owner) override;
    void deleteTrayIcon(ui::Form& owner) override;
    bool registerHotkey(ui::Form& owner) override;
    void unregisterHotkey(ui::Form& owner) override;

private:
    // Waits until `event` is set or the deadline has passed, handling window
    // messages meanwhile; true when the event was set. A quit message ends
    // the wait, and is left for the main loop.
    bool awaitHandlingMessages(HANDLE event, double deadline);
    // The owner a box raised by `form` gets: none while the form is out of sight.
    HWND boxOwner(const ui::Form& form) const;
    // The job that every listing runs in: closed with the desk, it ends them.
    HANDLE listingJob();
    // Makes the icon of a program file with no icon of its own the system's
    // generic program icon.
    void GenericProgram(ShellIcon& icon);
    static constexpr int kNotLookedUp = -2;
    int genericProgramIcon_ = kNotLookedUp;

    // Icons looked up in the background, and the actions put off till later,
    // come back to this window on the windows' thread, one message each.
    HWND messageWindow();
    static LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void iconArrived(LPARAM result);
    HWND messageWindow_ = nullptr;
    std::vector<KernelHandle> iconThreads_;

    Renderer& renderer_;
    ScreenDpi dpi_;
    double ticksPerSecond_ = 1;
    IconHandle trayIcon_;
    KernelHandle deskMutex_, deskReady_, listingJob_;
    // The single desk's other signs: its process, held till it has gone; a
    // start's call to a desk that is ending; the running desk's process id.
    KernelHandle deskProcess_, deskWanted_, deskId_;
    bool holdsDesk_ = false;
    // Tells the running desk to come up, letting its process take the front.
    void showRunningDesk();
    void publishDeskId();
    std::function<void()> onNextStart_;
    WaitHandle nextStartWait_;
    static void CALLBACK NextStartCame(void* window, BOOLEAN timedOut);
};

}  // namespace quarvel::win32
