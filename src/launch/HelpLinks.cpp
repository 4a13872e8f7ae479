#include "launch/HelpLinks.h"

#include "app/Desk.h"
#include "launch/OpenProgram.h"
#include "store/DataFiles.h"

namespace quarvel {

std::string MakerPage(const char* path) { return std::string("http://") + QUARVEL_MAKER_HOST + path; }

void OpenHelp(Desk& desk) {
    // By its full name: a bare one would be looked for in whatever folder is
    // current, which is not the install directory when the desk lives on
    // another drive than the one it was started from.
    OpenDocument(desk.platform.files, desk.platform.shell, desk.form1,
                 LocateInstallDir(desk.platform.files) + kHelpFile);
}

}  // namespace quarvel
