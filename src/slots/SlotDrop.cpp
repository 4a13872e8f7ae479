#include "slots/SlotDrop.h"

#include <cstddef>
#include <optional>
#include <variant>

#include "app/Desk.h"
#include "slots/ProgramFiles.h"
#include "slots/SlotStore.h"
#include "store/DataFiles.h"
#include "voice/Voice.h"

namespace quarvel {

namespace {

// The name the user knows a filled slot by: its stored name, or the file
// name of its program when it has none.
std::string ShownName(const std::string& name, const std::string& path) {
    return name.empty() ? FileNamePart(path) : name;
}

}  // namespace

std::string ReplaceQuestion(const std::string& name, const std::string& newName) {
    return "Replace " + name + " with " + newName + "?";
}

std::string NotTakenMessage(const std::vector<NotAProgram>& refused) {
    std::string text = "Only programs (.exe, .com) and shortcuts to programs can go into a slot. ";
    text += refused.size() == 1 ? "This was not taken, and nothing was changed for it:"
                                : "These were not taken, and nothing was changed for them:";
    for (const NotAProgram& r : refused) text += "\r\n" + r.file + ": " + r.why + ".";
    return text;
}

std::string NoEmptySlotMessage(int from, const std::vector<SlotProgram>& left) {
    std::string text = "No empty slot was left from slot " + std::to_string(from) + " on for:";
    for (const SlotProgram& p : left) text += "\r\n" + p.name + " (" + p.path + ")";
    return text;
}

void DropOntoSlot(Desk& desk, int slot, const std::vector<std::string>& files) {
    if (slot < 1 || slot > kSlotCount || files.empty()) return;
    const Platform& platform = desk.platform;
    std::vector<SlotProgram> programs;
    // The shortcut each program came by, empty for a program file: the slot
    // holds a copy of it, which keeps its arguments and working folder.
    std::vector<std::string> shortcuts;
    std::vector<NotAProgram> refused;
    for (const std::string& file : files) {
        auto what = ProgramFor(platform.files, platform.shell, file);
        if (auto* program = std::get_if<SlotProgram>(&what)) {
            programs.push_back(*program);
            shortcuts.push_back(IsShortcutName(file) ? file : std::string());
            // A shortcut named beyond the code page comes by its short path:
            // the slot takes what the code page holds of its own name.
            if (!shortcuts.back().empty())
                if (std::string full = platform.files.fullFileName(file); !full.empty())
                    programs.back().name = platform.codePages.utf8ToAnsi(ShortcutName(full));
        } else
            refused.push_back(std::get<NotAProgram>(what));
    }
    if (!refused.empty())
        platform.dialogs.messageBox(desk.form1, NotTakenMessage(refused), kDeskCaption, MessageBoxKind::OkExclamation);
    if (programs.empty()) return;

    std::string dir = LocateInstallDir(platform.files);
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, dir, kPathsFile);
    if (!paths.writable()) return ReportUnchanged(platform.dialogs, desk.form1, dir + kPathsFile, "read");
    SlotTable names = ReadSlotTable(platform.files, dir, kNamesFile).value;
    std::vector<SlotChange> changes;
    std::vector<SlotProgram> left;
    // The path a slot is to hold for the i-th program. Each copy is written
    // before the slot line that names it; one that cannot be made is said,
    // and its slot stays as it was.
    auto pathFor = [&](size_t i) -> std::optional<std::string> {
        if (shortcuts[i].empty()) return programs[i].path;
        KeptShortcut kept = KeepShortcut(platform.files, dir, shortcuts[i], platform.files.fullFileName(shortcuts[i]));
        if (!kept.copy) ReportUnchanged(platform.dialogs, desk.form1, kept.failedFile, kept.failed);
        return kept.copy;
    };
    if (programs.size() == 1) {
        SlotHeld read{paths.value[slot], names[slot]};
        // The question waits for the user, with the desk's clicks, moves and
        // drops going on: Yes replaces only the program it named.
        if (!read.path.empty()) {
            std::string question = ReplaceQuestion(ShownName(read.name, read.path), programs[0].name);
            if (!platform.dialogs.askYesNo(desk.form1, question, kDeskCaption)) return;
        }
        std::optional<std::string> path = pathFor(0);
        if (!path) return;
        changes.push_back({slot, *path, programs[0].name, read});
    } else {
        size_t next = 0;
        for (int n = slot; n <= kSlotCount && next < programs.size(); ++n)
            if (paths.value[n].empty()) {
                // A program whose copy failed was said; the slot goes to the next.
                while (next < programs.size()) {
                    std::optional<std::string> path = pathFor(next);
                    ++next;
                    if (!path) continue;
                    changes.push_back({n, *path, programs[next - 1].name, {paths.value[n], names[n]}});
                    break;
                }
            }
        left.assign(programs.begin() + static_cast<std::ptrdiff_t>(next), programs.end());
    }
    desk.form1.SlotUsed(slot);
    if (!changes.empty() && StoreSlots(desk, desk.form1, changes) == StoreOutcome::Stored) {
        Voice(platform, dir, ReadCoreSettings(platform.files, dir).value).PlayVoice(clips::kIconAdded);
    }
    if (!left.empty())
        platform.dialogs.messageBox(desk.form1, NoEmptySlotMessage(slot, left), kDeskCaption,
                                    MessageBoxKind::OkExclamation);
}

bool SlotMayMove(Desk& desk, int slot) {
    const Platform& platform = desk.platform;
    std::string dir = ProgramInstallDir(platform.files);
    Loaded<SlotState> state = ReadSlotState(platform.files, dir);
    if (!state.writable() || !IsSet(state.value.EditMode)) return false;
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, dir, kPathsFile);
    return paths.writable() && !paths.value[slot].empty();
}

bool MoveSlot(Desk& desk, int slot, ui::Control* target) {
    int to = desk.form1.slotNumberOf(target);
    if (to == 0 || to == slot) return false;
    const Platform& platform = desk.platform;
    std::string dir = LocateInstallDir(platform.files);
    Loaded<SlotTable> paths = ReadSlotTable(platform.files, dir, kPathsFile);
    Loaded<SlotTable> names = ReadSlotTable(platform.files, dir, kNamesFile);
    if (!paths.writable() || !names.writable()) {
        ReportUnchanged(platform.dialogs, desk.form1, dir + (paths.writable() ? kNamesFile : kPathsFile), "read");
        return false;
    }
    SlotHeld from{paths.value[slot], names.value[slot]}, onto{paths.value[to], names.value[to]};
    StoreOutcome stored =
        StoreSlots(desk, desk.form1, {{slot, onto.path, onto.name, from}, {to, from.path, from.name, onto}});
    desk.form1.SlotUsed(to);
    return stored == StoreOutcome::Stored;
}

int MoveSlotByKey(Desk& desk, int slot, ui::NavigationKey key) {
    int to = SlotTowards(slot, key);
    if (to == 0 || !SlotMayMove(desk, slot)) return 0;
    return MoveSlot(desk, slot, &desk.form1.slot(to)) ? to : 0;
}

}  // namespace quarvel
