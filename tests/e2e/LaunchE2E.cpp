// Quick launch from the desk: an accessory button and its menu entry, one
// whose program is not there, the "Open Program:" box, and the About box
// with its system information and "Add Software". The accessory Word Pad is the probe, laid at its fixed
// path by run.sh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// Menu commands are numbered from 10000 on, in the order the menus are made:
// File (1) and its three, Internet Access (5) and its four, Win Apps (10),
// Note Pad (11), Word Pad (12).
constexpr int kWordPadMenu = 10000 + 12;

constexpr const char* kUnavailable = "System Information Is Unavailable At This Time";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

// Deletes a value under HKEY_LOCAL_MACHINE if it is there; true when it is
// not there afterwards.
bool NoMachineValue(const char* key, const char* name) {
    HKEY k = nullptr;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &k);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    RegDeleteValueA(k, name);
    bool gone = RegQueryValueExA(k, name, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND;
    RegCloseKey(k);
    return gone;
}

class Launch : public DeskStory {
protected:
    Launch() : DeskStory("probe-launch.log") {}

    // The accessories lie on the drive of the desk's own program.
    const std::string drive = installDir.substr(0, 1);



    // A desk with empty slots, back from the tray; the programs it starts
    // log to `probeLog`, which starts empty. Voice on, so every accessory
    // start plays its clip during the blink.
    void StartDesk() {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1), SlotLines{}, SlotLines{}));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }

    static bool AwaitGone(HWND window) {
        return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 10s);
    }
    static void Dismiss(HWND box) {
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(AwaitGone(box)) << "OK leaves the message";
    }

    std::vector<ProbeStart> Starts() const { return ReadProbeLog(probeLog); }
    // Once the probe has logged `count` starts, how long after `since` that
    // was; nothing when it does not get there.
    std::optional<long long> AwaitStarts(size_t count, Clock::time_point since) const {
        if (!WaitUntil([&] { return Starts().size() >= count; }, 20s, 10ms)) return std::nullopt;
        return std::chrono::duration_cast<Millis>(Clock::now() - since).count();
    }

    void SaveShot(HWND window, const char* name) {
        Sleep(500);  // painted
        EXPECT_TRUE(SaveWindowShot(window, outDir + "\\" + name)) << outDir;
    }
};

