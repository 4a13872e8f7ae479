/*
 * Lays out the desk window and carries it from loading to the tray and back. The constructor makes
 * the controls, menus and slot boxes; Load then reads the data files, sets up the tray icon and
 * hotkey, and queues the slow work. Slot icons and the slots' windows arrive later through
 * callbacks, which share iconsPending_ and windowsMade_ to tell when the start is complete. After
 * that the desk moves between hidden and shown through Resize, ShowAndPlace and TrayNotify, and
 * the ways of ending it lead to the two unload functions of the shutdown code.
 */
#include "desk/Form1.h"

#include "app/Desk.h"
#include "desk/Autostart.h"
#include "desk/Shutdown.h"
#include "desk/Tray.h"
#include "search/Form4.h"
#include "slots/SlotNames.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

// The lowest byte is red and the third is blue, so kRed is 0x000000FF and kBlue 0x00FF0000, the
// reverse of the usual web order.
constexpr ui::Color kGrey = 0x00C0C0C0;
constexpr ui::Color kRed = 0x000000FF;
constexpr ui::Color kBlue = 0x00FF0000;
constexpr ui::Color kCyan = 0x00FFFFC0;
constexpr ui::Color kWhite = 0x00FFFFFF;
constexpr ui::Color kSlotBlue = 0x00FF8080;
constexpr ui::Color kBlack = 0x00000000;

// In twips, 15 more than the usual step of 600 across and 480 down, so neighbours overlap by a
// thin edge: slot 1 ends at 3240 + 615 = 3855, and slot 2 begins at 3840.
constexpr int kSlotWidth = 615;
constexpr int kSlotHeight = 495;

// The nine groups of the slot grid: each a run of slots along a row or a column.
struct SlotGroup {
    // Both ends belong to the group.
    int first, last;
    // The left edges are the columns and the tops the rows; numbers run along a row before they go
    // down to the next.
    std::initializer_list<int> lefts;
    std::initializer_list<int> tops;
};

// The groups must cover 1 to kSlotCount without a gap, and each must hold as many slots as its
// columns times its rows: 27 to 56 is 6 by 5, which makes 30. Too few entries would have
// SlotPosition read past a list.
const SlotGroup kSlotGroups[] = {
    {1, 8, {3240, 3840, 4440, 5040, 5760, 6360, 6960, 7560}, {600}},
    {9, 15, {3480, 4080, 4680, 5400, 6120, 6720, 7320}, {1080}},
    {16, 21, {2280}, {1440, 1920, 2400, 2880, 3360, 3840}},
    {22, 26, {2880}, {1680, 2160, 2640, 3120, 3600}},
    {27, 56, {3840, 4440, 5040, 5760, 6360, 6960}, {1680, 2160, 2640, 3120, 3600}},
    {57, 61, {7920}, {1680, 2160, 2640, 3120, 3600}},
    {62, 67, {8520}, {1440, 1920, 2400, 2880, 3360, 3840}},
    {68, 74, {3480, 4080, 4680, 5400, 6120, 6720, 7320}, {4200}},
    {75, 82, {3240, 3840, 4440, 5040, 5760, 6360, 6960, 7560}, {4680}},
};

void Style(ui::Control& c, ui::Color back, ui::Color fore = kBlack) {
    c.backColor = back;
    c.foreColor = fore;
}

// Sets the look only; a null picture leaves the button's picture alone. Clicks are bound
// separately, for many of these buttons in Desk's constructor.
void Button(ui::CommandButton& b, const char* caption, const char* tooltip,
            ui::Color back = kCyan, const char* picture = nullptr) {
    b.graphical = true;
    Style(b, back);
    b.setCaption(caption);
    b.setTooltip(tooltip);
    if (picture) b.setPicture(ui::Picture::resource(picture));
}

}  // namespace

bool StartReported(Processes& processes, Dialogs& dialogs, const ui::Form& owner, const std::string& commandLine,
                   ShowCommand show, const std::string& workingDirectory, const std::string& shown) {
    return ReportStartFailure(processes, dialogs, owner, processes.startProcess(commandLine, show, workingDirectory),
                              shown);
}

