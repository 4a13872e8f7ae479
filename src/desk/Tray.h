#pragma once
// The desk's one tray icon: the record handed to the shell, and what the
// shell's notifications mean.

#include <array>
#include <cstdint>
#include <string>

namespace quarvel {

inline constexpr const char* kTrayTip = " Right Click For Menu - Left For Maximize ";

// The tray sends its mouse notifications as a message of the desk's own, so
// that ordinary mouse movement over the desk is never taken for one
// (0x8000 is WM_APP).
inline constexpr std::uint32_t kTrayCallbackMessage = 0x8000 + 1;
inline constexpr std::uint32_t kTrayIconId = 1;
// A message, an icon and a tip.
inline constexpr std::uint32_t kTrayFlags = 1 | 2 | 4;

// The first-version record's 64-byte tip: the text, one NUL, then blanks
// to the end of the field.
std::array<char, 64> TrayTipField();

enum class TrayAction { None, ShowAndPlace, Show, Menu };

// What a tray notification asks for, by the mouse message it carries.
TrayAction DecodeTrayNotification(std::uint32_t mouseMessage);

}  // namespace quarvel
