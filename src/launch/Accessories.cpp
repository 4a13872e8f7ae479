#include "launch/Accessories.h"

#include "app/Desk.h"
#include "store/DataFiles.h"

namespace quarvel {

void LaunchAccessory(Desk& desk, const Accessory& accessory) {
    Platform& platform = desk.platform;
    std::string installDir = LocateInstallDir(platform);
    Voice(platform, installDir, ReadCoreSettings(platform, installDir).value).PlayVoice(accessory.clips);
    BlinkIcon(desk.form1, platform, installDir, 5, accessory.blinkHalfPeriod);
    // On the drive of the desk's own program, wherever Windows itself lies.
    std::string path = ProgramInstallDir(platform).substr(0, 1) + accessory.path;
    WaitSeconds(platform, 1.5);
    StartReported(platform, desk.form1, '"' + path + '"', ShowCommand::Maximized, installDir, path);
}

}  // namespace quarvel
