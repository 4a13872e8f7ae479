#pragma once
// The About box: the program's name and version, what it is, the maker's web
// site, the system information tool, and the way to "Add Software".

#include <string>

#include "platform/Registry.h"
#include "ui/Ui.h"

namespace quarvel {

class Desk;

// The build's version, the one the program's version record and the
// installer carry.
inline constexpr int kVersionMajor = QUARVEL_VERSION_MAJOR;
inline constexpr int kVersionMinor = QUARVEL_VERSION_MINOR;
inline constexpr int kVersionRevision = QUARVEL_VERSION_PATCH;

class frmAbout : public ui::Form {
public:
    explicit frmAbout(Desk& desk);

    ui::PictureBox picIcon;
    ui::Label lblTitle, lblVersion, lblDescription, Label3, Label2;
    ui::CommandButton cmdOK, cmdSysInfo;
    ui::Label Label1;
    ui::CommandButton Command2;

    void Load() override;
    void StartSysInfo();

private:
    Desk& desk_;
};

// Reads a text value of the registry's view given into `keyVal`; false,
// with `keyVal` emptied, when the key or the value is not there.
bool GetKeyValue(Registry& registry, RegistryRoot keyRoot, const std::string& keyName, const std::string& subKeyRef,
                 std::string& keyVal, RegistryView view);

// What GetKeyValue makes of a value's bytes: the terminating zero dropped,
// a string as it is, a 32-bit number as "&h" and its bytes in hexadecimal
// from the last; any other type leaves `keyVal` as it was.
void RegistryValueText(const RegistryValue& value, std::string& keyVal);

}  // namespace quarvel
