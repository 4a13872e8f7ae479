#pragma once

namespace quarvel {

class Desk;

inline constexpr const char* kProgramGoneMessage = "This Program no longer exists.";

// A click on slot N: starts its program, or opens "Add an Icon" for an empty
// slot, or "Edit an Icon" in edit mode.
void SlotClick(Desk& desk, int slot);

// "Edit Quar-vel Icon": the next click on a filled slot edits it.
void EditModeClick(Desk& desk);

}  // namespace quarvel
