#include "slots/SlotDialogs.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "slots/ProgramFiles.h"
#include "slots/SlotNames.h"
#include "slots/SlotStore.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kBlue = 0x00FF0000;
constexpr ui::Color kRed = 0x000000FF;

void Caption(ui::Label& l, const char* text) { l.setCaption(text); }

void PlayFor(Desk& desk, const std::string& dir, ClipPair pair) {
    Voice(desk.platform, dir, ReadCoreSettings(desk.platform.files, dir).value).PlayVoice(pair);
}

}  // namespace

SlotDialog::SlotDialog(Desk& desk, const char* name, const char* caption)
    : ui::Form(desk.host, name, caption, 6525, 2145),
      Label1(*this, "Label1", Rect{4680, 120, 1695, 375}),
      Label2(*this, "Label2", Rect{120, 360, 1095, 255}),
      Text1(*this, "Text1", Rect{1320, 360, 375, 285}),
      Label3(*this, "Label3", Rect{120, 720, 1215, 255}),
      Text2(*this, "Text2", Rect{1320, 720, 4215, 285}),
      Command1(*this, "Command1", Rect{5520, 720, 975, 255}),
      Label4(*this, "Label4", Rect{120, 1080, 1215, 255}),
      Text3(*this, "Text3", Rect{1320, 1080, 4215, 285}),
      desk_(desk) {
    border = ui::BorderStyle::FixedSingle;
    minButton = true;
    maxButton = false;
    backColor = 0x00C0C0C0;
    setIcon(ui::Picture::resource("DESK"));
    Caption(Label1, caption);
    Label1.foreColor = kBlue;
    Label1.font = {"Arial", 14.25, false};
    Caption(Label2, "Icon Location:");
    Caption(Label3, "Select Program:");
    Caption(Label4, "Program Name:");
    Command1.setCaption("Browse");
    Command1.setTooltip("Select an exe file");
}

std::optional<SlotDialog::Current> SlotDialog::ReadCurrent() {
    std::string dir = LocateInstallDir(desk_.platform.files);
    Loaded<SlotState> state = ReadSlotState(desk_.platform.files, dir);
    if (!state.writable()) {
        ReportUnchanged(desk_.platform.dialogs, *this, dir + kSettingsFile, "read");
        return std::nullopt;
    }
    return Current{dir, state};
}

std::optional<SlotTable> SlotDialog::ReadTable(const std::string& dir, const char* file) {
    Loaded<SlotTable> table = ReadSlotTable(desk_.platform.files, dir, file);
    if (table.writable()) return table.value;
    ReportUnchanged(desk_.platform.dialogs, *this, dir + file, "read");
    return std::nullopt;
}

void SlotDialog::ShowSlot(const std::string& dir) {
    // A table that cannot be read shows nothing rather than another slot's lines.
    std::optional<SlotTable> paths = ReadTable(dir, kPathsFile);
    std::optional<SlotTable> names = paths ? ReadTable(dir, kNamesFile) : std::nullopt;
    Text1.setText(slot_ ? std::to_string(slot_) : "");
    Text1.refresh();
    Text2.setText(slot_ && paths ? (*paths)[slot_] : "");
    Text2.refresh();
    Text3.setText(slot_ && names ? (*names)[slot_] : "");
    Text3.refresh();
}

std::optional<SlotDialog::Current> SlotDialog::BrowseIntoSlot() {
    std::optional<Current> cur = ReadCurrent();
    if (!cur || !slot_) return std::nullopt;
    // The open-file dialog waits for the user while the desk goes on: a
    // slot filled or moved meanwhile is not the one the user chose for.
    std::optional<SlotHeld> read =
        ReadSlotHeld(desk_.platform.files, desk_.platform.dialogs, *this, cur->installDir, slot_);
    if (!read) return std::nullopt;
    std::optional<std::string> chosen = desk_.platform.dialogs.openFileDialog(kExeFilterName, kExeFilterPattern);
    if (!chosen || chosen->empty()) return std::nullopt;
    if (LostLetters(*chosen)) {
        desk_.platform.dialogs.messageBox(*this, LostLettersMessage(*chosen), kDeskCaption,
                                          MessageBoxKind::OkExclamation);
        return std::nullopt;
    }
    // Stored first, shown after: a slot table that cannot be written leaves
    // the slot as it was, instead of showing an icon that is not kept.
    if (StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, cur->installDir, kPathsFile, slot_, *chosen,
                      read) != StoreOutcome::Stored)
        return std::nullopt;
    browsed_ = Browsed{slot_, {*chosen, read->name}};
    Text2.setText(*chosen);
    Text2.refresh();
    desk_.form1.DrawSlotIcon(slot_, *chosen);
    return cur;
}

void SlotDialog::SlotChanged(int slot, const std::string& path, const std::string& name) {
    if (!loaded() || slot != slot_) return;
    Text2.setText(path);
    Text2.refresh();
    Text3.setText(name);
    Text3.refresh();
}

void SlotDialog::CentreOnScreen() {
    centre(desk_.platform.session.screenWidthTwips(), desk_.platform.session.screenHeightTwips());
}

Form2::Form2(Desk& desk)
    : SlotDialog(desk, "Form2", "Add an Icon"),
      Command2(*this, "Command2", Rect{2760, 1560, 1095, 375}),
      Label5(*this, "Label5", Rect{4200, 1680, 2295, 495}) {
    Command2.setCaption("Close");
    Command2.setTooltip("Close Add Icon");
    // Enter in a box stores the name and closes, as the dialog's OK would.
    Command2.isDefault = true;
    Label5.foreColor = kRed;
    Label5.setCaption("Hint: Hold mouse over icons to view their Program Name.");
    Command1.onClick = [this] { BrowseClick(); };
    Command2.onClick = [this] { CloseClick(); };
}

