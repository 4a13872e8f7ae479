#pragma once
// The one way a slot changes on disk and on the desk. Whatever changes a slot
// (the dialogs, a drop, a move, a program found again) stores it here, so that
// a table that failed to read is never written, a write that fails keeps the
// old file, and what the desk and its dialogs show is what is stored.
//
// Handlers wait with window messages handled (a question, an open-file
// dialog, the look for a moved program), and another handler may change the
// same slot meanwhile. So every change says what the handler read of the slot
// before it decided, and is stored only while the slot, read afresh for the
// write, still holds exactly that; otherwise it is dropped without a word,
// since the user has just made the newer change themselves.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel {

class Dialogs;
class Files;

class Desk;
struct SlotState;
namespace ui {
class Form;
}

// "PATH cannot be read; the slot was not changed.", and the same for written.
void ReportUnchanged(Dialogs& dialogs, const ui::Form& owner, const std::string& path, const char* what);

// What one slot holds: its program's path and its name.
struct SlotHeld {
    std::string path, name;
    bool operator==(const SlotHeld&) const = default;
};

enum class StoreOutcome {
    Stored,
    // The slot (or the setting) holds something else than the handler read:
    // nothing was written and nothing said.
    Superseded,
    // Reported to the user.
    Failed,
};

// What slot N holds now; nothing, once reported in a box owned by `owner`,
// when a table cannot be read.
std::optional<SlotHeld> ReadSlotHeld(Files& files, Dialogs& dialogs, const ui::Form& owner, const std::string& dir,
                                     int slot);

// Replaces one line of a slot table, read afresh: a table that fails to read
// is never written, since it would come back with every other slot emptied.
// With `read`, only while the slot still holds it. Failures are reported in a
// box owned by `owner`.
StoreOutcome StoreSlotLine(Files& files, Dialogs& dialogs, const ui::Form& owner, const std::string& dir,
                           const char* file, int slot, const std::string& text, const std::optional<SlotHeld>& read);

// A slot's new program and name; no name keeps the one stored. `read` is
// what the handler found in the slot when it decided on the change.
struct SlotChange {
    int slot = 0;
    std::string path;
    std::optional<std::string> name;
    SlotHeld read;
};

// Stores every change in both tables, or none: none when any of the slots
// no longer holds what its change read. The paths go first, then the names,
// and the paths are put back as they were when the names cannot be written;
// the user is told after that, and told which file holds what when even
// that fails. Then the desk shows each changed slot as stored (its program's
// icon and its name, or the empty look), and a slot dialog that shows one of
// them shows the change.
StoreOutcome StoreSlots(Desk& desk, const ui::Form& owner, const std::vector<SlotChange>& changes);

// "C:\…\iprog.dat cannot be written, and C:\…\ipath.dat could not be put
// back as it was…": what each table holds now for each slot of a change
// that was only half stored.
std::string TablesDisagreeMessage(const std::string& dir, const std::vector<std::pair<int, SlotHeld>>& slots);

// settings.dat read afresh, changed by `edit` and written whole. With
// `editModeRead`, the EditMode the handler went by before it waited, only
// while the file still holds that mode. Failed is left to the caller to say.
StoreOutcome StoreSlotState(Files& files, const std::string& dir, std::optional<double> editModeRead,
                            const std::function<void(SlotState&)>& edit);

}  // namespace quarvel
