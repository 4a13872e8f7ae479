#include "slots/SlotLaunch.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "voice/Voice.h"

namespace quarvel {

void SlotClick(Desk& desk, int n) {
    Platform& platform = desk.platform;
    std::string dir = LocateInstallDir(platform);
    BlinkIcon(desk.form1, platform, dir, 3, 0.1);

    // Read after the blink: a click that ran inside it may have changed them.
    Loaded<SlotState> state = ReadSlotState(platform, dir);
    std::string path = ReadSlotTable(platform, dir, kPathsFile).value[n];
    state.value.CurrentSlot = n;
    CoreSettings core = ReadCoreSettings(platform, dir).value;
    Voice voice(platform, dir, core);

    if (!path.empty() && !platform.isOrdinaryFile(path)) {
        voice.PlayError(clips::kProgramGone);
        platform.messageBox(kProgramGoneMessage, kDeskCaption, MessageBoxKind::Ok);
        return;
    }

    if (IsSet(state.value.EditMode) && path.empty()) {
        desk.form1.ShowNormalMode();
        state.value.EditMode = 0;
    }
    state.value.Spare6 = core.CrashSound;
    if (state.writable()) WriteSlotState(platform, dir, state.value);

    if (path.empty()) {
        desk.form2.load();
        desk.form2.Text1.setText(std::to_string(n));
        desk.form2.Text1.refresh();
        desk.form2.show();
        return;
    }
    if (IsSet(state.value.EditMode)) {
        desk.form3.show();
        return;
    }

    // A path without a folder starts from the install directory.
    std::string folder = FolderPart(path);
    if (!folder.empty()) ChangeDirectory(platform, folder);
    voice.PlayVoice(clips::kStartingProgram);
    WaitSeconds(platform, 1.5);
    // Quoted, so that "C:\Program Files\A\a.exe" cannot start C:\Program.exe.
    StartReported(platform, '"' + path + '"', ShowCommand::Normal, path);
}

void EditModeClick(Desk& desk) {
    Platform& platform = desk.platform;
    std::string dir = WritePointer(platform);
    Loaded<SlotState> state = ReadSlotState(platform, dir);
    state.value.EditMode = 1;
    if (state.writable()) WriteSlotState(platform, dir, state.value);
    desk.form1.ShowEditMode();
}

}  // namespace quarvel
