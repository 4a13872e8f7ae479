#pragma once
// Typing on the slots: the first letters of a program's name take the focus
// to its slot, as a list of files answers typing.

#include <string>

#include "store/DataFiles.h"

namespace quarvel {

class CodePages;
class Desk;
namespace ui {
class Control;
}

// Keys typed within this many seconds of the one before make one text; a
// longer pause begins a new one.
inline constexpr double kTypingPause = 1.0;

class TypeToFind {
public:
    // What `key`, typed at `now` with the focus on slot `from`, finds: the
    // first filled slot after `from` in slot order, round again from slot 1,
    // whose name begins with the text typed so far; a text that grows may
    // stay on `from`, and the same letter again goes on to the next slot
    // with that letter. 0 when none does; -1 for the first byte of a
    // two-byte character, which finds nothing until its second comes.
    int typed(char key, double now, int from, const SlotTable& names, const SlotTable& paths,
              CodePages& codePages);

    const std::string& text() const { return text_; }

private:
    std::string text_;
    double lastKey_ = 0;
    bool typing_ = false;
    std::string halfCharacter_;
};

// The name a filled slot is found by: its stored name, or the file name of
// its program when it has none.
std::string FoundByName(const std::string& name, const std::string& path);

// A character typed with the focus on slot N: the slot it finds, or nullptr
// when the focus stays, after the system's default beep when nothing was
// found. Enter, Space, Backspace, Tab and Esc are keys of their own and
// find nothing.
ui::Control* SlotTyped(Desk& desk, int slot, char key);

}  // namespace quarvel
