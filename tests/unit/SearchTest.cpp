// The application search on the fake platform: the drives, the listing by the
// command interpreter, the matching and what is left on the disk afterwards.

#include "DeskFixture.h"

#include <algorithm>
#include <functional>
#include <map>

#include "search/Matcher.h"
#include "search/StartMenu.h"
#include "store/Library.h"

namespace quarvel {
namespace {

// The bytes expected in kCore after a search that ran to its end. They differ from the settings
// that the first-run cases put there in the first line alone, which goes from " 0 " to " 1 ".
const std::string kSearchDefaults = " 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";

// What the library finds on the fake's drives, in the paths table and the
// names table: drive by drive, from the right end of each path, in record
// order. A search that takes the Start menus too puts their programs after.
const SlotRows kFoundPaths = {{1, "C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE"},
                              {2, "C:\\TOOLS\\EDIT\\EDIT.EXE"},
                              {3, "D:\\GAMES\\PINBALL.EXE"},
                              {4, "D:\\GAMES\\PINBALL.EXE"},
                              {5, "F:\\ZYLOPH PRO\\ZYLOPH.EXE"}};
// Read together with kFoundPaths by slot number. Slots 3 and 4 share one path under two names, as
// two records match it; slots 1 and 5 share a name, as one record matches on C: and on F:.
const SlotRows kFoundNames = {
    {1, "Zyloph Pro v3.30"}, {2, "Editor"}, {3, "Pinball"}, {4, "Any Pinball"}, {5, "Zyloph Pro v3.30"}};

// Takes the first list by value, so the constant passed in stays as it is. Rows are appended with
// the numbers they carry, so the caller has to number them on from the last one, here from 6.
SlotRows Then(SlotRows first, const SlotRows& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}
// The last box of a search whose tables were stored. Cases compare it whole, and one checks that
// it is not shown when the paths table could not be written.
const char* kRestart =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just click "
    "to maximize.";

// Numbers the records from 1 in the order given. That order matters to the expected tables: where
// two tails match one path, the record listed first takes the earlier slot.
std::string LibraryFile(std::initializer_list<std::pair<std::string, std::string>> records) {
    Library library;
    int n = 1;
    for (const auto& [tail, name] : records) library[n++] = {tail, name};
    return library.Serialize();
}

// Adds to the desk's fixture two drives, a library of four records and programs for them to match.
// A case starts the desk itself, after it has put its own files or faults in place, and then runs
// the search through runSearch or by its own clicks.
class Search : public DeskFixture {
protected:
    static constexpr const char* kLibrary = "C:\\Quarvel\\softrcgn.txt";

    void SetUp() override {
        DeskFixture::SetUp();
        os.addDrive('D');
        os.addDrive('F');
        // The tails are in mixed case and so are the files below, while the tables are expected in
        // capitals; a comparison that minded case would find fewer programs.
        os.put(kLibrary, LibraryFile({{"\\Zyloph Pro\\ZYLOPH.EXE", "Zyloph Pro v3.30"},
                                      {"\\EDIT.EXE", "Editor"},
                                      {"\\GAMES\\PINBALL.EXE", "Pinball"},
                                      {"\\PINBALL.EXE", "Any Pinball"}}));
        os.put("C:\\Program Files\\zyloph pro\\zyloph.exe", "MZ");
        // Ends in "edit.exe", but the character before that is a "t" and not the backslash with
        // which the tail of record 2 begins.
        os.put("C:\\Tools\\notedit.exe", "MZ");
        os.put("D:\\Games\\Pinball.exe", "MZ");
        // The folder lies in the root here and under Program Files on C:. One tail finds both,
        // since only the right end of a path is compared.
        os.put("F:\\Zyloph Pro\\ZYLOPH.EXE", "MZ");
        // Not a program, so it can take no slot. It is there to show that clearing up on F:
        // removes nothing of the user's.
        os.put("F:\\readme.txt", "text");
    }
    Form4& search() { return desk->form4; }
    // A platform of a case's own gets the fixture's drives, its install with
    // the program that the library finds on C:, and the copies of `more`.
    void copyInto(fake::FakePlatform& other, std::initializer_list<const char*> more = {}) const {
        other.addDrive('D');
        other.addDrive('F');
        for (const char* file : {kCore, kSettings, kIpath, kIprog, kLibrary, "C:\\Quarvel\\quarvel.exe",
                                 "C:\\Program Files\\zyloph pro\\zyloph.exe"})
            other.put(file, os.contents(file));
        for (const char* file : more) other.put(file, os.contents(file));
    }
    // Opens the search window from the desk and begins, agreeing that it
    // replaces the slots; true when the search ended the program, as it
    // always should.
    bool runSearch() {
        press(form1().Command16);
        // Queued before the click, because the question is asked inside that press, which does not
        // return until the search is over or was refused.
        os.answers.push_back(true);
        return ends([&] { press(search().Command1); });
    }
    // The same from the install folder `dir` for a user who may not write
    // the drive's root; `batch` is what the interpreter was handed, as it lay
    // in `dir` while the listing ran.
    bool runSearchWithTheRootRefused(const std::string& dir, std::string& batch) {
        os.failWrites("C:\\0_hd.bat");
        // The desk is started here, after the fault is set, so a case that uses this helper must
        // not start it first.
        start();
        press(form1().Command16);
        // Read by a timer, as the batch file is gone once the search has ended. One second in
        // falls within the first drive's listing, so the text seen is the one for C:. The lambda
        // holds `batch` by reference, so the caller's string has to outlive the search.
        os.at(os.clock() + 1, [&] { batch = os.contents(dir + "0_hd.bat"); });
        os.answers.push_back(true);
        return ends([&] { press(search().Command1); });
    }
};

// The texts the user was told, the question before a search left out.
std::vector<std::string> Told(const fake::FakePlatform& os) {
    std::vector<std::string> told;
    for (const auto& m : os.messages)
        if (!m.question) told.push_back(m.text);
    return told;
}
// The 3 counts the filled slots of the fixture's own paths table, not the programs that will be
// found. A single filled slot has another wording, which a case further down checks.
const std::string kFixtureSlotsQuestion =
    "3 slots hold a program. The search replaces them with the programs it finds. Yes begins the search; No "
    "leaves every slot as it is.";

// The plain successful run: what is stored, what the interpreter was handed, what is cleared away,
// which boxes are shown and in what state the program ends. The other cases vary one condition of
// it.
TEST_F(Search, FillsTheSlotsFromEveryDriveAndEndsForARestart) {
    start();
    ASSERT_TRUE(runSearch());

    // Drive by drive, from the right end of each path, in record order: the
    // pinball on D: is the program of two records and takes two slots, and
    // NOTEDIT.EXE is no EDIT.EXE.
    EXPECT_EQ(os.contents(kIpath), Table(kFoundPaths));
    EXPECT_EQ(os.contents(kIprog), Table(kFoundNames));
    EXPECT_EQ(os.contents(kCore), kSearchDefaults);
    // The total counts slots to fill, not files: four programs match, and the pinball counts twice
    // for its two records.
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 5");

    // One batch run for each drive, all from the same file on C:. Only the directory it starts in
    // changes: "CDF"[1] is 'D', which gives "D:\".
    ASSERT_EQ(os.batches.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(os.batches[i].batchFile, "C:\\0_hd.bat");
        EXPECT_EQ(os.batches[i].startDirectory, std::string(1, "CDF"[i]) + ":\\");
    }
    // The list and the batch belong in the root of C:, so those two names show that they were
    // deleted. The names on D: and F: show that nothing was left in the roots of the drives
    // searched.
    for (const char* left : {"C:\\0_hd.bat", "C:\\0_hd.txt", "D:\\0_hd.txt", "F:\\0_hd.txt", "F:\\0_hd.bat"})
        EXPECT_FALSE(os.exists(left)) << left;
    EXPECT_EQ(os.contents("F:\\readme.txt"), "text");

    ASSERT_EQ(os.messages.size(), 2u);
    EXPECT_EQ(os.messages[0].text, kFixtureSlotsQuestion);
    EXPECT_EQ(os.messages[1].text, kRestart);
    EXPECT_EQ(os.messages[1].caption, "Quar-vel");
    EXPECT_FALSE(os.trayIcon);
    // The listings start in the roots of other drives, yet the program has to end with its own
    // folder as the current directory.
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
}

// By the time the last box is shown the desk has given up its place as the running one, so another
// start must be able to end it through onNextStart without waiting for the user to close the box.
// Both last boxes are tried, the one after stored tables and the one after a failed write.
TEST_F(Search, AStartWhileTheRestartBoxIsOpenEndsTheDeskAtOnce) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "the restart box" : "the box that says the tables were not stored");
        fake::FakePlatform fresh;
        fake::HeadlessHost freshHost;
        // No slot tables are put here, so no slot holds a program and the search asks no question.
        // That makes its last box the next one to open, which the hook below relies on.
        fresh.put(kCore, kVoiceCore);
        fresh.put(kLibrary, os.contents(kLibrary));
        if (!stored) fresh.failWrites(kIpath);
        Desk d(fresh, freshHost);
        d.start();
        d.form1.Command16.onClick();
        // Counted after the window has opened, since with an unwritable paths table the opening
        // may show a box of its own, which is not part of the search.
        const size_t said = fresh.messages.size();
        // Stays false if the hook does not run, and also if an ASSERT in it fails, as that leaves
        // only the lambda. The check after the click then fails the case.
        bool endedInTheBox = false;
        fresh.whileNextBoxIsOpen = [&] {
            // The desk is no longer the one desk: the start is not lost.
            ASSERT_TRUE(fresh.deskGivenUp.has_value());
            ASSERT_TRUE(fresh.deskGivenUp->onNextStart);
            EXPECT_TRUE(fresh.trayIcon);
            try {
                fresh.deskGivenUp->onNextStart();
            } catch (const fake::ProgramEnded&) {
                // Noted and thrown on, so that the end of the program unwinds through the open box
                // and the click as it would without the test in between.
                endedInTheBox = true;
                throw;
            }
        };
        EXPECT_THROW(d.form4.Command1.onClick(), fake::ProgramEnded);
        // The throw alone proves little, because a finished search ends the program anyway. This
        // shows that the end came from inside the box.
        EXPECT_TRUE(endedInTheBox);
        // The count of boxes at the moment the desk was given up is still the one from before the
        // search, so the place was given up before the last box opened and not after.
        EXPECT_EQ(fresh.deskGivenUp->messagesBefore, said);
        EXPECT_EQ(fresh.messages.size(), said + 1);
        EXPECT_FALSE(fresh.trayIcon);
        EXPECT_FALSE(fresh.hotkey);
    }
}

