// The desk in the tray, and the four ways it ends.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "DeskFixture.h"
#include "ui/Twips.h"

namespace quarvel {
namespace {

// Drives the desk through its fixture with a fake platform and window host, first as the shell's
// tray icon would and then through its ways of ending. The tray tests pass raw mouse message
// numbers to TrayNotify and read the result from the form's place, its visibility and the host's
// log. The shutdown tests run on the fake clock, where an end arrives as a thrown
// fake::ProgramEnded, and then look at the time, the sounds and what is left on disk. State set on
// the fakes counts from the moment it is set, so its order around start() matters.
class Tray : public DeskFixture {};

TEST_F(Tray, LeftClickShowsTheDeskAtTheTopCentre) {
    start();
    EXPECT_FALSE(form1().visible());
    ASSERT_TRUE(os.trayIcon);
    // Shown minimised and sent to the tray by its Resize, it never reached the screen.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "show Form1"), 0);
    form1().TrayNotify(0x0202);
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().windowState(), ui::WindowState::Normal);
    // The fake screen is 1024 pixels at 15 twips each, 15360 twips. A form 9510 wide would stand
    // at (15360 - 9510) / 2 = 2925.
    EXPECT_EQ(form1().left(), (1024 * 15 - form1().width()) / 2);
    EXPECT_EQ(form1().top(), 1);
    EXPECT_EQ(host.log.back(), "front Form1");
    // Also when it was shown elsewhere already.
    form1().move(300, 4000);
    form1().TrayNotify(0x0202);
    EXPECT_EQ(form1().top(), 1);
}

TEST_F(Tray, DoubleClickShowsWithoutMoving) {
    start();
    form1().move(300, 4000);
    form1().TrayNotify(0x0203);
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().left(), 300);
    EXPECT_EQ(form1().top(), 4000);
}

TEST_F(Tray, RightClickOffersTheTrayMenu) {
    start();
    const auto& items = form1().mnuTrayActions.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->caption(), "Maximize");
    EXPECT_EQ(items[1]->caption(), "Minimize");
    EXPECT_EQ(items[2]->caption(), "Unload");
    EXPECT_FALSE(form1().mnuTrayActions.visible);  // never in the menu bar

    // The fake host picks this item as soon as the menu pops up, so it must be set before
    // TrayNotify, which returns with the choice already carried out.
    host.popupChoice = "mnuMax";
    form1().TrayNotify(0x0205);
    // The third entry from the end: carrying out the choice logs two more after the popup itself.
    EXPECT_EQ(host.log.at(host.log.size() - 3), "popup mnuTrayActions");
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().top(), 1);

    host.popupChoice = "mnuMin";
    form1().TrayNotify(0x0205);
    EXPECT_FALSE(form1().visible());
    // Hidden, but not left minimised.
    EXPECT_EQ(form1().windowState(), ui::WindowState::Normal);
}

TEST_F(Tray, MinimisingHidesAndOtherMouseMessagesDoNothing) {
    start();
    // The desk must be on the screen first, or a message that hid it would go unnoticed.
    form1().TrayNotify(0x0202);
    for (std::uint32_t m : {0x0200u, 0x0201u, 0x0204u, 0x0206u}) form1().TrayNotify(m);
    EXPECT_TRUE(form1().visible());
    form1().hostResized(ui::WindowState::Minimized);
    EXPECT_FALSE(form1().visible());
    EXPECT_TRUE(os.trayIcon);
}

TEST_F(Tray, ADeskWithoutATrayIconStaysOnTheScreen) {
    // Set before start(), which is when the icon is first added. A desk that hid itself without
    // one would leave nothing to click.
    os.trayAddFails = true;
    start();
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().windowState(), ui::WindowState::Normal);
}

TEST_F(Tray, TheIconComesBackWhenTheTaskbarIsMadeAnew) {
    start();
    // Explorer forgets the icons when it makes a new taskbar, then broadcasts TaskbarCreated.
    // Clearing the flag plays the first half.
    os.trayIcon = false;
    form1().TaskbarCreated();
    EXPECT_TRUE(os.trayIcon);
}

TEST_F(Tray, AnIconThatCannotComeBackLeavesTheDeskOnTheScreen) {
    start();
    os.trayIcon = false;
    // Only after start(), so that the first icon succeeds and the desk is hidden when the second
    // one fails.
    os.trayAddFails = true;
    form1().TaskbarCreated();
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().windowState(), ui::WindowState::Normal);
}

