// Quick launch from the desk: the "Open Program:" box and the About box with
// "Add Software". The accessories and System Info (AccessoriesE2E.cpp) and
// the help (HelpE2E.cpp) have stories of their own.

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

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

class Launch : public DeskStory {
protected:
    Launch() : DeskStory("probe-launch.log") {}

    // The drive of the desk's own program.
    const std::string drive = installDir.substr(0, 1);

    // A desk with empty slots, back from the tray; the programs it starts
    // log to `probeLog`, which starts empty.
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

TEST_F(Launch, AboutBoxShowsItselfAndOpensAddSoftware) {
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