bool ReportStartFailure(Processes& processes, Dialogs& dialogs, const ui::Form& owner, unsigned long error,
                        const std::string& shown) {
    // Zero means the program started, so no box is shown and the caller may go on.
    if (error == 0) return true;
    dialogs.messageBox(owner, "Cannot start " + shown + "\r\n" + processes.describeError(error), kDeskCaption,
                       MessageBoxKind::OkExclamation);
    return false;
}

// Turns the arrow into a unit step and scans all the slots for the nearest one in that direction.
// Home and End are answered first, so they work from any `from`, even one that is no slot.
int SlotTowards(int from, ui::NavigationKey key) {
    using ui::NavigationKey;
    if (key == NavigationKey::Home) return 1;
    if (key == NavigationKey::End) return kSlotCount;
    // SlotPosition answers 0, 0 for a number that is no slot, and the search would take that for a
    // real corner.
    if (from < 1 || from > kSlotCount) return 0;
    int dx = key == NavigationKey::Left ? -1 : key == NavigationKey::Right ? 1 : 0;
    // Tops grow downwards on the screen, so Up is the negative step.
    int dy = key == NavigationKey::Up ? -1 : key == NavigationKey::Down ? 1 : 0;
    // Every slot has the same size: their corners stand for their centres.
    SlotPlace here = SlotPosition(from);
    int best = 0;
    long long bestDistance = 0, bestAcross = 0;
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotPlace there = SlotPosition(n);
        long long vx = there.left - here.left, vy = there.top - here.top;
        // How far the other slot lies in the arrow's direction; zero or less means beside or
        // behind.
        long long along = vx * dx + vy * dy;
        // How far it lies off that line, on either side once the sign is dropped. Down from slot
        // 1, slot 9 is 240 right and 480 below: along is 480 and across 240, so it counts. Slot 10
        // is 840 right and 480 below, and is left out.
        long long across = vx * dy - vy * dx;
        if (across < 0) across = -across;
        if (n == from || along <= 0 || across > along) continue;
        // The square is enough to compare by, so no root is taken: slot 9 lies 240 * 240 + 480 *
        // 480 = 288000 from slot 1.
        long long distance = vx * vx + vy * vy;
        // At equal distance the slot nearer the arrow's line wins; if that is equal too, the lower
        // number stays, as it was found first.
        if (best == 0 || distance < bestDistance || (distance == bestDistance && across < bestAcross)) {
            best = n;
            bestDistance = distance;
            bestAcross = across;
        }
    }
    return best;
}

// Finds the group that holds the slot, then splits its place there into column and row. Slot 40 is
// 13 places into the group from 27, which has 6 columns: 13 % 6 = 1 gives left 4440, and 13 / 6 =
// 2 gives top 2640.
SlotPlace SlotPosition(int slot) {
    for (const auto& g : kSlotGroups) {
        if (slot < g.first || slot > g.last) continue;
        int i = slot - g.first;
        int columns = static_cast<int>(g.lefts.size());
        return {g.lefts.begin()[i % columns], g.tops.begin()[i / columns]};
    }
    // No group holds this number. The result looks like a position, so callers must check the
    // range themselves.
    return {0, 0};
}