TEST_F(Search, EachPhaseShowsInTheLabelsAndTheListingIsPaced) {
    os.addDrive('E', false);  // a removable drive without its medium
    os.addDrive('G');
    os.makeDir("G:\\Empty");
    start();
    press(form1().Command16);
    double t0 = os.clock();
    std::vector<std::string> seen;
    // Sets a timer that notes the three labels while the search is running, when the test itself
    // is held inside press. `at` is captured by value because the call has returned long before
    // the timer fires.
    auto look = [&](double at) {
        os.at(t0 + at, [&, at] {
            seen.push_back(std::to_string(static_cast<int>(at)) + " " + search().Label3.caption() + " | " +
                           search().Label4.caption() + " | " + search().Label5.caption());
        });
    };
    // Each drive takes 7 seconds, so C: runs from 0 to 7, D: to 14, F: to 21 and G: to 28. The
    // looks at 1, 8 and 22 seconds therefore fall one second into C:, D: and G:.
    look(1);   // before C:'s listing
    look(8);   // 2 s + 3 s + 2 s later: before D:'s
    look(22);  // G:, which has no program and ends the listing all the same
    std::string batch;
    // Nine seconds is two seconds into D:, when the batch file already holds the text for that
    // drive.
    os.at(t0 + 9, [&] { batch = os.contents("C:\\0_hd.bat"); });
    os.answers.push_back(true);
    ASSERT_TRUE(ends([&] { press(search().Command1); }));

    const std::string drives = " | Drives Found = CDFG | SCANNING ACROSS DRIVES SELECTED...PLEASE WAIT.";
    // E: has no medium and is absent from the drives found, while G: is listed although it holds
    // no program.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 Searching Drive C" + drives, "8 Searching Drive D" + drives,
                                              "22 Searching Drive G" + drives}));
    // The first line changes to the drive. The second appends with >> to a single list on C:, so
    // the listings of all drives gather in one file, and a list left from an earlier run would be
    // mixed in unless it is deleted first.
    EXPECT_EQ(batch, "D:\r\ndir /b /s *.exe >> C:\\0_hd.txt\r\n");
    // Four drives at 2 s + 3 s + 2 s each.
    EXPECT_DOUBLE_EQ(os.clock() - t0, 28);
    EXPECT_EQ(search().Label3.caption(), "Scanning for Applications...");
    EXPECT_EQ(search().Label5.caption(), "");
    EXPECT_GE(host.refreshes["Form4.Label4"], 3);
}

