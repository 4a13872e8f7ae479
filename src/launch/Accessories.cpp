#include "launch/Accessories.h"

#include "app/Desk.h"
#include "store/DataFiles.h"

namespace quarvel {

void LaunchAccessory(Desk& desk, const Accessory& accessory) {
    const Platform& platform = desk.platform;
    std::string installDir = LocateInstallDir(platform.files);
    Voice(platform, installDir, ReadCoreSettings(platform.files, installDir).value).PlayVoice(accessory.clips);
    BlinkIcon(desk.form1, platform.clock, installDir, 5, accessory.blinkHalfPeriod);
    // On the drive of the desk's own program, wherever Windows itself lies.
    std::string path = ProgramInstallDir(platform.files).substr(0, 1) + accessory.path;
    WaitSeconds(platform.clock, 1.5);
    StartReported(platform.processes, platform.dialogs, desk.form1, '"' + path + '"', ShowCommand::Maximized,
                  installDir, path);
}

}  // namespace quarvel
