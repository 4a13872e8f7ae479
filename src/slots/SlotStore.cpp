#include "slots/SlotStore.h"

#include <functional>

#include "app/Desk.h"
#include "store/DataFiles.h"
#include "voice/Voice.h"

namespace quarvel {

void ReportUnchanged(Platform& platform, const ui::Form& owner, const std::string& path, const char* what) {
    platform.messageBox(owner, path + " cannot be " + what + "; the slot was not changed.", kDeskCaption,
                        MessageBoxKind::OkExclamation);
}

namespace {

// The one write of every slot change: the table read afresh, changed, and
// written whole. `before` gets the table as read, for putting it back.
bool StoreTable(Platform& platform, const ui::Form& owner, const std::string& dir, const char* file,
                const std::function<void(SlotTable&)>& edit, SlotTable* before = nullptr) {
    Loaded<SlotTable> table = ReadSlotTable(platform, dir, file);
    if (!table.writable()) {
        ReportUnchanged(platform, owner, dir + file, "read");
        return false;
    }
    if (before) *before = table.value;
    edit(table.value);
    if (WriteSlotTable(platform, dir, file, table.value)) return true;
    ReportUnchanged(platform, owner, dir + file, "written");
    return false;
}

}  // namespace

bool StoreSlotLine(Platform& platform, const ui::Form& owner, const std::string& dir, const char* file, int slot,
                   const std::string& text) {
    return StoreTable(platform, owner, dir, file, [&](SlotTable& t) { t[slot] = text; });
}

bool StoreSlots(Desk& desk, const ui::Form& owner, const std::vector<SlotChange>& changes) {
    Platform& platform = desk.platform;
    std::string dir = LocateInstallDir(platform);
    // Neither table is written while the other cannot be read.
    if (!ReadSlotTable(platform, dir, kNamesFile).writable()) {
        ReportUnchanged(platform, owner, dir + kNamesFile, "read");
        return false;
    }
    std::vector<SlotChange> valid;
    for (const SlotChange& c : changes)
        if (c.slot >= 1 && c.slot <= kSlotCount) valid.push_back(c);
    SlotTable oldPaths;
    if (!StoreTable(platform, owner, dir, kPathsFile,
                    [&](SlotTable& t) {
                        for (const SlotChange& c : valid) t[c.slot] = c.path;
                    },
                    &oldPaths))
        return false;
    SlotTable names;
    bool named = StoreTable(platform, owner, dir, kNamesFile, [&](SlotTable& t) {
        for (const SlotChange& c : valid)
            if (c.name) t[c.slot] = *c.name;
        names = t;
    });
    if (!named) {
        // New paths under the old names would start one program under another's name.
        WriteSlotTable(platform, dir, kPathsFile, oldPaths);
        return false;
    }
    for (const SlotChange& c : valid) {
        const std::string& name = names[c.slot];
        ui::PictureBox& box = desk.form1.slot(c.slot);
        if (c.path.empty())
            box.setPicture(ui::Picture::iconFile(dir + kIconFile));
        else
            desk.form1.DrawSlotIcon(c.slot, c.path);
        // As the desk shows it at start-up; the tooltip is the slot's name
        // for a screen reader too.
        box.setTooltip(name.empty() ? kEmptyTooltip : name);
        desk.form2.SlotChanged(c.slot, c.path, name);
        desk.form3.SlotChanged(c.slot, c.path, name);
    }
    return true;
}

}  // namespace quarvel
