// One desk a session, also while a desk is ending: a start that meets a desk
// in its farewell, or one whose search asks for a restart, waits for that desk
// to go and then runs as the one desk; and a start that meets a desk still
// starting waits until it can come up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr UINT kTrayId = 1;
// Menu commands are numbered from 10000 on, in the order the menus are made.
constexpr int kMenuCommandBase = 10000;
constexpr int kUnloadQuarvelMenu = 4;  // File, Application Search, Sound Settings, Unload Quarvel
constexpr const char* kProgramGone = "This Program no longer exists.";
constexpr const char* kStillEnding =
    "Quarvel has not finished closing yet. Yes waits for it and then starts Quarvel again; No leaves it "
    "closing and starts nothing.";
constexpr int kGoneSlot = 40;
constexpr const char* kRestart =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just "
    "click to maximize.";

// The process that the running desk names as its own, for a further start
// to let it take the front; 0 when none is named.
DWORD NamedDeskProcess() {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, L"Local\\Quarvel.DeskId");
    if (!mapping) return 0;
    DWORD id = 0;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof id)) {
        id = *static_cast<const DWORD*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return id;
}

class SingleDesk : public ::testing::Test, protected RunPlaces {
protected:
    Process desk, next;
    HWND form = nullptr;

    void TearDown() override {
        next.terminate();
        desk.terminate();
    }

    // A desk that has searched before, started on a fresh set of data files
    // and out of sight in the tray.
    void StartDesk() {
        SlotLines paths, names;
        paths[3] = probe;
        names[3] = "Probe";
        paths[kGoneSlot] = R"(C:\Apps\gone.exe)";
        names[kGoneSlot] = "Gone";
        ASSERT_EQ(WriteDataFiles(installDir, kSearchDefaults, SlotState(3), paths, names), "");
        ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
        ASSERT_EQ(ProcessesOf("quarvel.exe"), std::vector<DWORD>{desk.id()}) << "another desk runs";
    }

    // `next` was started while `desk` was ending: once `desk` has gone, it
    // is the one desk, with its window, its tray icon and its pointer file,
    // and it comes up from the tray and for a further start.
    void ExpectNextIsTheOneDesk() {
        const auto started = Clock::now();
        ASSERT_TRUE(next.running()) << "CreateProcess failed: " << next.startError();
        // The ending desk still deletes the pointer file and its tray icon:
        // the next one makes neither before it has gone.
        bool windowWhileEnding = false;
        const bool ended = WaitUntil(
            [&] {
                // Looked at in this order, a window that shows while the old
                // desk is still there is one made before it had gone.
                const bool window = WaitForWindow(next.id(), "QuarvelForm", "Quar-vel", 0ms) != nullptr;
                const bool running = desk.running();
                windowWhileEnding = windowWhileEnding || (window && running);
                return !running;
            },
            15s, 20ms);
        ASSERT_TRUE(ended) << "the ending desk does not end";
        EXPECT_FALSE(windowWhileEnding) << "the next desk started before the ending one had gone";

        HWND nextForm = nullptr;
        WaitUntil([&] { return (nextForm = WaitForWindow(next.id(), "QuarvelForm", "Quar-vel", 0ms)) || !next.running(); },
                  20s);
        ASSERT_NE(nextForm, nullptr) << (next.running() ? "the next start shows no desk" : "the next start ended");
        ASSERT_TRUE(AwaitStartUp(20s)) << "the next desk's start does not end";
        // Six seconds after the start: when a lost start had left no desk at all.
        std::this_thread::sleep_until(started + 6s);
        EXPECT_EQ(ProcessesOf("quarvel.exe"), std::vector<DWORD>{next.id()}) << "not exactly the next desk runs";
        const std::optional<std::string> named = ReadFileBytes(pointer);
        ASSERT_TRUE(named.has_value()) << pointer << " is not there";
        EXPECT_EQ(named->rfind(installDir, 0), 0u) << pointer << " holds " << *named;
        EXPECT_TRUE(TrayIconExists(nextForm, kTrayId)) << "the next desk has no tray icon";

        ASSERT_TRUE(ShowFromTray(nextForm, 10s)) << "the next desk does not come up from the tray";
        PostMessageA(nextForm, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(nextForm); }, 5s)) << "the desk stays on the screen";
        Process further = Process::Start(InInstall("quarvel.exe"), "", installDir);
        ASSERT_TRUE(further.running()) << "CreateProcess failed: " << further.startError();
        EXPECT_TRUE(further.waitForExit(15s)) << "a further start does not end";
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(nextForm); }, 5s))
            << "the desk does not come up for a further start";
        EXPECT_EQ(ProcessesOf("quarvel.exe"), std::vector<DWORD>{next.id()});
    }
};

