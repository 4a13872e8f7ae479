// Help from the desk, on both sides of Windows Vista. Where Wine reports a
// Windows of its own choice (7 by default, 10 in the windows10
// configuration) there is no WinHelp: "Help" and "Quarvel &Help" start the
// system's HTML help viewer, hh.exe in the Windows folder, on quarvel.chm.
// Wine's viewer needs a browser engine these machines do not have, so run.sh
// lays the probe over it, and the story reads how it was started. With Wine
// reporting Windows XP to the desk alone, quarvel.hlp opens in Wine's own
// WinHelp viewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

// Menu commands are numbered from 10000 on, in the order the menus are made:
// File (1) and its three, Internet Access (5) and its four, Win Apps (10)
// and its six, Help (17), and first in it "Quarvel &Help" (18).
constexpr int kQuarvelHelpMenu = 10000 + 18;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

struct TopLevel {
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
    if (IsWindowVisible(window)) reinterpret_cast<TopLevel*>(param)->windows.push_back(window);
    return TRUE;
}

// Every visible top-level window, of whatever process.
std::vector<HWND> VisibleTopLevel() {
    TopLevel all;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&all));
    return all.windows;
}

std::string Describe(const std::vector<HWND>& windows) {
    std::string out;
    for (HWND w : windows) out += "\n  [" + ClassName(w) + "] \"" + Text(w) + "\"";
    return out.empty() ? " none" : out;
}

// Wine tells the desk, and only the desk, that it runs on Windows XP, for as
// long as this lives: Wine reads the program's own defaults when the program
// starts. What the defaults said before comes back afterwards.
class WindowsXpForTheDesk {
public:
    WindowsXpForTheDesk() {
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            &disposition) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        made_ = disposition == REG_CREATED_NEW_KEY;
        char before[64];
        DWORD size = sizeof before, type = 0;
        if (RegQueryValueExA(key_, "Version", nullptr, &type, reinterpret_cast<BYTE*>(before), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            before_.assign(before, strnlen(before, size));
        set_ = RegSetValueExA(key_, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("winxp"), 6) == ERROR_SUCCESS;
    }
    ~WindowsXpForTheDesk() {
        if (!key_) return;
        if (before_.empty())
            RegDeleteValueA(key_, "Version");
        else
            RegSetValueExA(key_, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(before_.c_str()),
                           static_cast<DWORD>(before_.size() + 1));
        RegCloseKey(key_);
        if (made_) RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    }
    WindowsXpForTheDesk(const WindowsXpForTheDesk&) = delete;
    WindowsXpForTheDesk& operator=(const WindowsXpForTheDesk&) = delete;
    bool set() const { return set_; }

private:
    static constexpr const char* kKey = R"(Software\Wine\AppDefaults\quarvel.exe)";
    HKEY key_ = nullptr;
    bool made_ = false, set_ = false;
    std::string before_;
};

class Help : public DeskStory {
protected:
    Help() : DeskStory("probe-help.log") {}

    // A desk with empty slots, back from the tray; what it starts logs to
    // `probeLog`, the HTML help viewer's probe included.
    void StartDesk() {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1), SlotLines{}, SlotLines{}));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }
};

TEST_F(Help, BothHelpCommandsStartTheHtmlHelpViewerOnTheHelpBesideTheProgram) {
    ASSERT_TRUE(FileExists(InInstall("quarvel.chm"))) << "no HTML help beside the program";
    const std::string windows = WindowsFolder();
    ASSERT_NE(windows, "");
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    const std::string viewer = '"' + windows + "\\hh.exe\" \"" + InInstall("quarvel.chm") + '"';

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(13))));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts)) << "the HTML help viewer did not start; the visible windows:"
                                         << Describe(VisibleTopLevel());
    ASSERT_TRUE(PostMessageA(form, WM_COMMAND, MAKEWPARAM(kQuarvelHelpMenu, 0), 0));
    ASSERT_TRUE(WaitUntil([&] { return (starts = ReadProbeLog(probeLog)).size() >= 2; }, 10s))
        << "\"Quarvel Help\" in the Help menu did not start the viewer";
    ASSERT_EQ(starts.size(), 2u);
    for (const ProbeStart& start : starts) {
        // By full paths, in a normal window, from the folder of the help.
        EXPECT_EQ(start.cmdline, viewer);
        EXPECT_EQ(start.show, SW_SHOWNORMAL);
        EXPECT_EQ(Lower(start.cwd), Lower(installDir));
    }
    EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "the desk gave a message";
    EXPECT_TRUE(desk.running());
}

TEST_F(Help, OnWindowsXpTheHelpOpensInWinHelp) {
    if (Windows10Run()) GTEST_SKIP() << "this Windows has no WinHelp viewer to show quarvel.hlp in";
    ASSERT_TRUE(FileExists(InInstall("quarvel.hlp"))) << "no help file beside the program";
    WindowsXpForTheDesk xp;
    ASSERT_TRUE(xp.set()) << "Wine's defaults for quarvel.exe cannot be written";
    // The help file's title, as the help source gives it.
    const std::string title = "Quar-vel Help";
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    auto showsTitle = [&](HWND w) {
        if (Text(w).find(title) != std::string::npos) return true;
        for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (Text(child).find(title) != std::string::npos) return true;
        return false;
    };
    HWND viewer = nullptr;
    auto findViewer = [&] {
        for (HWND w : VisibleTopLevel()) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != desk.id() && showsTitle(w)) {
                viewer = w;
                return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(findViewer()) << "a help window is open before Help";

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(13))));
    ASSERT_TRUE(WaitUntil(findViewer, 20s)) << "no window shows \"" << title << "\"; the visible windows:"
                                            << Describe(VisibleTopLevel());
    EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "the desk gave a message";
    EXPECT_TRUE(ReadProbeLog(probeLog).empty()) << "the HTML help viewer started too";

    DWORD viewerPid = 0;
    GetWindowThreadProcessId(viewer, &viewerPid);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, viewerPid);
    ASSERT_NE(process, nullptr);
    char image[MAX_PATH] = "";
    DWORD size = sizeof image;
    // The viewer is the one Wine's shell associates with help files.
    HANDLE query = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, viewerPid);
    if (query) {
        QueryFullProcessImageNameA(query, 0, image, &size);
        CloseHandle(query);
    }
    EXPECT_NE(Lower(image).find("winhlp32.exe"), std::string::npos) << image;

    PostMessageA(viewer, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process, 1);
    CloseHandle(process);
    EXPECT_TRUE(ended) << "the help viewer does not close";
    EXPECT_TRUE(desk.running());
}

}  // namespace
