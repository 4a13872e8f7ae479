#pragma once

#include <string>

namespace quarvel {

class Form1;
class Platform;

// Draws the shell icon of a program file into slot N, over the slot's
// background colour. A file the shell finds no icon for leaves a plain box.
void DrawSlotIcon(Form1& desk, Platform& platform, int slot, const std::string& path);

}  // namespace quarvel
