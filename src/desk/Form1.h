#pragma once
// The desk: the program's main window and its start-up object.

#include <array>
#include <memory>

#include "desk/TypeToFind.h"
#include "launch/OpenProgram.h"
#include "platform/Processes.h"
#include "store/DataFiles.h"
#include "ui/Ui.h"

namespace quarvel {

class Dialogs;

class Desk;

inline constexpr const char* kDeskCaption = "Quar-vel";
inline constexpr const char* kEmptyTooltip = "Empty";

inline constexpr const char* kHotkeyTakenMessage =
    "Ctrl+Alt+Q is held by another program, so it cannot bring up the desk. The desk's tray icon still does.";

// What the desk says when its own folder cannot be named to the system.
inline constexpr const char* kUnnamedFolderMessage =
    "Quarvel cannot use the folder it is installed in: the folder's name holds letters that this "
    "system's code page cannot show, and the drive keeps no short name for it. Install Quarvel in a "
    "folder named in this system's letters.";

// Starts a command line in `workingDirectory`; a start that fails is reported
// in a message, owned by `owner`, that names `shown` (the program or command
// as the user knows it) and the reason.
bool StartReported(Processes& processes, Dialogs& dialogs, const ui::Form& owner, const std::string& commandLine,
                   ShowCommand show, const std::string& workingDirectory, const std::string& shown);
// The report of a start that ended in `error` (0: it started), as above;
// true when it started.
bool ReportStartFailure(Processes& processes, Dialogs& dialogs, const ui::Form& owner, unsigned long error,
                        const std::string& shown);

class Form1 : public ui::Form {
public:
    explicit Form1(Desk& desk);

    ui::PictureBox& slot(int n) { return *slots_.at(n - 1); }
    // The number of the slot that is `control`; 0 for any other control.
    int slotNumberOf(const ui::Control* control) const;

    ui::CommandButton Command15, Command10;
    ui::Label Label2, Label3, Label4;
    ui::CommandButton Command3, Command4, Command5, Command6, Command7, Command8;
    ui::CommandButton Command2;
    ui::CommandButton Command11, Command17, Command12, Command18;
    ui::CommandButton Command13, Command14, Command16, Command9;
    ui::Label Label1;
    ui::TextBox Text1;
    OpenProgramCase Text1Case;
    ui::CommandButton Command1;

    ui::Menu &mnuFile, &mnuApp, &mnuSound, &mnuUnloadquarvel;
    ui::Menu &mnuInternet, &mnuinthelp, &mnuOstrevan, &mnuMall, &mnuSearch;
    ui::Menu &mnuWin, &mnuNotePad, &mnuWordPad, &mnuPaint, &mnuCalculator, &mnuDefrag, &mnuScandisk;
    ui::Menu &mnuHelp, &mnuQuarvelHelp, &mnuintquarvelhlp, &mnuline1, &mnuAbout;
    ui::Menu &mnuTrayActions, &mnuMax, &mnuMin, &mnuUnload;

    // Draws the shell icon of a program file into slot N, over the slot's
    // background colour. A file the shell finds no icon for leaves a plain box.
    void DrawSlotIcon(int slot, const std::string& path);
    // Whether every slot's icon of the start has arrived.
    bool iconsIn() const { return iconsPending_ == 0; }

    // The mode display above the slots.
    void ShowNormalMode();
    void ShowEditMode();

    void Load() override;
    void Resize() override;
    void Unload() override;
    void TrayNotify(std::uint32_t mouseMessage) override;
    void TaskbarCreated() override;
    // A later start of the program, and the hotkey: the desk comes up as a
    // tray click brings it.
    void AnotherStart() override { ShowAndPlace(); }
    void Hotkey() override { ShowAndPlace(); }
    // Esc sends the desk to the tray: its close box would end the program.
    void EscapeKey() override { hide(); }
    // The desk comes up with the focus on the slot used last.
    ui::Control* InitialFocus() const override;
    // A slot was clicked or pressed: the desk comes up on it next time. (Tab
    // comes back to the slot that had the focus last, which the system's
    // Tab stop keeps.)
    void SlotUsed(int n) { if (n >= 1 && n <= kSlotCount) lastSlot_ = n; }

    // Shows the desk in front, at the top centre of the screen.
    void ShowAndPlace();

    // What has been typed on the slots to find one by its name.
    TypeToFind typeToFind;

private:
    void ShowMode(const char* word, const char* hint);
    // Without a tray icon the desk would be out of reach: it stays on the screen.
    void ShowWithoutTray();
    // The icons of the filled slots, read while the desk already answers.
    void LookUpIcons(const SlotTable& paths);
    void IconArrived(int slot, ShellIcon icon);
    // The first time the desk is on the screen, painted whole with every icon
    // in, the moment is marked.
    void MarkIfFullyDrawn();
    // Ready for a first show that only paints: windows made, icons in.
    void MarkIfPrepared();
    Desk& desk_;
    std::array<std::unique_ptr<ui::PictureBox>, kSlotCount> slots_;
    int lastSlot_ = 1;
    int iconsPending_ = 0;
    bool windowsMade_ = false;
    bool preparedMarked_ = false;
    bool drawnMarked_ = false;
};

// Top-left corner of slot N on the desk, in twips.
struct SlotPlace {
    int left, top;
};
SlotPlace SlotPosition(int slot);

// The slot an arrow key moves the focus to from `from`: the nearest whose
// centre lies within 45 degrees of the arrow's direction on the grid as
// laid out, gaps and all; 0 where none lies that way. Home and End give
// slots 1 and 82.
int SlotTowards(int from, ui::NavigationKey key);

}  // namespace quarvel
