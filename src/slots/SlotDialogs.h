#pragma once
// "Add an Icon" and "Edit an Icon": the two dialogs that change one slot.
// Each acts on the slot it shows: the one it was opened or last brought
// forward for, whatever was clicked since and whatever is typed into its
// first box.

#include <optional>
#include <string>

#include "slots/SlotStore.h"
#include "store/DataFiles.h"
#include "ui/Ui.h"

namespace quarvel {

class Desk;

inline constexpr const char* kExeFilterName = "Applications (*.exe)";
inline constexpr const char* kExeFilterPattern = "*.exe";

// The controls the two dialogs share, at the same places.
class SlotDialog : public ui::Form {
public:
    SlotDialog(Desk& desk, const char* name, const char* caption);

    ui::Label Label1, Label2;
    ui::TextBox Text1;
    ui::Label Label3;
    ui::TextBox Text2;
    ui::CommandButton Command1;
    ui::Label Label4;
    ui::TextBox Text3;

    // The slot the dialog shows and acts on; 0 before it is opened.
    int slot() const { return slot_; }
    // A slot was changed from outside the dialog (a drop, a move): shown
    // when it is the dialog's own, so that nothing the dialog stores
    // afterwards goes back on the change.
    void SlotChanged(int slot, const std::string& path, const std::string& name);

protected:
    // The install directory and settings.dat as they are at this moment;
    // nothing, once reported, when settings.dat cannot be read.
    struct Current {
        std::string installDir;
        Loaded<SlotState> state;
    };
    std::optional<Current> ReadCurrent();
    // One slot table, or nothing, once reported, when it cannot be read.
    std::optional<SlotTable> ReadTable(const std::string& dir, const char* file);
    // Fills the three boxes with the slot's number, path and name.
    void ShowSlot(const std::string& dir);
    // "Browse": the chosen program goes into the dialog's slot, stored and
    // drawn; nothing when the user cancels or the table cannot be written.
    std::optional<Current> BrowseIntoSlot();
    void CentreOnScreen();
    Desk& desk_;
    int slot_ = 0;
    // What the last "Browse" of this opening stored, in which slot.
    struct Browsed {
        int slot;
        SlotHeld held;
    };
    std::optional<Browsed> browsed_;
};

class Form2 : public SlotDialog {
public:
    explicit Form2(Desk& desk);

    ui::CommandButton Command2;
    ui::Label Label5;  // the hint

    // Opens the dialog for an empty slot, or brings it forward with that
    // slot's number.
    void openFor(int slot);
    void Load() override;
    void BrowseClick();
    void CloseClick();
};

class Form3 : public SlotDialog {
public:
    explicit Form3(Desk& desk);

    ui::CommandButton Command2, Command3;

    // Opens the dialog for a filled slot, or brings it forward showing that slot.
    void openFor(int slot);
    void Load() override;
    void BrowseClick();
    void DeleteClick();
    void CloseClick();

private:
    void LeaveEditMode(Current& cur);
};

}  // namespace quarvel
