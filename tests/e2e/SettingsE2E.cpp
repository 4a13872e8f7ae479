// The user's own settings on the desk: the voice and the crash sound in
// "Sound Control", and the two default web pages with their dialogs. A page
// opens in the browser Wine names, which run.sh points at a script that logs
// every address it is given, one a line.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// The four controls of "Sound Control" as the user sees them, each name
// followed by + when it is set, - when it is clear.
std::string SoundShown(HWND dialog) {
    struct Shown {
        const char* name;
        int id;
    };
    std::string view;
    for (Shown c : {Shown{"Female", OptionId(1)}, Shown{"Male", OptionId(2)}, Shown{"VoiceOn", CheckId(2)},
                    Shown{"Crash", CheckId(1)}}) {
        int state = CheckState(Child(dialog, c.id));
        if (!view.empty()) view += ' ';
        view += c.name;
        view += state == BST_CHECKED ? '+' : state == BST_UNCHECKED ? '-' : '?';
    }
    return view;
}

class Settings : public ::testing::Test, protected RunPlaces {
protected:
    const std::string browserLog = Env("QUARVEL_E2E_BROWSER_LOG");

    Process desk;
    HWND form = nullptr;

    std::optional<std::string> Core() const { return Stored("ecore.dat"); }

    void TearDown() override { desk.terminate(); }

    // A desk with empty slots started on `core`, once it has gone to the tray.
    void StartDesk(const std::string& core) {
        ASSERT_EQ(WriteDataFiles(installDir, core, SlotState(1), SlotLines{}, SlotLines{}), "");
        ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
        ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    }

    void ClickDesk(int command) { ASSERT_TRUE(PostButtonClick(Child(form, CommandId(command)))) << command; }

    HWND AwaitWindow(const char* title, Millis timeout = 10s) {
        return WaitForVisibleWindow(desk.id(), "QuarvelForm", title, timeout);
    }
    HWND AwaitMessageBox(Millis timeout = 10s) {
        return WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", timeout);
    }
    static bool AwaitGone(HWND window) {
        return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 10s);
    }

    void SaveShot(HWND window, const char* name) {
        Sleep(500);  // painted
        EXPECT_TRUE(SaveWindowShot(window, outDir + "\\" + name)) << outDir;
    }

    // The addresses the browser was given, in order.
    std::vector<std::string> Opened() const { return TextLines(ReadFileBytes(browserLog).value_or("")); }
    // Once the browser has been given `count` addresses, all it was given.
    std::vector<std::string> AwaitOpened(size_t count) const {
        WaitUntil([&] { return Opened().size() >= count; }, 20s, 100ms);
        return Opened();
    }
};