// Checks the limit of the tables: 83 copies and the 5 usual matches make 88 found, of which 82 are
// stored. The 6 that do not fit are copies 79 to 83 and the program on F:.
TEST_F(Search, MoreThanEightyTwoMatchesAreCountedNotStored) {
    // The leading zero gives all folder names two digits, so that their order by name is also
    // their order by number and the slots below can be worked out.
    for (int i = 1; i <= 83; ++i) os.put("D:\\Many\\" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\\edit.exe", "MZ");
    start();
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 88");
    SlotTable paths = SlotTable::Parse(os.contents(kIpath));
    SlotTable names = SlotTable::Parse(os.contents(kIprog));
    EXPECT_EQ(paths[4], "D:\\GAMES\\PINBALL.EXE");
    EXPECT_EQ(paths[5], "D:\\MANY\\01\\EDIT.EXE");
    // Slots 1 to 4 go to C: and to the pinball on D:, so copy n lands in slot n + 4 and copy 78 in
    // slot 82.
    EXPECT_EQ(paths[82], "D:\\MANY\\78\\EDIT.EXE");
    EXPECT_EQ(names[82], "Editor");
    // Parsing and writing again has to give the same bytes, which shows that the file holds
    // nothing beyond what a SlotTable keeps, such as rows past the last slot.
    EXPECT_EQ(os.contents(kIpath), paths.Serialize());
}

TEST_F(Search, PathsBeyondAsciiAreStoredInTheAnsiCodePageInCapitals) {
    os.put("D:\\Jeux \xE9t\xE9\\Games\\pinball.exe", "MZ");  // "Jeux été" in code page 1252
    start();
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(line(kIpath, 3), "D:\\GAMES\\PINBALL.EXE");
    // Capitals have to be made by the code page: byte E9 becomes C9. A conversion of the letters A
    // to Z alone would leave E9 in the table. The pinball in D:\Games comes first and fills slots
    // 3 and 4, so this one starts at 5.
    EXPECT_EQ(line(kIpath, 5), "D:\\JEUX \xC9T\xC9\\GAMES\\PINBALL.EXE");
}

TEST_F(Search, AListedPathThatLostLettersToTheCodePageIsLeftOutAndSaidSo) {
    // What the code page could not hold of "D:\\Łąka\\Games\\pinball.exe" and
    // its like on a volume without short names.
    os.put("D:\\??ka\\Games\\pinball.exe", "MZ");
    // Matches the tail "\EDIT.EXE", so it is the "1 more" of the message. A path with question
    // marks names no file that a slot could start, which is why it is left out instead of stored.
    os.put("F:\\??ka\\edit.exe", "MZ");
    // Matches no record, so it must not be counted among the paths left out.
    os.put("F:\\??ka\\readme.exe", "MZ");
    start();
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(os.contents(kIpath), Table(kFoundPaths));
    EXPECT_EQ(os.contents(kIprog), Table(kFoundNames));
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 5");
    // Counts paths and not records: the pinball would have matched two records but is told once,
    // as the example, and the edit.exe on F: makes the one more.
    EXPECT_EQ(search().Label5.caption(),
              "Left out, as this system's code page cannot hold their names: D:\\??KA\\GAMES\\PINBALL.EXE and 1 more");
}

// Runs each starting state with both answers. Yes has to replace the slots and end the program; No
// has to leave files, labels and tray as they were. States in which no slot is filled must begin
// without a question.
TEST_F(Search, AsksBeforeItReplacesSlotsThatHoldAProgramAndNoChangesNothing) {
    const std::string choice = " Yes begins the search; No leaves every slot as it is.";
    struct Case {
        const char* what;
        std::function<void(fake::FakePlatform&)> make;
        std::string asked;  // empty: the search begins without a question
    };
    // The paths table alone decides whether a slot counts as filled: names without paths raise no
    // question. A table that cannot be read is treated as if it might hold programs, so the user
    // is asked there too.
    const Case cases[] = {
        {"three filled slots", [](auto&) {}, kFixtureSlotsQuestion},
        {"one filled slot",
         [](auto& os) { os.put(kIpath, Table({{12, "C:\\Program Files\\Two Words\\two.exe"}})); },
         "1 slot holds a program. The search replaces it with the programs it finds." + choice},
        {"a paths table that cannot be read", [](auto& os) { os.failReads(kIpath); },
         "The slot table C:\\Quarvel\\ipath.dat cannot be read, so the slots may hold programs. The search "
         "replaces every slot with the programs it finds." + choice},
        {"names alone, every slot empty", [](auto& os) { os.put(kIpath, SlotTable{}.Serialize()); }, ""},
        {"a first run, no tables yet",
         [](auto& os) {
             os.put(kCore, " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n");
             os.deleteFile(kIpath);
             os.deleteFile(kIprog);
         },
         ""},
    };
    for (const Case& c : cases) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
            // Without a question there is no No to give, so that pairing is skipped.
            if (c.asked.empty() && !yes) continue;
            // This `os` hides the fixture's. copyInto is a member and still reads from the
            // fixture's own platform, so each round begins with the same files.
            fake::FakePlatform os;
            copyInto(os, {"D:\\Games\\Pinball.exe"});
            // After the copying, which would otherwise overwrite the change, and before the desk
            // starts, so that the start already meets it.
            c.make(os);
            fake::HeadlessHost host;
            Desk desk(os, host);
            desk.start();
            std::map<std::string, std::string> before;
            // Taken after the start, which may write files itself, and before the window opens, so
            // that opening it and answering No are together held to changing nothing.
            for (const char* file : {kCore, kSettings, kIpath, kIprog, "C:\\_ap.dat"}) before[file] = os.contents(file);

            press(desk.form1.Command16);
            // Opening the window may already have told the user something, for example about a
            // table it cannot read, so the later check compares against this list and not against
            // an empty one.
            const std::vector<std::string> toldBefore = Told(os);
            os.answers = {yes};
            bool ended = ends([&] { press(desk.form4.Command1); });
            std::vector<fake::ShownMessage> questions;
            for (const auto& m : os.messages)
                if (m.question) questions.push_back(m);
            if (c.asked.empty()) {
                EXPECT_TRUE(questions.empty());
            } else {
                ASSERT_EQ(questions.size(), 1u);
                EXPECT_EQ(questions[0].text, c.asked);
                EXPECT_EQ(questions[0].caption, "Quar-vel");
                EXPECT_EQ(questions[0].owner, "Form4");
            }
            EXPECT_EQ(ended, yes);
            if (yes) {
                // The program on C: comes first in the listing, so it takes slot 1 whatever the
                // table held before.
                EXPECT_EQ(SlotTable::Parse(os.contents(kIpath))[1], "C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE");
                EXPECT_EQ(Told(os).back(), kRestart);
                continue;
            }
            // No: not a file touched, nothing listed, the window as it was and
            // ready to be asked again.
            for (const auto& [file, bytes] : before) EXPECT_EQ(os.contents(file), bytes) << file;
            EXPECT_TRUE(os.batches.empty());
            EXPECT_EQ(Told(os), toldBefore);
            // rfind with position 0 tries the start of the text only, so a result of 0 means that
            // the caption begins with these words.
            EXPECT_EQ(desk.form4.Label5.caption().rfind("Quarvel will search", 0), 0u);
            EXPECT_TRUE(os.trayIcon);
            // Asked again on the same window and answered Yes, the search has to run to its end. A
            // refusal that left the search marked as running would make this click be ignored.
            os.answers = {true};
            EXPECT_TRUE(ends([&] { press(desk.form4.Command1); }));
        }
    }
}

