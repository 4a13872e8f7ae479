#include "search/Form7.h"

#include "app/Desk.h"
#include "store/DataFiles.h"
#include "store/Library.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kRed = 0x000000FF;

constexpr const char* kNoPath = "You must supply a program path";
constexpr const char* kNoName = "You must supply a program name";
constexpr const char* kFull =
    "WARNING Quarvel Application Library is full. Contact Ostrevan for further information.";
constexpr const char* kAdded = " has been added. Remember to a new App Search so it will be detected.";

}  // namespace

Form7::Form7(Desk& desk)
    : ui::Form(desk.host, "Form7", "Add Software", 7410, 5085),
      Label1(*this, "Label1", Rect{120, 120, 4335, 375}),
      Label2(*this, "Label2", Rect{120, 600, 7215, 495}),
      Label3(*this, "Label3", Rect{120, 1200, 7215, 255}),
      Label6(*this, "Label6", Rect{120, 1560, 7215, 255}),
      Label7(*this, "Label7", Rect{120, 1920, 7215, 615}),
      Text1(*this, "Text1", Rect{120, 2640, 7215, 285}),
      Label4(*this, "Label4", Rect{120, 3000, 5655, 255}),
      Text2(*this, "Text2", Rect{120, 3240, 7215, 285}),
      Label5(*this, "Label5", Rect{120, 3600, 6015, 1335}),
      Command1(*this, "Command1", Rect{6240, 3840, 1095, 615}),
      Command2(*this, "Command2", Rect{6240, 4680, 1095, 375}),
      desk_(desk) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    setIcon(ui::Picture::resource("ADDSOFT"));

    Label1.setCaption("Add Software to our Application Library");
    Label1.foreColor = kRed;
    Label1.font = {"MS Sans Serif", 13.5, false};
    Label2.setCaption(
        "If your software icon doesn't appear when you search for applications, follow the instructions "
        "below to have your software added to our Application Library.");
    Label3.setCaption(
        "Enter your program's default directory path without the leading drive letter, but with a "
        "leading \"\\\".");
    Label6.setCaption("Example: \"\\ZYLOPH PRO\\ZYLOPH.EXE\"   Do Not include the Quote Marks. Path must be exact.");
    Label7.setCaption(
        "NOTE: If your path is:\"\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE\" do not include the \"PROGRAM "
        "FILES\" directory. Quarvel detects from the right side of your path to the left and will still "
        "find it.");
    Label4.setCaption("Enter the name of your program.  Example: Zyloph Pro v3.30");
    Label5.setCaption(
        "So that your program can be recognised by everyone in the next upgrade of our Application "
        "Library, e-mail the contents of both boxes above to " QUARVEL_MAKER_MAIL
        " with the subject \"Quarvel Add Software\". Then click \"Add My Software\" and run a new App "
        "Search to find it on this computer.");
    Command1.setCaption("Add My Software");
    Command1.setTooltip("Add My Software to the Application Library");
    Command1.onClick = [this] { AddClick(); };
    Command1.isDefault = true;
    Command2.setCaption("Cancel");
    Command2.setTooltip("Cancel Add Software");
    Command2.onClick = [this] { unload(); };
}

void Form7::Load() {
    centre(desk_.platform.session.screenWidthTwips(), desk_.platform.session.screenHeightTwips());
    Text1.setText("");
    Text2.setText("");
}

void Form7::AddClick() {
    const Platform& platform = desk_.platform;
    std::string installDir = LocateInstallDir(platform.files);
    Voice voice(platform, installDir, ReadCoreSettings(platform.files, installDir).value);
    auto refuse = [&](ClipPair clips, const std::string& message) {
        voice.PlayError(clips);
        platform.dialogs.messageBox(*this, message, kDeskCaption, MessageBoxKind::Ok);
    };

    // A box holding only blanks is a path all the same: what the user typed is kept as typed.
    if (Text1.text().empty()) return refuse(clips::kNoProgramPath, kNoPath);
    if (Text2.text().empty()) return refuse(clips::kNoProgramName, kNoName);

    Loaded<Library> library = ReadLibrary(platform.files, installDir);
    // Written back from a file that failed to read, the library would lose every record.
    if (!library.writable()) {
        platform.dialogs.messageBox(
            *this,
            std::string("The Application Library ") + installDir + kLibraryFile + " cannot be read; nothing was added.",
            kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    if (library.value.full()) return refuse(clips::kLibraryFull, kFull);

    LibraryRecord& record = library.value[library.value.firstFree()];
    record.tail = Text1.text();
    record.name = Text2.text();
    if (!WriteLibrary(platform.files, installDir, library.value)) {
        platform.dialogs.messageBox(*this,
                                    std::string("The Application Library ") + installDir + kLibraryFile +
                                        " cannot be written; nothing was added.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
        return;
    }
    platform.dialogs.messageBox(*this, Text2.text() + kAdded, kDeskCaption, MessageBoxKind::Ok);
    unload();
}

}  // namespace quarvel
