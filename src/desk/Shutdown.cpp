#include "desk/Shutdown.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "voice/Voice.h"

namespace quarvel {

void UnloadWithFarewell(Desk& desk) {
    Platform& platform = desk.platform;
    // A start during the farewell runs as the desk once this one has gone;
    // the farewell itself keeps its time.
    platform.giveUpDesk({});
    std::string dir = LocateInstallDir(platform);
    // Missing settings only mean the default voice: the desk still ends.
    CoreSettings core = ReadCoreSettings(platform, dir).value;
    Voice(platform, dir, core).PlayVoice(clips::kUnloading);
    BlinkIcon(desk.form1, platform, dir, 5, 0.2);
    WaitSeconds(platform, 1.5);
    UnloadAtOnce(desk);
}

void UnloadAtOnce(Desk& desk) {
    desk.platform.giveUpDesk({});
    DeletePointer(desk.platform);
    desk.platform.deleteTrayIcon(desk.form1);
    desk.platform.unregisterHotkey(desk.form1);
    desk.platform.endProgram();
}

}  // namespace quarvel