// Opening the window is not yet a search: filled tables must come through opening and closing
// unchanged, by the menu as well as by the button. Only a table that does not exist is made,
// empty, and the other one is not touched for it.
TEST_F(Search, OpeningTheWindowKeepsEverySlotAndMakesMissingTables) {
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    form1().mnuApp.onClick();
    ASSERT_TRUE(search().visible());
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(os.contents("C:\\_ap.dat"), "C:\\Quarvel\\\r\n");
    search().hostClosed();
    EXPECT_EQ(os.contents(kIpath), paths);

    os.deleteFile(kIprog);
    press(form1().Command16);
    EXPECT_EQ(os.contents(kIprog), SlotTable{}.Serialize());
    EXPECT_EQ(os.contents(kIpath), paths);
}

// With 0 in the first line of the settings and no tables on the disk, the start itself opens the
// search window, makes an empty paths table and keeps the desk's own window hidden in the tray.
TEST_F(Search, AFirstRunOpensTheSearchWithTheDeskInTheTray) {
    os.put(kCore, " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n");
    os.deleteFile(kIpath);
    os.deleteFile(kIprog);
    start();
    EXPECT_TRUE(search().visible());
    EXPECT_FALSE(form1().visible());
    EXPECT_TRUE(os.trayIcon);
    EXPECT_EQ(os.contents(kIpath), SlotTable{}.Serialize());
    // Centred on the screen: half of the width and height that the window leaves free lies before
    // it.
    EXPECT_EQ(search().left(), (1024 * 15 - search().width()) / 2);
    EXPECT_EQ(search().top(), (768 * 15 - search().height()) / 2);
}

TEST_F(Search, AStaleListIsDroppedAndASecondClickIsIgnored) {
    // The listing appends to this file, so an old line left in it would be matched like a new one.
    // This one fits record 1 and would take slot 1 ahead of the real program.
    os.put("C:\\0_hd.txt", "C:\\OLD\\ZYLOPH PRO\\ZYLOPH.EXE\r\n");
    start();
    press(form1().Command16);
    // Clicks again one second into the running search. A second search would show as more than
    // three batch runs or as a second last box, and its question would have no answer queued.
    os.at(os.clock() + 1, [&] { press(search().Command1); });
    os.answers.push_back(true);
    ASSERT_TRUE(ends([&] { press(search().Command1); }));
    EXPECT_EQ(os.batches.size(), 3u);
    EXPECT_EQ(Told(os).size(), 1u);
    EXPECT_EQ(os.contents(kIpath).find("OLD"), std::string::npos);
    EXPECT_EQ(line(kIpath, 1), "C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE");
}