void Form2::openFor(int slot) {
    slot_ = slot;
    if (loaded()) {
        // Brought forward: the number changes, what Browse put in stays.
        Text1.setText(std::to_string(slot));
        Text1.refresh();
    } else {
        load();
    }
    show();
}

void Form2::Load() {
    browsed_.reset();
    CentreOnScreen();
    std::string dir = LocateInstallDir(desk_.platform.files);
    PlayFor(desk_, dir, clips::kAddingIcon);
    ShowSlot(dir);
}

void Form2::BrowseClick() { BrowseIntoSlot(); }

void Form2::CloseClick() {
    if (slot_) {
        std::string dir = LocateInstallDir(desk_.platform.files);
        if (std::optional<SlotHeld> held =
                ReadSlotHeld(desk_.platform.files, desk_.platform.dialogs, *this, dir, slot_)) {
            // Close names the slot after the program this dialog's Browse put
            // into it, while the slot still holds just that. A program that
            // came from elsewhere (a drop, a move) keeps the name it came with.
            bool browsed = browsed_ && browsed_->slot == slot_ && browsed_->held == *held;
            std::string name = browsed ? FileNamePart(held->path) : held->name;
            Text3.setText(name);
            Text3.refresh();
            if (StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, dir, kNamesFile, slot_, name,
                              held) == StoreOutcome::Stored) {
                if (!name.empty()) PlayFor(desk_, dir, clips::kIconAdded);
                desk_.form1.slot(slot_).setTooltip(
                    name, SlotFullName(desk_.platform.files, desk_.platform.codePages, held->path, name));
            }
        }
    }
    unload();
}

Form3::Form3(Desk& desk)
    : SlotDialog(desk, "Form3", "Edit an Icon"),
      Command2(*this, "Command2", Rect{1800, 1560, 1095, 375}),
      Command3(*this, "Command3", Rect{3600, 1560, 1095, 375}) {
    Command2.setCaption("Delete");
    Command2.setTooltip("Delete Current Icon");
    Command3.setCaption("Close");
    Command3.setTooltip("Close Edit Icon");
    // Enter in a box stores the typed name and closes; never Delete.
    Command3.isDefault = true;
    Command1.onClick = [this] { BrowseClick(); };
    Command2.onClick = [this] { DeleteClick(); };
    Command3.onClick = [this] { CloseClick(); };
}

void Form3::LeaveEditMode(Current& cur) {
    desk_.form1.ShowNormalMode();
    // Read afresh: a slot clicked while the open-file dialog was up is the
    // slot clicked last.
    if (StoreSlotState(desk_.platform.files, cur.installDir, std::nullopt, [](SlotState& s) { s.EditMode = 0; }) !=
        StoreOutcome::Stored)
        desk_.sayOnce(*this, CannotSaveMessage(cur.installDir + kSettingsFile));
}

void Form3::openFor(int slot) {
    bool another = loaded() && slot != slot_;
    slot_ = slot;
    if (another) ShowSlot(LocateInstallDir(desk_.platform.files));
    show();
}

void Form3::Load() {
    CentreOnScreen();
    std::string dir = LocateInstallDir(desk_.platform.files);
    PlayFor(desk_, dir, clips::kEditingIcon);
    if (std::optional<Current> cur = ReadCurrent()) LeaveEditMode(*cur);
    ShowSlot(dir);
}

void Form3::BrowseClick() {
    if (std::optional<Current> cur = BrowseIntoSlot()) LeaveEditMode(*cur);
}

void Form3::DeleteClick() {
    std::optional<Current> cur = ReadCurrent();
    if (!cur) return;
    PlayFor(desk_, cur->installDir, clips::kIconDeleted);
    LeaveEditMode(*cur);
    if (!slot_) return;
    const std::string& dir = cur->installDir;
    // The path goes first: once it is gone the slot is empty, whatever
    // becomes of its name.
    if (StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, dir, kPathsFile, slot_, "", std::nullopt) !=
        StoreOutcome::Stored)
        return;
    desk_.form1.slot(slot_).setPicture(ui::Picture::iconFile(dir + kIconFile));
    Text3.setText("");
    StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, dir, kNamesFile, slot_, Text3.text(),
                  std::nullopt);
    desk_.form1.slot(slot_).setTooltip(kEmptyTooltip);
    Text2.setText("");
    Text2.refresh();
    Text3.refresh();
}

void Form3::CloseClick() {
    std::optional<Current> cur = ReadCurrent();
    if (!cur) return unload();
    const std::string& dir = cur->installDir;
    if (slot_) {
        std::optional<SlotTable> paths = ReadTable(dir, kPathsFile);
        if (paths && StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, dir, kNamesFile, slot_,
                                   Text3.text(), std::nullopt) == StoreOutcome::Stored) {
            LeaveEditMode(*cur);
            const std::string& path = (*paths)[slot_];
            if (path.empty() || Text3.text().empty()) {
                Text3.setText(FileNamePart(path));
                Text3.refresh();
            }
            if (StoreSlotLine(desk_.platform.files, desk_.platform.dialogs, *this, dir, kNamesFile, slot_, Text3.text(),
                              std::nullopt) == StoreOutcome::Stored)
                desk_.form1.slot(slot_).setTooltip(
                    Text3.text(), SlotFullName(desk_.platform.files, desk_.platform.codePages, path, Text3.text()));
        }
    } else {
        LeaveEditMode(*cur);
    }
    unload();
}

}  // namespace quarvel
