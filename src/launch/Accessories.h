#pragma once
// The six Windows accessories of the desk's buttons and its "&Win Apps" menu.

#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Shell.h"
#include "voice/Voice.h"

namespace quarvel {

class Desk;

// The folders a Windows of this century keeps its accessories in, as the
// system itself names them.
enum class SystemFolder { None, Windows, System, ProgramFiles, LocalAppData };

// One such place: the folder, and the name below it.
struct AccessoryPlace {
    SystemFolder folder = SystemFolder::None;
    const char* name = "";
};

struct Accessory {
    const char* name;  // as the desk names it to the user
    ClipPair clips;
    double blinkHalfPeriod;  // seconds
    const char* path;        // after the drive letter of the desk's own program
    // Where Windows since XP keeps the same program, looked at in turn when
    // `path` is not there.
    AccessoryPlace laterPlaces[2];
    // What lies there checks the desk's drive and reports in a console that
    // stays open until the user closes it.
    bool checksDrive = false;
};

// Note Pad, Word Pad, MS Paint, Calculator, the defragmenter and Scandisk,
// in the order of their buttons Command3 to Command8 and of the menu.
// Windows 11's Paint is an app execution alias in the user's WindowsApps
// folder; Scandisk's successor is chkdsk, read-only without /f.
inline constexpr Accessory kAccessories[] = {
    {"Note Pad", clips::kNotePad, 0.1, ":\\WINDOWS\\NOTEPAD.EXE", {{SystemFolder::Windows, "notepad.exe"}}},
    {"Word Pad",
     clips::kWordPad,
     0.2,
     ":\\Program Files\\Accessories\\WORDPAD.EXE",
     {{SystemFolder::ProgramFiles, "Windows NT\\Accessories\\wordpad.exe"}}},
    {"MS Paint",
     clips::kPaint,
     0.2,
     ":\\Program Files\\Accessories\\MSPAINT.EXE",
     {{SystemFolder::System, "mspaint.exe"}, {SystemFolder::LocalAppData, "Microsoft\\WindowsApps\\mspaint.exe"}}},
    {"Calculator", clips::kCalculator, 0.2, ":\\WINDOWS\\CALC.EXE", {{SystemFolder::System, "calc.exe"}}},
    {"Defragmenter", clips::kDefrag, 0.2, ":\\WINDOWS\\DEFRAG.EXE", {{SystemFolder::System, "dfrgui.exe"}}},
    {"Scandisk", clips::kScandisk, 0.2, ":\\WINDOWS\\SCANDSKW.EXE", {{SystemFolder::System, "chkdsk.exe"}}, true},
};

// Said at once when this Windows has the accessory nowhere, after its name.
inline constexpr const char* kNotInThisWindows = " is not part of this version of Windows.";

// What a click on an accessory starts: the command line, the program that
// a failed start names, and whether it runs in a console of its own.
struct AccessoryStart {
    std::string commandLine;
    std::string program;
    bool ownConsole = false;
};

// Where this Windows has the accessory, asked of the files by full path
// only: its fixed path on the desk's own drive first, then the system's own
// places. Nothing when it is in none of them.
std::optional<AccessoryStart> FindAccessory(Files& files, Shell& shell, const Accessory& accessory);

// The clip, the blink and the pause, then the accessory, maximised.
void LaunchAccessory(Desk& desk, const Accessory& accessory);

}  // namespace quarvel