TEST_F(Launch, AccessoryStartsMaximisedAfterItsBlinkAndPauseAndAMissingOneIsReported) {
    const std::string wordPad = drive + R"(:\Program Files\Accessories\WORDPAD.EXE)";
    const std::string defrag = drive + R"(:\WINDOWS\DEFRAG.EXE)";
    ASSERT_TRUE(FileExists(wordPad)) << "run.sh lays the probe at " << wordPad;
    ASSERT_FALSE(FileExists(defrag)) << "this Wine has a defragmenter";
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    // The blink of 5 x 0.4 s and the pause of 1.5 s come before the start.
    constexpr long long kEarliest = 3400, kLatest = 10000;
    const ProbeStart expected{'"' + wordPad + '"', installDir, SW_SHOWMAXIMIZED};
    // Start `count` of the probe, Word Pad's, after the blink and the pause
    // from `since`; `nothing` is what a failure says when it does not come.
    auto expectStart = [&](size_t count, Clock::time_point since, const char* nothing) {
        std::optional<long long> took = AwaitStarts(count, since);
        ASSERT_TRUE(took.has_value()) << nothing;
        EXPECT_GE(*took, kEarliest) << "started without the blink and the pause";
        EXPECT_LE(*took, kLatest);
        ASSERT_EQ(Starts().size(), count);
        const ProbeStart got = Starts()[count - 1];
        EXPECT_EQ(got.cmdline, expected.cmdline);
        EXPECT_EQ(got.cwd, expected.cwd) << "the accessory does not start in the desk's directory";
        EXPECT_EQ(got.show, expected.show);
    };
    {
        SCOPED_TRACE("the Word Pad button");
        const auto clicked = Clock::now();
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(4))));
        ASSERT_NO_FATAL_FAILURE(expectStart(1, clicked, "Word Pad does not start"));
        EXPECT_TRUE(WaitUntil([] { return IsZoomed(FindWindowA("QuarvelProbe", "Quarvel Probe")) != FALSE; }, 10s))
            << "the accessory's window is not maximised";
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "a message came with the start";
        EndProbes();
    }
    {
        SCOPED_TRACE("the Word Pad entry of the Win Apps menu");
        const auto chosen = Clock::now();
        ASSERT_TRUE(PostMessageA(form, WM_COMMAND, MAKEWPARAM(kWordPadMenu, 0), 0));
        ASSERT_NO_FATAL_FAILURE(expectStart(2, chosen, "the menu entry does not start Word Pad"));
        EndProbes();
    }
    {
        SCOPED_TRACE("the Defrag button, its program missing");
        const auto clicked = Clock::now();
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(7))));
        HWND box = AwaitMessageBox();
        ASSERT_NE(box, nullptr) << "a missing accessory is not reported";
        const auto took = std::chrono::duration_cast<Millis>(Clock::now() - clicked).count();
        EXPECT_GE(took, kEarliest) << "reported before the blink and the pause were over";
        const std::string text = MessageBoxText(box);
        const std::string head = "Cannot start " + defrag + "\r\n";
        EXPECT_EQ(text.substr(0, head.size()), head) << text;
        EXPECT_GT(text.size(), head.size()) << "the message gives no reason";
        ASSERT_NO_FATAL_FAILURE(Dismiss(box));
        EXPECT_EQ(Starts().size(), 2u) << "something started in its place";
        EXPECT_TRUE(desk.running());
    }
}

TEST_F(Launch, OpenProgramBoxRaisesWhatIsTypedAndEnterStartsItAsShown) {
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    HWND box = Child(form, TextId(1));
    ASSERT_NE(box, nullptr);

    // A line typed in lower case: the path of a program, which Windows finds
    // whatever its case, and arguments with a digit and punctuation.
    const std::string typed = Lower('"' + probe + '"') + " first Second-2 /x:y";
    const std::string shown = Upper(typed);
    ASSERT_NE(typed, shown);
    {
        SCOPED_TRACE("Enter in the empty box, then the line typed");
        // Posted before the typing, the Enter has been handled once the typing shows.
        ASSERT_TRUE(PostChars(box, "\r"));
        ASSERT_TRUE(PostChars(box, typed));
        EXPECT_TRUE(WaitUntil([&] { return Text(box) == shown; }, 5s)) << "the box shows " << Text(box);
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "Enter in the empty box gave a message";
        EXPECT_EQ(Starts().size(), 0u) << "Enter in the empty box started something";
    }
    {
        SCOPED_TRACE("Enter starts the line as shown");
        ASSERT_TRUE(PostChars(box, "\r"));
        ASSERT_TRUE(AwaitStarts(1, Clock::now()).has_value()) << "Enter starts nothing";
        std::vector<ProbeStart> starts = Starts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].cmdline, shown);
        EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
        EXPECT_TRUE(WaitUntil([&] { return Text(box).empty(); }, 5s)) << "the box keeps " << Text(box);
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "a message came with the start";
        EndProbes();
    }
    {
        SCOPED_TRACE("a line that cannot be started");
        const std::string missing = drive + R"(:\NOWHERE\NONE.EXE)";
        ASSERT_TRUE(PostChars(box, Lower(missing) + "\r"));
        HWND message = AwaitMessageBox();
        ASSERT_NE(message, nullptr) << "a command that cannot start is not reported";
        const std::string head = "Cannot start " + missing + "\r\n";
        EXPECT_EQ(MessageBoxText(message).substr(0, head.size()), head) << MessageBoxText(message);
        ASSERT_NO_FATAL_FAILURE(Dismiss(message));
        EXPECT_EQ(Text(box), missing) << "the failed line is not left to be put right";
        EXPECT_EQ(Starts().size(), 1u);
    }
}