// Members are built in the order the class declares them, whatever the order here. Each top menu
// must therefore be declared before its items: mnuApp calls add() on mnuFile, which has to be
// bound by then.
Form1::Form1(Desk& desk)
    : ui::Form(desk.host, "Form1", kDeskCaption, 9510, 6030),
      Command15(*this, "Command15", Rect{120, 0, 1935, 255}),
      Command10(*this, "Command10", Rect{7680, 0, 1575, 255}),
      Label2(*this, "Label2", Rect{2280, 0, 615, 255}),
      Label3(*this, "Label3", Rect{2880, 0, 615, 255}),
      Label4(*this, "Label4", Rect{3600, 0, 1815, 255}),
      Command3(*this, "Command3", Rect{120, 360, 975, 735}),
      Command4(*this, "Command4", Rect{1080, 360, 975, 735}),
      Command5(*this, "Command5", Rect{120, 1080, 975, 735}),
      Command6(*this, "Command6", Rect{1080, 1080, 975, 735}),
      Command7(*this, "Command7", Rect{120, 1800, 975, 735}),
      Command8(*this, "Command8", Rect{1080, 1800, 975, 735}),
      Command2(*this, "Command2", Rect{360, 2760, 1335, 735}),
      Command11(*this, "Command11", Rect{120, 3720, 1455, 255}),
      Command17(*this, "Command17", Rect{1560, 3720, 495, 255}),
      Command12(*this, "Command12", Rect{120, 3960, 1455, 255}),
      Command18(*this, "Command18", Rect{1560, 3960, 495, 255}),
      Command13(*this, "Command13", Rect{360, 4440, 1335, 255}),
      Command14(*this, "Command14", Rect{360, 4680, 1335, 255}),
      Command16(*this, "Command16", Rect{360, 4920, 1335, 255}),
      Command9(*this, "Command9", Rect{360, 5160, 1335, 255}),
      Label1(*this, "Label1", Rect{120, 5640, 1215, 255}),
      Text1(*this, "Text1", Rect{1320, 5640, 6735, 285}),
      Command1(*this, "Command1", Rect{8040, 5640, 1335, 255}),
      mnuFile(addMenu("mnuFile", "&File")),
      mnuApp(mnuFile.add("mnuApp", "&Application Search")),
      mnuSound(mnuFile.add("mnuSound", "&Sound Settings")),
      mnuUnloadquarvel(mnuFile.add("mnuUnloadquarvel", "&Unload Quarvel")),
      mnuInternet(addMenu("mnuInternet", "&Internet Access")),
      mnuinthelp(mnuInternet.add("mnuinthelp", "Quarvel Internet Help")),
      mnuOstrevan(mnuInternet.add("mnuOstrevan", "&Ostrevan")),
      mnuMall(mnuInternet.add("mnuMall", "Ostrevan Mini &Mall")),
      mnuSearch(mnuInternet.add("mnuSearch", "&Search the Net")),
      mnuWin(addMenu("mnuWin", "&Win Apps")),
      mnuNotePad(mnuWin.add("mnuNotePad", "&Note Pad")),
      mnuWordPad(mnuWin.add("mnuWordPad", "&Word Pad")),
      mnuPaint(mnuWin.add("mnuPaint", "&MS Paint")),
      mnuCalculator(mnuWin.add("mnuCalculator", "&Calculator")),
      mnuDefrag(mnuWin.add("mnuDefrag", "&Defragmenter")),
      mnuScandisk(mnuWin.add("mnuScandisk", "&Scandisk")),
      mnuHelp(addMenu("mnuHelp", "&Help")),
      mnuQuarvelHelp(mnuHelp.add("mnuQuarvelHelp", "Quarvel &Help")),
      mnuintquarvelhlp(mnuHelp.add("mnuintquarvelhlp", "Quarvel Internet Help")),
      mnuline1(mnuHelp.add("mnuline1", "-")),
      mnuAbout(mnuHelp.add("mnuAbout", "&About Quarvel")),
      mnuTrayActions(addMenu("mnuTrayActions", "Tray Action")),
      mnuMax(mnuTrayActions.add("mnuMax", "Maximize")),
      mnuMin(mnuTrayActions.add("mnuMin", "Minimize")),
      mnuUnload(mnuTrayActions.add("mnuUnload", "Unload")),
      desk_(desk) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    backColor = kGrey;
    designedState = ui::WindowState::Minimized;
    setIcon(ui::Picture::resource("DESK"));
    // Kept off the menu bar; TrayNotify pops it up at the tray icon's request.
    mnuTrayActions.visible = false;
    mnuMax.onClick = [this] { ShowAndPlace(); };
    mnuMin.onClick = [this] { hide(); };
    // The tray's Unload ends the desk at once, while the File menu and Command2 go through the
    // farewell first.
    mnuUnload.onClick = [this] { UnloadAtOnce(desk_); };
    mnuUnloadquarvel.onClick = [this] { UnloadWithFarewell(desk_); };

    Button(Command15, "Edit Quar-vel Icon", "Click to Edit an Icon");
    Button(Command10, "About Quar-vel", "About Quarvel");

    Style(Label2, kGrey, kRed);
    Label2.align = ui::Align::Center;
    // Stays disabled until ShowMode first puts a word in it, at the end of Load.
    Label2.setEnabled(false);
    Style(Label3, kGrey, kRed);
    Label3.setCaption(" MODE");
    Style(Label4, kGrey, kBlue);

    Button(Command3, "Note Pad", "Note Pad", kCyan, "NOTEPAD");
    Button(Command4, "Word Pad", "Word Pad", kCyan, "WORDPAD");
    Button(Command5, "MS Paint", "MS Paint", kCyan, "PAINT");
    Button(Command6, "Calculator", "Calculator", kCyan, "CALC");
    Button(Command7, "Defrag", "Defrag", kCyan, "DEFRAG");
    Button(Command8, "Scandisk", "Scandisk", kCyan, "SCANDISK");
    Button(Command2, "Unload", "Unload Quarvel", kCyan, "UNLOAD");
    Command2.onClick = [this] { UnloadWithFarewell(desk_); };
    Button(Command11, "Default Web I", "View the Default Web Page");
    Button(Command17, "Set", "Set the Default Web Page", kWhite);
    Button(Command12, "Default Web II", "");
    Button(Command18, "Set", "", kWhite);
    Button(Command13, "Help", "Quarvel Help");
    Button(Command14, "Internet Help", "Quarvel Internet Help");
    Button(Command16, "App Search", "Application Search");
    Button(Command9, "Sound Settings", "Sound Settings");

    Style(Label1, kGrey);
    Label1.setCaption("Open Program:");
    Button(Command1, "Browse", "Open a Program");

    for (int n = 1; n <= kSlotCount; ++n) {
        SlotPlace p = SlotPosition(n);
        auto box = std::make_unique<ui::PictureBox>(*this, "Picture" + std::to_string(n),
                                                    Rect{p.left, p.top, kSlotWidth, kSlotHeight});
        box->backColor = kSlotBlue;
        // An empty slot keeps this picture, since LookUpIcons changes filled slots only.
        box->setPicture(ui::Picture::resource("DESK"));
        // The 82 slots are one stop of the Tab order; the arrows, Home and
        // End move among them as they lie on the screen.
        box->servesAsButton = true;
        box->tabGroup = 1;
        // Returns the control to go to, or null where SlotTowards finds no slot that way.
        box->onNavigate = [this, n](ui::NavigationKey key) -> ui::Control* {
            int to = SlotTowards(n, key);
            return to ? &slot(to) : nullptr;
        };
        // Slot n sits at index n - 1. The box is on the heap and is not replaced afterwards, so
        // its address identifies the slot for slotNumberOf.
        slots_[n - 1] = std::move(box);
    }

    // The frame around the slot area and its shadow.
    for (int y : {360, 480, 5280, 5400}) addLine({2160, y, 9240, y});
    addLine({2160, 360, 2160, 5400});
    addLine({9240, 360, 9240, 5400});
    // The shadow lies 120 twips below and to the right of the frame: 5520 against 5400, and 9360
    // against 9240.
    addLine({2280, 5520, 9360, 5520, 5});
    addLine({9360, 5520, 9360, 480, 5});
}

