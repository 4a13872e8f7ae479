#include "search/Form4.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "app/Desk.h"
#include "search/Matcher.h"
#include "search/StartMenu.h"
#include "store/DataFiles.h"
#include "store/Library.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kBlue = 0x00FF0000;
constexpr ui::Color kRed = 0x000000FF;
constexpr ui::Color kCyan = 0x00FFFF00;
constexpr ui::Color kBarBlue = 0x00FF0000;  // red 0, green 0, blue 255

constexpr const char* kWelcome = "Welcome to Quarvel";
constexpr const char* kMaker = "Ostrevan\r\n" QUARVEL_MAKER_HOST;
constexpr const char* kIntroText =
    "During this initial run of Quarvel, your system will be searched for recognized programs "
    "compaired against our Application Library.";
constexpr const char* kAddYoursText =
    "To company or programmer: if your program doesn't appear, find out how you can add it to our "
    "Application Library in our About Box.";
constexpr const char* kDrivesText =
    "Quarvel will search for permanent drives on your system. All logical drives from C to M will be "
    "checked. If you have any tape or zip drives present, make sure their media has been removed. "
    "Press 'Begin Search' when ready.";
constexpr const char* kScanningAcross = "SCANNING ACROSS DRIVES SELECTED...PLEASE WAIT.";
constexpr const char* kScanningApps = "Scanning for Applications...";
constexpr const char* kRestartMessage =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just "
    "click to maximize.";

// A drive's listing that has not ended by then is given up, and the search
// goes on with what the list holds.
constexpr double kListingBound = 600;
constexpr double kPauseAroundListing = 2;
// The count and the bar are repainted no more often than a screen refreshes.
constexpr double kRepaintInterval = 1.0 / 60;

std::string DrivesFound() { return "Drives Found = "; }

std::string TotalFound(int count) { return "Total Applications Found: " + std::to_string(count); }

void Show(ui::Label& label, const std::string& text) {
    label.setCaption(text);
    label.refresh();
}

// The drives from C to M that can be made current; an empty removable drive
// fails quietly and is skipped like a missing one. The directory that was
// current is current again afterwards: the end of the program looks for the
// pointer file on the current drive, and a click inside the search's waits
// may end it.
std::string ProbeDrives(Files& files) {
    std::string before = files.currentDirectory();
    std::string found;
    for (char d = 'C'; d <= 'M'; ++d)
        if (files.setCurrentDirectory(std::string{d, ':', '\\'})) found += d;
    files.setCurrentDirectory(before);
    return found;
}

bool HasDriveRoot(const std::string& dir) { return dir.size() >= 3 && dir[1] == ':' && dir[2] == '\\'; }

// The root of the install drive, where a search lists into; empty for an
// install directory without a drive.
std::string ScanRoot(const std::string& installDir) {
    return HasDriveRoot(installDir) ? installDir.substr(0, 3) : std::string();
}

// The install directory without its closing backslash, as a directory to make current.
std::string AsDirectory(const std::string& dir) {
    if (dir.size() > 3 && dir.back() == '\\') return dir.substr(0, dir.size() - 1);
    return dir;
}

void DeleteIfThere(Files& files, const std::string& name) {
    if (files.isOrdinaryFile(name)) files.deleteFile(name);
}

// Both tables or neither: names of the new search over paths of the old one
// would put every name on the wrong program.
bool StoreSlotTables(Files& files, const std::string& installDir, const SlotTable& names, const SlotTable& paths) {
    Loaded<SlotTable> oldNames = ReadSlotTable(files, installDir, kNamesFile);
    if (!WriteSlotTable(files, installDir, kNamesFile, names)) return false;
    if (WriteSlotTable(files, installDir, kPathsFile, paths)) return true;
    if (oldNames.status == ReadStatus::Ok) WriteSlotTable(files, installDir, kNamesFile, oldNames.value);
    return false;
}

}  // namespace

std::string ProgressLabel(double percent) {
    long whole = std::lround(percent);
    return (whole == 0 ? std::string() : std::to_string(whole)) + "%";
}

std::string ListingBatch(char drive, const std::string& listFile) {
    // In a batch file a percent sign starts a variable, and blanks or an
    // ampersand would split the command: the name is quoted when it needs it.
    std::string name;
    bool plain = true;
    for (char c : listFile) {
        if (c == '%') name += '%';
        name += c;
        bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == ':' || c == '\\' || c == '.' || c == '_' || c == '-';
        if (!safe) plain = false;
    }
    if (!plain) name = '"' + name + '"';
    return std::string{drive, ':'} + "\r\ndir /b /s *.exe >> " + name + "\r\n";
}

