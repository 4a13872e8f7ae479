#pragma once
// The frame of a story about one desk that starts programs: the desk's
// process and window, and the log the probe writes for each start, which the
// desk passes on to what it starts through QUARVEL_PROBE_LOG. Whatever the
// story left running ends with it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Driver.h"

namespace e2e {

class DeskStory : public ::testing::Test, protected RunPlaces {
protected:
    // `logName`: the story's own log, in the output folder.
    explicit DeskStory(const char* logName) : probeLog(outDir + "\\" + logName) {}

    void TearDown() override {
        EndProbes();
        desk.terminate();
        SetEnvironmentVariableA("QUARVEL_PROBE_LOG", nullptr);
    }

    // The desk's data files laid out in its install folder, and an empty log
    // for what it starts: the desk passes its environment on to them.
    void LayOutDesk(const std::string& core, const std::string& slotState, const SlotLines& paths,
                    const SlotLines& names) {
        ASSERT_EQ(WriteDataFiles(installDir, core, slotState, paths, names), "");
        ASSERT_TRUE(DeleteIfThere(probeLog));
        SetEnvironmentVariableA("QUARVEL_PROBE_LOG", probeLog.c_str());
    }
    // The desk started, its start over, and back from the tray.
    void StartShown() {
        ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
        ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    }
    // True once the probe has logged a start, which `starts` then holds.
    bool AwaitFirstStart(std::vector<ProbeStart>& starts, Millis timeout = 10s, Millis poll = 50ms) const {
        return WaitUntil([&] { return !(starts = ReadProbeLog(probeLog)).empty(); }, timeout, poll);
    }

    // The message box the desk shows next, once it is up; nullptr after `timeout`.
    HWND AwaitMessageBox(Millis timeout = 15s) const {
        return WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", timeout);
    }
    // The text of the message the desk shows within `period`, answered with
    // OK; empty when none shows.
    std::string AnswerMessage(Millis period) const {
        HWND box = AwaitMessageBox(period);
        if (!box) return "";
        std::string text = MessageBoxText(box);
        if (!PostButtonClick(Child(box, IDOK)) || !WaitUntil([&] { return !IsWindow(box); }, 5s))
            text += " (and OK does not close it)";
        return text;
    }

    // Empty once slot `n` shows `look` over the slot's blue with nothing in
    // front of it; after a few seconds, what is wrong instead.
    std::string AwaitSlotLook(int n, const std::function<bool(HDC)>& look) const {
        return AwaitPainted([this, n] { return SlotPictureOnScreen(form, n); }, SlotGroup(form), kSlotBlue, look, 5s);
    }
    // The same for the shell's icon of `path`.
    std::string AwaitSlotIcon(int n, const std::string& path) const {
        return AwaitSlotLook(n, [path](HDC dc) { return DrawShellIcon(dc, path); });
    }

    // The one start of the probe that an action at `since` set off: after
    // three blinks of 0.2 s, the clip and a pause of 1.5 s, by the probe's
    // quoted path in its own folder; `starts` then holds it. `nothing` is
    // what a failure says when the probe does not start.
    void ExpectProbeStartAfterPause(std::chrono::steady_clock::time_point since, const char* nothing,
                                    std::vector<ProbeStart>& starts) const {
        ASSERT_TRUE(AwaitFirstStart(starts, 10s, 10ms)) << nothing;
        auto took = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - since).count();
        EXPECT_GE(took, 1600) << "started without the blink and the pause";
        EXPECT_LE(took, 4000);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].cmdline, '"' + probe + '"');
        EXPECT_EQ(starts[0].cwd, FolderOf(probe));
    }

    const std::string probeLog;
    Process desk;
    HWND form = nullptr;
};

// A story told over the desk's two slot tables: `paths` and `names` are the
// tables the desk starts on, and then what they are expected to hold.
class SlotTablesStory : public DeskStory {
protected:
    using DeskStory::DeskStory;

    SlotLines paths, names;

    // The desk started on those tables with the usual settings, back from
    // the tray; what it starts writes to the story's log.
    void StartWithTables() {
        const std::string slotState = " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n";
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, slotState, paths, names));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }
    bool TablesAre() {
        return Stored("ipath.dat") == TableFile(paths) && Stored("iprog.dat") == TableFile(names);
    }
    // The middle of slot n in the desk's client area, where a drop lands.
    POINT SlotInForm(int n) {
        POINT at = SlotCentre(form, n);
        ScreenToClient(form, &at);
        return at;
    }
    bool Answer(HWND box, int button) {
        return PostButtonClick(Child(box, button)) && WaitUntil([&] { return !IsWindow(box); }, 5s);
    }
    // Slot n clicked, its program gone from the path in `paths`: the desk
    // offers `newPath`, Yes takes it into the tables and the program starts;
    // `starts` is what the probe logged.
    void TakeMovedProgram(int n, const std::string& newPath, std::vector<ProbeStart>& starts) {
        const std::string oldPath = paths[static_cast<size_t>(n)];
        ASSERT_TRUE(PostSlotClick(form, n));
        HWND box = AwaitMessageBox();
        ASSERT_NE(box, nullptr) << "no question after the crash and the error clip";
        EXPECT_EQ(MessageBoxText(box),
                  names[static_cast<size_t>(n)] + " was not found at " + oldPath + ". Use " + newPath + " instead?");
        ASSERT_TRUE(Answer(box, IDYES));

        paths[static_cast<size_t>(n)] = newPath;
        EXPECT_TRUE(WaitUntil([&] { return TablesAre(); }, 5s)) << "ipath.dat: " << Stored("ipath.dat").value_or("");
        ASSERT_TRUE(AwaitFirstStart(starts)) << "nothing started";
    }
};

}  // namespace e2e