// Compares addresses only, so a null pointer or a control of another window simply gives 0.
int Form1::slotNumberOf(const ui::Control* control) const {
    for (int n = 1; n <= kSlotCount; ++n)
        if (slots_[n - 1].get() == control) return n;
    return 0;
}

void Form1::DrawSlotIcon(int n, const std::string& path) {
    // Checked first because slot() throws on a number outside the range.
    if (n < 1 || n > kSlotCount) return;
    const Platform& platform = desk_.platform;
    slot(n).setPicture(ui::Picture::shellIcon(platform.shell.shellIcon(ReachablePath(platform.files, path))));
}

void Form1::ShowMode(const char* word, const char* hint) {
    Label2.setCaption(word);
    Label2.setEnabled(true);
    Label2.refresh();
    Label4.setCaption(hint);
    Label4.refresh();
}

void Form1::ShowNormalMode() { ShowMode("NORM", ""); }

void Form1::ShowEditMode() { ShowMode("EDIT", "CLICK ICON TO EDIT"); }

// Runs in a fixed order: the folder, the core settings, a possible first run, the tray and hotkey,
// then the slots. Steps that may open a box about the slot files come last, when the desk can
// already be reached.
void Form1::Load() {
    const Platform& platform = desk_.platform;
    // Every data file is named from the program's folder: without a name for
    // it the desk could read nothing and save nothing.
    if (platform.files.programDirectory().empty()) {
        platform.dialogs.messageBox(*this, kUnnamedFolderMessage, kDeskCaption, MessageBoxKind::OkExclamation);
        return platform.session.endProgram();
    }

    // This gives the folder that the later reads and writes use. Cut-off writes are finished
    // before the first of those reads, so that the files are read in their final state.
    std::string installDir = WritePointer(platform.files);
    FinishCutOffWrites(platform.files, installDir);
    RemoveUnfinishedSearch(platform.files, installDir);

    Loaded<CoreSettings> core = ReadCoreSettings(platform.files, installDir);
    // Tested ahead of writable(), because a missing file is written anew here while an unreadable
    // one is left untouched and only reported.
    if (core.status == ReadStatus::Missing) {
        // Without its settings file the desk starts as installed; but a desk
        // whose slots are filled has had its first run, and a first run
        // would empty the slot tables.
        Loaded<SlotTable> paths = ReadSlotTable(platform.files, installDir, kPathsFile);
        // One filled slot is enough: with only slot 5 filled FirstRunDone becomes 1, and the
        // first-run test further down fails.
        for (int n = 1; n <= kSlotCount; ++n)
            if (!paths.value[n].empty()) core.value.FirstRunDone = 1;
        if (!WriteCoreSettings(platform.files, installDir, core.value))
            desk_.sayOnce(*this, CannotSaveMessage(installDir + kCoreFile));
    } else if (!core.writable()) {
        desk_.sayOnce(*this, CannotReadMessage(installDir + kCoreFile));
    }
    if (IsSet(core.value.VoiceOn)) Voice(platform, installDir, core.value).PlayClip(clips::kIntro);
    // A first run: the desk will start at every logon, and the search window
    // comes up modeless while the desk starts as usual behind it. Only the
    // file itself says so: one that cannot be read stands for settings the
    // user has, and a search would reset them and every slot.
    if (core.writable() && core.value.FirstRunDone < 1) {
        WriteAutostart(platform, *this);
        desk_.form4.show();
    }

    // Shown minimised as designed; Resize sends it to the tray at once.
    show();
    // Has to follow show(): Resize may already have hidden the minimised window, and
    // ShowWithoutTray brings it back.
    if (!platform.session.addTrayIcon(*this)) ShowWithoutTray();
    if (!platform.session.registerHotkey(*this)) desk_.sayOnce(*this, kHotkeyTakenMessage);

    ChangeDirectory(platform.files, installDir);
    Loaded<SlotState> state = ReadSlotState(platform.files, installDir);
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, installDir, kPathsFile);
    // Counts the filled slots into iconsPending_ before the callback below can run; otherwise
    // MarkIfPrepared could find none pending and mark too early.
    LookUpIcons(paths.value);
    // The hundred windows of the slots and buttons are made once the desk
    // answers: the user's click on the tray icon then only has them painted.
    platform.clock.later([this] {
        prepareWindows();
        windowsMade_ = true;
        MarkIfPrepared();
    });

    Loaded<SlotTable> names = ReadSlotTable(platform.files, installDir, kNamesFile);
    // An empty slot shows kEmptyTooltip, and a named one its stored name; the full name, worked
    // out from path and name, goes along as the second text.
    for (int n = 1; n <= kSlotCount; ++n)
        slot(n).setTooltip(names.value[n].empty() ? kEmptyTooltip : names.value[n],
                           SlotFullName(platform.files, platform.codePages, paths.value[n], names.value[n]));
    for (auto [readable, file] : {std::pair{paths.writable(), kPathsFile}, {names.writable(), kNamesFile}})
        if (!readable) desk_.sayOnce(*this, CannotReadMessage(installDir + file));

    // A slot number of 0 means none is stored, and lastSlot_ then keeps its starting value of 1.
    if (int last = state.value.currentSlot()) SlotUsed(last);
    // Edit mode does not outlast a run: it is cleared in the file as well, to agree with the
    // normal mode shown below. A state file that could not be read is not overwritten.
    state.value.EditMode = 0;
    if (!state.writable())
        desk_.sayOnce(*this, CannotReadMessage(installDir + kSettingsFile));
    else if (!WriteSlotState(platform.files, installDir, state.value))
        desk_.sayOnce(*this, CannotSaveMessage(installDir + kSettingsFile));
    ShowNormalMode();
}

