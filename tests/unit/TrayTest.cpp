// The tray record as the shell reads it, and the notifications it sends back.

#include <gtest/gtest.h>

#include <cstring>

#include "desk/Tray.h"

namespace quarvel {
namespace {

TEST(TrayRecord, TheTipFillsItsFieldAndTheCallbackIsTheDesksOwn) {
    std::array<char, 64> field = TrayTipField();
    std::string tip(field.data(), field.size());
    EXPECT_EQ(tip, std::string(" Right Click For Menu - Left For Maximize ") + '\0' + std::string(21, ' '));
    // A message of the desk's own, never the window's mouse-move message.
    EXPECT_NE(kTrayCallbackMessage, 0x0200u);
    EXPECT_GE(kTrayCallbackMessage, 0x8000u);
}

TEST(TrayRecord, DecodesTheMouseMessages) {
    struct Case {
        std::uint32_t message;
        TrayAction action;
    } cases[] = {
        {0x0200, TrayAction::None},         {0x0201, TrayAction::None},
        {0x0202, TrayAction::ShowAndPlace}, {0x0203, TrayAction::Show},
        {0x0204, TrayAction::None},         {0x0205, TrayAction::Menu},
        {0x0206, TrayAction::None},         {0x0000, TrayAction::None},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeTrayNotification(c.message), c.action) << c.message;
}

}  // namespace
}  // namespace quarvel
