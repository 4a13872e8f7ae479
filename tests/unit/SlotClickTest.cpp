// A click on a slot, and edit mode, as the user meets them.

#include <cmath>
#include <functional>

#include "DeskFixture.h"
#include "slots/SlotLaunch.h"

namespace quarvel {
namespace {

// Plays clicks on slots against a simulated system with its own clock and checks which clips
// sound, which messages appear, and what starts, where and when. A click first blinks for 0.6 s. A
// program that is there then gets a clip and starts 1.5 s later, a missing one gets the crash
// clips and a message, and an empty slot opens "Add an Icon". Command15 switches on edit mode, in
// which a filled slot opens "Edit an Icon" instead; opening either dialog ends the mode. Tables
// and settings put into os before start() are what the desk begins with.
class SlotClick : public DeskFixture {};

TEST_F(SlotClick, StartsTheProgramInItsFolderAfterBlinkClipAndPause) {
    start();
    click(12);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f06.wav"});
    EXPECT_NEAR(os.sounds[0].at - t0, 0.6, 1e-6);  // after three blinks of 0.1 s
    EXPECT_EQ(os.sounds[0].path, "C:\\Quarvel\\s_f06.wav");
    ASSERT_EQ(os.started.size(), 1u);
    const auto& p = os.started[0];
    // The quotes keep the blanks in the path from splitting the command line at "C:\Program".
    EXPECT_EQ(p.commandLine, "\"C:\\Program Files\\Two Words\\two.exe\"");
    EXPECT_EQ(p.show, ShowCommand::Normal);
    EXPECT_EQ(p.currentDirectory, "C:\\Program Files\\Two Words");
    EXPECT_NEAR(p.at - t0, 2.1, 1e-6);
    // The click is recorded; the crash-sound setting travels along as the sixth value.
    EXPECT_EQ(os.contents(kSettings), " 12 \r\n 0 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
    EXPECT_EQ(form1().icon(), ui::Picture::iconFile("C:\\Quarvel\\icone.ico"));
    EXPECT_TRUE(os.messages.empty());
    // The pointer still names the install directory from the root of C:.
    EXPECT_EQ(os.contents("\\_ap.dat"), "C:\\Quarvel\\\r\n");
}

TEST_F(SlotClick, AVanishedProgramIsReportedAndNothingIsWritten) {
    start();
    // Taken after start(), so that a difference later on could come only from the click. A click
    // on a missing program must not be recorded as the current slot.
    std::string before = os.contents(kSettings);
    click(40);
    EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", "er_f08.wav"}));
    // The message comes with the second clip: 0.6 s of blinking and 2.2 s for the crash clip make
    // the 2.8 s checked below.
    EXPECT_NEAR(os.sounds[1].at - os.sounds[0].at, 2.2, 1e-6);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, "This Program no longer exists.");
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
    EXPECT_NEAR(os.messages[0].at - t0, 2.8, 1e-6);
    EXPECT_EQ(os.contents(kSettings), before);
    EXPECT_TRUE(os.started.empty());
}

TEST_F(SlotClick, AShortcutStartsThroughTheShellAndOneLeadingNowhereIsAMissingProgram) {
    constexpr const char* kCopy = "C:\\Quarvel\\links\\Editor.lnk";
    os.makeDir("C:\\Quarvel\\links");
    os.putShortcut(kCopy, kEdit);
    // Slot 8 names a shortcut that is never created, while slot 7's shortcut exists and leads to
    // kEdit.
    os.put(kIpath, Table({{7, kCopy}, {8, "C:\\Quarvel\\links\\Gone.lnk"}}));
    start();
    click(7);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f06.wav"});
    ASSERT_EQ(os.started.size(), 1u);
    // A shortcut is no executable, so it goes to the shell, and its path is passed without the
    // quotes a program gets. The starting folder is the one that holds the shortcut, not the one
    // that holds its target.
    EXPECT_TRUE(os.started[0].throughShell);
    EXPECT_EQ(os.started[0].commandLine, kCopy);
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\Quarvel\\links");
    EXPECT_NEAR(os.started[0].at - t0, 2.1, 1e-6);

    struct Case {
        const char* what;
        std::function<void()> make;
        int slot;
    } cases[] = {
        {"the copy has gone", [] {}, 8},
        {"its program has gone", [&] { os.deleteFile(kEdit); }, 7},
    };
    // The order matters: the second case deletes kEdit and nothing brings it back. All cases share
    // one desk, so the records of the earlier clicks are cleared each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        os.started.clear();
        os.sounds.clear();
        os.messages.clear();
        std::string before = os.contents(kIpath);
        click(c.slot);
        EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", "er_f08.wav"}));
        EXPECT_EQ(said(), std::vector<std::string>{"This Program no longer exists."});
        EXPECT_TRUE(os.started.empty());
        EXPECT_EQ(os.contents(kIpath), before);
    }
}

TEST_F(SlotClick, AShortcutThatCannotStartIsReportedByName) {
    constexpr const char* kCopy = "C:\\Quarvel\\links\\Editor.lnk";
    os.makeDir("C:\\Quarvel\\links");
    os.putShortcut(kCopy, kEdit);
    os.put(kIpath, Table({{7, kCopy}}));
    // Makes the start itself fail. The shortcut and its target both exist, so the click gets past
    // the check for a missing program.
    os.setStartError(5);
    start();
    click(7);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, std::string("Cannot start ") + kCopy + "\r\nerror 5");
}