// The index stays in range because lastSlot_ starts at 1 and SlotUsed ignores numbers that are no
// slot.
ui::Control* Form1::InitialFocus() const { return slots_[lastSlot_ - 1].get(); }

void Form1::LookUpIcons(const SlotTable& paths) {
    // Each icon costs the shell milliseconds, and 82 of them would hold up
    // the desk's first answer to the user: they come in the background, a
    // filled slot showing a plain box until its own arrives.
    std::vector<std::string> asked;
    // Runs parallel to `asked`, since empty slots are skipped: with only slots 3 and 7 filled,
    // icon 1 belongs to slot 7.
    std::vector<int> slots;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (paths[n].empty()) continue;
        slot(n).setPicture(ui::Picture::none());
        asked.push_back(ReachablePath(desk_.platform.files, paths[n]));
        slots.push_back(n);
    }
    // Raised before the request goes out, so that an icon arriving early cannot take the count
    // below zero.
    iconsPending_ += static_cast<int>(slots.size());
    desk_.platform.shell.shellIconsInBackground(
        std::move(asked), [this, slots](std::size_t i, ShellIcon icon) { IconArrived(slots.at(i), icon); });
}

void Form1::IconArrived(int n, ShellIcon icon) {
    // Counted even when the slot has changed and the icon is not used; otherwise the count would
    // never reach zero and neither mark would be set.
    --iconsPending_;
    // A slot changed since it was asked for (a dialog drew another program,
    // or emptied it) keeps what it shows now.
    if (slot(n).picture().kind == ui::Picture::Kind::None) {
        slot(n).setPicture(ui::Picture::shellIcon(icon));
        if (visible()) slot(n).refresh();
    }
    MarkIfPrepared();
    MarkIfFullyDrawn();
}