TEST_F(Tray, AnotherStartBringsTheDeskUpAsATrayClickDoes) {
    start();
    form1().AnotherStart();
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().left(), (1024 * 15 - form1().width()) / 2);
    EXPECT_EQ(form1().top(), 1);
    EXPECT_EQ(host.log.back(), "front Form1");
}

TEST_F(Tray, TheDeskSitsAtTheTopCentreToThePixelAtEveryScaling) {
    // 100 % to 200 %: at 150 % and above a pixel is no whole number of twips.
    for (int dpi : {96, 120, 144, 168, 192}) {
        os.dpi = host.dpi = dpi;
        os.screenWidthPixels = 1920;
        start();
        form1().TrayNotify(0x0202);
        // Centring is judged in whole pixels, since both values were rounded on their way from
        // twips. At 120 dpi a width of 9510 twips is 793 pixels and leaves 1127: a left of 563 or
        // 564, doubled, is one off, which is the most allowed.
        int left = ui::TwipsToPixels(form1().left(), dpi), width = ui::TwipsToPixels(form1().width(), dpi);
        // Within the half pixel an odd difference leaves.
        EXPECT_LE(std::abs(2 * left - (1920 - width)), 1) << dpi << " dpi: left " << left << ", width " << width;
        // The top of 1 twip rounds to pixel 0 even at 192 dpi, where it is 0.13 of a pixel.
        EXPECT_EQ(ui::TwipsToPixels(form1().top(), dpi), 0) << dpi;
    }
}

TEST(TwipsAndPixels, RoundAsMulDivRoundsAtEveryScaling) {
    struct Case {
        int dpi, twips, pixels;
    };
    // Pixels are twips * dpi / 1440, with halves rounded up: 9510 at 120 dpi is 792.5 and gives
    // 793, while 1 twip at 192 dpi is 0.13 and gives 0.
    const Case toPixels[] = {{96, 9510, 634}, {120, 9510, 793}, {144, 9510, 951},
                             {168, 9510, 1110}, {192, 9510, 1268}, {192, 1, 0}, {192, 4, 1}};
    for (const auto& c : toPixels) EXPECT_EQ(ui::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.dpi << " " << c.twips;
    // The same fields the other way round, with twips now the expected value: one pixel at 192 dpi
    // is 7.5 twips and gives 8.
    const Case toTwips[] = {{96, 15, 1}, {120, 12, 1}, {144, 10, 1}, {168, 60, 7}, {192, 8, 1}, {192, 9600, 1280}};
    for (const auto& c : toTwips) EXPECT_EQ(ui::PixelsToTwips(c.pixels, c.dpi), c.twips) << c.dpi << " " << c.pixels;
}

// A desk of its own, started with its voice on and its start's sounds
// forgotten: each way of ending gets a fresh one.
struct VoicedDesk {
    fake::FakePlatform os;
    fake::HeadlessHost host;
    // Declared after os and host because it is built on them, and so destroyed before them.
    Desk desk{os, host};
    VoicedDesk() {
        os.put("C:\\Quarvel\\ecore.dat", kVoiceCore);
        desk.start();
        os.sounds.clear();
    }
};

class Shutdown : public DeskFixture {
protected:
    // Compares only the files snapshot() recorded; without that call the loop has nothing to
    // check.
    void expectEndedCleanly() {
        EXPECT_TRUE(os.ended);
        EXPECT_FALSE(os.exists("C:\\_ap.dat"));
        EXPECT_FALSE(os.trayIcon);
        for (const auto& [file, bytes] : files) EXPECT_EQ(os.contents(file), bytes) << file;
    }
    // Call it after start() and before the end, so that what start() writes is not taken for a
    // change made by ending.
    void snapshot() {
        for (const char* f : {kIpath, kIprog, kSettings, kCore}) files[f] = os.contents(f);
    }
    std::map<std::string, std::string> files;
};

TEST_F(Shutdown, UnloadSaysGoodbyeBlinksAndEndsAfterThreeAndAHalfSeconds) {
    start();
    snapshot();
    std::vector<std::string> icons;
    // Looks at the icon at 0.1, 0.3 and so on to 1.9 seconds. The looks are booked before the
    // button is pressed because the farewell runs to its end inside that one call.
    for (int i = 0; i < 10; ++i)
        os.at(t0 + 0.1 + 0.2 * i, [&] { icons.push_back(form1().icon().source); });
    EXPECT_TRUE(ends([&] { press(form1().Command2); }));
    EXPECT_NEAR(since(), 3.5, 1e-6);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f13.wav"});
    EXPECT_NEAR(os.sounds[0].at, t0, 1e-6);
    ASSERT_EQ(icons.size(), 10u);
    for (size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icons[i], i % 2 ? "C:\\Quarvel\\icone.ico" : "C:\\Quarvel\\icone2.ico");
    expectEndedCleanly();
}

TEST_F(Shutdown, TheFileMenuUnloadsLikeTheButtonAndVoiceOffKeepsTheTime) {
    os.put(kCore, " 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n");
    start();
    snapshot();
    EXPECT_TRUE(ends([&] { form1().mnuUnloadquarvel.onClick(); }));
    // The same 3.5 seconds with no sound played, so the wait does not hang on the goodbye clip.
    EXPECT_NEAR(since(), 3.5, 1e-6);
    EXPECT_TRUE(os.sounds.empty());
    expectEndedCleanly();
}

TEST_F(Shutdown, TheTrayMenuAndTheCloseBoxEndAtOnce) {
    for (bool closeBox : {false, true}) {
        // With the voice on, an empty sound list shows that the goodbye was left out, not merely
        // switched off.
        VoicedDesk voiced;
        fake::FakePlatform& fresh = voiced.os;
        Desk& d = voiced.desk;
        double before = fresh.now();
        try {
            if (closeBox)
                d.form1.hostClosed();
            else
                d.form1.mnuUnload.onClick();
        } catch (const fake::ProgramEnded&) {
        }
        EXPECT_TRUE(fresh.ended) << closeBox;
        // Compared exactly: the fake clock must not move at all.
        EXPECT_EQ(fresh.now(), before) << closeBox;
        EXPECT_TRUE(fresh.sounds.empty()) << closeBox;
        EXPECT_FALSE(fresh.exists("C:\\_ap.dat")) << closeBox;
        EXPECT_FALSE(fresh.trayIcon) << closeBox;
    }
}

TEST_F(Shutdown, ASecondUnloadInsideTheFarewellEndsWhenItsOwnFinishes) {
    start();
    // Runs inside the first farewell's wait. The second takes its own 3.5 seconds from 1.0 and
    // ends the program at 4.5, before control gets back to the first, which was due at 3.5.
    os.at(t0 + 1.0, [&] { press(form1().Command2); });
    EXPECT_TRUE(ends([&] { press(form1().Command2); }));
    EXPECT_NEAR(since(), 1.0 + 3.5, 1e-6);
    EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"s_f13.wav", "s_f13.wav"}));
}

