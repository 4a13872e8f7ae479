#include "launch/Accessories.h"

#include <cctype>

#include "app/Desk.h"
#include "store/DataFiles.h"

namespace quarvel {

namespace {

constexpr const char* kInterpreter = "cmd.exe";

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string FolderOf(Files& files, Shell& shell, SystemFolder folder) {
    switch (folder) {
        case SystemFolder::Windows: return files.windowsDirectory();
        case SystemFolder::System: return NativeSystemDirectory(files);
        case SystemFolder::ProgramFiles: return shell.shellFolder(ShellFolder::ProgramFiles);
        case SystemFolder::LocalAppData: return shell.shellFolder(ShellFolder::LocalAppData);
        case SystemFolder::None: break;
    }
    return {};
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

}  // namespace

std::optional<AccessoryStart> FindAccessory(Files& files, Shell& shell, const Accessory& accessory) {
    // On the drive of the desk's own program, wherever Windows itself lies.
    std::string deskDir = ProgramInstallDir(files);
    if (HasDriveLetter(deskDir)) {
        std::string path = deskDir.substr(0, 1) + accessory.path;
        if (files.isOrdinaryFile(path)) return AccessoryStart{Quoted(path), path};
    }
    for (const AccessoryPlace& place : accessory.laterPlaces) {
        std::string path;
        if (place.folder == SystemFolder::System) {
            path = SystemProgram(files, place.name);
        } else {
            // A folder the system does not name would leave a path rooted on
            // whatever drive is current.
            std::string folder = FolderOf(files, shell, place.folder);
            if (!folder.empty() && files.isOrdinaryFile(folder + '\\' + place.name)) path = folder + '\\' + place.name;
        }
        if (path.empty()) continue;
        if (!accessory.checksDrive) return AccessoryStart{Quoted(path), path};
        // A desk run from a share checks the drive Windows lies on.
        std::string drive = HasDriveLetter(deskDir) ? deskDir.substr(0, 2) : files.windowsDirectory().substr(0, 2);
        // /k keeps the console, and the report in it, until the user closes
        // it; the interpreter takes off the outer quotes and runs the rest.
        // It is the one beside the tool: a 32-bit interpreter would not see
        // the 64-bit folder by its usual name.
        std::string interpreter = path.substr(0, path.rfind('\\') + 1) + kInterpreter;
        return AccessoryStart{Quoted(interpreter) + " /k \"" + Quoted(path) + ' ' + drive + '"', interpreter, true};
    }
    return std::nullopt;
}

void LaunchAccessory(Desk& desk, const Accessory& accessory) {
    const Platform& platform = desk.platform;
    std::optional<AccessoryStart> found = FindAccessory(platform.files, platform.shell, accessory);
    if (!found) {
        platform.dialogs.messageBox(desk.form1, accessory.name + std::string(kNotInThisWindows), kDeskCaption,
                                    MessageBoxKind::OkInformation);
        return;
    }
    std::string installDir = LocateInstallDir(platform.files);
    Voice(platform, installDir, ReadCoreSettings(platform.files, installDir).value).PlayVoice(accessory.clips);
    BlinkIcon(desk.form1, platform.clock, installDir, 5, accessory.blinkHalfPeriod);
    WaitSeconds(platform.clock, 1.5);
    Processes& processes = platform.processes;
    unsigned long error =
        found->ownConsole ? processes.startInOwnConsole(found->commandLine, ShowCommand::Maximized, installDir)
                          : processes.startProcess(found->commandLine, ShowCommand::Maximized, installDir);
    ReportStartFailure(processes, platform.dialogs, desk.form1, error, found->program);
}

}  // namespace quarvel
