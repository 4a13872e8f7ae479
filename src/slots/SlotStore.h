#pragma once
// The one way a slot changes on disk and on the desk. Whatever changes a slot
// (the dialogs, a drop, a move, a program found again) stores it here, so that
// a table that failed to read is never written, a write that fails keeps the
// old file, and what the desk and its dialogs show is what is stored.

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

class Desk;
class Platform;
namespace ui {
class Form;
}

// "PATH cannot be read; the slot was not changed.", and the same for written.
void ReportUnchanged(Platform& platform, const ui::Form& owner, const std::string& path, const char* what);

// Replaces one line of a slot table, read afresh: a table that fails to read
// is never written, since it would come back with every other slot emptied.
// Reported to the user, in a box owned by `owner`, when it cannot be done.
bool StoreSlotLine(Platform& platform, const ui::Form& owner, const std::string& dir, const char* file, int slot,
                   const std::string& text);

// A slot's new program and name; no name keeps the one stored.
struct SlotChange {
    int slot = 0;
    std::string path;
    std::optional<std::string> name;
};

// Stores every change in both tables, or none: the paths first, then the
// names, and the paths put back as they were when the names cannot be
// written. Then the desk shows each changed slot as stored (its program's
// icon and its name, or the empty look), and a slot dialog that shows one of
// them shows the change. False, once reported, when nothing was stored.
bool StoreSlots(Desk& desk, const ui::Form& owner, const std::vector<SlotChange>& changes);

}  // namespace quarvel
