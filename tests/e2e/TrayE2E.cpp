// The desk in the tray: how the user brings it back, sends it out of sight
// again, and ends it, and what each way of ending leaves behind.
//
// On a display without a tray of its own, Wine shows the icons in a small
// window of its own ("Wine System Tray"); a click on an icon there reaches the
// desk as the tray callback, as the shell's would on Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const std::string kTip = " Right Click For Menu - Left For Maximize ";
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr UINT kTrayId = 1;
// Menu commands are numbered from 10000 on, in the order the menus are made.
constexpr int kMenuCommandBase = 10000;
constexpr int kUnloadQuarvelMenu = 4;  // File, Application Search, Sound Settings, Unload Quarvel

// The tray menu's entries, by how many steps down from the top each is.
enum class TrayEntry { Maximize = 1, Minimize = 2, Unload = 3 };

Millis Since(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start);
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool ShownAt(HWND window, int left, int top) {
    RECT r = WindowRect(window);
    return IsWindowVisible(window) && !IsIconic(window) && std::abs(r.left - left) <= 1 && std::abs(r.top - top) <= 1;
}

// Where the tray puts the desk: centred across the screen, at its top edge.
bool ShownAtTopCentre(HWND window) {
    RECT r = WindowRect(window);
    return ShownAt(window, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2, 0);
}

class DeskTray : public ::testing::Test, protected RunPlaces {
protected:
    Process desk;
    HWND form = nullptr;
    HWND trayIcon = nullptr;  // the desk's icon in Wine's tray
    std::map<std::string, std::optional<std::string>> filesAfterStart;

    // A fresh set of data files and a desk started on them, once its start-up
    // is over. Icons that a desk ended without a word left in Wine's tray are
    // told from this desk's by being there before it started.
    void StartDesk() {
        SlotLines paths, names;
        paths[3] = R"(C:\windows\notepad.exe)";
        names[3] = "Note Pad";
        names[40] = "Only a Name";
        ASSERT_EQ(WriteDataFiles(installDir, kSearchDefaults, SlotState(3), paths, names), "");
        ASSERT_TRUE(DeleteIfThere(pointer));

        std::vector<HWND> iconsBefore = WineTrayIcons();
        trayIcon = nullptr;
        ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
        ASSERT_TRUE(FileExists(pointer));
        for (const char* name : kDataFiles) filesAfterStart[name] = Stored(name);

        trayIcon = AwaitNewTrayIcon(iconsBefore, 5s);
    }

    // The tray menu, opened by a right click on the icon.
    HWND OpenTrayMenu(const std::function<void()>& rightClick) {
        rightClick();
        return WaitForVisibleWindow(desk.id(), "#32768", nullptr, 5s);
    }

    // Moves the menu's selection onto `entry` with the keyboard; Return
    // then chooses it.
    static bool SelectInMenu(HWND menu, TrayEntry entry) {
        for (int i = 0; i < static_cast<int>(entry); ++i)
            if (!PostKeys(menu, {VK_DOWN})) return false;
        return true;
    }

    void PostTray(UINT mouseMessage) { PostMessageA(form, kTrayCallback, kTrayId, mouseMessage); }

    void ClickWineTrayIcon(UINT down, UINT up) {
        ASSERT_NE(trayIcon, nullptr);
        PostMessageA(trayIcon, down, 0, MAKELPARAM(8, 8));
        PostMessageA(trayIcon, up, 0, MAKELPARAM(8, 8));
    }

    // What every way of ending leaves: no pointer file, no tray icon, and the
    // data files as start-up left them.
    void ExpectEndedCleanly() {
        // Looked at first and without waiting: Wine's tray forgets the icon of
        // a window that has gone as soon as it is asked about it, so only the
        // icon window that is already gone shows that the desk removed it.
        if (trayIcon) {
            EXPECT_FALSE(IsWindow(trayIcon)) << "the desk ended without removing its tray icon";
        }
        EXPECT_FALSE(TrayIconExists(form, kTrayId)) << "the tray icon outlives the desk";
        EXPECT_FALSE(FileExists(pointer)) << pointer << " is still there";
        for (const char* name : kDataFiles) EXPECT_EQ(Stored(name), filesAfterStart[name]) << name;
    }
};

