// The desk's files when things go wrong: a write killed at a random moment
// leaves the table as it was or as it was going to be, and the next start
// clears up after it; files that can be read but not written are said once
// and lose nothing; a slot click that cannot read a file it needs says so
// and opens nothing; a slot dialog keeps to the slot it shows while another
// slot's program starts.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;


std::string Quote(const std::string& text) { return '"' + text + '"'; }

// The names of the files that match a pattern such as "C:\dir\*.new".
std::vector<std::string> FilesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

class DeskRobust : public DeskStory {
protected:
    DeskRobust() : DeskStory("probe-robust.log") {}

    void TearDown() override {
        DeskStory::TearDown();
        DeleteIfThere(InInstall("ipath.dat.new"));
    }

    // The tables the stories of a single slot start on: the probe in slot 1,
    // by the name "Notepad".
    SlotLines paths = InSlotOne(probe), names = InSlotOne("Notepad");
    static SlotLines InSlotOne(const std::string& line) {
        SlotLines table;
        table[1] = line;
        return table;
    }

    // Starts the desk on these slot tables with slot 7 as the current one, and
    // brings it back from the tray once its start is over.
    void StartDesk(const SlotLines& paths, const SlotLines& names) {
        ASSERT_NO_FATAL_FAILURE(LayOut(paths, names));
        ASSERT_NO_FATAL_FAILURE(StartProcess());
        ASSERT_NO_FATAL_FAILURE(BringUp());
    }

    void LayOut(const SlotLines& paths, const SlotLines& names) {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(7), paths, names));
        ASSERT_TRUE(DeleteIfThere(pointer));
    }

    void StartProcess() {
        desk = StartDeskProcess(InInstall("quarvel.exe"), installDir);
        ASSERT_TRUE(desk.running()) << "CreateProcess failed: " << desk.startError();
    }

    void BringUp() {
        form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 30s);
        ASSERT_NE(form, nullptr) << (desk.running() ? "no desk window" : "quarvel.exe ended");
        ASSERT_TRUE(AwaitStartUp(30s)) << "no end of start-up";
        ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    }

    // True when within `period` either "Add an Icon" opens or a program starts.
    bool SomethingOpensWithin(Millis period) const {
        return WaitUntil(
            [&] {
                return WaitForWindow(desk.id(), "QuarvelForm", "Add an Icon", 0ms) != nullptr ||
                       !ReadProbeLog(probeLog).empty();
            },
            period);
    }
};

// What killing a writer of the table of paths at random moments left behind.
struct KilledWrites {
    std::string trouble;  // why the kills could not go on; empty when they all ran
    int kills = 0, asOld = 0, asNew = 0, neither = 0;
    int temporaries = 0;    // kills after which the write's temporary was there
    std::string firstTorn;  // the first table that was neither version
    std::string last;       // the table the last kill left
};

