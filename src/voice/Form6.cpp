#include "voice/Form6.h"

#include "app/Desk.h"
#include "store/DataFiles.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kRed = 0x000000FF;
constexpr ui::Color kWhite = 0x00FFFFFF;

// A flag's effect on its control: 1 sets it, 0 clears it, anything else
// leaves the control as designed.
template <typename Apply>
void Follow(double flag, Apply apply) {
    if (flag == 1) apply(true);
    else if (flag == 0) apply(false);
}

}  // namespace

Form6::Form6(Desk& desk)
    : ui::Form(desk.host, "Form6", "Sound Control", 4605, 4650),
      Label1(*this, "Label1", Rect{120, 120, 4455, 375}),
      Option1(*this, "Option1", Rect{600, 720, 1695, 375}),
      Option2(*this, "Option2", Rect{600, 960, 1695, 375}),
      Check2(*this, "Check2", Rect{600, 1560, 1935, 255}),
      Check1(*this, "Check1", Rect{600, 2040, 3735, 375}),
      Command1(*this, "Command1", Rect{600, 2760, 1335, 495}),
      Command2(*this, "Command2", Rect{2640, 2760, 1335, 495}),
      Label2(*this, "Label2", Rect{360, 3480, 3975, 255}),
      Label3(*this, "Label3", Rect{360, 3720, 3975, 255}),
      Label4(*this, "Label4", Rect{360, 3960, 3975, 255}),
      Label5(*this, "Label5", Rect{360, 4320, 3975, 255}),
      desk_(desk) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    setIcon(ui::Picture::resource("SOUND"));

    Label1.setCaption("Voice/Sound Control Panel");
    Label1.foreColor = kRed;
    Label1.font = {"MS Sans Serif", 15, false};
    Option1.setCaption("Female");
    Option2.setCaption("Male");
    Check2.setCaption("Voice On");
    Check1.setCaption("Make Crash sound before voice error");
    Command1.setCaption("Save Settings and Exit");
    Command1.setTooltip("Save Current Sound Settings and Exit");
    Command1.onClick = [this] { SaveClick(); };
    Command2.setCaption("Cancel");
    Command2.setTooltip("Cancel Sound Control");
    Command2.onClick = [this] { unload(); };
    Label2.setCaption("Female voice: espeak-ng, en-us+f3");
    Label3.setCaption("Male voice: espeak-ng, en-us+m3");
    Label4.setCaption("Recorded and shaped with SoX");
    Label5.setCaption("Voice clips made for Quarvel by Ostrevan");

    addLine({0, 600, 4560, 600, 2, kWhite});
    addLine({0, 1440, 4560, 1440, 2, kWhite});
    addShape({Rect{0, 1920, 4575, 15}, kWhite, 2});
    addLine({0, 2520, 4560, 2520, 2, kWhite});
    addLine({0, 3360, 4560, 3360, 3, kWhite});
}

void Form6::Load() {
    const Platform& platform = desk_.platform;
    centre(platform.session.screenWidthTwips(), platform.session.screenHeightTwips());
    std::string installDir = LocateInstallDir(platform.files);
    CoreSettings core = ReadCoreSettings(platform.files, installDir).value;

    // The designed states first: the window object outlives its window, and
    // a value the file does not decide leaves its control as designed.
    Option1.setValue(true);
    Check2.setValue(1);
    Check1.setValue(1);
    // In this order: with both voices set, "Male" wins, as it does when the clips play.
    Follow(core.FemaleVoice, [&](bool on) { Option1.setValue(on); });
    Follow(core.MaleVoice, [&](bool on) { Option2.setValue(on); });
    Follow(core.VoiceOn, [&](bool on) { Check2.setValue(on ? 1 : 0); });
    Follow(core.CrashSound, [&](bool on) { Check1.setValue(on ? 1 : 0); });
}

void Form6::SaveClick() {
    const Platform& platform = desk_.platform;
    std::string installDir = LocateInstallDir(platform.files);
    // Read again now: a web page saved while this window was open stays.
    Loaded<CoreSettings> core = ReadCoreSettings(platform.files, installDir);
    if (!core.writable()) {
        platform.dialogs.messageBox(*this,
                                    installDir + kCoreFile + " cannot be read; the sound settings were not saved.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    core.value.FemaleVoice = Option1.value() ? 1 : 0;
    core.value.MaleVoice = Option2.value() ? 1 : 0;
    core.value.VoiceOn = Check2.value() == 1 ? 1 : 0;
    core.value.CrashSound = Check1.value() == 1 ? 1 : 0;
    if (!WriteCoreSettings(platform.files, installDir, core.value)) {
        platform.dialogs.messageBox(*this,
                                    installDir + kCoreFile + " cannot be written; the sound settings were not saved.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    unload();
}

}  // namespace quarvel