std::string ReplaceSlotsQuestion(std::optional<int> filled, const std::string& pathsFile) {
    const std::string choice = " Yes begins the search; No leaves every slot as it is.";
    if (!filled)
        return "The slot table " + pathsFile + " cannot be read, so the slots may hold programs. The search "
               "replaces every slot with the programs it finds." + choice;
    if (*filled == 1) return "1 slot holds a program. The search replaces it with the programs it finds." + choice;
    return std::to_string(*filled) + " slots hold a program. The search replaces them with the programs it finds." +
           choice;
}

std::string ListingFailedMessage(char drive, const std::string& why) {
    return std::string("Drive ") + drive + ": could not be listed: " + why +
           ". The search was stopped. No slot and no setting was changed.";
}

void RemoveUnfinishedSearch(Files& files, const std::string& installDir) {
    for (const std::string& dir : {ScanRoot(installDir), installDir}) {
        if (dir.empty()) continue;
        DeleteIfThere(files, dir + kBatchFile);
        DeleteIfThere(files, dir + kListFile);
    }
}

void EnsureSlotTables(Desk& desk, const std::string& installDir) {
    for (const char* file : {kNamesFile, kPathsFile})
        if (ReadSlotTable(desk.platform.files, installDir, file).status == ReadStatus::Missing &&
            !WriteSlotTable(desk.platform.files, installDir, file, SlotTable{}))
            desk.sayOnce(desk.form4, CannotSaveMessage(installDir + file));
}

void OpenSearch(Desk& desk) {
    // A window not loaded yet does this in its Load.
    if (desk.form4.loaded()) EnsureSlotTables(desk, WritePointer(desk.platform.files));
    desk.form4.show();
}

Form4::Form4(Desk& desk)
    : ui::Form(desk.host, "Form4", "Application Search", 5865, 4365),
      Label1(*this, "Label1", Rect{120, 120, 3135, 495}),
      Label2(*this, "Label2", Rect{3360, 120, 2175, 495}),
      Label3(*this, "Label3", Rect{240, 1080, 5295, 495}),
      Label4(*this, "Label4", Rect{240, 1560, 5295, 495}),
      Label5(*this, "Label5", Rect{240, 2160, 5295, 855}),
      Command1(*this, "Command1", Rect{120, 3840, 1455, 375}),
      Picture1(*this, "Picture1", Rect{1680, 3840, 3975, 375}),
      desk_(desk) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    setIcon(ui::Picture::resource("SEARCH"));

    Label1.setCaption(kWelcome);
    Label1.foreColor = kBlue;
    // At 18 points the welcome is wider than its label and its last word
    // wraps out of sight under the cyan rule; 14.25 fits it on one line.
    Label1.font = {"Arial", 14.25, false};
    Label2.setCaption(kMaker);
    Label2.foreColor = kRed;
    Label3.setCaption(kIntroText);
    Label4.setCaption(kAddYoursText);
    Label5.setCaption(kDrivesText);
    Command1.setCaption("Begin Search");
    Command1.setTooltip("Begin Application Search");
    Command1.onClick = [this] { BeginSearchClick(); };

    addLine({0, 600, 5760, 600, 5, kCyan});
    addLine({0, 3600, 5760, 3600, 5, kCyan});
    // The frame around the three texts, and its shadow.
    for (int y : {840, 960, 3120, 3240}) addLine({120, y, 5640, y});
    addLine({120, 840, 120, 3240});
    addLine({5640, 840, 5640, 3240});
    addLine({240, 3360, 5760, 3360, 5});
    addLine({5760, 960, 5760, 3360, 5});
}

void Form4::Load() {
    centre(desk_.platform.session.screenWidthTwips(), desk_.platform.session.screenHeightTwips());
    std::string installDir = WritePointer(desk_.platform.files);
    EnsureSlotTables(desk_, installDir);
}

void Form4::updateprogress(ui::PictureBox& pb, double percent) {
    pb.Cls();
    pb.scaleWidth = 100;
    pb.drawMode = ui::DrawMode::NotXorPen;
    std::string label = ProgressLabel(percent);
    pb.currentX = 50 - pb.TextWidth(label) / 2;
    pb.currentY = (pb.ScaleHeight() - pb.TextHeight(label)) / 2;
    pb.Print(label);
    pb.FillBox(0, 0, percent, pb.ScaleHeight());
    pb.refresh();
}

void Form4::Restore() {
    Show(Label3, kIntroText);
    Show(Label4, kAddYoursText);
    Show(Label5, kDrivesText);
}