// Slot 7's program is there but hidden, and slot 40's path now leads to a folder. Both count as
// missing, which gives one message for each click.
TEST_F(SlotClick, HiddenFilesAndFoldersDoNotCount) {
    os.setHidden("C:\\Tools\\Edit\\edit.exe");
    os.makeDir("C:\\Apps\\gone.exe");
    start();
    click(7);
    click(40);
    EXPECT_EQ(os.messages.size(), 2u);
    EXPECT_TRUE(os.started.empty());
}

// The second click begins when the first has started its program, at 2.1 s. Its message follows
// after the blink alone, at 2.7 s; the crash clip's pause would have made it 4.9 s.
TEST_F(SlotClick, WithVoiceOffOnlyTheBlinkAndPauseRemain) {
    os.put(kCore, " 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n");
    start();
    click(12);
    click(40);
    EXPECT_TRUE(os.sounds.empty());
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_NEAR(os.started[0].at - t0, 2.1, 1e-6);
    EXPECT_NEAR(os.messages.at(0).at - t0, 2.1 + 0.6, 1e-6);  // no crash pause
}

TEST_F(SlotClick, APathWithoutAFolderStartsFromTheInstallDirectory) {
    os.put("C:\\Quarvel\\tool.exe", "MZ");
    os.put(kIpath, Table({{3, "tool.exe"}}));
    start();
    // Moves the current directory away after the start, so that the expected folder cannot simply
    // be the one the process happens to be in.
    os.setCurrentDirectory("C:\\Tools");
    click(3);
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(os.started[0].commandLine, "\"tool.exe\"");
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\Quarvel");
}

// Windows keeps a current directory for the process and one for each drive. Starting a program on
// D: must change neither, so the folder has to be handed to the new program and not set by the
// desk for itself.
TEST_F(SlotClick, AProgramStartsInItsOwnFolderAndTheDesksDirectoriesStayPut) {
    os.addDrive('D');
    os.put("D:\\Games\\game.exe", "MZ");
    os.put(kIpath, Table({{2, "D:\\Games\\game.exe"}, {3, "C:\\calc.exe"}}));
    os.put("C:\\calc.exe", "MZ");
    start();
    click(2);
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(os.started[0].currentDirectory, "D:\\Games");
    // Nothing the desk starts later may be found in a program's folder.
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
    EXPECT_EQ(os.driveDirectory('D'), "D:\\");
    EXPECT_EQ(os.sounds.back().path, "C:\\Quarvel\\s_f06.wav");
    // A program at a drive's root starts in that root.
    click(3);
    // The backslash has to stay: a bare "C:" means the current directory on that drive, not its
    // root.
    EXPECT_EQ(os.started.at(1).currentDirectory, "C:\\");
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
}

TEST_F(SlotClick, AProgramThatCannotStartIsReportedByName) {
    // Fails the start itself, since two.exe exists and passes the check for a missing program.
    os.setStartError(5);
    start();
    click(12);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_NE(os.messages[0].text.find("C:\\Program Files\\Two Words\\two.exe"), std::string::npos);
    EXPECT_NE(os.messages[0].text.find("error 5"), std::string::npos);
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
}

TEST_F(SlotClick, AnEmptySlotOpensAddAnIconWithItsNumber) {
    start();
    click(20);
    Form2& f = desk->form2;
    EXPECT_TRUE(f.loaded());
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.Text1.text(), "20");
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f03.wav"});  // the dialog's own
    EXPECT_EQ(state().CurrentSlot, 20);
    EXPECT_TRUE(os.started.empty());
    // Centred on the screen.
    EXPECT_EQ(f.left(), (1024 * 15 - f.width()) / 2);
    EXPECT_EQ(f.top(), (768 * 15 - f.height()) / 2);
}