TEST_F(Settings, SoundControlShowsTheFileSavesOnlyOnSaveAndKeepsWhatOthersWrote) {
    const std::string core = " 1 \r\nhttp://one.example/\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    ASSERT_NO_FATAL_FAILURE(StartDesk(core));

    HWND sound = nullptr;
    auto open = [&](const std::string& expected) {
        ClickDesk(9);
        sound = AwaitWindow("Sound Control");
        ASSERT_NE(sound, nullptr) << "\"Sound Settings\" opens no \"Sound Control\"";
        EXPECT_TRUE(WaitUntil([&] { return SoundShown(sound) == expected; }, 5s)) << SoundShown(sound);
    };
    // Each click waits for its effect: a posted click that has not yet been
    // handled is not a state to save.
    auto click = [&](int id, const std::string& expected) {
        ASSERT_TRUE(PostCheckClick(Child(sound, id))) << id;
        EXPECT_TRUE(WaitUntil([&] { return SoundShown(sound) == expected; }, 5s)) << SoundShown(sound);
    };
    auto closeBy = [&](const std::function<bool()>& close, const char* how) {
        ASSERT_TRUE(close()) << how;
        ASSERT_TRUE(AwaitGone(sound)) << how << " leaves the window open";
    };

    {
        SCOPED_TRACE("opened on the file");
        ASSERT_NO_FATAL_FAILURE(open("Female+ Male- VoiceOn+ Crash+"));
        EXPECT_EQ(Text(Child(sound, OptionId(1))), "Female");
        EXPECT_EQ(Text(Child(sound, OptionId(2))), "Male");
        EXPECT_EQ(Text(Child(sound, CheckId(2))), "Voice On");
        EXPECT_EQ(Text(Child(sound, CheckId(1))), "Make Crash sound before voice error");
        EXPECT_EQ(Text(Child(sound, CommandId(1))), "Save Settings and Exit");
        EXPECT_EQ(Text(Child(sound, CommandId(2))), "Cancel");
        ASSERT_NO_FATAL_FAILURE(SaveShot(sound, "sound.bmp"));
    }

    const std::string saved = " 1 \r\nhttp://one.example/\r\nhttp://\r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n";
    {
        SCOPED_TRACE("the male voice without the crash, saved");
        ASSERT_NO_FATAL_FAILURE(click(OptionId(2), "Female- Male+ VoiceOn+ Crash+"));
        ASSERT_NO_FATAL_FAILURE(click(CheckId(1), "Female- Male+ VoiceOn+ Crash-"));
        EXPECT_EQ(Core(), core) << "written before Save";
        closeBy([&] { return PostButtonClick(Child(sound, CommandId(1))); }, "Save");
        EXPECT_EQ(Core(), saved);
    }

    // Every control changed, then the window closed without Save, both ways;
    // each opening shows the file again, not what the last one was left at.
    struct Leaving {
        const char* how;
        std::function<bool()> close;
    };
    for (const Leaving& leave : {Leaving{"Cancel", [&] { return PostButtonClick(Child(sound, CommandId(2))); }},
                                 Leaving{"the close box", [&] { return PostMessageA(sound, WM_CLOSE, 0, 0) != 0; }}}) {
        SCOPED_TRACE(leave.how);
        ASSERT_NO_FATAL_FAILURE(open("Female- Male+ VoiceOn+ Crash-"));
        ASSERT_NO_FATAL_FAILURE(click(OptionId(1), "Female+ Male- VoiceOn+ Crash-"));
        ASSERT_NO_FATAL_FAILURE(click(CheckId(2), "Female+ Male- VoiceOn- Crash-"));
        ASSERT_NO_FATAL_FAILURE(click(CheckId(1), "Female+ Male- VoiceOn- Crash+"));
        closeBy(leave.close, leave.how);
        EXPECT_EQ(Core(), saved);
    }

    {
        SCOPED_TRACE("both voices set in the file, and a page saved elsewhere while the window is open");
        const std::string bothVoices = " 1 \r\nhttp://one.example/\r\nhttp://\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n";
        ASSERT_TRUE(WriteFileBytes(InInstall("ecore.dat"), bothVoices));
        ASSERT_NO_FATAL_FAILURE(open("Female- Male+ VoiceOn+ Crash+"));
        ASSERT_TRUE(WriteFileBytes(InInstall("ecore.dat"),
                                   " 1 \r\nhttp://one.example/\r\nhttp://two.example/\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n"));
        closeBy([&] { return PostButtonClick(Child(sound, CommandId(1))); }, "Save");
        EXPECT_EQ(Core(), " 1 \r\nhttp://one.example/\r\nhttp://two.example/\r\n 0 \r\n 1 \r\n 1 \r\n 1 \r\n");
    }
    desk.terminate();
}

