#pragma once
// The six Windows accessories of the desk's buttons and its "&Win Apps" menu.

#include "voice/Voice.h"

namespace quarvel {

class Desk;

struct Accessory {
    const char* name;
    ClipPair clips;
    double blinkHalfPeriod;  // seconds
    const char* path;        // after the drive letter of the desk's own program
};

// Note Pad, Word Pad, MS Paint, Calculator, the defragmenter and Scandisk,
// in the order of their buttons Command3 to Command8 and of the menu.
inline constexpr Accessory kAccessories[] = {
    {"Note Pad", clips::kNotePad, 0.1, ":\\WINDOWS\\NOTEPAD.EXE"},
    {"Word Pad", clips::kWordPad, 0.2, ":\\Program Files\\Accessories\\WORDPAD.EXE"},
    {"MS Paint", clips::kPaint, 0.2, ":\\Program Files\\Accessories\\MSPAINT.EXE"},
    {"Calculator", clips::kCalculator, 0.2, ":\\WINDOWS\\CALC.EXE"},
    {"Defrag", clips::kDefrag, 0.2, ":\\WINDOWS\\DEFRAG.EXE"},
    {"Scandisk", clips::kScandisk, 0.2, ":\\WINDOWS\\SCANDSKW.EXE"},
};

// The clip, the blink and the pause, then the accessory, maximised.
void LaunchAccessory(Desk& desk, const Accessory& accessory);

}  // namespace quarvel
