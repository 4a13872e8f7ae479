#include "launch/HelpLinks.h"

#include "app/Desk.h"
#include "launch/OpenProgram.h"
#include "store/DataFiles.h"

namespace quarvel {

std::string MakerPage(const char* path) { return std::string("http://") + QUARVEL_MAKER_HOST + path; }

void OpenHelp(Desk& desk) {
    // The help file lies in the install directory; a slot's start may have
    // left its program's folder current.
    LocateInstallDir(desk.platform);
    OpenDocument(desk.platform, desk.form1, kHelpFile);
}

}  // namespace quarvel