void Form1::MarkIfPrepared() {
    // Called after the windows are made and after each icon, so whichever comes last sets the
    // mark, and only once.
    if (preparedMarked_ || !windowsMade_ || iconsPending_ > 0) return;
    preparedMarked_ = true;
    desk_.platform.session.markStartup("prepared");
}

void Form1::MarkIfFullyDrawn() {
    // A hidden or minimised desk does not count as drawn. The paths that show the window call this
    // again, for icons that came in while it was hidden.
    if (drawnMarked_ || iconsPending_ > 0 || !visible() || windowState() == ui::WindowState::Minimized) return;
    drawnMarked_ = true;
    desk_.platform.session.markStartup("drawn");
}

void Form1::ShowWithoutTray() {
    // The state must change before the window shows, as Resize hides a minimised one again.
    setWindowState(ui::WindowState::Normal);
    show();
    MarkIfFullyDrawn();
}

void Form1::Resize() {
    // Applies to the user's minimise button as well as to the minimised start: the desk goes to
    // the tray, not the taskbar.
    if (windowState() == ui::WindowState::Minimized) hide();
}

void Form1::Unload() { UnloadAtOnce(desk_); }

void Form1::ShowAndPlace() {
    setWindowState(ui::WindowState::Normal);
    // Placed before it shows: the desk comes up where it belongs, drawn
    // once, and never flashes up where it was. One twip: in effect the very
    // top of the screen.
    move((desk_.platform.session.screenWidthTwips() - width()) / 2, 1);
    show();
    MarkIfFullyDrawn();
}

void Form1::TrayNotify(std::uint32_t mouseMessage) {
    // ShowAndPlace also moves the desk to the top centre, while Show leaves it where it was.
    switch (DecodeTrayNotification(mouseMessage)) {
        case TrayAction::ShowAndPlace: ShowAndPlace(); break;
        case TrayAction::Show:
            setWindowState(ui::WindowState::Normal);
            show();
            MarkIfFullyDrawn();
            break;
        case TrayAction::Menu: popupMenu(mnuTrayActions); break;
        case TrayAction::None: break;
    }
}

// Windows announces a new taskbar, for instance after Explorer restarts, and the old icons are
// gone by then. If the icon cannot be added again, the desk goes on the screen instead.
void Form1::TaskbarCreated() {
    if (!desk_.platform.session.addTrayIcon(*this)) ShowWithoutTray();
}

}  // namespace quarvel
