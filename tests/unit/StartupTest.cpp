// Locating the install directory and the desk's start-up, on the fake platform.

#include <gtest/gtest.h>

#include <algorithm>

#include "DeskFixture.h"
#include "desk/Shutdown.h"

namespace quarvel {
namespace {

using fake::FakePlatform;
using fake::HeadlessHost;

// Ends in a backslash, the form in which LocateInstallDir returns a directory. The platform's
// current directory is compared without one.
const char* kDir = "C:\\Quarvel\\";
const std::string& kCoreBytes = kVoiceCore;

// Sets up an installed desk without slot tables; a test adds the tables it needs and then calls
// start(). The settings say that the last session ended in edit mode, so an ordinary start has
// something to put right, and a start that must not write can be told by the unchanged bytes. The
// desk is declared after the platform and the host and is therefore destroyed before them.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        os.put("C:\\Quarvel\\quarvel.exe", "MZ");
        os.put("C:\\Quarvel\\ecore.dat", kCoreBytes);
        os.put("C:\\Quarvel\\settings.dat", " 7 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
        os.put("C:\\Apps\\one.exe", "MZ");
        os.put("C:\\Program Files\\Two Words\\two.exe", "MZ");
        // The name holds one byte above 0x7F, to show that such names pass through the tables and
        // the tooltip unchanged. The escape ends at the "p" only because that is no hex digit.
        os.put("C:\\Apps\\\xC4pfel.exe", "MZ");
        os.put("C:\\Apps\\five.exe", "MZ");
    }
    void start() {
        // On a second call the new Desk is constructed while the old one still exists; the
        // assignment then destroys the old one, before start() runs.
        desk = std::make_unique<Desk>(os, host);
        desk->start();
    }
    std::string tip(int n) { return desk->form1.slot(n).tooltip(); }
    ui::Picture picture(int n) { return desk->form1.slot(n).picture(); }

    FakePlatform os;
    HeadlessHost host;
    std::unique_ptr<Desk> desk;
};

// The filled slots include the first and the last of the 82, a path with spaces, a name outside
// ASCII and a program that is no longer there.
TEST_F(Startup, FiveFilledSlotsShowTheirIconsAndNames) {
    os.put("C:\\Quarvel\\ipath.dat",
           Table({{1, "C:\\Apps\\one.exe"}, {9, "C:\\Program Files\\Two Words\\two.exe"},
                  {40, "C:\\Apps\\gone.exe"}, {67, "C:\\Apps\\\xC4pfel.exe"}, {82, "C:\\Apps\\five.exe"}}));
    os.put("C:\\Quarvel\\iprog.dat",
           Table({{1, "One"}, {9, "Two Words"}, {40, "Gone"}, {67, "\xC4pfel"}, {82, "five.exe"}}));
    start();

    for (int n = 1; n <= kSlotCount; ++n) {
        bool filled = n == 1 || n == 9 || n == 40 || n == 67 || n == 82;
        // Slot 40 counts as filled here although its program is gone: the kind of picture follows
        // from the table having a path, not from the file being found.
        EXPECT_EQ(picture(n).kind,
                  filled ? ui::Picture::Kind::ShellIcon : ui::Picture::Kind::Resource)
            << "slot " << n;
        if (!filled) {
            EXPECT_EQ(tip(n), "Empty") << "slot " << n;
        }
    }
    EXPECT_EQ(picture(1), ui::Picture::shellIcon(os.shellIcon("C:\\Apps\\one.exe")));
    EXPECT_NE(picture(9).shell.imageList, 0u);
    // The program that is gone leaves a plain box but keeps its name.
    EXPECT_EQ(picture(40).shell.imageList, 0u);
    EXPECT_EQ(tip(40), "Gone");
    EXPECT_EQ(tip(9), "Two Words");
    EXPECT_EQ(tip(67), "\xC4pfel");

    EXPECT_EQ(desk->form1.Label2.caption(), "NORM");
    EXPECT_TRUE(desk->form1.Label2.enabled());
    EXPECT_EQ(desk->form1.Label4.caption(), "");
    // At least one refresh, not an exact number: the labels must be painted during the start, but
    // how often is left open.
    EXPECT_GE(host.refreshes["Form1.Label2"], 1);
    EXPECT_GE(host.refreshes["Form1.Label4"], 1);
    // Shown minimised as designed, and so hidden at once: the tray icon is the way back.
    EXPECT_FALSE(desk->form1.visible());
    EXPECT_TRUE(os.trayIcon);
    // The list is compared whole, so the intro plays once and no other sound comes with it.
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"intro.wav"});
    EXPECT_EQ(os.sounds[0].path, "C:\\Quarvel\\intro.wav");
    EXPECT_TRUE(os.messages.empty());
}

