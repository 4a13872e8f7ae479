// A first run over a Start menu of 3,000 shortcuts: while the search reads
// them, the desk and its search window answer every message, as another
// program sees it, within 100 ms.

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BigMenu.h"
#include "Driver.h"

namespace {

using namespace e2e;

constexpr int kShortcuts = 3000;
constexpr double kLongestAnswer = 0.100;

// The marks of the desk's start-up log, in 100 ns steps of the system's clock.
std::map<std::string, unsigned long long> Marks(HANDLE process) {
    std::map<std::string, unsigned long long> marks;
    FILETIME created, exited, kernel, user;
    std::optional<std::string> log = ReadFileBytes(StartUpLog());
    if (!log || !GetProcessTimes(process, &created, &exited, &kernel, &user)) return marks;
    for (const std::string& line : CrlfLines(*log)) {
        size_t blank = line.find_last_of(' ');
        if (blank == std::string::npos) continue;
        marks[line.substr(0, blank)] = Ticks(created) + std::stoull(line.substr(blank + 1)) * 10;
    }
    return marks;
}

std::string ShellFolder(int id) {
    char path[MAX_PATH] = "";
    return SUCCEEDED(SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : "";
}

class BigStartMenu : public ::testing::Test, protected RunPlaces {
protected:
    const std::string menu = ShellFolder(CSIDL_COMMON_PROGRAMS) + R"(\Many Programs)";
    const std::string programs = R"(C:\Tools\Many Programs)";
    Process desk;

    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        desk.terminate();
        RemoveBigMenu(menu, programs, kShortcuts);
        for (const char* f : {R"(C:\0_hd.txt)", R"(C:\0_hd.bat)"}) DeleteIfThere(f);
        CoUninitialize();
    }
};

TEST_F(BigStartMenu, TheDeskAnswersEveryMessageWithin100msWhileTheSearchReadsItsShortcuts) {
    ASSERT_FALSE(menu.empty());
    ASSERT_EQ(MakeBigMenu(menu, programs, kShortcuts), "") << "was not made";

    // A first run: no slots to replace, so nothing is asked.
    HWND form = nullptr, search = nullptr;
    ASSERT_EQ(StartFirstRun(*this, desk, form, search), "");

    // From "Begin Search" to the restart message, both windows are asked in
    // turn; the marks of the desk tell afterwards which answers fell in the
    // Start menu's step.
    HWND box = nullptr;
    std::vector<Ping> pings;
    {
        Pinger pinger({search, form});
        ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
        box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 180s);
        pings = pinger.stop();
    }
    ASSERT_NE(box, nullptr) << "the search does not end";
    const std::string total = Text(Child(search, LabelId(4))), leftOut = Text(Child(search, LabelId(5)));
    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    ASSERT_TRUE(desk.waitForExit(10s));

    // The step runs from its mark to the end of the matching; a desk that
    // marks no step of its own has it at the end of the listing, with the
    // matching before it.
    std::map<std::string, unsigned long long> marks = Marks(desk.handle());
    const char* begun = marks.count("search start menu") ? "search start menu" : "search listed";
    ASSERT_TRUE(marks.count(begun) && marks.count("search matched")) << "the desk marked no search";
    const unsigned long long from = marks[begun], to = marks["search matched"];
    ASSERT_FALSE(pings.empty());
    ASSERT_LE(pings.front().sent, from) << "the asking began after the step";
    ASSERT_GE(pings.back().sent, to) << "the asking ended before the step";
    // How long each message the step saw went unanswered in it: one asked
    // before the step is counted from the step's beginning.
    struct Wait {
        double seconds;
        const Ping* ping;
    };
    std::vector<Wait> waits;
    for (const Ping& p : pings) {
        const unsigned long long answered = p.sent + static_cast<unsigned long long>(p.seconds * 1e7);
        if (p.sent <= to && answered >= from)
            waits.push_back({static_cast<double>(answered - std::max(p.sent, from)) / 1e7, &p});
    }
    ASSERT_FALSE(waits.empty());
    auto longest = std::max_element(waits.begin(), waits.end(),
                                    [](const Wait& a, const Wait& b) { return a.seconds < b.seconds; });
    std::printf("the step: %llu ms, %zu messages, the longest unanswered %.1f ms\n", (to - from) / 10000,
                waits.size(), longest->seconds * 1000);
    EXPECT_TRUE(std::all_of(waits.begin(), waits.end(), [](const Wait& w) { return w.ping->answered; }));
    EXPECT_LT(longest->seconds, kLongestAnswer)
        << "the " << (longest->ping->window == form ? "desk" : "search window") << " left a message "
        << static_cast<int>(longest->seconds * 1000) << " ms unanswered, from "
        << static_cast<long long>(std::max(longest->ping->sent, from) - from) / 10000 << " ms into the step of "
        << (to - from) / 10000 << " ms";

    // Every shortcut was read: each leads to a program of its own.
    const std::string head = "Total Applications Found: ";
    ASSERT_EQ(total.rfind(head, 0), 0u) << total;
    EXPECT_GE(std::stoi(total.substr(head.size())), kShortcuts) << total;
    EXPECT_EQ(leftOut, "");
}

}  // namespace