TEST_F(SlotClick, ASecondClickWhileTheDialogIsOpenOnlyBringsItForward) {
    start();
    click(20);
    // The typed text serves as a marker: loading the form afresh would wipe it, while bringing it
    // forward changes the slot number alone.
    desk->form2.Text2.userTyped("typed");
    click(21);
    EXPECT_EQ(desk->form2.Text1.text(), "21");
    EXPECT_EQ(desk->form2.Text2.text(), "typed");
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f03.wav"});  // Load ran once
    EXPECT_EQ(state().CurrentSlot, 21);
}

TEST_F(SlotClick, AClickInsideAnotherClicksBlinkRunsToItsEndFirst) {
    start();
    // Slot 20 is clicked while slot 12 still blinks: its whole handler runs
    // inside the wait, then slot 12's click goes on and is the last writer.
    os.at(t0 + 0.25, [&] { click(20); });
    click(12);
    EXPECT_TRUE(desk->form2.visible());
    EXPECT_EQ(desk->form2.Text1.text(), "20");
    // The outer click still starts its program, once, at 0.25 + 0.6 + 0.3 + 1.5 = 2.65 s instead
    // of the usual 2.1 s.
    ASSERT_EQ(os.started.size(), 1u);
    // The inner click's 0.6 s outlast the outer blink's third step; its last
    // three steps and the pause follow.
    EXPECT_NEAR(os.started[0].at - t0, 0.25 + 0.6 + 3 * 0.1 + 1.5, 1e-6);
    EXPECT_EQ(state().CurrentSlot, 12);
}

TEST_F(SlotClick, EditModeServesExactlyOneSlot) {
    start();
    press(form1().Command15);
    press(form1().Command15);  // pressing again never switches it off
    EXPECT_EQ(form1().Label2.caption(), "EDIT");
    EXPECT_EQ(form1().Label4.caption(), "CLICK ICON TO EDIT");
    EXPECT_EQ(os.contents(kSettings), " 1 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 0 \r\n");
    EXPECT_TRUE(os.sounds.empty());

    // A click that finds its program gone opens no dialog, so it does not use up edit mode and the
    // user can pick another slot.
    click(40);  // gone: the message, and the mode stays
    EXPECT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(form1().Label2.caption(), "EDIT");
    EXPECT_EQ(state().EditMode, 1);

    click(7);  // filled: "Edit an Icon" instead of the program
    EXPECT_TRUE(os.started.empty());
    EXPECT_TRUE(desk->form3.visible());
    EXPECT_EQ(desk->form3.Text1.text(), "7");
    EXPECT_EQ(desk->form3.Text2.text(), "C:\\Tools\\Edit\\edit.exe");
    EXPECT_EQ(desk->form3.Text3.text(), "Editor");
    EXPECT_EQ(form1().Label2.caption(), "NORM");
    EXPECT_EQ(form1().Label4.caption(), "");
    // Compared with the settings after Command15, the slot goes from 1 to 7, the mode from 1 to 0
    // and the sixth value from 0 to 1. The three values between them are carried over as they
    // were.
    EXPECT_EQ(os.contents(kSettings), " 7 \r\n 0 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
    EXPECT_EQ(os.clipNames().back(), "s_f04.wav");
}

TEST_F(SlotClick, AnEmptySlotInEditModeEndsItAndOpensAddAnIcon) {
    start();
    press(form1().Command15);
    // Counted after edit mode is on, so that only a repaint made by the click itself can raise it.
    int refreshes = host.refreshes["Form1.Label2"];
    click(30);
    EXPECT_EQ(form1().Label2.caption(), "NORM");
    EXPECT_GT(host.refreshes["Form1.Label2"], refreshes);
    EXPECT_EQ(state().EditMode, 0);
    EXPECT_TRUE(desk->form2.visible());
    // An empty slot has nothing to edit, so even in edit mode the click leads to the dialog for
    // adding.
    EXPECT_FALSE(desk->form3.loaded());
}

TEST_F(SlotClick, EditModeRewritesThePointerFromTheProgramItself) {
    start();
    // Spoilt after start(), so the right folder cannot come from this file and has to be known to
    // the running program.
    os.put("C:\\_ap.dat", "C:\\Elsewhere\\\r\n");
    press(form1().Command15);
    EXPECT_EQ(os.contents("C:\\_ap.dat"), "C:\\Quarvel\\\r\n");
}

}  // namespace
}  // namespace quarvel
