#pragma once
// "Add an Icon" and "Edit an Icon": the two dialogs that change one slot.
// Both work on the slot that the last slot click recorded, read afresh from
// settings.dat at every step, whatever their first box shows.

#include <optional>
#include <string>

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

protected:
    // The install directory, settings.dat and the slot it names (0 for none),
    // as they are at this moment.
    struct Current {
        std::string installDir;
        Loaded<SlotState> state;
        int slot;
    };
    Current ReadCurrent();
    void ShowSlot(const Current& cur);
    // "Browse": the chosen program goes into the current slot, stored and
    // drawn; nothing when the user cancels or the table cannot be written.
    std::optional<Current> BrowseIntoSlot();
    void CentreOnScreen();
    Desk& desk_;
};

class Form2 : public SlotDialog {
public:
    explicit Form2(Desk& desk);

    ui::CommandButton Command2;
    ui::Label Label5;  // the hint

    void Load() override;
    void BrowseClick();
    void CloseClick();
};

class Form3 : public SlotDialog {
public:
    explicit Form3(Desk& desk);

    ui::CommandButton Command2, Command3;

    void Load() override;
    void BrowseClick();
    void DeleteClick();
    void CloseClick();

private:
    void LeaveEditMode(Current& cur);
};

}  // namespace quarvel