// Starts `writer` in `folder` on a table of paths that holds `oldTable`, and
// kills it `kills` times, each after a delay of up to `longest` from the
// start of its writing. A temporary found after a kill is counted and
// removed, so that each one counts once. With `otherName`, the table is
// that file's second name (a hard link), and after each kill the writer
// finishes what was cut off, as the desk's start does; both names must then
// hold the same version.
KilledWrites KillWrites(const std::string& writer, const std::string& folder, const std::string& oldTable,
                        const std::string& newTable, int kills, unsigned seed, std::chrono::microseconds longest,
                        const std::string& otherName = "") {
    KilledWrites result;
    result.last = oldTable;
    const std::string table = folder + R"(\ipath.dat)", temporary = table + ".new";
    const std::string oldFile = folder + R"(\old.dat)", newFile = folder + R"(\new.dat)";
    CreateDirectoryA(folder.c_str(), nullptr);
    bool laidOut = WriteFileBytes(oldFile, oldTable) && WriteFileBytes(newFile, newTable) && DeleteIfThere(table) &&
                   DeleteIfThere(temporary) && DeleteIfThere(table + ".journal");
    if (otherName.empty())
        laidOut = laidOut && WriteFileBytes(table, oldTable);
    else
        laidOut = laidOut && WriteFileBytes(otherName, oldTable) &&
                  CreateHardLinkA(table.c_str(), otherName.c_str(), nullptr);
    if (!laidOut) {
        result.trouble = "the folder " + folder + " cannot be laid out";
        return result;
    }
    const std::string eventName = "QuarvelKilledWrites" + std::to_string(GetCurrentProcessId());
    HANDLE begun = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    if (!begun) {
        result.trouble = "no event to learn when the writing begins";
        return result;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> delay(0, longest.count());
    for (int round = 1; round <= kills; ++round) {
        ResetEvent(begun);
        Process child = Process::Start(writer, Quote(oldFile) + " " + Quote(newFile) + " " + eventName, folder);
        if (!child.running()) {
            result.trouble = writer + " does not start: " + std::to_string(child.startError());
            break;
        }
        HANDLE either[] = {begun, child.handle()};
        if (WaitForMultipleObjects(2, either, FALSE, 10000) != WAIT_OBJECT_0) {
            result.trouble = "the writer does not begin to write";
            break;
        }
        // A busy wait: a sleep would round the delay to the scheduler's tick.
        auto until = Clock::now() + std::chrono::microseconds(delay(random));
        while (Clock::now() < until) {
        }
        if (!child.running()) {
            DWORD code = 0;
            GetExitCodeProcess(child.handle(), &code);
            result.trouble = "the writer ended by itself, with " + std::to_string(code);
            break;
        }
        child.terminate();
        if (child.running()) {
            result.trouble = "the writer outlives its kill";
            break;
        }
        ++result.kills;

        if (!otherName.empty()) {
            if (FileExists(temporary) || FileExists(table + ".journal")) ++result.temporaries;
            Process finisher = Process::Start(writer, "--finish", folder);
            if (!finisher.waitForExit(10s)) {
                result.trouble = "the writer does not finish a killed write";
                break;
            }
            if (ReadFileBytes(table) != ReadFileBytes(otherName)) {
                result.trouble = "after kill " + std::to_string(round) + " the two names of the table differ";
                break;
            }
        }
        std::optional<std::string> left = ReadFileBytes(table);
        if (left == oldTable || left == newTable) {
            ++(left == oldTable ? result.asOld : result.asNew);
            result.last = *left;
        } else if (result.neither++ == 0) {
            result.firstTorn = "after kill " + std::to_string(round) + ", " +
                               (left ? std::to_string(left->size()) + " bytes" : std::string("no table"));
        }
        if (FileExists(temporary)) {
            ++result.temporaries;
            DeleteFileA(temporary.c_str());
        }
    }
    CloseHandle(begun);
    return result;
}

TEST_F(DeskRobust, AKilledWriteLeavesTheOldTableOrTheNewAndTheNextStartClearsUp) {
    // Two whole tables, every line different and the files of different
    // lengths; each slot shows a program's own icon.
    SlotLines oldPaths, newPaths, names;
    for (int n = 1; n <= kSlots; ++n) {
        oldPaths[n] = n % 2 ? R"(C:\windows\notepad.exe)" : R"(C:\windows\regedit.exe)";
        newPaths[n] = n % 2 ? R"(C:\windows\system32\winemine.exe)" : probe;
    }
    const std::string oldTable = TableFile(oldPaths), newTable = TableFile(newPaths);
    ASSERT_NE(oldTable.size(), newTable.size());

    unsigned seed = static_cast<unsigned>(std::stoul(
        Env("QUARVEL_E2E_SEED", std::to_string(GetTickCount() ^ (GetCurrentProcessId() << 16)))));
    std::printf("killed writes: seed %u (QUARVEL_E2E_SEED=%u repeats the delays)\n", seed, seed);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));

    constexpr int kKills = 200;
    KilledWrites writes = KillWrites(Env("QUARVEL_E2E_TABLE_WRITER", R"(C:\Tools\tablewriter.exe)"),
                                     outDir + R"(\killed-writes)", oldTable, newTable, kKills, seed, 20ms);
    std::printf("killed writes: %d kills, %d left the old table, %d the new, %d neither; "
                "a temporary was found after %d of them\n",
                writes.kills, writes.asOld, writes.asNew, writes.neither, writes.temporaries);
    std::fflush(stdout);
    RecordProperty("kills", writes.kills);
    RecordProperty("old", writes.asOld);
    RecordProperty("new", writes.asNew);
    RecordProperty("temporaries", writes.temporaries);
    ASSERT_EQ(writes.trouble, "");
    EXPECT_EQ(writes.kills, kKills);
    EXPECT_EQ(writes.neither, 0) << "the first: " << writes.firstTorn;
    // Kills that all came before the first write, or all after the same one,
    // would tell little.
    EXPECT_GT(writes.asOld, 0);
    EXPECT_GT(writes.asNew, 0);

    // The table the last kill left, in an install directory, beside what a
    // write of the other version cut off halfway.
    const std::string& left = writes.last;
    const SlotLines& kept = left == oldTable ? oldPaths : newPaths;
    const std::string& other = left == oldTable ? newTable : oldTable;
    for (int n = 1; n <= kSlots; ++n) names[n] = kept[n].substr(kept[n].find_last_of('\\') + 1);
    const std::string stale = InInstall("ipath.dat.new");
    ASSERT_TRUE(WriteFileBytes(stale, other.substr(0, other.size() / 2)));
    ASSERT_NO_FATAL_FAILURE(StartDesk(kept, names));
    EXPECT_FALSE(FileExists(stale)) << "the start leaves the cut-off write";
    EXPECT_EQ(Stored("ipath.dat"), left);
    for (int n = 1; n <= kSlots; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        const std::string& path = kept[n];
        EXPECT_EQ(AwaitSlotIcon(n, path), "");
    }
    std::vector<std::string> temporaries = FilesMatching(installDir + R"(\*.new)");
    if (FileExists(installDir.substr(0, 2) + R"(\_ap.dat.new)")) temporaries.push_back(R"(\_ap.dat.new)");
    EXPECT_EQ(temporaries, std::vector<std::string>{});

    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
}