Form4::Listing Form4::ListDrives(const std::string& drives, std::string workDir) {
    const Platform& platform = desk_.platform;
    std::string installDir = ProgramInstallDir(platform.files);
    if (drives.empty())
        return {workDir, {}, "No drive from C: to M: could be read. The search was stopped. No slot and no setting "
                             "was changed."};
    // A list left by a search that was cut short would mix old lines with new.
    DeleteIfThere(platform.files, workDir + kListFile);
    for (size_t i = 0; i < drives.size(); ++i) {
        char drive = drives[i];
        auto failed = [&](const char* why) { return Listing{workDir, {}, ListingFailedMessage(drive, why)}; };
        Show(Label3, std::string("Searching Drive ") + drive);
        // The interpreter reads a batch file in the OEM code page: the name of
        // an install directory such as "C:\Users\José\..." must reach it in
        // those bytes, or its list goes to a folder that does not exist.
        auto batch = [&] { return platform.codePages.ansiToOem(ListingBatch(drive, workDir + kListFile)); };
        std::optional<std::string> lines = batch();
        bool written = lines && platform.files.writeFile(workDir + kBatchFile, *lines);
        if (!written && i == 0 && workDir != installDir) {
            workDir = installDir;
            DeleteIfThere(platform.files, workDir + kListFile);
            lines = batch();
            written = lines && platform.files.writeFile(workDir + kBatchFile, *lines);
        }
        if (!lines) return failed("the name of the folder its list goes to cannot be given to the command interpreter");
        if (!written) return failed("its batch file could not be written");
        WaitSeconds(platform.clock, kPauseAroundListing);
        // The batch of the drive before would list that drive again. The
        // listing starts in the drive's root whatever a click inside the
        // pause made current.
        BatchRun run = platform.processes.runBatch(workDir + kBatchFile, std::string{drive, ':', '\\'}, kListingBound);
        if (run == BatchRun::NotStarted) return failed("the command interpreter could not be started");
        if (run == BatchRun::Overran) return failed("its listing did not end within ten minutes");
        // The interpreter makes the list before it lists, even for a drive
        // without a program: no list means the listing never ran.
        if (!platform.files.isOrdinaryFile(workDir + kListFile)) return failed("its listing made no list");
        WaitSeconds(platform.clock, kPauseAroundListing);
    }
    FileRead list = platform.files.readFile(workDir + kListFile);
    if (list.status != FileRead::Ok) {
        char drive = drives.back();
        return {workDir, {}, ListingFailedMessage(drive, "the list cannot be read")};
    }
    return {workDir, std::move(list.bytes), std::nullopt};
}

void Form4::BeginSearchClick() {
    // The listing waits with the window responsive: a second click would
    // start a second search over the same list file.
    if (searching_) return;
    std::optional<Library> library = LibraryToMatch();
    if (!library || !ReplacingSlotsAgreed()) return;
    searching_ = true;
    const Platform& platform = desk_.platform;
    platform.session.markStartup("search begun");

    std::string drives = ShowDrivesFound();
    Listing listing = ListDrives(drives, ListingFolder());
    platform.session.markStartup("search listed");
    if (listing.failure) return StopSearch(listing);

    // From here on a step that fails is passed over: the search always ends
    // with the slot tables it could make.
    ResetSettings();
    SearchSlots slots = MatchListing(*library, listing.bytes);
    platform.session.markStartup("search matched");
    // Messages that came in while the Start menu was read are answered
    // before the clean-up and the tables.
    platform.clock.later([this, drives, workDir = listing.workDir, slots]() mutable {
        CleanUp(drives, workDir);
        StoreAndEnd(slots);
    });
}

std::optional<Library> Form4::LibraryToMatch() {
    // The search replaces every slot with what it recognises: without the
    // library it would recognise nothing and empty all 82.
    const Platform& platform = desk_.platform;
    std::string installDir = ProgramInstallDir(platform.files);
    Loaded<Library> loaded = ReadLibrary(platform.files, installDir);
    if (loaded.status == ReadStatus::Ok) return std::move(loaded.value);
    platform.dialogs.messageBox(*this,
                                std::string("The Application Library ") + installDir + kLibraryFile +
                                    " cannot be read; the search was not begun and no slot was changed.",
                                kDeskCaption, MessageBoxKind::OkExclamation);
    return std::nullopt;
}

bool Form4::ReplacingSlotsAgreed() {
    // Asked before the listing, not after it: a No then costs the user no
    // wait, and leaves every file as it was. Slots filled by drops, by hand
    // or by moving them would otherwise go without a word.
    const Platform& platform = desk_.platform;
    std::string installDir = ProgramInstallDir(platform.files);
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, installDir, kPathsFile);
    std::optional<int> filled;
    if (paths.status != ReadStatus::Failed) {
        filled = 0;
        for (int n = 1; n <= kSlotCount; ++n)
            if (!paths.value[n].empty()) ++*filled;
        if (*filled == 0) return true;
    }
    return platform.dialogs.askYesNo(*this, ReplaceSlotsQuestion(filled, installDir + kPathsFile), kDeskCaption);
}

