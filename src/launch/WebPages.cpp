/*
 * Keeps two web addresses in the core settings and opens them through the system's rundll32.
 * OpenDefaultPage reads the address its member pointer selects, then either starts the browser
 * command or shows the dialog. The dialog loads the same value into its box, and SaveClick checks
 * it, stores it and opens it. The two forms differ only in their texts and in that pointer. Each
 * of these steps reads the settings from disk again, so no copy is held between them.
 */
#include "launch/WebPages.h"

#include "app/Desk.h"
#include "store/ValueLines.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kRed = 0x000000FF;
constexpr const char* kNotSet = "http://";
constexpr const char* kOpenerProgram = "rundll32.exe";
constexpr const char* kOpenerArguments = " url.dll,FileProtocolHandler ";
constexpr const char* kNoUrl = "Please supply a URL";
constexpr const char* kUnstorable =
    "A web address cannot hold a double quote: it would not read back whole. Nothing was saved.";

}  // namespace

bool IsPageSet(const std::string& address) { return !address.empty() && address != kNotSet; }

std::string WebPageCommand(Files& files, const std::string& address) {
    // With "C:\WINDOWS\system32" as the system directory, the quoted part is
    // "C:\WINDOWS\system32\rundll32.exe"; the quotes keep a folder name with spaces in one piece.
    // The address follows unquoted and runs to the end of the line.
    return '"' + files.systemDirectory() + '\\' + kOpenerProgram + '"' + kOpenerArguments + address;
}

void ShowWebPage(const Platform& platform, const ui::Form& owner, const std::string& address) {
    std::string command = WebPageCommand(platform.files, address);
    StartReported(platform.processes, platform.dialogs, owner, command, ShowCommand::Normal,
                  ProgramInstallDir(platform.files), command);
}

WebPageDialog::WebPageDialog(Desk& desk, const char* name, const char* caption, const char* saveTooltip,
                             PageValue page)
    : ui::Form(desk.host, name, caption, 5955, 1530),
      Label1(*this, "Label1", Rect{120, 120, 3015, 375}),
      Label2(*this, "Label2", Rect{3240, 120, 2655, 375}),
      Text1(*this, "Text1", Rect{120, 720, 5775, 285}),
      Command1(*this, "Command1", Rect{360, 1080, 3495, 375}),
      Command2(*this, "Command2", Rect{4320, 1080, 1335, 375}),
      desk_(desk),
      page_(page) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    setIcon(ui::Picture::resource("WEB"));
    Label1.setCaption(caption);
    Label1.foreColor = kRed;
    Label1.font = {"MS Sans Serif", 13.5, false};
    Label2.setCaption("On some systems internet connection must first be established.");
    Command1.setCaption("Save Setting and Connect");
    Command1.setTooltip(saveTooltip);
    // The handlers hold this object's address, so the dialog must stay where it was built for as
    // long as its buttons can be clicked.
    Command1.onClick = [this] { SaveClick(); };
    // Enter in the box saves and connects.
    Command1.isDefault = true;
    Command2.setCaption("Cancel");
    Command2.setTooltip("Cancel Set Default Web Page");
    Command2.onClick = [this] { unload(); };
}

void WebPageDialog::Load() {
    const Platform& platform = desk_.platform;
    centre(platform.session.screenWidthTwips(), platform.session.screenHeightTwips());
    std::string installDir = LocateInstallDir(platform.files);
    // The value is shown whether or not the file could be read; SaveClick asks that question
    // before it writes.
    Text1.setText(ReadCoreSettings(platform.files, installDir).value.*page_);
    Text1.refresh();
}

// Each check that fails returns before anything is stored and leaves the dialog open with the
// typed text, to be corrected or tried again.
void WebPageDialog::SaveClick() {
    const Platform& platform = desk_.platform;
    std::string installDir = LocateInstallDir(platform.files);
    // Read again now: what the other dialogs saved meanwhile stays.
    Loaded<CoreSettings> core = ReadCoreSettings(platform.files, installDir);
    std::string address = Text1.text();
    if (!IsPageSet(address)) {
        Voice(platform, installDir, core.value).PlayError(clips::kNoUrl);
        platform.dialogs.messageBox(*this, kNoUrl, kDeskCaption, MessageBoxKind::Ok);
        return;
    }
    if (!TextStoresWhole(address)) {
        platform.dialogs.messageBox(*this, kUnstorable, kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // Written back from a file that failed to read, ecore.dat would lose the user's settings.
    if (!core.writable()) {
        platform.dialogs.messageBox(*this, installDir + kCoreFile + " cannot be read; the address was not saved.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // Only this member changes; the other page's address and the remaining settings go back as
    // they were just read.
    core.value.*page_ = address;
    if (!WriteCoreSettings(platform.files, installDir, core.value)) {
        platform.dialogs.messageBox(*this, installDir + kCoreFile + " cannot be written; the address was not saved.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // The address is stored by now, so it stays saved even if the browser fails to start.
    // Unloading comes last because this dialog owns the message that reports such a failure.
    ShowWebPage(platform, *this, address);
    unload();
}

Form5::Form5(Desk& desk)
    : WebPageDialog(desk, "Form5", "Set Default Web I Page", "Save Web I Page and Connect", &CoreSettings::WebPageI) {}

Form9::Form9(Desk& desk)
    : WebPageDialog(desk, "Form9", "Set Default Web II Page", "Save Web II Page and Connect",
                    &CoreSettings::WebPageII) {}

// The page must be the one the dialog was built with, as WebPageI is for Form5; otherwise an unset
// page would bring up the dialog that stores the other one.
void OpenDefaultPage(Desk& desk, WebPageDialog& dialog, PageValue page) {
    const Platform& platform = desk.platform;
    std::string installDir = LocateInstallDir(platform.files);
    std::string address = ReadCoreSettings(platform.files, installDir).value.*page;
    if (!IsPageSet(address)) {
        dialog.show();
        return;
    }
    ShowWebPage(platform, desk.form1, address);
}

}  // namespace quarvel
