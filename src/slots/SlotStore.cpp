/*
 * Reads, compares and rewrites the slot tables and the slot state on disk. Each store reads the
 * file afresh and, when the caller hands in what it saw earlier, compares that with the disk, so
 * that a change made in between wins and the result is Superseded, without a message. StoreSlots
 * writes the paths, then the names, and only then brings the desk and both dialogs into line.
 * Table failures are reported here before Failed is returned; StoreSlotState leaves the telling to
 * its caller.
 */
#include "slots/SlotStore.h"

#include "app/Desk.h"
#include "slots/SlotNames.h"
#include "store/DataFiles.h"
#include "voice/Voice.h"

namespace quarvel {

// The word in what completes the sentence: "read" gives "cannot be read; the slot was not
// changed." Call it only where the slot really stands as it was.
void ReportUnchanged(Dialogs& dialogs, const ui::Form& owner, const std::string& path, const char* what) {
    dialogs.messageBox(owner, path + " cannot be " + what + "; the slot was not changed.", kDeskCaption,
                       MessageBoxKind::OkExclamation);
}

namespace {

// Both tables as they stand, or nothing, once reported: neither is written
// while the other cannot be read.
struct Tables {
    SlotTable paths, names;
};

// Stops at the first table that fails, names before paths, so the user gets one message even when
// neither can be read.
std::optional<Tables> ReadTables(Files& files, Dialogs& dialogs, const ui::Form& owner, const std::string& dir) {
    Loaded<SlotTable> names = ReadSlotTable(files, dir, kNamesFile);
    if (!names.writable()) {
        ReportUnchanged(dialogs, owner, dir + kNamesFile, "read");
        return std::nullopt;
    }
    Loaded<SlotTable> paths = ReadSlotTable(files, dir, kPathsFile);
    if (!paths.writable()) {
        ReportUnchanged(dialogs, owner, dir + kPathsFile, "read");
        return std::nullopt;
    }
    return Tables{paths.value, names.value};
}

// Indexes without a range check: the caller vouches for the slot number.
SlotHeld Held(const Tables& t, int slot) { return {t.paths[slot], t.names[slot]}; }

std::string Holds(const std::string& text, const char* nothing) { return text.empty() ? nothing : text; }

}  // namespace

// Nothing means the user has been told already, so a caller can simply return.
std::optional<SlotHeld> ReadSlotHeld(Files& files, Dialogs& dialogs, const ui::Form& owner, const std::string& dir,
                                     int slot) {
    std::optional<Tables> tables = ReadTables(files, dialogs, owner, dir);
    if (!tables) return std::nullopt;
    return Held(*tables, slot);
}

// With read given, a change to either the path or the name since then supersedes the store, though
// only one file is written. Without it the line is overwritten whatever it holds, and the other
// table need not be readable.
StoreOutcome StoreSlotLine(Files& files, Dialogs& dialogs, const ui::Form& owner, const std::string& dir,
                           const char* file, int slot, const std::string& text, const std::optional<SlotHeld>& read) {
    SlotTable table;
    if (read) {
        std::optional<Tables> tables = ReadTables(files, dialogs, owner, dir);
        if (!tables) return StoreOutcome::Failed;
        if (Held(*tables, slot) != *read) return StoreOutcome::Superseded;
        // Compared as text, since comparing two char pointers would compare addresses. Any file
        // other than the names table selects the paths.
        table = std::string(file) == kNamesFile ? tables->names : tables->paths;
    } else {
        Loaded<SlotTable> loaded = ReadSlotTable(files, dir, file);
        if (!loaded.writable()) {
            ReportUnchanged(dialogs, owner, dir + file, "read");
            return StoreOutcome::Failed;
        }
        table = loaded.value;
    }
    table[slot] = text;
    if (WriteSlotTable(files, dir, file, table)) return StoreOutcome::Stored;
    ReportUnchanged(dialogs, owner, dir + file, "written");
    return StoreOutcome::Failed;
}

std::string TablesDisagreeMessage(const std::string& dir, const std::vector<std::pair<int, SlotHeld>>& slots) {
    std::string paths = dir + kPathsFile, names = dir + kNamesFile;
    std::string text = names + " cannot be written, and " + paths +
                       " could not be put back as it was: the two slot tables now disagree.";
    for (const auto& [slot, held] : slots)
        text += "\r\nSlot " + std::to_string(slot) + ": " + paths + " holds " + Holds(held.path, "no program") +
                ", " + names + " holds " + Holds(held.name, "no name") + ".";
    return text + "\r\nSet the slot again once the disk takes changes.";
}

// Swapping A in slot 2 with B in slot 5 arrives as two changes: 2 takes B having read A, 5 takes A
// having read B. Both are checked against the disk before either line is edited.
StoreOutcome StoreSlots(Desk& desk, const ui::Form& owner, const std::vector<SlotChange>& changes) {
    const Platform& platform = desk.platform;
    std::string dir = LocateInstallDir(platform.files);
    std::optional<Tables> tables = ReadTables(platform.files, platform.dialogs, owner, dir);
    if (!tables) return StoreOutcome::Failed;
    std::vector<SlotChange> valid;
    // Numbers outside 1 to kSlotCount are dropped here, before anything indexes the tables with
    // them.
    for (const SlotChange& c : changes)
        if (c.slot >= 1 && c.slot <= kSlotCount) valid.push_back(c);
    // All or nothing: the two halves of a move stand together.
    for (const SlotChange& c : valid)
        if (Held(*tables, c.slot) != c.read) return StoreOutcome::Superseded;

    // Copied before the edits: the old paths serve to undo the first write, the old names to show
    // what stands if the second fails.
    const SlotTable oldPaths = tables->paths, oldNames = tables->names;
    for (const SlotChange& c : valid) {
        tables->paths[c.slot] = c.path;
        // A change without a name keeps the stored one; an empty name, by contrast, clears it.
        if (c.name) tables->names[c.slot] = *c.name;
    }
    if (!WriteSlotTable(platform.files, dir, kPathsFile, tables->paths)) {
        ReportUnchanged(platform.dialogs, owner, dir + kPathsFile, "written");
        return StoreOutcome::Failed;
    }
    bool named = WriteSlotTable(platform.files, dir, kNamesFile, tables->names);
    // New paths under the old names would start one program under another's
    // name: put back, and only then is the user told, so that nothing
    // clicked while the box is up finds the tables apart.
    if (!named && WriteSlotTable(platform.files, dir, kPathsFile, oldPaths)) {
        ReportUnchanged(platform.dialogs, owner, dir + kNamesFile, "written");
        return StoreOutcome::Failed;
    }
    const SlotTable& names = named ? tables->names : oldNames;
    for (const SlotChange& c : valid) {
        const std::string& name = names[c.slot];
        ui::PictureBox& box = desk.form1.slot(c.slot);
        if (c.path.empty())
            box.setPicture(ui::Picture::iconFile(dir + kIconFile));
        else
            desk.form1.DrawSlotIcon(c.slot, c.path);
        // As the desk shows it at start-up; the tooltip is the slot's name
        // for a screen reader too.
        box.setTooltip(name.empty() ? kEmptyTooltip : name,
                       SlotFullName(platform.files, platform.codePages, c.path, name));
        desk.form2.SlotChanged(c.slot, c.path, name);
        desk.form3.SlotChanged(c.slot, c.path, name);
    }
    if (named) return StoreOutcome::Stored;
    // The slots now start their new programs under their old names, and the
    // desk shows just that; the user is told which file holds what.
    std::vector<std::pair<int, SlotHeld>> now;
    // Pairs the new path with the old name, as the two files now hold them.
    for (const SlotChange& c : valid) now.push_back({c.slot, {c.path, names[c.slot]}});
    platform.dialogs.messageBox(owner, TablesDisagreeMessage(dir, now), kDeskCaption, MessageBoxKind::OkExclamation);
    return StoreOutcome::Failed;
}

// Without editModeRead the mode is not compared. The edit is applied to the state just read, so
// fields it leaves alone keep what others stored meanwhile.
StoreOutcome StoreSlotState(Files& files, const std::string& dir, std::optional<double> editModeRead,
                            const std::function<void(SlotState&)>& edit) {
    Loaded<SlotState> state = ReadSlotState(files, dir);
    if (!state.writable()) return StoreOutcome::Failed;
    // Compared as set or not set, so two different values that both count as set do not supersede.
    if (editModeRead && IsSet(state.value.EditMode) != IsSet(*editModeRead)) return StoreOutcome::Superseded;
    edit(state.value);
    return WriteSlotState(files, dir, state.value) ? StoreOutcome::Stored : StoreOutcome::Failed;
}

}  // namespace quarvel
