#include "slots/SlotLaunch.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "slots/MovedProgram.h"
#include "slots/ProgramFiles.h"
#include "slots/SlotStore.h"
#include "voice/Voice.h"

namespace quarvel {

void SlotClick(Desk& desk, int n) {
    const Platform& platform = desk.platform;
    std::string dir = LocateInstallDir(platform.files);
    BlinkIcon(desk.form1, platform.clock, dir, 3, 0.1);

    // Read after the blink: a click that ran inside it may have changed them.
    // A file that cannot be read leaves the click with nothing to go on: the
    // defaults standing in for it would open or start the wrong slot.
    Loaded<SlotState> state = ReadSlotState(platform.files, dir);
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, dir, kPathsFile);
    Loaded<CoreSettings> settings = ReadCoreSettings(platform.files, dir);
    for (auto [readable, file] : {std::pair{state.writable(), kSettingsFile}, {paths.writable(), kPathsFile},
                                  {settings.writable(), kCoreFile}}) {
        if (readable) continue;
        platform.dialogs.messageBox(desk.form1, dir + file + " cannot be read; the slot was not opened.", kDeskCaption,
                                    MessageBoxKind::OkExclamation);
        return;
    }
    // The slot keeps the path as the user's Windows names it.
    std::string path = ReachablePath(platform.files, paths.value[n]);
    desk.form1.SlotUsed(n);
    const CoreSettings& core = settings.value;
    Voice voice(platform, dir, core);

    const bool shortcut = IsShortcutName(path);
    if (shortcut && !ShortcutLeadsToProgram(platform.files, platform.shell, path)) {
        // A copy that has gone, or leads to no file, has nothing to look for.
        std::optional<std::string> target;
        if (platform.files.isOrdinaryFile(path)) target = platform.shell.shortcutTarget(path);
        SlotHeld read{path, ReadSlotTable(platform.files, dir, kNamesFile).value[n]};
        voice.PlayError(clips::kProgramGone);
        std::optional<std::string> found;
        if (target && !target->empty()) found = FindMovedShortcutTarget(platform, dir, path, *target);
        if (found) {
            std::string name = read.name.empty() ? ShortcutName(path) : read.name;
            if (!platform.dialogs.askYesNo(desk.form1, FoundElsewhereQuestion(name, *target, *found), kDeskCaption))
                found.reset();
        }
        if (!found) {
            platform.dialogs.messageBox(desk.form1, kProgramGoneMessage, kDeskCaption, MessageBoxKind::Ok);
            return;
        }
        // The slot keeps the desk's copy, which now leads to the program
        // where it is: the shortcut's arguments and working folder stay. A
        // slot changed while the user was asked is the newer word.
        std::optional<SlotHeld> now = ReadSlotHeld(platform.files, platform.dialogs, desk.form1, dir, n);
        if (!now || *now != read) return;
        if (!platform.shell.repointShortcut(path, *found)) {
            ReportUnchanged(platform.dialogs, desk.form1, path, "written");
            return;
        }
        desk.form1.DrawSlotIcon(n, path);
    }
    if (!shortcut && !path.empty() && !platform.files.isOrdinaryFile(path)) {
        // What the slot holds before the clip, the look and the question,
        // all of which let other clicks, drops and moves run: the found path
        // goes only into the slot the user was asked about.
        SlotHeld read{path, ReadSlotTable(platform.files, dir, kNamesFile).value[n]};
        voice.PlayError(clips::kProgramGone);
        std::optional<std::string> found = FindMovedProgram(platform, dir, path);
        if (found) {
            std::string name = read.name.empty() ? FileNamePart(path) : read.name;
            if (!platform.dialogs.askYesNo(desk.form1, FoundElsewhereQuestion(name, path, *found), kDeskCaption))
                found.reset();
        }
        if (!found) {
            platform.dialogs.messageBox(desk.form1, kProgramGoneMessage, kDeskCaption, MessageBoxKind::Ok);
            return;
        }
        // The slot keeps its name; the click goes on as if the program had
        // been there all along.
        if (StoreSlots(desk, desk.form1, {{n, *found, std::nullopt, read}}) != StoreOutcome::Stored) return;
        path = *found;
    }

    // The click went by the mode it read; one switched inside its waits is
    // the user's newer word, and the click then leaves the file and ends.
    bool leaveEditMode = IsSet(state.value.EditMode) && path.empty();
    StoreOutcome recorded = StoreSlotState(platform.files, dir, state.value.EditMode, [&](SlotState& now) {
        now.CurrentSlot = n;
        if (leaveEditMode) now.EditMode = 0;
        now.Spare6 = core.CrashSound;
    });
    if (recorded == StoreOutcome::Superseded) return;
    if (recorded == StoreOutcome::Failed) desk.sayOnce(desk.form1, CannotSaveMessage(dir + kSettingsFile));
    if (leaveEditMode) {
        desk.form1.ShowNormalMode();
        state.value.EditMode = 0;
    }

    if (path.empty()) {
        desk.form2.openFor(n);
        return;
    }
    if (IsSet(state.value.EditMode)) {
        desk.form3.openFor(n);
        return;
    }

    voice.PlayVoice(clips::kStartingProgram);
    WaitSeconds(platform.clock, 1.5);
    // The program's folder is its working folder, handed to the new process
    // alone: were it made the desk's own current directory, a notepad.exe or
    // rundll32.exe lying in it would be found before the system's by every
    // bare name the desk starts later. A path without a folder starts from
    // the install directory.
    std::string folder = FolderPart(path);
    if (folder.size() == 2) folder += '\\';  // "C:" alone would name C's current directory
    if (shortcut) {
        // The shortcut's own working folder, arguments and window state
        // apply; its folder stands in only where it names no working folder.
        ReportStartFailure(platform.processes, platform.dialogs, desk.form1,
                           platform.processes.startShortcut(path, folder.empty() ? dir : folder), path);
        return;
    }
    // Quoted, so that "C:\Program Files\A\a.exe" cannot start C:\Program.exe.
    StartReported(platform.processes, platform.dialogs, desk.form1, '"' + path + '"', ShowCommand::Normal,
                  folder.empty() ? dir : folder, path);
}

void EditModeClick(Desk& desk) {
    const Platform& platform = desk.platform;
    std::string dir = WritePointer(platform.files);
    Loaded<SlotState> state = ReadSlotState(platform.files, dir);
    state.value.EditMode = 1;
    // The next slot click learns of edit mode from the file alone: a desk
    // that cannot record it stays in normal mode rather than show a mode
    // its clicks would not follow.
    if (!state.writable()) return desk.sayOnce(desk.form1, CannotReadMessage(dir + kSettingsFile));
    if (!WriteSlotState(platform.files, dir, state.value))
        return desk.sayOnce(desk.form1, CannotSaveMessage(dir + kSettingsFile));
    desk.form1.ShowEditMode();
}

}  // namespace quarvel
