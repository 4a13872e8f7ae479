#include "about/frmAbout.h"

#include <cstdio>

#include "app/Desk.h"
#include "launch/HelpLinks.h"
#include "launch/WebPages.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kWhite = 0x00FFFFFF;
constexpr ui::Color kBlue = 0x00FF0000;
constexpr ui::Color kEtchGrey = 0x00808080;

constexpr const char* kDescription =
    "A great alternative to your desktop. Quar-vel offers 82 icon slots, application search, internet "
    "access, commonly used graphical  Window app buttons, male/female voice status/error messages, easy "
    "add/edit icon features. Ctrl+Alt+Q brings it up from anywhere.";
constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";
constexpr const char* kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kMsinfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
// In the system's own folder since Windows XP, where the registry names it no more.
constexpr const char* kSystemInfoProgram = "msinfo32.exe";
constexpr unsigned long kRegString = 1;
constexpr unsigned long kRegNumber = 4;

// A value of the system's own keys, which 64-bit Windows keeps in its 64-bit
// view: a path there that names System32 means the 64-bit one. A 32-bit desk
// there falls back on what its own view (WOW6432Node) holds.
bool SystemKeyValue(const Platform& platform, const char* key, const char* name, std::string& keyVal) {
    if (GetKeyValue(platform.registry, RegistryRoot::LocalMachine, key, name, keyVal, RegistryView::System)) {
        keyVal = NativeSystemPath(platform.files, keyVal);
        return true;
    }
    return platform.files.runsUnderWow64() &&
           GetKeyValue(platform.registry, RegistryRoot::LocalMachine, key, name, keyVal, RegistryView::Own);
}

std::string VersionLine() {
    return "Version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

}  // namespace

void RegistryValueText(const RegistryValue& value, std::string& keyVal) {
    std::string bytes = value.bytes;
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    if (value.type == kRegString) {
        keyVal = bytes;
    } else if (value.type == kRegNumber) {
        keyVal = "&h";
        for (size_t i = bytes.size(); i-- > 0;) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned char>(bytes[i]));
            keyVal += hex;
        }
    }
}

bool GetKeyValue(Registry& registry, RegistryRoot keyRoot, const std::string& keyName, const std::string& subKeyRef,
                 std::string& keyVal, RegistryView view) {
    std::optional<RegistryValue> value = registry.queryRegistryValue(keyRoot, keyName, subKeyRef, view);
    if (!value) {
        keyVal.clear();
        return false;
    }
    RegistryValueText(*value, keyVal);
    return true;
}

frmAbout::frmAbout(Desk& desk)
    : ui::Form(desk.host, "frmAbout", "About Quar-vel", 6555, 4950),
      picIcon(*this, "picIcon", Rect{240, 240, 540, 540}),
      lblTitle(*this, "lblTitle", Rect{1080, 240, 3885, 480}),
      lblVersion(*this, "lblVersion", Rect{1050, 780, 3885, 225}),
      // Four lines deep, where three were designed: the fourth, and the
      // hotkey after it, were cut off under the system's own font.
      lblDescription(*this, "lblDescription", Rect{1050, 1080, 5325, 945}),
      Label3(*this, "Label3", Rect{1080, 2040, 975, 255}),
      Label2(*this, "Label2", Rect{2280, 2040, 1815, 255}),
      cmdOK(*this, "cmdOK", Rect{5160, 3105, 1260, 345}),
      cmdSysInfo(*this, "cmdSysInfo", Rect{5160, 3555, 1245, 345}),
      Label1(*this, "Label1", Rect{1080, 4200, 3735, 615}),
      Command2(*this, "Command2", Rect{5040, 4320, 1335, 375}),
      desk_(desk) {
    border = ui::BorderStyle::FixedDialog;
    minButton = false;
    maxButton = false;
    showInTaskbar = false;
    backColor = kWhite;
    setIcon(ui::Picture::resource("DESK"));

    picIcon.backColor = kWhite;
    picIcon.border = false;
    picIcon.autoSize = true;
    picIcon.setPicture(ui::Picture::resource("DESK"));
    for (ui::Label* l : {&lblTitle, &lblVersion, &lblDescription, &Label3, &Label2, &Label1}) l->backColor = kWhite;
    lblTitle.foreColor = kBlue;
    lblTitle.font = {"MS Sans Serif", 18, false};
    lblDescription.setCaption(kDescription);
    Label3.setCaption("Visit us at:");
    Label3.font = {"MS Sans Serif", 8.25, true};
    // The host is a build setting: the link takes the width its name needs.
    Label2.autoSize = true;
    Label2.setCaption(QUARVEL_MAKER_HOST);
    Label2.foreColor = kBlue;
    Label2.font = {"MS Sans Serif", 8.25, true, true};
    Label2.onClick = [this] { ShowWebPage(desk_.platform, *this, MakerPage("")); };
    cmdOK.setCaption("OK");
    cmdOK.setTooltip("Exit About");
    cmdOK.isDefault = true;
    cmdOK.isCancel = true;
    cmdOK.onClick = [this] { unload(); };
    cmdSysInfo.setCaption("&System Info...");
    cmdSysInfo.setTooltip("Get Your System's Information");
    cmdSysInfo.onClick = [this] { StartSysInfo(); };
    Label1.setCaption(
        "Company or Programmer. If your software is not in our Application Library, click 'Add Software' "
        "button to the right.");
    Command2.setCaption("Add Software");
    Command2.setTooltip("Add Software to our Application Library");
    Command2.onClick = [this] { desk_.form7.show(); };

    // The etched rule: a white line under a grey one.
    addLine({105, 2460, 5654, 2460, 2, kWhite});
    addLine({90, 2445, 6480, 2445, 1, kEtchGrey});
    addLine({120, 4080, 6480, 4080, 1, kEtchGrey});
}

void frmAbout::Load() {
    centre(desk_.platform.session.screenWidthTwips(), desk_.platform.session.screenHeightTwips());
    setCaption(std::string("About ") + kDeskCaption);
    lblVersion.setCaption(VersionLine());
    lblTitle.setCaption(kDeskCaption);
}

void frmAbout::StartSysInfo() {
    const Platform& platform = desk_.platform;
    // A path from the registry may hold blanks: it is started quoted.
    auto start = [&](const std::string& program) {
        if (platform.processes.startProcess('"' + program + '"', ShowCommand::Normal,
                                            ProgramInstallDir(platform.files)) != 0)
            platform.dialogs.messageBox(*this, kUnavailable, kDeskCaption, MessageBoxKind::Ok);
    };
    std::string path;
    if (SystemKeyValue(platform, kMsinfoKey, "PATH", path)) return start(path);
    std::string folder;
    if (SystemKeyValue(platform, kMsinfoLocationKey, "MSINFO", folder) &&
        platform.files.isOrdinaryFile(folder + "\\MSINFO32.EXE"))
        return start(folder + "\\MSINFO32.EXE");
    std::string system = SystemProgram(platform.files, kSystemInfoProgram);
    if (!system.empty()) return start(system);
    platform.dialogs.messageBox(*this, kUnavailable, kDeskCaption, MessageBoxKind::Ok);
}

}  // namespace quarvel