std::string Form4::ShowDrivesFound() {
    std::string found = ProbeDrives(desk_.platform.files);
    Label4.setCaption(DrivesFound() + found);
    Label5.setCaption(kScanningAcross);
    Label4.refresh();
    Label5.refresh();
    return found;
}

std::string Form4::ListingFolder() {
    // The root of the install drive, or the install directory when the
    // root may not be written (ListDrives moves there).
    std::string installDir = ProgramInstallDir(desk_.platform.files);
    return HasDriveRoot(installDir) ? ScanRoot(installDir) : installDir;
}

void Form4::StopSearch(const Listing& listing) {
    const Platform& platform = desk_.platform;
    DeleteIfThere(platform.files, listing.workDir + kBatchFile);
    DeleteIfThere(platform.files, listing.workDir + kListFile);
    Restore();
    // The slot tables and the settings are as they were: a search that saw
    // only part of the drives would put a few programs, or none, in place
    // of every slot the user has.
    platform.dialogs.messageBox(*this, *listing.failure, kDeskCaption, MessageBoxKind::OkExclamation);
    searching_ = false;
}

void Form4::ResetSettings() {
    const Platform& platform = desk_.platform;
    std::string installDir = ProgramInstallDir(platform.files);
    if (!WriteCoreSettings(platform.files, installDir, CoreSettings::SearchDefaults()))
        desk_.sayOnce(*this, CannotSaveMessage(installDir + kCoreFile));
}

SearchSlots Form4::MatchListing(const Library& library, const std::string& listingBytes) {
    const Platform& platform = desk_.platform;
    Label5.setCaption("");
    Label3.setCaption(kScanningApps);
    Label5.refresh();
    Label3.refresh();

    std::string listed = ListedText(platform.codePages, listingBytes);
    std::vector<std::string_view> lines = ListedLines(listed);
    Matcher matcher = LibraryMatcher(platform.codePages, library);

    SearchSlots slots;
    double lastPaint = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < lines.size(); ++i) {
        slots.add(matcher, library, lines[i]);
        double progress = static_cast<double>(i + 1);
        double percent = std::floor(progress * 100 / static_cast<double>(lines.size()));
        double now = platform.clock.now();
        if (i + 1 == lines.size() || now - lastPaint >= kRepaintInterval) {
            lastPaint = now;
            Show(Label4, TotalFound(slots.count));
            Picture1.foreColor = kBarBlue;
            updateprogress(Picture1, percent);
        }
    }
    // The programs the library does not know, the Start menu may: they take
    // the slots after its matches.
    platform.session.markStartup("search start menu");
    StartMenuFound menu = StartMenuPrograms(platform);
    slots.addOthers(menu.programs);
    Show(Label4, TotalFound(slots.count));
    // Both kinds of what was left out share the line below the total.
    std::string leftOut = slots.leftOutText();
    if (std::string late = StartMenuLeftOutText(menu); !late.empty()) leftOut += (leftOut.empty() ? "" : " ") + late;
    if (!leftOut.empty()) Show(Label5, leftOut);
    return slots;
}

void Form4::CleanUp(const std::string& drives, const std::string& workDir) {
    const Platform& platform = desk_.platform;
    platform.files.setCurrentDirectory(AsDirectory(ProgramInstallDir(platform.files)));
    DeleteIfThere(platform.files, workDir + kBatchFile);
    DeleteIfThere(platform.files, workDir + kListFile);
    for (char drive : drives) DeleteIfThere(platform.files, std::string{drive, ':', '\\'} + kListFile);
    if (!drives.empty()) DeleteIfThere(platform.files, std::string{drives.back(), ':', '\\'} + kBatchFile);
}

void Form4::StoreAndEnd(SearchSlots& slots) {
    const Platform& platform = desk_.platform;
    std::string installDir = ProgramInstallDir(platform.files);
    // Each copy before the slot line that names it.
    KeepStartMenuShortcuts(platform.files, installDir, slots);
    bool stored = StoreSlotTables(platform.files, installDir, slots.names, slots.paths);
    platform.session.markStartup("search stored");
    auto end = [this] {
        desk_.platform.session.deleteTrayIcon(desk_.form1);
        desk_.platform.session.unregisterHotkey(desk_.form1);
        desk_.platform.session.endProgram();
    };
    // A start while the box is open is the restart that it asks for: the box
    // has nothing left to wait for, and the new desk should not wait on it.
    platform.session.giveUpDesk(end);
    if (stored)
        platform.dialogs.messageBox(*this, kRestartMessage, kDeskCaption, MessageBoxKind::Ok);
    else
        platform.dialogs.messageBox(*this,
                                    std::string("The programs found could not be stored: ") + installDir + kNamesFile +
                                        " or " + kPathsFile + " cannot be written.",
                                    kDeskCaption, MessageBoxKind::OkExclamation);
    end();
}

}  // namespace quarvel
