#include "desk/Shutdown.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "voice/Voice.h"

namespace quarvel {

void UnloadWithFarewell(Desk& desk) {
    const Platform& platform = desk.platform;
    // A start during the farewell runs as the desk once this one has gone;
    // the farewell itself keeps its time.
    platform.session.giveUpDesk({});
    std::string dir = LocateInstallDir(platform.files);
    // Missing settings only mean the default voice: the desk still ends.
    CoreSettings core = ReadCoreSettings(platform.files, dir).value;
    Voice(platform, dir, core).PlayVoice(clips::kUnloading);
    BlinkIcon(desk.form1, platform.clock, dir, 5, 0.2);
    WaitSeconds(platform.clock, 1.5);
    UnloadAtOnce(desk);
}

void UnloadAtOnce(Desk& desk) {
    desk.platform.session.giveUpDesk({});
    DeletePointer(desk.platform.files);
    desk.platform.session.deleteTrayIcon(desk.form1);
    desk.platform.session.unregisterHotkey(desk.form1);
    desk.platform.session.endProgram();
}

}  // namespace quarvel