// Each way a listing can fail must stop the whole search with a box that names the drive and the
// reason, leave the tables and settings byte for byte, clear away batch and list, and keep the
// window usable.
TEST_F(Search, AListingThatDidNotRunToItsEndStopsTheSearchAndKeepsEveryFile) {
    struct Case {
        const char* what;
        std::function<void(fake::FakePlatform&)> make;
        std::string said;
    };
    const std::string unchanged = ". The search was stopped. No slot and no setting was changed.";
    // The drive named tells how far the search came. An interpreter that cannot start fails at C:,
    // a hanging listing at the drive it hangs on, and an unreadable list is told of F:, the last
    // drive, after the listings before it have passed.
    const Case cases[] = {
        {"an interpreter the user may not run", [](auto& os) { os.interpreterDenied = true; },
         "Drive C: could not be listed: the command interpreter could not be started" + unchanged},
        {"a listing that never ends", [](auto& os) { os.hangingListings = {'D'}; },
         "Drive D: could not be listed: its listing did not end within ten minutes" + unchanged},
        {"no batch file anywhere",
         [](auto& os) {
             // Both places have to refuse the file, as a search that cannot write to the root
             // falls back to the install folder.
             os.failWrites("C:\\0_hd.bat");
             os.failWrites("C:\\Quarvel\\0_hd.bat");
         },
         "Drive C: could not be listed: its batch file could not be written" + unchanged},
        {"a list that is never made", [](auto& os) { os.failWrites("C:\\0_hd.txt"); },
         "Drive C: could not be listed: its listing made no list" + unchanged},
        {"a list that cannot be read", [](auto& os) { os.failReads("C:\\0_hd.txt"); },
         "Drive F: could not be listed: the list cannot be read" + unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakePlatform os;
        copyInto(os);
        c.make(os);
        fake::HeadlessHost host;
        Desk desk(os, host);
        desk.start();
        std::map<std::string, std::string> before;
        for (const char* file : {kCore, kSettings, kIpath, kIprog}) before[file] = os.contents(file);

        press(desk.form1.Command16);
        // One Yes for each of the two tries below, as each click asks its question anew.
        os.answers = {true, true};
        ASSERT_FALSE(ends([&] { press(desk.form4.Command1); }));
        ASSERT_EQ(os.messages.size(), 2u);
        EXPECT_EQ(os.messages[1].text, c.said);
        EXPECT_EQ(os.messages[1].owner, "Form4");
        for (const auto& [file, bytes] : before) EXPECT_EQ(os.contents(file), bytes) << file;
        for (const char* left : {"C:\\0_hd.bat", "C:\\0_hd.txt", "C:\\Quarvel\\0_hd.bat", "C:\\Quarvel\\0_hd.txt"})
            EXPECT_FALSE(os.exists(left)) << left;
        // The desk goes on, and the window is ready for another try.
        EXPECT_TRUE(os.trayIcon);
        EXPECT_TRUE(desk.form4.visible());
        EXPECT_EQ(desk.form4.Label5.caption().rfind("Quarvel will search", 0), 0u);
        // The fault is still in place, so the second try has to fail with the same words. That
        // shows it really ran again instead of being ignored as a click during a search.
        ASSERT_FALSE(ends([&] { press(desk.form4.Command1); }));
        EXPECT_EQ(Told(os), (std::vector<std::string>{c.said, c.said}));
    }
}

TEST_F(Search, AnInstallDirectoryBeyondAsciiReachesTheInterpreterInItsCodePage) {
    // A standard user under "C:\Users\José": the root may not be written, so
    // the batch lies in the install directory and names it. In ANSI bytes
    // the interpreter would read another letter for the "é", list into a
    // folder that does not exist, and find nothing.
    const std::string dir = "C:\\Users\\Jos\xE9\\Quarvel\\";
    // The directory is set without its closing backslash, while `dir` keeps it so that file names
    // can be appended.
    os.setProgramDirectory(dir.substr(0, dir.size() - 1));
    for (const char* file : {"quarvel.exe", "ecore.dat", "softrcgn.txt", "ipath.dat", "iprog.dat"})
        os.put(dir + file, os.contents(std::string("C:\\Quarvel\\") + file));
    std::string batch;
    ASSERT_TRUE(runSearchWithTheRootRefused(dir, batch));
    // The same letter is byte E9 in the ANSI code page and byte 82 in the one the interpreter
    // reads. The path in the install folder is put in quotes, unlike the plain one in the root of
    // C:.
    EXPECT_EQ(batch, "C:\r\ndir /b /s *.exe >> \"C:\\Users\\Jos\x82\\Quarvel\\0_hd.txt\"\r\n");
    EXPECT_EQ(SlotTable::Parse(os.contents(dir + "ipath.dat"))[1], "C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE");
    EXPECT_EQ(os.messages.back().text, kRestart);
}

TEST_F(Search, AnUnwritableRootListsIntoTheInstallDirectory) {
    // The name holds blanks and an ampersand. Outside quotes the interpreter would end the file
    // name at the blank and take what follows the & for another command.
    os.setProgramDirectory("C:\\Program Files\\Quarvel & Co");
    const std::string dir = "C:\\Program Files\\Quarvel & Co\\";
    os.put(dir + "quarvel.exe", "MZ");
    os.put(dir + "ecore.dat", kVoiceCore);
    os.put(dir + "softrcgn.txt", os.contents(kLibrary));
    std::string batch;
    ASSERT_TRUE(runSearchWithTheRootRefused(dir, batch));
    EXPECT_EQ(batch, "C:\r\ndir /b /s *.exe >> \"C:\\Program Files\\Quarvel & Co\\0_hd.txt\"\r\n");
    EXPECT_EQ(SlotTable::Parse(os.contents(dir + "ipath.dat"))[1], "C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE");
    EXPECT_FALSE(os.exists(dir + "0_hd.txt"));
    EXPECT_FALSE(os.exists(dir + "0_hd.bat"));
}

// The two tables are stored together or not at all. If the names were replaced while the paths
// were refused, slots would show the names of programs they do not start.
TEST_F(Search, SlotTablesThatCannotBeWrittenAreReportedAndKeptAsTheyWere) {
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    os.failWrites(kIpath);
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    ASSERT_EQ(Told(os).size(), 1u);
    EXPECT_NE(Told(os)[0], kRestart);
}

TEST_F(Search, AnUnwritableInstallDirectoryIsSaidOnceAFileAndLosesNothing) {
    start();
    // Deleted after the start, so it is the opening of the search window that tries to make the
    // table again and fails.
    os.deleteFile(kIprog);
    std::string core = os.contents(kCore), paths = os.contents(kIpath);
    for (const char* file : {kCore, kIpath, kIprog}) os.failWrites(file);
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(os.contents(kCore), core);
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_FALSE(os.exists(kIprog));
    // The order follows the run: the names table when the window opens, then the settings, then
    // the found programs at the end. No file has its own message twice, and the restart text is
    // absent because nothing was stored.
    EXPECT_EQ(Told(os), (std::vector<std::string>{
                        CannotSaveMessage(kIprog),
                        CannotSaveMessage(kCore),
                        "The programs found could not be stored: C:\\Quarvel\\iprog.dat or ipath.dat cannot be written.",
                    }));
}

// The library is read before anything else is done: no question is asked, no drive is listed and
// no file changes, and the window stays open with the program running.
TEST_F(Search, WithoutALibraryToReadNoSearchBeginsAndNoSlotIsLost) {
    start();
    const std::string files[] = {kIpath, kIprog, kCore};
    std::vector<std::string> before;
    for (const std::string& f : files) before.push_back(os.contents(f));
    press(form1().Command16);
    // Unreadable, then missing: each click is refused on its own.
    os.failReads(kLibrary);
    press(search().Command1);
    // Lifts the read fault before the file is deleted, so that the second click meets a file that
    // does not exist and not the same fault again.
    os.allowReads(kLibrary);
    os.deleteFile(kLibrary);
    press(search().Command1);
    const std::string refused = "The Application Library C:\\Quarvel\\softrcgn.txt cannot be read; the search was "
                                "not begun and no slot was changed.";
    // Two clicks and two boxes, both of them the refusal, so the question about the filled slots
    // was not reached. No answer is queued for it either.
    ASSERT_EQ(os.messages.size(), 2u);
    EXPECT_EQ(os.messages[0].text, refused);
    EXPECT_EQ(os.messages[1].text, refused);
    for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(os.contents(files[i]), before[i]) << files[i];
    EXPECT_TRUE(os.batches.empty());
    EXPECT_TRUE(search().loaded());
    EXPECT_FALSE(os.ended);
}

TEST(Matcher, ComparesFromTheRightEndInRecordOrder) {
    // The record numbers have gaps on purpose: match has to report the number a tail carries and
    // not its place in the list.
    Matcher m({{1, "\\ZYLOPH PRO\\ZYLOPH.EXE"},
               {2, "\\EDIT.EXE"},
               {4, "PH.EXE"},  // no backslash: any file name ending so
               {5, "\\ZYLOPH.EXE"},
               {7, "\\TOOLS\\"}});
    struct Case {
        const char* line;
        std::vector<int> records;
    };
    // A tail matches when the line ends with it, and one line may match several.
    // "D:\OTHER\ZYLOPH.EXE" ends with the tails of 4 and 5 but not with the longer one of 1.
    // "EDIT.EXE" alone is shorter than "\EDIT.EXE" and matches nothing.
    const Case cases[] = {
        {"C:\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE", {1, 4, 5}},
        {"D:\\ZYLOPH PRO\\ZYLOPH.EXE", {1, 4, 5}},
        {"D:\\OTHER\\ZYLOPH.EXE", {4, 5}},
        {"C:\\WINDOWS\\EDIT.EXE", {2}},
        {"C:\\WINDOWS\\NOTEDIT.EXE", {}},
        {"EDIT.EXE", {}},
        {"C:\\NOTZYLOPH PRO\\ZYLOPH.EXE", {4, 5}},
        {"C:\\GRAPH.EXE", {4}},
        {"C:\\TOOLS\\", {7}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        m.match(c.line, [&](int r) { got.push_back(r); });
        EXPECT_EQ(got, c.records) << c.line;
    }
}

// The key a path is looked up by is as long as the library's shortest filed
// tail, so each library here gives it another length: eight, eleven, sixteen.
// Every tail is tried as a whole line, after a drive, without its first
// character (shorter than the key, for the shortest), with only its first
// character changed (the same key, another tail) and with its last one
// changed, each against every tail as a plain comparison finds them.
TEST(Matcher, FindsWhatAPlainComparisonFindsWhateverTheKeyLength) {
    // Some tails hold bytes above 7F, which are negative where char is signed, so a key that is
    // worked out from the characters' values must treat them alike in tails and in lines.
    const std::vector<std::vector<Matcher::Tail>> libraries = {
        {{1, "\\CMD.EXE"}, {2, "\\SYSTEM32\\CMD.EXE"}, {3, "D.EXE"}},
        {{4, "\\CAF\xC9\\MENU.EXE"}, {6, "\\PROGRAMME\\CAF\xC9\\MENU.EXE"}, {9, "\\\xC4NDERN.EXE"}, {11, "\xC9"}},
        {{1, "\\GAMES\\PINBALL.EXE"},
         {3, "\\ZYLOPH PRO\\ZYLOPH.EXE"},
         {5, "\\TOOLS\\"},
         {7, "\\A\\B\\C\\D\\E\\F\\G\\H\\PINBALL.EXE"},
         {8, "AMES\\PINBALL.EXE"}},
    };
    for (const auto& tails : libraries) {
        const Matcher m(tails);
        // Lines shorter than most tails, down to the empty one, where a lookup from the right end
        // must not reach past the beginning of the line.
        std::vector<std::string> lines = {"", "E", "D.EXE", "C:\\D.EXE", "C:\\TOOLS\\", "\xC9"};
        for (const Matcher::Tail& t : tails) {
            const std::string& s = t.text;
            lines.insert(lines.end(), {s, "C:" + s, s.substr(1), "X" + s.substr(1), "\xC9" + s.substr(1),
                                       s.substr(0, s.size() - 1) + "\xC5"});
        }
        for (const std::string& line : lines) {
            std::vector<int> plain, got;
            // The plain comparison goes through the tails in record order, so comparing the two
            // lists checks the order of the reports as well as which records match.
            for (const Matcher::Tail& t : tails)
                if (line.ends_with(t.text)) plain.push_back(t.record);
            m.match(line, [&](int r) { got.push_back(r); });
            EXPECT_EQ(got, plain) << tails.front().text << " | " << line;
        }
    }
}

TEST(ProgressBar, LabelIsTheWholePercentage) {
    // The fraction is cut off, and a whole part of zero is left out altogether: 0 and 0.4 both
    // give a bare "%".
    const std::pair<double, const char*> cases[] = {{0, "%"}, {7, "7%"}, {50, "50%"}, {100, "100%"}, {0.4, "%"}};
    for (auto [percent, label] : cases) EXPECT_EQ(ProgressLabel(percent), label) << percent;
}

TEST_F(Search, TheBarCoversThePercentageUnderTheCentredLabel) {
    start();
    search().show();
    ui::PictureBox& pb = search().Picture1;
    pb.foreColor = 0x00FF0000;
    Form4::updateprogress(pb, 50);
    std::vector<ui::Drawing> first = pb.drawings();
    // Drawn a second time with the same percentage: if the picture were not cleared first, the
    // list would hold four drawings instead of two.
    Form4::updateprogress(pb, 50);
    EXPECT_EQ(pb.drawings(), first);  // cleared each time: nothing piles up
    ASSERT_EQ(first.size(), 2u);

    // The area inside the picture is 3945 by 345. All positions below are worked out from it and
    // not from the outer size.
    const double inner = 3975 - 30, high = 375 - 30;
    const ui::Drawing& text = first[0];
    EXPECT_EQ(text.kind, ui::Drawing::Kind::Text);
    EXPECT_EQ(text.text, "50%");
    // "50%" is three characters of 7 * 15 = 105 each, so 315 wide. Centred in 3945 it starts at
    // 1972.5 - 157.5 = 1815, and with a height of 195 in 345 its top is at 75.
    EXPECT_DOUBLE_EQ(text.left + 3 * 7 * 15 / 2.0, inner / 2);
    EXPECT_DOUBLE_EQ(text.top, (high - 13 * 15) / 2);
    EXPECT_EQ(text.color, 0x00FF0000u);

    const ui::Drawing& bar = first[1];
    EXPECT_EQ(bar.kind, ui::Drawing::Kind::FilledBox);
    // The bar is drawn after the text and over it. In this mode a pen of the text's colour turns
    // the text white where the bar covers it and paints the bar on white ground, so the label
    // stays readable. Drawn in the other order, the text would be lost in the bar.
    EXPECT_EQ(bar.mode, ui::DrawMode::NotXorPen);
    EXPECT_DOUBLE_EQ(bar.left, 0);
    EXPECT_DOUBLE_EQ(bar.right, inner / 2);
    EXPECT_DOUBLE_EQ(bar.bottom, high);
    EXPECT_GE(host.refreshes["Form4.Picture1"], 2);

    Form4::updateprogress(pb, 0);
    EXPECT_EQ(pb.drawings()[0].text, "%");
    // At zero the bar is still drawn, with no width, so a picture holds two drawings at any of the
    // percentages tried here.
    EXPECT_DOUBLE_EQ(pb.drawings()[1].right, 0);
}

TEST(StartMenuFilter, LeavesOutUninstallersSetupProgramsAndHelpViewers) {
    fake::FakePlatform os;
    // True means that the name is left out. The pairs mark the limits of the rule: "install.exe"
    // is out but "Installer Tool" stays, "zylophsetup.exe" is out but "Settings" and "Sunset
    // Player.exe" stay, and a help viewer is out while "Help and Tips" stays.
    const std::pair<const char*, bool> cases[] = {
        {"unins000.exe", true},       {"uninst.exe", true},         {"Uninstall.exe", true},
        {"Uninstall Zyloph", true},   {"Zyloph Uninstall", true},   {"zyloph-uninstaller.exe", true},
        {"setup.exe", true},          {"Setup_x86.exe", true},      {"Setup Zyloph", true},
        {"Zyloph Setup", true},       {"zylophsetup.exe", true},    {"install.exe", true},
        {"msiexec.exe", true},        {"hh.exe", true},             {"winhlp32.exe", true},
        {"HelpPane.exe", true},       {"zyloph.exe", false},        {"Zyloph Pro", false},
        {"Settings", false},          {"Unity", false},             {"Installer Tool", false},
        {"setupapi viewer.exe", true}, {"Sunset Player.exe", false}, {"Help and Tips", false},
    };
    for (auto [name, out] : cases) EXPECT_EQ(LeftOutOfSearch(os, name), out) << name;
}

// Start menu programs fill the slots after the library's matches, one slot for each program that
// is new, in the order of their names whichever menu or folder they come from.
TEST_F(Search, TakesTheStartMenusProgramsAfterTheLibrarysMatches) {
    const std::string user = os.shellFolder(ShellFolder::StartMenu) + "\\";
    const std::string all = os.shellFolder(ShellFolder::CommonStartMenu) + "\\";
    os.put("C:\\Apps\\aardvark.exe", "MZ");
    os.put("C:\\Program Files\\Two Words\\unins000.exe", "MZ");
    os.put("C:\\Program Files\\Two Words\\help.chm", "help");
    // Matched by the library already, in another case.
    os.putShortcut(user + "Zyloph Pro.lnk", "C:\\Program Files\\Zyloph Pro\\zyloph.exe");
    // Three shortcuts to one program without arguments take one slot. The one from the user's own
    // menu gives the name and the copy, as the comparison of the copies below shows.
    os.putShortcut(user + "Two Words.lnk", "C:\\Program Files\\Two Words\\two.exe");
    os.putShortcut(all + "Two Words.lnk", "C:\\Program Files\\Two Words\\two.exe");
    os.putShortcut(all + "Two Words\\Two Words Classic.lnk", "C:\\Program Files\\Two Words\\two.exe");
    // None of the next two takes a slot: one starts an uninstaller, the other opens a help file
    // and no program.
    os.putShortcut(all + "Two Words\\Uninstall Two Words.lnk", "C:\\Program Files\\Two Words\\unins000.exe");
    os.putShortcut(all + "Two Words\\Two Words Help.lnk", "C:\\Program Files\\Two Words\\help.chm");
    // The library had no record for this program, so it comes in through its shortcut.
    os.putShortcut(all + "Accessories\\Note Editor.lnk", "C:\\Tools\\notedit.exe");
    os.putShortcut(all + "Aardvark\\aardvark.lnk", "C:\\Apps\\aardvark.exe");
    // A shortcut without a target, one whose target is not on the disk, and a file that is no
    // shortcut: all three are passed over without stopping the search.
    os.putShortcut(all + "Website.lnk", "");
    os.putShortcut(all + "Old Game.lnk", "C:\\Games\\old.exe");
    os.put(all + "readme.txt", "text");
    start();
    ASSERT_TRUE(runSearch());

    // Each slot holds the desk's own copy of its shortcut, byte for byte.
    EXPECT_EQ(os.contents(kIpath), Table(Then(kFoundPaths, {{6, "C:\\Quarvel\\links\\aardvark.lnk"},
                                          {7, "C:\\Quarvel\\links\\Note Editor.lnk"},
                                          {8, "C:\\Quarvel\\links\\Two Words.lnk"}})));
    EXPECT_EQ(os.contents("C:\\Quarvel\\links\\Two Words.lnk"), os.contents(user + "Two Words.lnk"));
    EXPECT_EQ(os.contents("C:\\Quarvel\\links\\Note Editor.lnk"),
              os.contents(all + "Accessories\\Note Editor.lnk"));
    // "aardvark" comes before "Note Editor", so the order ignores case; by plain byte values the
    // capital N would come first.
    EXPECT_EQ(os.contents(kIprog), Table(Then(kFoundNames, {{6, "aardvark"},
                                          {7, "Note Editor"},
                                          {8, "Two Words"}})));
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 8");
    // Both menus are handed over in a single look, the user's folder before the common one.
    ASSERT_EQ(os.looks.size(), 1u);
    EXPECT_EQ(os.looks[0].folders, (std::vector<std::string>{os.shellFolder(ShellFolder::StartMenu),
                                                             os.shellFolder(ShellFolder::CommonStartMenu)}));
    EXPECT_EQ(os.looks[0].name, "*.lnk");
}

TEST_F(Search, StartMenuProgramsAreCountedPastTheLastSlotLikeMatches) {
    // Adding 100 gives all the folder names three digits, 101 to 180, so that their order by name
    // is their order by number.
    for (int i = 1; i <= 80; ++i) os.put("D:\\Many\\" + std::to_string(100 + i) + "\\edit.exe", "MZ");
    const std::string all = os.shellFolder(ShellFolder::CommonStartMenu) + "\\";
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        os.put(std::string("C:\\Apps\\") + name + ".exe", "MZ");
        os.putShortcut(all + name + ".lnk", std::string("C:\\Apps\\") + name + ".exe");
    }
    start();
    ASSERT_TRUE(runSearch());
    // 5 usual matches, 80 copies and 3 Start menu programs make 88. The last slot goes to copy 78,
    // folder 178, so the Start menu programs are counted but find no slot.
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 88");
    EXPECT_EQ(line(kIpath, 82), "D:\\MANY\\178\\EDIT.EXE");

    // A system without Start menus: the library's matches alone.
    os.shellFolders[ShellFolder::StartMenu] = "";
    os.shellFolders[ShellFolder::CommonStartMenu] = "";
    // The first search ended the program, so the desk is started anew. Without Start menus the
    // total falls by their three programs to 85.
    start();
    ASSERT_TRUE(runSearch());
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: 85");
}

TEST_F(Search, AStartMenuStepThatRunsOutOfTimeAnswersMeanwhileKeepsWhatItReadAndSaysWhatItLeftOut) {
    const std::string all = os.shellFolder(ShellFolder::CommonStartMenu) + "\\";
    auto program = [](int i) { return "C:\\Apps\\p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".exe"; };
    for (int i = 1; i <= 30; ++i) {
        os.put(program(i), "MZ");
        os.putShortcut(all + "Program " + (i < 10 ? "0" : "") + std::to_string(i) + ".lnk", program(i));
    }
    // A shortcut a second, as on a share that answers slowly: the bound
    // comes before the last ones are read.
    os.shortcutReadSeconds = 1;
    start();
    press(form1().Command16);
    // Three drives listed, 2 s + 3 s + 2 s each; then the reading begins.
    double clickedAt = 0;
    // The listings take 21 seconds, so 5 seconds later falls into the reading of the shortcuts.
    // The click on slot 7 still starts the program of the old table, since the new one is not
    // stored until the search has finished.
    os.at(os.clock() + 21 + 5, [&] {
        clickedAt = os.clock();
        click(7);
    });
    os.answers.push_back(true);
    ASSERT_TRUE(ends([&] { press(search().Command1); }));

    ASSERT_EQ(os.shortcutReadings.size(), 1u);
    const auto& reading = os.shortcutReadings[0];
    EXPECT_EQ(reading.shortcuts, 30u);
    EXPECT_EQ(reading.bound, kStartMenuReadSeconds);
    // The desk answered a click while the shortcuts were read.
    EXPECT_GT(clickedAt, reading.at);
    EXPECT_LT(clickedAt, reading.at + reading.bound);
    ASSERT_FALSE(os.started.empty());
    EXPECT_EQ(os.started.back().commandLine, "\"C:\\Tools\\Edit\\edit.exe\"");

    // What was read by then takes the slots after the library's matches, in
    // order; the rest is said to be left out.
    SlotTable paths = SlotTable::Parse(os.contents(kIpath));
    // Counts how many slots from 6 on hold the expected copies without a gap. The exact number
    // depends on the time limit, so the case asks only for more than 10 and fewer than 30, and
    // works out both captions from the count.
    int read = 0;
    auto copy = [](int i) { return "C:\\Quarvel\\links\\Program " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".lnk"; };
    while (read < 30 && paths[6 + read] == copy(read + 1)) ++read;
    EXPECT_GT(read, 10);
    EXPECT_LT(read, 30);
    // The slot after the last shortcut read is empty, so what was left out leaves no half-filled
    // slot behind.
    EXPECT_EQ(paths[6 + read], "");
    EXPECT_EQ(search().Label4.caption(), "Total Applications Found: " + std::to_string(5 + read));
    EXPECT_EQ(search().Label5.caption(), "The Start menus took too long to read: " + std::to_string(30 - read) +
                                             " of the 30 shortcuts found were left out.");
}

// Two shortcuts mean the same when program, arguments and start folder agree. Those with a meaning
// of their own take a slot each, even where they share one program; repeats and uninstallers take
// none.
TEST_F(Search, EachMeaningOfTheStartMenuTakesASlotAndStartsAsItsShortcutDoes) {
    const std::string all = os.shellFolder(ShellFolder::CommonStartMenu) + "\\";
    const std::string update = "C:\\Users\\Ann\\AppData\\Local\\Chatty\\Update.exe";
    const std::string cmd = "C:\\Windows\\system32\\cmd.exe", perfmon = "C:\\Windows\\system32\\perfmon.exe";
    const std::string proxy = "C:\\Program Files\\Browser\\proxy.exe";
    const std::string zyloph = "C:\\Program Files\\zyloph pro\\zyloph.exe";
    for (const std::string& program : {update, cmd, perfmon, proxy})
        os.put(program, "MZ");
    os.put("C:\\Windows\\system32\\services.msc", "console");
    struct Case {
        const char* shortcut;
        std::string target, arguments, folder;
        const char* copy;  // the slot's copy, nothing when left out
    };
    // "Developer Prompt Again" repeats the program and arguments of "Developer Prompt" and is
    // dropped, while "Developer Prompt There" differs by its folder and stays. "Remove Chatty"
    // goes because of its --uninstall switch, although its other argument is that of "Chatty".
    const Case cases[] = {
        {"Chatty", update, "--processStart Chatty.exe", "", "Chatty"},
        {"Chatty Helper", update, "--processStart Helper.exe", "", "Chatty Helper"},
        {"Uninstall Chatty Now", update, "--uninstall", "", nullptr},  // by its switch, not by its name
        {"Remove Chatty", update, "--processStart Chatty.exe --uninstall=all", "", nullptr},
        {"Command Prompt", cmd, "", "", "Command Prompt"},
        {"Developer Prompt", cmd, "/k \"C:\\VS\\VsDevCmd.bat\"", "", "Developer Prompt"},
        {"Developer Prompt Again", cmd, "/k \"C:\\VS\\VsDevCmd.bat\"", "", nullptr},  // one meaning, named first
        {"Developer Prompt There", cmd, "/k \"C:\\VS\\VsDevCmd.bat\"", "C:\\Src", "Developer Prompt There"},
        {"Mail", proxy, "--app-id=mail", "", "Mail"},
        {"Maps", proxy, "--app-id=maps", "", "Maps"},
        {"Performance Monitor", perfmon, "", "", "Performance Monitor"},
        {"Resource Monitor", perfmon, "/res", "", "Resource Monitor"},
        {"Services", "C:\\Windows\\system32\\services.msc", "", "", "Services"},
        // The library's match already starts the program bare in its folder.
        {"Zyloph Pro", zyloph, "", "C:\\Program Files\\Zyloph Pro\\", nullptr},
        {"Zyloph Safe Mode", zyloph, "--safe", "", "Zyloph Safe Mode"},
    };
    for (const Case& c : cases) os.putShortcut(all + c.shortcut + ".lnk", c.target, c.arguments, c.folder);
    start();
    ASSERT_TRUE(runSearch());

    SlotTable paths = SlotTable::Parse(os.contents(kIpath)), names = SlotTable::Parse(os.contents(kIprog));
    std::vector<std::string> held, expected;
    // Reads on from slot 6, the first after the library's five matches, to the first empty slot or
    // the end of the table.
    for (int n = 6; n <= kSlotCount && !paths[n].empty(); ++n) held.push_back(names[n] + " = " + paths[n]);
    for (const Case& c : cases)
        if (c.copy) expected.push_back(std::string(c.copy) + " = C:\\Quarvel\\links\\" + c.copy + ".lnk");
    // Sorting the joined texts gives the order of the names, because "=" comes before the letters:
    // "Chatty = " sorts before "Chatty Helper = ".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(os.contents("C:\\Quarvel\\links\\Resource Monitor.lnk"), os.contents(all + "Resource Monitor.lnk"));

    // The slot starts the copy through the shell, which then starts what the
    // shortcut names with its arguments.
    start();
    // The slot is worked out from the place in the sorted list: Resource Monitor is at index 8 and
    // so in slot 14.
    int resource = 6 + static_cast<int>(std::find(expected.begin(), expected.end(),
                                                  "Resource Monitor = C:\\Quarvel\\links\\Resource Monitor.lnk") -
                                        expected.begin());
    click(resource);
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_TRUE(os.started[0].throughShell);
    // The path of the copy is all that is started, without arguments, as the shortcut itself
    // carries the "/res".
    EXPECT_EQ(os.started[0].commandLine, "C:\\Quarvel\\links\\Resource Monitor.lnk");
}

TEST_F(Search, AStartMenuShortcutThatCannotBeCopiedLeavesItsProgramAloneInTheSlot) {
    const std::string all = os.shellFolder(ShellFolder::CommonStartMenu) + "\\";
    os.put("C:\\Apps\\aardvark.exe", "MZ");
    os.put("C:\\Windows\\system32\\services.msc", "console");
    // The arguments live in the shortcut. When it cannot be copied, the slot falls back to the
    // program's path alone and "--fast" is not kept.
    os.putShortcut(all + "Aardvark.lnk", "C:\\Apps\\aardvark.exe", "--fast");
    os.putShortcut(all + "Services.lnk", "C:\\Windows\\system32\\services.msc");
    os.failWrites("C:\\Quarvel\\links\\Aardvark.lnk");
    os.failWrites("C:\\Quarvel\\links\\Services.lnk");
    start();
    ASSERT_TRUE(runSearch());
    // A console is no program file a slot could start: its slot stays empty.
    EXPECT_EQ(os.contents(kIpath), Table(Then(kFoundPaths, {{6, "C:\\Apps\\aardvark.exe"}})));
    // The slot keeps the shortcut's name, although it now starts the program directly. Services
    // takes no row in either table, so no name is left without a path.
    EXPECT_EQ(os.contents(kIprog), Table(Then(kFoundNames, {{6, "Aardvark"}})));
}

TEST(StartMenuLeftOut, SaysWhatALookThatRanOutOfTimeLeftOut) {
    const std::string head = "The Start menus took too long to read: ";
    struct Case {
        bool folders;
        size_t found, unread;
        std::string said;
    };
    // The four combinations of folders and shortcuts left out. With neither, the text is empty
    // however many were found; with both, one sentence joins them, as in "some of their folders,
    // and 12 of the 40".
    const Case cases[] = {
        {false, 40, 0, ""},
        {false, 3002, 1200, head + "1200 of the 3002 shortcuts found were left out."},
        {true, 40, 0, head + "some of their folders were left out."},
        {true, 40, 12, head + "some of their folders, and 12 of the 40 shortcuts found, were left out."},
    };
    for (const Case& c : cases) {
        StartMenuFound found;
        found.foldersLeftOut = c.folders;
        found.shortcutsFound = c.found;
        found.shortcutsLeftOut = c.unread;
        EXPECT_EQ(StartMenuLeftOutText(found), c.said) << c.found << " " << c.unread;
    }
}

}  // namespace
}  // namespace quarvel