TEST_F(Shutdown, EveryWayOfEndingGivesUpTheDeskBeforeAnythingElse) {
    // A start that comes while the desk ends waits for it and runs as the
    // desk; the farewell keeps its time all the same.
    struct Way {
        const char* name;
        std::function<void(Desk&)> end;
    };
    const Way ways[] = {
        {"Unload", [](Desk& d) { d.form1.Command2.onClick(); }},
        {"&Unload Quarvel", [](Desk& d) { d.form1.mnuUnloadquarvel.onClick(); }},
        {"the tray menu's Unload", [](Desk& d) { d.form1.mnuUnload.onClick(); }},
        {"the close box", [](Desk& d) { d.form1.hostClosed(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        VoicedDesk voiced;
        fake::FakePlatform& fresh = voiced.os;
        Desk& d = voiced.desk;
        const double before = fresh.now();
        EXPECT_FALSE(fresh.deskGivenUp.has_value()) << "a running desk gave up";
        EXPECT_THROW(way.end(d), fake::ProgramEnded);
        ASSERT_TRUE(fresh.deskGivenUp.has_value());
        // Given up at the very time the end began, and below with no sound played yet: a farewell
        // that came first would show in one or the other.
        EXPECT_EQ(fresh.deskGivenUp->at, before);
        EXPECT_EQ(fresh.deskGivenUp->soundsBefore, 0u);
        EXPECT_FALSE(fresh.deskGivenUp->onNextStart) << "a next start would cut the end short";
    }
}

TEST_F(Shutdown, AFarewellWithoutItsFilesStillEnds) {
    start();
    os.deleteFile("C:\\_ap.dat");
    os.deleteFile(kCore);
    EXPECT_TRUE(ends([&] { press(form1().Command2); }));
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f13.wav"});  // the default voice
    // Ending must not write the settings file anew.
    EXPECT_FALSE(os.exists(kCore));
    EXPECT_FALSE(os.trayIcon);
}

}  // namespace
}  // namespace quarvel
