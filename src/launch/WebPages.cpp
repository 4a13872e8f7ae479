/*
 * Opens either of two stored web addresses in the browser, and lets the user change them through a
 * dialog. Both dialogs share one class and differ in their texts and in the member pointer that
 * picks the CoreSettings string they work on. Opening a page reads the settings and either starts
 * the command or shows the dialog, whose save checks the text, stores it and then opens the page
 * itself.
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
// The leading blank parts the arguments from the quoted program path, the trailing one parts the
// entry point from the address.
constexpr const char* kOpenerArguments = " url.dll,FileProtocolHandler ";
constexpr const char* kNoUrl = "Please supply a URL";
constexpr const char* kUnstorable =
    "A web address cannot hold a double quote: it would not read back whole. Nothing was saved.";

}  // namespace

bool IsPageSet(const std::string& address) { return !address.empty() && address != kNotSet; }

// Only the program path is quoted, so blanks in the system folder's name do not split it; the
// address follows unquoted as the last thing on the line.
std::string WebPageCommand(Platform& platform, const std::string& address) {
    return '"' + platform.systemDirectory() + '\\' + kOpenerProgram + '"' + kOpenerArguments + address;
}

void ShowWebPage(Platform& platform, const ui::Form& owner, const std::string& address) {
    std::string command = WebPageCommand(platform, address);
    StartReported(platform, owner, command, ShowCommand::Normal, ProgramInstallDir(platform), command);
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
    Command1.onClick = [this] { SaveClick(); };
    Command2.setCaption("Cancel");
    Command2.setTooltip("Cancel Set Default Web Page");
    Command2.onClick = [this] { unload(); };
}

void WebPageDialog::Load() {
    Platform& platform = desk_.platform;
    centre(platform.screenWidthTwips(), platform.screenHeightTwips());
    std::string installDir = LocateInstallDir(platform);
    Text1.setText(ReadCoreSettings(platform, installDir).value.*page_);
    Text1.refresh();
}

// Every failed check returns before the unload, so the dialog stays open with the typed text still
// in it.
void WebPageDialog::SaveClick() {
    Platform& platform = desk_.platform;
    std::string installDir = LocateInstallDir(platform);
    // Read again now: what the other dialogs saved meanwhile stays.
    Loaded<CoreSettings> core = ReadCoreSettings(platform, installDir);
    std::string address = Text1.text();
    if (!IsPageSet(address)) {
        Voice(platform, installDir, core.value).PlayError(clips::kNoUrl);
        platform.messageBox(*this, kNoUrl, kDeskCaption, MessageBoxKind::Ok);
        return;
    }
    if (!TextStoresWhole(address)) {
        platform.messageBox(*this, kUnstorable, kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // Written back from a file that failed to read, ecore.dat would lose the user's settings.
    if (!core.writable()) {
        platform.messageBox(*this, installDir + kCoreFile + " cannot be read; the address was not saved.",
                            kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // Only this page's string changes in the copy just read; the other settings go back as they
    // were read.
    core.value.*page_ = address;
    if (!WriteCoreSettings(platform, installDir, core.value)) {
        platform.messageBox(*this, installDir + kCoreFile + " cannot be written; the address was not saved.",
                            kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    // The dialog owns any message about a failed start, so it is unloaded only afterwards. It
    // closes even when the start fails, the address being stored by then.
    ShowWebPage(platform, *this, address);
    unload();
}

Form5::Form5(Desk& desk)
    : WebPageDialog(desk, "Form5", "Set Default Web I Page", "Save Web I Page and Connect", &CoreSettings::WebPageI) {}

Form9::Form9(Desk& desk)
    : WebPageDialog(desk, "Form9", "Set Default Web II Page", "Save Web II Page and Connect",
                    &CoreSettings::WebPageII) {}

// The dialog must be the one built for the same page, or the address typed would be stored under
// the other setting. Once it is shown this returns, and SaveClick opens the page.
void OpenDefaultPage(Desk& desk, WebPageDialog& dialog, PageValue page) {
    Platform& platform = desk.platform;
    std::string installDir = LocateInstallDir(platform);
    std::string address = ReadCoreSettings(platform, installDir).value.*page;
    if (!IsPageSet(address)) {
        dialog.show();
        return;
    }
    ShowWebPage(platform, desk.form1, address);
}

}  // namespace quarvel
