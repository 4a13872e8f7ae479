#include "launch/HelpLinks.h"

#include "app/Desk.h"
#include "launch/OpenProgram.h"
#include "store/DataFiles.h"

namespace quarvel {

std::string MakerPage(const char* path) { return std::string("http://") + QUARVEL_MAKER_HOST + path; }

void OpenHelp(Desk& desk) {
    const Platform& platform = desk.platform;
    // By full names: a bare one would be looked for in whatever folder is
    // current, which is not the install directory when the desk lives on
    // another drive than the one it was started from.
    std::string installDir = LocateInstallDir(platform.files);
    if (platform.shell.hasWinHelpViewer())
        return OpenDocument(platform.files, platform.shell, desk.form1, installDir + kHelpFile);
    std::string helpFile = installDir + kHtmlHelpFile;
    // The viewer answers a missing file with a box of its own; a missing
    // help file shows nothing, as it does where WinHelp is.
    if (!platform.files.isOrdinaryFile(helpFile)) return;
    // As the shell's association for HTML help starts it, named in full so
    // that no other hh.exe on the search path is taken.
    std::string viewer = platform.files.windowsDirectory() + '\\' + kHtmlHelpViewer;
    StartReported(platform.processes, platform.dialogs, desk.form1, '"' + viewer + "\" \"" + helpFile + '"',
                  ShowCommand::Normal, installDir, viewer);
}

}  // namespace quarvel
