#include "slots/SlotDialogs.h"

#include "store/DataFiles.h"
#include "app/Desk.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

using ui::Rect;

constexpr ui::Color kBlue = 0x00FF0000;
constexpr ui::Color kRed = 0x000000FF;

void Caption(ui::Label& l, const char* text) { l.setCaption(text); }

// Replaces one line of a slot table. A table that failed to read is never
// written: it would come back with every other slot emptied.
bool StoreLine(Platform& platform, const std::string& dir, const char* file, int slot,
               const std::string& text) {
    Loaded<SlotTable> table = ReadSlotTable(platform, dir, file);
    if (!table.writable()) return false;
    table.value[slot] = text;
    return WriteSlotTable(platform, dir, file, table.value);
}

void PlayFor(Desk& desk, const std::string& dir, ClipPair pair) {
    Voice(desk.platform, dir, ReadCoreSettings(desk.platform, dir).value).PlayVoice(pair);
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

SlotDialog::Current SlotDialog::ReadCurrent() {
    std::string dir = LocateInstallDir(desk_.platform);
    Loaded<SlotState> state = ReadSlotState(desk_.platform, dir);
    int slot = state.value.currentSlot();
    return {dir, state, slot};
}

void SlotDialog::ShowSlot(const Current& cur) {
    SlotTable paths = ReadSlotTable(desk_.platform, cur.installDir, kPathsFile).value;
    SlotTable names = ReadSlotTable(desk_.platform, cur.installDir, kNamesFile).value;
    Text1.setText(cur.slot ? std::to_string(cur.slot) : "");
    Text1.refresh();
    Text2.setText(cur.slot ? paths[cur.slot] : "");
    Text2.refresh();
    Text3.setText(cur.slot ? names[cur.slot] : "");
    Text3.refresh();
}

std::optional<SlotDialog::Current> SlotDialog::BrowseIntoSlot() {
    Current cur = ReadCurrent();
    if (!cur.slot) return std::nullopt;
    std::optional<std::string> chosen = desk_.platform.openFileDialog(kExeFilterName, kExeFilterPattern);
    if (!chosen || chosen->empty()) return std::nullopt;
    // Stored first, shown after: a slot table that cannot be written leaves
    // the slot as it was, instead of showing an icon that is not kept.
    if (!StoreLine(desk_.platform, cur.installDir, kPathsFile, cur.slot, *chosen)) return std::nullopt;
    Text2.setText(*chosen);
    Text2.refresh();
    desk_.form1.DrawSlotIcon(cur.slot, *chosen);
    return cur;
}

void SlotDialog::CentreOnScreen() {
    centre(desk_.platform.screenWidthTwips(), desk_.platform.screenHeightTwips());
}

Form2::Form2(Desk& desk)
    : SlotDialog(desk, "Form2", "Add an Icon"),
      Command2(*this, "Command2", Rect{2760, 1560, 1095, 375}),
      Label5(*this, "Label5", Rect{4200, 1680, 2295, 495}) {
    Command2.setCaption("Close");
    Command2.setTooltip("Close Add Icon");
    Label5.foreColor = kRed;
    Label5.setCaption("Hint: Hold mouse over icons to view their Program Name.");
    Command1.onClick = [this] { BrowseClick(); };
    Command2.onClick = [this] { CloseClick(); };
}

void Form2::Load() {
    CentreOnScreen();
    Current cur = ReadCurrent();
    PlayFor(desk_, cur.installDir, clips::kAddingIcon);
    ShowSlot(cur);
}

void Form2::BrowseClick() { BrowseIntoSlot(); }

void Form2::CloseClick() {
    Current cur = ReadCurrent();
    if (cur.slot) {
        SlotTable paths = ReadSlotTable(desk_.platform, cur.installDir, kPathsFile).value;
        Text3.setText(FileNamePart(paths[cur.slot]));
        Text3.refresh();
        std::string name = Text3.text();
        bool stored = StoreLine(desk_.platform, cur.installDir, kNamesFile, cur.slot, name);
        if (stored && !name.empty()) PlayFor(desk_, cur.installDir, clips::kIconAdded);
        if (stored) desk_.form1.slot(cur.slot).setTooltip(name);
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
    Command1.onClick = [this] { BrowseClick(); };
    Command2.onClick = [this] { DeleteClick(); };
    Command3.onClick = [this] { CloseClick(); };
}

void Form3::LeaveEditMode(Current& cur) {
    cur.state.value.EditMode = 0;
    desk_.form1.ShowNormalMode();
    if (cur.state.writable()) WriteSlotState(desk_.platform, cur.installDir, cur.state.value);
}

void Form3::Load() {
    CentreOnScreen();
    Current cur = ReadCurrent();
    PlayFor(desk_, cur.installDir, clips::kEditingIcon);
    LeaveEditMode(cur);
    ShowSlot(cur);
}

void Form3::BrowseClick() {
    if (std::optional<Current> cur = BrowseIntoSlot()) LeaveEditMode(*cur);
}

void Form3::DeleteClick() {
    Current cur = ReadCurrent();
    PlayFor(desk_, cur.installDir, clips::kIconDeleted);
    LeaveEditMode(cur);
    if (!cur.slot) return;
    const std::string& dir = cur.installDir;
    int slot = cur.slot;
    // The path goes first: once it is gone the slot is empty, whatever
    // becomes of its name.
    if (!StoreLine(desk_.platform, dir, kPathsFile, slot, "")) return;
    desk_.form1.slot(slot).setPicture(ui::Picture::iconFile(dir + kIconFile));
    Text3.setText("");
    StoreLine(desk_.platform, dir, kNamesFile, slot, Text3.text());
    desk_.form1.slot(slot).setTooltip(kEmptyTooltip);
    Text2.setText("");
    Text2.refresh();
    Text3.refresh();
}

void Form3::CloseClick() {
    Current cur = ReadCurrent();
    if (cur.slot) {
        StoreLine(desk_.platform, cur.installDir, kNamesFile, cur.slot, Text3.text());
        LeaveEditMode(cur);
        SlotTable paths = ReadSlotTable(desk_.platform, cur.installDir, kPathsFile).value;
        const std::string& path = paths[cur.slot];
        if (path.empty() || Text3.text().empty()) {
            Text3.setText(FileNamePart(path));
            Text3.refresh();
        }
        if (StoreLine(desk_.platform, cur.installDir, kNamesFile, cur.slot, Text3.text()))
            desk_.form1.slot(cur.slot).setTooltip(Text3.text());
    } else {
        LeaveEditMode(cur);
    }
    unload();
}

}  // namespace quarvel
