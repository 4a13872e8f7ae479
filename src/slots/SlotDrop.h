#pragma once
// Programs dropped onto a slot from another program, and slots moved by
// dragging them in edit mode.

#include <string>
#include <vector>

#include "slots/ProgramFiles.h"

namespace quarvel {

class Desk;
namespace ui {
class Control;
enum class NavigationKey;
}

// "Replace NAME with NEW?"
std::string ReplaceQuestion(const std::string& name, const std::string& newName);
// What the user is told of the files a drop could not take.
std::string NotTakenMessage(const std::vector<NotAProgram>& refused);
// What the user is told of the programs that found no empty slot.
std::string NoEmptySlotMessage(int from, const std::vector<SlotProgram>& left);

// Files dropped onto slot N, in normal mode and in edit mode alike. One
// program fills the slot, after a question when the slot holds one already;
// several fill the empty slots from N on, in slot order. What is no program
// changes nothing, and is named in one message; so are the programs left
// without an empty slot.
void DropOntoSlot(Desk& desk, int slot, const std::vector<std::string>& files);

// Whether a press on slot N may begin moving it: in edit mode, a filled slot.
bool SlotMayMove(Desk& desk, int slot);
// Slot N dragged and let go over `target`: onto another slot, the two change
// places, names and all; anywhere else, nothing changes. True when they did.
bool MoveSlot(Desk& desk, int slot, ui::Control* target);

// Ctrl with an arrow on slot N: in edit mode a filled slot changes places
// with its neighbour that way, the one the arrow alone would go to, as if
// dragged onto it. The slot it went to; 0 when nothing moved.
int MoveSlotByKey(Desk& desk, int slot, ui::NavigationKey key);

}  // namespace quarvel