TEST_F(Settings, DefaultWebPagesAreAskedForStoredWholeAndOpenedAsTyped) {
    ASSERT_FALSE(browserLog.empty()) << "QUARVEL_E2E_BROWSER_LOG names no browser log";
    ASSERT_TRUE(DeleteIfThere(browserLog)) << browserLog;
    // Voice and crash sound on: a refused save pauses for the crash first.
    const std::string core = " 1 \r\nhttp://\r\nhttp://second.example/\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    ASSERT_NO_FATAL_FAILURE(StartDesk(core));

    const std::string address = "http://example.test/a,b&c";
    const std::string stored = " 1 \r\n\"" + address + "\"\r\nhttp://second.example/\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    HWND dialog = nullptr;
    HWND text = nullptr;
    {
        SCOPED_TRACE("Default Web I without an address");
        ClickDesk(11);
        dialog = AwaitWindow("Set Default Web I Page");
        ASSERT_NE(dialog, nullptr) << "\"Default Web I\" without an address opens no dialog";
        text = Child(dialog, TextId(1));
        EXPECT_TRUE(WaitUntil([&] { return Text(text) == "http://"; }, 5s)) << Text(text);
        EXPECT_EQ(Text(Child(dialog, CommandId(1))), "Save Setting and Connect");
        ASSERT_NO_FATAL_FAILURE(SaveShot(dialog, "webpage.bmp"));
    }
    {
        SCOPED_TRACE("saved without an address");
        const auto clicked = Clock::now();
        ASSERT_TRUE(PostButtonClick(Child(dialog, CommandId(1))));
        HWND box = AwaitMessageBox();
        ASSERT_NE(box, nullptr) << "no message";
        const auto waited = std::chrono::duration_cast<Millis>(Clock::now() - clicked).count();
        EXPECT_GE(waited, 2200) << "the message does not wait for the crash sound";
        EXPECT_EQ(MessageBoxText(box), "Please supply a URL");
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(Text(text), "http://");
        EXPECT_EQ(Core(), core);
        EXPECT_EQ(Opened(), std::vector<std::string>{}) << "a page without an address was opened";
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(AwaitGone(box));
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog closed with the message";
    }
    {
        SCOPED_TRACE("an address with a comma and an ampersand, saved");
        ASSERT_TRUE(SetText(text, address));
        ASSERT_TRUE(PostButtonClick(Child(dialog, CommandId(1))));
        ASSERT_TRUE(AwaitGone(dialog)) << "the dialog stays after Save";
        EXPECT_EQ(AwaitOpened(1), std::vector<std::string>{address}) << "the page does not open as typed";
        EXPECT_EQ(Core(), stored);
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "a message came with the page";
    }
    {
        SCOPED_TRACE("Default Web I with its address");
        ClickDesk(11);
        EXPECT_EQ(AwaitOpened(2), (std::vector<std::string>{address, address}));
        EXPECT_EQ(VisibleWindows(desk.id(), "QuarvelForm", "Set Default Web I Page").size(), 0u)
            << "the dialog opens though the page is set";
        EXPECT_EQ(Core(), stored);
    }
    {
        SCOPED_TRACE("an address with a double quote");
        ClickDesk(17);
        dialog = AwaitWindow("Set Default Web I Page");
        ASSERT_NE(dialog, nullptr) << "\"Set\" opens no dialog";
        text = Child(dialog, TextId(1));
        EXPECT_TRUE(WaitUntil([&] { return Text(text) == address; }, 5s)) << "read back as " << Text(text);
        const std::string quoted = "http://example.test/\"q\"";
        ASSERT_TRUE(SetText(text, quoted));
        ASSERT_TRUE(PostButtonClick(Child(dialog, CommandId(1))));
        HWND box = AwaitMessageBox();
        ASSERT_NE(box, nullptr) << "an address with a double quote is taken without a word";
        EXPECT_NE(MessageBoxText(box).find("double quote"), std::string::npos) << MessageBoxText(box);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(Text(text), quoted);
        EXPECT_EQ(Core(), stored);
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(AwaitGone(box));
        ASSERT_TRUE(PostButtonClick(Child(dialog, CommandId(2))));
        ASSERT_TRUE(AwaitGone(dialog)) << "Cancel leaves the dialog open";
        EXPECT_EQ(Core(), stored);
    }

    const std::string second = "http://second.example/";
    const std::string pageII = "http://two.example/?q=1|2";
    // Wine's browser launcher hands on the address in its canonical form, the
    // bar escaped; a shell would have cut the address at it.
    const std::string pageIIAsOpened = "http://two.example/?q=1%7C2";
    {
        SCOPED_TRACE("Default Web II and its dialog");
        ClickDesk(12);
        EXPECT_EQ(AwaitOpened(3), (std::vector<std::string>{address, address, second}));
        EXPECT_EQ(VisibleWindows(desk.id(), "QuarvelForm", "Set Default Web II Page").size(), 0u);
        ClickDesk(18);
        dialog = AwaitWindow("Set Default Web II Page");
        ASSERT_NE(dialog, nullptr) << "\"Set\" of Web II opens no dialog";
        text = Child(dialog, TextId(1));
        EXPECT_TRUE(WaitUntil([&] { return Text(text) == second; }, 5s)) << Text(text);
        ASSERT_TRUE(SetText(text, pageII));
        ASSERT_TRUE(PostButtonClick(Child(dialog, CommandId(1))));
        ASSERT_TRUE(AwaitGone(dialog)) << "the dialog stays after Save";
        // Nothing else was opened on the way: not by the refusals, not by Cancel.
        EXPECT_EQ(AwaitOpened(4), (std::vector<std::string>{address, address, second, pageIIAsOpened}));
        EXPECT_EQ(Core(), " 1 \r\n\"" + address + "\"\r\n" + pageII + "\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n");
    }
    desk.terminate();
}

}  // namespace
