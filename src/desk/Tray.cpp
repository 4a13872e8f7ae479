#include "desk/Tray.h"

#include <cstring>

namespace quarvel {

namespace {

void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::array<char, 64> TrayTipField() {
    std::array<char, 64> tip;
    tip.fill(' ');
    size_t n = std::strlen(kTrayTip);
    std::memcpy(tip.data(), kTrayTip, n);
    tip[n] = '\0';
    return tip;
}

std::array<std::uint8_t, 88> TrayRecordBytes(std::uint32_t window, std::uint32_t icon) {
    std::array<std::uint8_t, 88> r{};
    Put32(&r[0], 88);
    Put32(&r[4], window);
    Put32(&r[8], kTrayIconId);
    Put32(&r[12], kTrayFlags);
    Put32(&r[16], kTrayCallbackMessage);
    Put32(&r[20], icon);
    std::array<char, 64> tip = TrayTipField();
    std::memcpy(&r[24], tip.data(), tip.size());
    return r;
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