TEST_F(Launch, AboutBoxShowsItselfReportsNoSystemInformationAndOpensAddSoftware) {
    // Neither place the system information tool is looked up in has a value.
    ASSERT_TRUE(NoMachineValue(R"(SOFTWARE\Microsoft\Shared Tools\MSINFO)", "PATH"));
    ASSERT_TRUE(NoMachineValue(R"(SOFTWARE\Microsoft\Shared Tools Location)", "MSINFO"));
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(10))));
    HWND about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
    ASSERT_NE(about, nullptr) << "\"About Quar-vel\" opens no About box";
    HWND ok = nullptr, sysInfo = nullptr, addSoftware = nullptr;
    {
        SCOPED_TRACE("what the box shows");
        const char* labels[] = {
            "Quar-vel",
            "Version 1.0.0",
            "A great alternative to your desktop. Quar-vel offers 82 icon slots, application search, internet "
            "access, commonly used graphical  Window app buttons, male/female voice status/error messages, easy "
            "add/edit icon features. Ctrl+Alt+Q brings it up from anywhere.",
            "Visit us at:",
            QUARVEL_MAKER_HOST,
            "Company or Programmer. If your software is not in our Application Library, click 'Add Software' "
            "button to the right.",
        };
        EXPECT_TRUE(WaitUntil([&] { return ChildWithText(about, "Static", "Version 1.0.0") != nullptr; }, 5s));
        for (const char* label : labels) EXPECT_NE(ChildWithText(about, "Static", label), nullptr) << label;
        ok = ChildWithText(about, "Button", "OK");
        sysInfo = ChildWithText(about, "Button", "&System Info...");
        addSoftware = ChildWithText(about, "Button", "Add Software");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(sysInfo, nullptr);
        ASSERT_NE(addSoftware, nullptr);
        EXPECT_TRUE(IsWindowEnabled(form)) << "the About box holds the desk";
        ASSERT_NO_FATAL_FAILURE(SaveShot(about, "about.bmp"));
    }
    {
        SCOPED_TRACE("System Info without the tool");
        ASSERT_TRUE(PostButtonClick(sysInfo));
        HWND box = AwaitMessageBox(10s);
        ASSERT_NE(box, nullptr) << "no message";
        EXPECT_EQ(MessageBoxText(box), kUnavailable);
        ASSERT_NO_FATAL_FAILURE(Dismiss(box));
        EXPECT_TRUE(IsWindowVisible(about)) << "the About box closed with the message";
    }
    {
        SCOPED_TRACE("Add Software");
        ASSERT_TRUE(PostButtonClick(addSoftware));
        HWND add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add Software", 10s);
        ASSERT_NE(add, nullptr) << "\"Add Software\" opens no window";
        Sleep(500);
        EXPECT_TRUE(IsWindowVisible(add));
        EXPECT_TRUE(IsWindowVisible(about)) << "the About box closed for Add Software";
    }
    {
        SCOPED_TRACE("OK");
        ASSERT_TRUE(PostButtonClick(ok));
        EXPECT_TRUE(AwaitGone(about)) << "OK leaves the About box open";
        EXPECT_TRUE(desk.running());
    }
    // Esc and Enter close the box like "OK", from the box or from a text of it;
    // the box belongs to the desk, so it has no button of its own in the task bar.
    for (WORD key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key == VK_ESCAPE ? "Esc" : "Enter");
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(10))));
        about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(GetWindow(about, GW_OWNER), form);
        HWND target = key == VK_ESCAPE ? ChildWithText(about, "Static", "Visit us at:") : about;
        ASSERT_TRUE(PostKeys(target, {key}));
        EXPECT_TRUE(AwaitGone(about)) << "the key leaves the About box open";
    }
    EXPECT_TRUE(desk.running());
}

}  // namespace
