#include "desk/Tray.h"

#include <cstring>

namespace quarvel {

std::array<char, 64> TrayTipField() {
    std::array<char, 64> tip;
    tip.fill(' ');
    size_t n = std::strlen(kTrayTip);
    std::memcpy(tip.data(), kTrayTip, n);
    tip[n] = '\0';
    return tip;
}

TrayAction DecodeTrayNotification(std::uint32_t mouseMessage) {
    switch (mouseMessage) {
        case 0x0202: return TrayAction::ShowAndPlace;  // left button released
        case 0x0203: return TrayAction::Show;          // left double click
        case 0x0205: return TrayAction::Menu;          // right button released
        default: return TrayAction::None;
    }
}

}  // namespace quarvel