TEST_F(DeskRobust, AKilledWriteOfATableWithASecondNameLeavesBothNamesTheOldTableOrTheNew) {
    // As a package manager keeps a portable program's state: the file lives
    // in a folder of its own, and the program's folder holds a hard link.
    SlotLines oldPaths, newPaths;
    for (int n = 1; n <= kSlots; ++n) {
        oldPaths[n] = R"(C:\windows\notepad.exe)";
        newPaths[n] = n % 2 ? R"(C:\windows\system32\winemine.exe)" : probe;
    }
    const std::string oldTable = TableFile(oldPaths), newTable = TableFile(newPaths);
    unsigned seed = static_cast<unsigned>(std::stoul(
        Env("QUARVEL_E2E_SEED", std::to_string(GetTickCount() ^ (GetCurrentProcessId() << 16)))));
    std::printf("killed linked writes: seed %u\n", seed);
    std::fflush(stdout);
    const std::string persist = outDir + R"(\persisted)";
    CreateDirectoryA(persist.c_str(), nullptr);
    constexpr int kKills = 100;
    KilledWrites writes = KillWrites(Env("QUARVEL_E2E_TABLE_WRITER", R"(C:\Tools\tablewriter.exe)"),
                                     outDir + R"(\killed-linked-writes)", oldTable, newTable, kKills, seed, 20ms,
                                     persist + R"(\ipath.dat)");
    std::printf("killed linked writes: %d kills, %d left the old table, %d the new, %d neither; "
                "a write was under way after %d of them\n",
                writes.kills, writes.asOld, writes.asNew, writes.neither, writes.temporaries);
    std::fflush(stdout);
    ASSERT_EQ(writes.trouble, "");
    EXPECT_EQ(writes.kills, kKills);
    EXPECT_EQ(writes.neither, 0) << "the first: " << writes.firstTorn;
    EXPECT_GT(writes.asOld, 0);
    EXPECT_GT(writes.asNew, 0);
}

TEST_F(DeskRobust, TheDesksWritesKeepTheOtherNamesOfItsFiles) {
    ASSERT_NO_FATAL_FAILURE(LayOut(paths, names));
    const std::string persist = outDir + R"(\persist-desk)";
    CreateDirectoryA(persist.c_str(), nullptr);
    for (const char* f : {"ipath.dat", "iprog.dat"}) {
        const std::string kept = persist + "\\" + f;
        ASSERT_TRUE(DeleteIfThere(kept));
        ASSERT_TRUE(MoveFileA(InInstall(f).c_str(), kept.c_str())) << f;
        ASSERT_TRUE(CreateHardLinkA(InInstall(f).c_str(), kept.c_str(), nullptr)) << f << ": " << GetLastError();
    }
    ASSERT_NO_FATAL_FAILURE(StartProcess());
    ASSERT_NO_FATAL_FAILURE(BringUp());
    POINT at = SlotCentre(form, 2);
    ScreenToClient(form, &at);
    PostedDrop drop(form, at, std::vector<std::string>{probe});
    ASSERT_TRUE(drop.posted());
    EXPECT_TRUE(WaitUntil([&] { return CrlfLines(Stored("iprog.dat").value_or("")).size() > 1 &&
                                       CrlfLines(*Stored("iprog.dat"))[1] == "probe.exe"; }, 10s))
        << Stored("iprog.dat").value_or("");
    for (const char* f : {"ipath.dat", "iprog.dat"}) {
        EXPECT_EQ(ReadFileBytes(persist + "\\" + f), Stored(f)) << f << " lost its other name";
        EXPECT_FALSE(FileExists(InInstall(f) + ".journal")) << f;
    }
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
    for (const char* f : {"ipath.dat", "iprog.dat"}) DeleteIfThere(InInstall(f));
}

