// The tray record as the shell reads it, and the notifications it sends back.

#include <gtest/gtest.h>

#include <cstring>

#include "desk/Tray.h"

namespace quarvel {
namespace {

std::uint32_t At(const std::array<std::uint8_t, 88>& r, size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | r[offset + i];
    return v;
}

TEST(TrayRecord, LaysOutTheFirstVersionRecord) {
    auto r = TrayRecordBytes(0x00012345, 0x00BEEF01);
    EXPECT_EQ(At(r, 0), 88u);
    EXPECT_EQ(At(r, 4), 0x00012345u);
    EXPECT_EQ(At(r, 8), 1u);
    EXPECT_EQ(At(r, 12), 7u);
    EXPECT_EQ(At(r, 16), kTrayCallbackMessage);
    EXPECT_EQ(At(r, 20), 0x00BEEF01u);
    std::string tip(reinterpret_cast<const char*>(&r[24]), 64);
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