// Picture and tooltip are drawn from two separate files, and neither fills in for the other. Slot
// 3 has only a path and shows an icon with "Empty"; slot 4 has only a name and shows it on the
// empty slot's picture.
TEST_F(Startup, NameWithoutPathAndPathWithoutName) {
    os.put("C:\\Quarvel\\ipath.dat", Table({{3, "C:\\Apps\\one.exe"}}));
    os.put("C:\\Quarvel\\iprog.dat", Table({{4, "Only a name"}}));
    start();
    EXPECT_EQ(picture(3).kind, ui::Picture::Kind::ShellIcon);
    EXPECT_EQ(tip(3), "Empty");
    EXPECT_EQ(picture(4), ui::Picture::resource("DESK"));
    EXPECT_EQ(tip(4), "Only a name");
}

TEST_F(Startup, EndedInEditModeStartsInNormalModeChangingNothingElse) {
    std::string paths = Table({{2, "C:\\Apps\\one.exe"}});
    std::string names = Table({{2, "one.exe"}});
    os.put("C:\\Quarvel\\ipath.dat", paths);
    os.put("C:\\Quarvel\\iprog.dat", names);
    start();
    // Only the second value goes from 1 to 0. The others are distinct from the defaults where
    // possible, so a file written anew from defaults would not pass.
    EXPECT_EQ(os.contents("C:\\Quarvel\\settings.dat"), " 7 \r\n 0 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
    EXPECT_EQ(os.contents("C:\\Quarvel\\ecore.dat"), kCoreBytes);
    EXPECT_EQ(os.contents("C:\\Quarvel\\ipath.dat"), paths);
    EXPECT_EQ(os.contents("C:\\Quarvel\\iprog.dat"), names);
    // The start also leaves a pointer in the root of C:, which holds the install directory with
    // its final backslash and a line end.
    EXPECT_EQ(os.contents("C:\\_ap.dat"), "C:\\Quarvel\\\r\n");
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
}

TEST_F(Startup, InstalledOnDWithCCurrent) {
    os.addDrive('D');
    os.put("D:\\Tools\\Quarvel\\ecore.dat", kCoreBytes);
    os.put("D:\\Tools\\Quarvel\\settings.dat", " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    os.put("D:\\Tools\\Quarvel\\ipath.dat", Table({{5, "C:\\Apps\\one.exe"}}));
    os.put("D:\\Tools\\Quarvel\\iprog.dat", Table({{5, "one"}}));
    os.setProgramDirectory("D:\\Tools\\Quarvel");
    // The start begins in a directory on another drive than the install, so a data file opened by
    // its bare name would be looked for in C:\Apps.
    os.setCurrentDirectory("C:\\Apps");
    start();
    // The pointer is the root file of C:, names the directory on D:, and the
    // data files there are found by their full names.
    EXPECT_EQ(os.contents("C:\\_ap.dat"), "D:\\Tools\\Quarvel\\\r\n");
    EXPECT_FALSE(os.exists("D:\\_ap.dat"));
    // Each drive has a current directory of its own. The start sets the one of D: and leaves C:
    // the current drive.
    EXPECT_EQ(os.currentDrive(), 'C');
    EXPECT_EQ(os.driveDirectory('D'), "D:\\Tools\\Quarvel");
    EXPECT_EQ(tip(5), "one");
    EXPECT_EQ(picture(5).kind, ui::Picture::Kind::ShellIcon);
    EXPECT_EQ(os.contents("D:\\Tools\\Quarvel\\settings.dat"), " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    // Asked again, now with the pointer file in place, it gives the same directory.
    EXPECT_EQ(LocateInstallDir(os), "D:\\Tools\\Quarvel\\");
}

// Missing files differ from unreadable ones: a missing ecore.dat or settings.dat is written anew
// with defaults, while a missing iprog.dat is read as having no names and is not created.
TEST_F(Startup, MissingFilesReadAsDefaultsAndLoseNoSlot) {
    os.deleteFile("C:\\Quarvel\\ecore.dat");
    os.deleteFile("C:\\Quarvel\\settings.dat");
    std::string paths = Table({{1, "C:\\Apps\\one.exe"}});
    os.put("C:\\Quarvel\\ipath.dat", paths);
    start();
    EXPECT_EQ(tip(1), "Empty");  // no iprog.dat: no names, no failure
    EXPECT_EQ(picture(1).kind, ui::Picture::Kind::ShellIcon);
    // Filled slots mean the first run is behind us: a fresh first run would
    // empty the slot tables.
    EXPECT_EQ(CoreSettings::Parse(os.contents("C:\\Quarvel\\ecore.dat")).FirstRunDone, 1);
    EXPECT_EQ(os.contents("C:\\Quarvel\\settings.dat"), " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    EXPECT_EQ(os.contents("C:\\Quarvel\\ipath.dat"), paths);
    EXPECT_FALSE(os.exists("C:\\Quarvel\\iprog.dat"));
}

// Only reading fails here; a write would succeed. The unchanged bytes therefore show that the desk
// holds back its usual reset of the edit mode, as it would have to build the file from values it
// never read.
TEST_F(Startup, FilesThatFailToReadAreNeverOverwritten) {
    os.failReads("C:\\Quarvel\\settings.dat");
    os.failReads("C:\\Quarvel\\ecore.dat");
    start();
    EXPECT_EQ(os.contents("C:\\Quarvel\\settings.dat"), " 7 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
    EXPECT_EQ(os.contents("C:\\Quarvel\\ecore.dat"), kCoreBytes);
    // The desk still runs in normal mode, although the file it could not read says otherwise.
    EXPECT_EQ(desk->form1.Label2.caption(), "NORM");
}

// The same bytes are started on twice, first unreadable and then readable. The second half proves
// that they do describe a first run; without it the first half would pass with other contents too.
TEST_F(Startup, AnEcoreThatCannotBeReadIsNoFirstRun) {
    // A first run would enter the Run key and open the search, whose one
    // click resets every setting and slot the user has.
    const std::string firstRun = " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    os.put("C:\\Quarvel\\ecore.dat", firstRun);
    os.failReads("C:\\Quarvel\\ecore.dat");
    start();
    EXPECT_FALSE(desk->form4.loaded());
    EXPECT_EQ(os.registryWrites, 0);
    ASSERT_EQ(os.messages.size(), 1u);
    // The user is told which file failed, and that is the only message.
    EXPECT_EQ(os.messages[0].text, CannotReadMessage("C:\\Quarvel\\ecore.dat"));
    EXPECT_EQ(os.contents("C:\\Quarvel\\ecore.dat"), firstRun);

    // Read from the file itself, the same bytes are a first run.
    os.allowReads("C:\\Quarvel\\ecore.dat");
    // Makes a second Desk on the same platform, so the registry count below covers both starts:
    // none from the first, one from this.
    start();
    EXPECT_TRUE(desk->form4.visible());
    EXPECT_EQ(os.registryWrites, 1);
}

TEST_F(Startup, ASecondStartTellsTheRunningDeskAndTouchesNothing) {
    // The running desk is in edit mode: a second start that wrote EditMode 0
    // would leave it showing EDIT while its clicks act in normal mode.
    const std::string editMode = " 7 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n";
    os.put("C:\\Quarvel\\settings.dat", editMode);
    os.anotherDesk = true;
    // Built apart from the start, so the expected end of the program is tied to start() alone and
    // not to the construction.
    desk = std::make_unique<Desk>(os, host);
    EXPECT_THROW(desk->start(), fake::ProgramEnded);
    EXPECT_EQ(os.contents("C:\\Quarvel\\settings.dat"), editMode);
    EXPECT_EQ(os.contents("C:\\Quarvel\\ecore.dat"), kCoreBytes);
    EXPECT_FALSE(os.exists("C:\\_ap.dat"));
    EXPECT_FALSE(os.exists("C:\\Quarvel\\ipath.dat"));
    EXPECT_EQ(os.trayAdds, 0);
    EXPECT_TRUE(os.sounds.empty());
    // No window was prepared or shown, not even for a moment.
    EXPECT_TRUE(host.log.empty());
}

TEST_F(Startup, AStartThatMeetsAnEndingDeskWaitsAsTheUserSaysAndThenRunsOrTouchesNothing) {
    struct Case {
        const char* name;
        // Must fit the answers: a desk that stays for two waits needs two of them, either to wait
        // on twice or to give up at the second question.
        int endingDeskStays;  // waits that the ending desk outlasts
        std::vector<bool> answers;
        bool runs;
    };
    const Case cases[] = {
        {"the ending desk goes within the wait", 0, {}, true},
        {"it outlasts the wait, and the user waits on", 1, {true}, true},
        {"it outlasts two waits, and the user waits on twice", 2, {true, true}, true},
        {"it outlasts the wait, and the user starts nothing", 1, {false}, false},
        {"it outlasts the second wait too, and the user gives up", 2, {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a platform and a host of its own, since tray icons, claims and messages are
        // counted from zero. They are declared before the Desk and so outlive it.
        fake::FakePlatform fresh;
        fake::HeadlessHost freshHost;
        fresh.put("C:\\Quarvel\\ecore.dat", kCoreBytes);
        fresh.endingDeskStays = c.endingDeskStays;
        fresh.answers = c.answers;
        Desk d(fresh, freshHost);
        bool ended = false;
        // Caught by hand because some rows end the program and others run on; the flag lets one
        // check serve both.
        try {
            d.start();
        } catch (const fake::ProgramEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, !c.runs);
        EXPECT_EQ(fresh.exists("C:\\_ap.dat"), c.runs);
        EXPECT_EQ(fresh.trayAdds, c.runs ? 1 : 0);
        // A claim at the start, and one more for every wait the user asked for.
        EXPECT_EQ(fresh.deskClaims, std::count(c.answers.begin(), c.answers.end(), true) + 1);
        // Each answer belongs to one question, so a desk that goes within the first wait must ask
        // nothing. The loop below then checks every question shown.
        ASSERT_EQ(fresh.messages.size(), c.answers.size());
        for (const fake::ShownMessage& m : fresh.messages) {
            EXPECT_EQ(m.text, kStillEndingQuestion);
            EXPECT_EQ(m.caption, "Quar-vel");
            EXPECT_TRUE(m.question);
        }
        if (!c.runs) {
            EXPECT_EQ(fresh.contents("C:\\Quarvel\\ecore.dat"), kCoreBytes);
        }
    }
}

TEST_F(Startup, AFolderTheSystemCannotNameIsSaidAndNothingIsWritten) {
    // A Cyrillic folder on a Western system, on a volume without short names.
    os.setProgramDirectory("");
    // The Desk is already stored in the fixture when start() ends the program, so what it left
    // behind can be checked afterwards.
    EXPECT_THROW(start(), fake::ProgramEnded);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, kUnnamedFolderMessage);
    EXPECT_FALSE(os.exists("C:\\_ap.dat"));
    // The edit mode is still set, which shows that the start stopped before its usual reset of the
    // settings.
    EXPECT_EQ(os.contents("C:\\Quarvel\\settings.dat"), " 7 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 1 \r\n");
    EXPECT_EQ(os.trayAdds, 0);
}

// The two leftovers are treated in opposite ways. A .journal holds the full text of the file being
// written in place, so it is copied over the torn file and then removed. A .new file may be cut
// off itself, so it is removed and never used. This has to come before the tables are read, or the
// desk would draw the torn one.
TEST_F(Startup, AWriteCutOffWhileWritingAFileInPlaceIsFinishedBeforeTheTablesAreRead) {
    const std::string table = Table({{1, "C:\\Apps\\one.exe"}, {2, "C:\\Apps\\two.exe"}});
    os.put("C:\\Apps\\one.exe", "MZ");
    os.put("C:\\Apps\\two.exe", "MZ");
    os.put("C:\\Quarvel\\ipath.dat", table.substr(0, table.size() / 2));  // torn where the kill came
    os.put("C:\\Quarvel\\ipath.dat.journal", table);
    os.put("C:\\Quarvel\\iprog.dat.new", "never whole");
    start();
    EXPECT_EQ(os.contents("C:\\Quarvel\\ipath.dat"), table);
    EXPECT_FALSE(os.exists("C:\\Quarvel\\ipath.dat.journal"));
    EXPECT_FALSE(os.exists("C:\\Quarvel\\iprog.dat.new"));
    EXPECT_EQ(picture(2), ui::Picture::shellIcon(os.shellIcon("C:\\Apps\\two.exe"))) << "the slot the torn half lost";
}

// The desk writes these files in the root of C: and in its own directory. Files of the same names
// elsewhere may belong to the user, so the clean-up must go by full path and not search for the
// names.
TEST_F(Startup, WhatAnUnfinishedSearchLeftIsRemovedOnlyWhereTheDeskWritesIt) {
    os.addDrive('D');
    const char* ours[] = {"C:\\0_hd.bat", "C:\\0_hd.txt", "C:\\Quarvel\\0_hd.bat", "C:\\Quarvel\\0_hd.txt"};
    const char* theirs[] = {"D:\\0_hd.txt", "D:\\0_hd.bat", "C:\\Apps\\0_hd.txt"};
    for (const char* f : ours) os.put(f, "D:\r\n");
    for (const char* f : theirs) os.put(f, "kept");
    start();
    for (const char* f : ours) EXPECT_FALSE(os.exists(f)) << f;
    for (const char* f : theirs) EXPECT_EQ(os.contents(f), "kept") << f;
}

TEST_F(Startup, IconsArriveAfterTheStartAndTheFirstWholeShowIsMarked) {
    os.put("C:\\Quarvel\\ipath.dat", Table({{1, "C:\\Apps\\one.exe"}, {2, "C:\\Apps\\five.exe"}}));
    // Holds the icons back until deliverShellIcons, so the state between the start and their
    // arrival can be looked at.
    os.holdShellIcons = true;
    start();
    // The desk answers before any icon is in: a filled slot shows a plain
    // box, never the empty slot's icon.
    EXPECT_EQ(picture(1).kind, ui::Picture::Kind::None);
    EXPECT_EQ(picture(3).kind, ui::Picture::Kind::Resource);
    EXPECT_FALSE(desk->form1.iconsIn());
    // The desk is asked for before its icons are in. Such a show is not yet whole, so it must
    // leave no mark.
    desk->form1.TrayNotify(0x0202);
    EXPECT_TRUE(os.startupMarks.empty());
    // A dialog put another program into slot 2 meanwhile: the late icon of
    // the old one does not overwrite it.
    desk->form1.DrawSlotIcon(2, "C:\\Program Files\\Two Words\\two.exe");
    // Slot 2 was asked for with five.exe and has since been given two.exe. The delivery below
    // still brings the icon of five.exe, and the slot must keep the picture saved here.
    ui::Picture drawn = picture(2);
    os.deliverShellIcons();
    EXPECT_EQ(picture(1), ui::Picture::shellIcon(os.shellIcon("C:\\Apps\\one.exe")));
    EXPECT_EQ(picture(2), drawn);
    // Both marks come with the delivery, in this order, once no icon is outstanding.
    EXPECT_EQ(os.startupMarks, (std::vector<std::string>{"prepared", "drawn"}));
    // Its windows were made before its first show, which only paints them.
    auto prepared = std::find(host.log.begin(), host.log.end(), "prepare Form1");
    // Each search finds the first entry. If the window was never prepared, the first one yields
    // the end of the log, which is before nothing, and the check fails.
    EXPECT_LT(prepared, std::find(host.log.begin(), host.log.end(), "show Form1"));
    desk->form1.TrayNotify(0x0202);
    // A later show adds no further marks, because only the first whole one counts.
    EXPECT_EQ(os.startupMarks.size(), 2u);
}

TEST_F(Startup, WhatAKilledWriteLeftBehindIsRemoved) {
    std::string paths = Table({{1, "C:\\Apps\\one.exe"}});
    os.put("C:\\Quarvel\\ipath.dat", paths);
    os.put("C:\\Quarvel\\ipath.dat.new", "C:\\Apps\\half");
    // There is no softrcgn.txt beside it: a leftover goes even when the file it was meant to
    // replace does not exist.
    os.put("C:\\Quarvel\\softrcgn.txt.new", "");
    start();
    EXPECT_FALSE(os.exists("C:\\Quarvel\\ipath.dat.new"));
    EXPECT_FALSE(os.exists("C:\\Quarvel\\softrcgn.txt.new"));
    // The half-written text was not taken over; the table in place is still the valid one.
    EXPECT_EQ(os.contents("C:\\Quarvel\\ipath.dat"), paths);
    EXPECT_EQ(picture(1).kind, ui::Picture::Kind::ShellIcon);
}

TEST_F(Startup, AnUnwritableRootStillStartsTheDesk) {
    os.failWrites("C:\\_ap.dat");
    os.put("C:\\Quarvel\\ipath.dat", Table({{1, "C:\\Apps\\one.exe"}}));
    start();
    EXPECT_FALSE(os.exists("C:\\_ap.dat"));
    EXPECT_EQ(picture(1).kind, ui::Picture::Kind::ShellIcon);
    // Without a pointer file the directory still comes from the program itself, so the pointer is
    // not needed to find the data.
    EXPECT_EQ(LocateInstallDir(os), kDir);
}

struct PointerCase {
    const char* name;
    const char* pointer;  // nullptr: no pointer file
    // The default lets rows that do not need this leave it out. The row that sets it gives no
    // text, as the name can be either a file or a folder.
    bool isFolder = false;
};

// Every row must end in the same directory. A pointer that is missing, unreadable as a path or
// aimed elsewhere gives way to the program's own directory, so a file in the root cannot send the
// desk to foreign data.
TEST(LocateInstallDir, FollowsOnlyAPointerToTheProgramsOwnDirectory) {
    const PointerCase cases[] = {
        {"own directory", "C:\\Quarvel\\\r\n"},
        {"own directory, other case, no backslash", "c:\\QUARVEL\r\n"},
        {"missing", nullptr},
        {"empty", ""},
        {"a folder that does not exist", "C:\\Nowhere\\\r\n"},
        {"somebody else's directory", "C:\\Planted\\\r\n"},
        {"garbage", "\xff\xfe\x00\x01"},
        {"a folder, not a file", nullptr, true},
    };
    for (const auto& c : cases) {
        FakePlatform os;
        os.makeDir("C:\\Quarvel");
        os.makeDir("C:\\Planted");
        if (c.pointer) os.put("C:\\_ap.dat", c.pointer);
        if (c.isFolder) os.makeDir("C:\\_ap.dat");
        // Starting in the other existing folder makes a fallback to the current directory show up
        // as a wrong result.
        os.setCurrentDirectory("C:\\Planted");
        std::string dir = LocateInstallDir(os);
        // One pointer spells the directory in other case, and either spelling is accepted, so the
        // result is compared in lower case. The cast is needed because tolower is undefined for
        // negative char values.
        for (char& ch : dir) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The final backslash is expected even from the pointer that lacks it, since callers put
        // file names directly behind it.
        EXPECT_EQ(dir, "c:\\quarvel\\") << c.name;
        EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel") << c.name;
    }
}

TEST(ChangeDirectory, KeepsTheCurrentDrive) {
    FakePlatform os;
    os.addDrive('D');
    os.makeDir("C:\\Tools\\Edit");
    os.makeDir("D:\\Games");
    os.setCurrentDirectory("C:\\Tools");

    ChangeDirectory(os, "C:\\Tools\\Edit");
    EXPECT_EQ(os.currentDirectory(), "C:\\Tools\\Edit");
    ChangeDirectory(os, "C:");  // a bare drive leaves its directory alone
    EXPECT_EQ(os.currentDirectory(), "C:\\Tools\\Edit");
    // Only the directory kept for D: changes. A path given without a drive, like the pointer
    // file's below, must go on meaning C:.
    ChangeDirectory(os, "D:\\Games");
    EXPECT_EQ(os.currentDrive(), 'C');
    EXPECT_EQ(os.driveDirectory('D'), "D:\\Games");
    EXPECT_EQ(os.resolve("\\_ap.dat"), "C:\\_ap.dat");
    ChangeDirectory(os, "C:\\");
    // A root keeps its backslash, unlike other directories: "C:" alone would mean the current
    // directory of that drive.
    EXPECT_EQ(os.currentDirectory(), "C:\\");
}

}  // namespace
}  // namespace quarvel