TEST_F(SingleDesk, AStartDuringTheFarewellWaitsForItsEndAndRunsAsTheOneDesk) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    PostMessageA(form, WM_COMMAND, MAKEWPARAM(kMenuCommandBase + kUnloadQuarvelMenu, 0), 0);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(desk.running()) << "the farewell was over within a second";
    next = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    ASSERT_NO_FATAL_FAILURE(ExpectNextIsTheOneDesk());
}

TEST_F(SingleDesk, AStartWhileTheSearchAsksForARestartEndsTheOldDeskAtOnceAndRunsAsTheOneDesk) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come up from the tray";
    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(16))));  // App Search
    HWND search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
    ASSERT_NE(search, nullptr) << "\"App Search\" opens no search window";
    ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));  // Begin Search
    // The desk's slots hold programs: Yes to their replacing.
    HWND question = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 10s);
    ASSERT_NE(question, nullptr) << "no question before the filled slots are replaced";
    ASSERT_TRUE(PostButtonClick(Child(question, IDYES)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 5s)) << "Yes leaves the question";
    HWND box = nullptr;
    WaitUntil([&] { return (box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms)) || !desk.running(); },
              180s);
    ASSERT_NE(box, nullptr) << "the search ends without asking for a restart";
    ASSERT_EQ(MessageBoxText(box), kRestart);

    // The restart the box asks for: nothing is left for the box to wait for.
    next = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    EXPECT_TRUE(desk.waitForExit(3s)) << "the restart box stays open over the restart";
    ASSERT_NO_FATAL_FAILURE(ExpectNextIsTheOneDesk());
}

TEST_F(SingleDesk, AStartThatOutwaitsAFarewellHeldUpByABoxAsksAndWaitsOnAsTheUserSays) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come up from the tray";
    // A click on a slot whose program has gone, inside the farewell: its box
    // holds the farewell until the user closes it.
    PostMessageA(form, WM_COMMAND, MAKEWPARAM(kMenuCommandBase + kUnloadQuarvelMenu, 0), 0);
    ASSERT_TRUE(PostSlotClick(form, kGoneSlot));
    HWND gone = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 10s);
    ASSERT_NE(gone, nullptr) << "the click inside the farewell shows no box";
    ASSERT_EQ(MessageBoxText(gone), kProgramGone);

    next = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    ASSERT_TRUE(next.running()) << "CreateProcess failed: " << next.startError();
    const auto started = Clock::now();
    HWND asked = WaitForVisibleWindow(next.id(), "#32770", "Quar-vel", 20s);
    ASSERT_NE(asked, nullptr) << (next.running() ? "the next start says nothing" : "the next start ended");
    const auto waited = std::chrono::duration_cast<Millis>(Clock::now() - started);
    EXPECT_GE(waited.count(), 5000) << "the next start asks before the farewell could be over";
    EXPECT_EQ(MessageBoxText(asked), kStillEnding);
    EXPECT_EQ(WaitForWindow(next.id(), "QuarvelForm", "Quar-vel", 0ms), nullptr) << "the next desk started";
    EXPECT_TRUE(desk.running());

    ASSERT_TRUE(PostButtonClick(Child(asked, IDYES)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(asked); }, 5s)) << "Yes does not close the question";
    ASSERT_TRUE(PostButtonClick(Child(gone, IDOK)));
    ASSERT_NO_FATAL_FAILURE(ExpectNextIsTheOneDesk());
}

TEST_F(SingleDesk, AStartWaitsForADeskStillStartingThoughAnEarlierDeskLeftItsReadinessBehind) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    // Some process still holds the readiness of a desk that has gone.
    std::unique_ptr<void, decltype(&CloseHandle)> earlier(
        OpenEventW(SYNCHRONIZE, FALSE, L"Local\\Quarvel.DeskReady"), &CloseHandle);
    ASSERT_NE(earlier, nullptr) << "the desk shows no readiness: " << GetLastError();
    ASSERT_EQ(WaitForSingleObject(earlier.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "the running desk is not ready";
    desk.terminate();

    // A desk that stops in its start to say it cannot read its settings.
    Locked lock(InInstall("ecore.dat"));
    ASSERT_TRUE(lock.held()) << GetLastError();
    desk = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 30s);
    ASSERT_NE(box, nullptr) << "the desk does not stop in its start";

    next = Process::Start(InInstall("quarvel.exe"), "", installDir);
    ASSERT_TRUE(next.running()) << "CreateProcess failed: " << next.startError();
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(next.running()) << "the further start told a desk that was not ready yet";

    lock.release();
    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 20s);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(AwaitStartUp(20s)) << "the desk's start does not end";
    EXPECT_TRUE(next.waitForExit(15s)) << "the further start does not end";
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(form); }, 5s)) << "the desk does not come up for the further start";
    EXPECT_EQ(ProcessesOf("quarvel.exe"), std::vector<DWORD>{desk.id()});
    // Wine lets any process take the front; on Windows a further start lets
    // the process that the desk names, and no other, take it.
    EXPECT_EQ(NamedDeskProcess(), desk.id()) << "the desk names another process as its own";
}

}  // namespace
