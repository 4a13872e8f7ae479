#include "desk/Autostart.h"

#include "desk/Form1.h"
#include "platform/Platform.h"
#include "store/DataFiles.h"

namespace quarvel {

namespace {

enum class Stored { Yes, No, Raised };

Stored Store(Registry& registry, Dialogs& dialogs, const ui::Form& owner, RegistryRoot root, const std::string& key,
             const std::string& name, const std::string& data) {
    try {
        return registry.setRegistryString(root, key, name, data) == 0 ? Stored::Yes : Stored::No;
    } catch (const RaisedError& error) {
        dialogs.messageBox(owner, RaisedErrorMessage(error), kDeskCaption, MessageBoxKind::Ok);
        return Stored::Raised;
    }
}

}  // namespace

std::string RaisedErrorMessage(const RaisedError& error) {
    std::string number = std::to_string(error.number);
    if (error.number >= 0) number.insert(0, 1, ' ');
    return "ERROR #" + number + " : " + error.description + "\rPlease Exit and try again.";
}

bool WriteRegString(Registry& registry, Dialogs& dialogs, const ui::Form& owner, RegistryRoot root,
                    const std::string& key, const std::string& name, const std::string& data) {
    return Store(registry, dialogs, owner, root, key, name, data) == Stored::Yes;
}

void WriteAutostart(const Platform& platform, const ui::Form& owner) {
    // Quoted: unquoted, "C:\Program Files\Quarvel\quarvel.exe" would have
    // Windows try C:\Program.exe first.
    std::string data = '"' + ProgramInstallDir(platform.files) + kProgramFile + '"';
    Store(platform.registry, platform.dialogs, owner, RegistryRoot::CurrentUser, kRunKey, kRunValueName, data);
}

}  // namespace quarvel