TEST_F(DeskRobust, FilesThatCannotBeWrittenAreSaidOnceAndTheDeskGoesOnWithWhatItRead) {
    ASSERT_NO_FATAL_FAILURE(LayOut(paths, names));
    std::vector<std::optional<std::string>> before;
    std::vector<std::unique_ptr<Locked>> locks;
    for (const char* f : kDataFiles) {
        before.push_back(Stored(f));
        locks.push_back(std::make_unique<Locked>(InInstall(f), FILE_SHARE_READ));
        ASSERT_TRUE(locks.back()->held()) << f << ": " << GetLastError();
        ASSERT_EQ(Stored(f), before.back()) << "the lock stops a read of " << f;
    }
    ASSERT_FALSE(WriteFileBytes(InInstall("settings.dat"), SlotState(1))) << "the lock does not stop a write";

    ASSERT_NO_FATAL_FAILURE(StartProcess());
    EXPECT_EQ(AnswerMessage(30s), InInstall("settings.dat") +
                                      " cannot be saved. Quarvel goes on with what it has, but changes to it are "
                                      "not kept.");
    ASSERT_NO_FATAL_FAILURE(BringUp());
    EXPECT_EQ(SlotTooltip(form, 1), "Notepad");

    // Edit mode cannot be recorded, so it is not shown, and slot 1 still
    // starts its program; neither says the same thing again.
    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(15))));
    ASSERT_TRUE(PostSlotClick(form, 1));
    std::vector<ProbeStart> starts;
    EXPECT_TRUE(AwaitFirstStart(starts)) << "slot 1 does not start";
    EXPECT_EQ(Text(Child(form, LabelId(2))), "NORM");
    EXPECT_EQ(WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms), nullptr) << "said twice";
    EndProbes();

    locks.clear();
    for (size_t i = 0; i < std::size(kDataFiles); ++i) EXPECT_EQ(Stored(kDataFiles[i]), before[i]) << kDataFiles[i];
    EXPECT_EQ(FilesMatching(installDir + R"(\*.new)"), std::vector<std::string>{});
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
}

TEST_F(DeskRobust, AClickThatCannotReadAFileNamesItAndOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(StartDesk(paths, names));
    const std::optional<std::string> before[] = {Stored("settings.dat"), Stored("ipath.dat"), Stored("iprog.dat")};

    struct Case {
        const char* file;
        int slot;  // what a click there would open: "Add an Icon", or the probe
    };
    for (const Case& c : {Case{"settings.dat", 2}, Case{"ipath.dat", 1}}) {
        SCOPED_TRACE(c.file);
        Locked lock(InInstall(c.file));
        ASSERT_TRUE(lock.held()) << GetLastError();
        ASSERT_FALSE(Stored(c.file)) << "the lock does not stop a read";

        ASSERT_TRUE(PostSlotClick(form, c.slot));
        EXPECT_EQ(AnswerMessage(10s), InInstall(c.file) + " cannot be read; the slot was not opened.");
        // Long enough for the launch pause of a click that went on.
        EXPECT_FALSE(SomethingOpensWithin(3s));

        lock.release();
        EXPECT_EQ(Stored("settings.dat"), before[0]);
        EXPECT_EQ(Stored("ipath.dat"), before[1]);
        EXPECT_EQ(Stored("iprog.dat"), before[2]);
    }
}

TEST_F(DeskRobust, AddAnIconKeepsToItsSlotWhileAnotherSlotsProgramStarts) {
    ASSERT_NO_FATAL_FAILURE(StartDesk(paths, names));

    ASSERT_TRUE(PostSlotClick(form, 2));
    HWND add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add an Icon", 10s);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return Text(Child(add, TextId(1))) == "2"; }, 5s));

    ASSERT_TRUE(PostSlotClick(form, 1));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts)) << "slot 1 does not start";
    EXPECT_EQ(starts[0].cmdline, Quote(probe));
    EXPECT_EQ(Stored("settings.dat"), SlotState(1));
    EndProbes();

    ASSERT_TRUE(PostButtonClick(Child(add, CommandId(2))));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(add); }, 5s)) << "Close leaves the dialog open";
    EXPECT_EQ(Stored("iprog.dat"), TableFile(names));
    EXPECT_EQ(Stored("ipath.dat"), TableFile(paths));
    EXPECT_EQ(SlotTooltip(form, 1), "Notepad");
    EXPECT_EQ(ReadProbeLog(probeLog).size(), 1u);
}

}  // namespace