TEST_F(DeskTray, ComesBackFromTheTrayAtTheTopCentreGoesBackAndSaysGoodbye) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 10s)) << "the desk stays on the screen";
    EXPECT_TRUE(TrayIconExists(form, kTrayId)) << "no tray icon";
    ASSERT_NE(trayIcon, nullptr) << "Wine's tray shows no icon for the desk";
    EXPECT_EQ(TooltipText(trayIcon, trayIcon), kTip);

    {
        SCOPED_TRACE("left click on the tray icon");
        PostTray(WM_LBUTTONUP);
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form); }, 5s))
            << "the desk is at " << WindowRect(form).left << ", " << WindowRect(form).top << ", visible "
            << IsWindowVisible(form);
        // The desk is placed before it shows: it is at the top centre the
        // moment it is visible, and in front a moment later, once its
        // activation has reached the other processes.
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == form; }, 5s)) << "the desk is not in front";
    }
    {
        SCOPED_TRACE("Minimize from the tray menu of the icon in Wine's tray");
        HWND menu = OpenTrayMenu([&] { ClickWineTrayIcon(WM_RBUTTONDOWN, WM_RBUTTONUP); });
        ASSERT_NE(menu, nullptr) << "no tray menu";
        ASSERT_TRUE(SelectInMenu(menu, TrayEntry::Minimize) && PostKeys(menu, {VK_RETURN}));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 5s)) << "Minimize leaves the desk shown";
        EXPECT_FALSE(IsIconic(form)) << "hidden, but in its normal state";
        EXPECT_TRUE(TrayIconExists(form, kTrayId));
    }
    {
        SCOPED_TRACE("left click on the icon in Wine's tray, the desk moved elsewhere while hidden");
        ASSERT_TRUE(SetWindowPos(form, nullptr, 40, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        ClickWineTrayIcon(WM_LBUTTONDOWN, WM_LBUTTONUP);
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form); }, 5s));
    }
    {
        SCOPED_TRACE("Maximize from the tray menu, the desk shown elsewhere");
        ASSERT_TRUE(SetWindowPos(form, nullptr, 40, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        ASSERT_TRUE(WaitUntil([&] { return ShownAt(form, 40, 300); }, 5s));
        const RECT before = WindowRect(form);
        HWND menu = OpenTrayMenu([&] { PostTray(WM_RBUTTONUP); });
        ASSERT_NE(menu, nullptr) << "no tray menu";
        ASSERT_TRUE(SelectInMenu(menu, TrayEntry::Maximize) && PostKeys(menu, {VK_RETURN}));
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form) && !IsWindowVisible(menu); }, 5s));
        // Despite its name, Maximize keeps the designed size.
        const RECT after = WindowRect(form);
        EXPECT_FALSE(IsZoomed(form));
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    }
    {
        // The pointer over the bare background, at the very positions that
        // the tray's mouse numbers would name; then the minimise box; then a
        // double click on the icon, which shows the desk where it was left.
        SCOPED_TRACE("pointer moves, the minimise box, a double click");
        ASSERT_TRUE(SetWindowPos(form, nullptr, 40, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        ASSERT_TRUE(WaitUntil([&] { return ShownAt(form, 40, 300); }, 5s));
        for (int x : {512, 513, 514, 515, 516, 517, 518}) PostMessageA(form, WM_MOUSEMOVE, 0, MAKELPARAM(x, 150));
        PostMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 5s)) << "the minimised desk stays visible";
        EXPECT_TRUE(TrayIconExists(form, kTrayId));
        PostTray(WM_LBUTTONDBLCLK);
        EXPECT_TRUE(WaitUntil([&] { return ShownAt(form, 40, 300); }, 5s))
            << "the desk is at " << WindowRect(form).left << ", " << WindowRect(form).top << ", visible "
            << IsWindowVisible(form);
        EXPECT_TRUE(VisibleWindows(desk.id(), "#32768").empty()) << "a menu opened";
    }
    {
        SCOPED_TRACE("the Unload button");
        HWND unload = Child(form, CommandId(2));
        ASSERT_NE(unload, nullptr);
        auto clicked = Clock::now();
        ASSERT_TRUE(PostButtonClick(unload));
        ASSERT_TRUE(desk.waitForExit(10s)) << "the desk does not end";
        Millis took = Since(clicked);
        // Five blinks of 0.4 s while the clip plays, then a pause of 1.5 s.
        EXPECT_GE(took.count(), 3400) << "the farewell is cut short";
        EXPECT_LE(took.count(), 5000) << "the farewell drags on";
        ExpectEndedCleanly();
    }
}

TEST_F(DeskTray, EveryWayOfEndingRemovesThePointerAndTheIconAndKeepsTheData) {
    struct Way {
        const char* name;
        bool farewell;                  // the clip, the blinks and the pause, about 3.5 s
        std::function<void()> prepare;  // what the user does before asking
        std::function<void()> ask;      // the asking, from which the end is timed
    };
    HWND menu = nullptr;
    const Way ways[] = {
        {"File menu, Unload Quarvel", true, [] {},
         [&] { PostMessageA(form, WM_COMMAND, MAKEWPARAM(kMenuCommandBase + kUnloadQuarvelMenu, 0), 0); }},
        {"tray menu, Unload", false,
         [&] {
             menu = OpenTrayMenu([&] { PostTray(WM_RBUTTONUP); });
             ASSERT_NE(menu, nullptr) << "no tray menu";
             ASSERT_TRUE(SelectInMenu(menu, TrayEntry::Unload));
         },
         [&] { PostKeys(menu, {VK_RETURN}); }},
        {"close box of the shown desk", false,
         [&] {
             PostTray(WM_LBUTTONUP);
             ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(form); }, 5s));
         },
         [&] { PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE to the hidden desk, as a task manager sends it", false, [] {}, [&] { PostMessageA(form, WM_CLOSE, 0, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(StartDesk());
        ASSERT_TRUE(TrayIconExists(form, kTrayId));
        ASSERT_NO_FATAL_FAILURE(way.prepare());

        auto asked = Clock::now();
        way.ask();
        ASSERT_TRUE(desk.waitForExit(10s)) << "the desk does not end";
        Millis took = Since(asked);
        if (way.farewell) {
            EXPECT_GE(took.count(), 3400) << "the farewell is cut short";
            EXPECT_LE(took.count(), 5000) << "the farewell drags on";
        } else {
            EXPECT_LT(took.count(), 1000) << "the desk does not end at once";
        }
        ExpectEndedCleanly();
    }
}

}  // namespace
