// "Add Software": what the window tells the user, what it refuses, the record
// it adds to the Application Library, and the ways out that add nothing.
// The window runs in formhost.exe, the desk's program object with only this
// window shown, from the install directory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr const char* kNoPath = "You must supply a program path";
constexpr const char* kNoName = "You must supply a program name";
constexpr const char* kFull = "WARNING Quarvel Application Library is full. Contact Ostrevan for further information.";
constexpr const char* kAdded = " has been added. Remember to a new App Search so it will be detected.";
constexpr int kCrashPauseMs = 2200;
constexpr int kRecords = 200;

// The library with record `n` (from 1) set to these two lines.
std::string WithRecord(const std::string& library, int n, const std::string& tail, const std::string& name) {
    std::vector<std::string> lines = CrlfLines(library);
    lines.resize(2 * kRecords);
    lines[2 * n - 2] = tail;
    lines[2 * n - 1] = name;
    return CrlfText(lines);
}

int FirstFree(const std::string& library) {
    std::vector<std::string> lines = CrlfLines(library);
    lines.resize(2 * kRecords);
    for (int n = 1; n <= kRecords; ++n)
        if (lines[2 * n - 2].empty()) return n;
    return 0;
}

class AddSoftware : public ::testing::Test, protected RunPlaces {
protected:
    const std::string libraryFile = installDir + R"(\softrcgn.txt)";
    std::string shipped;

    Process host;
    HWND form = nullptr;

    void SetUp() override {
        std::optional<std::string> library = ReadFileBytes(libraryFile);
        ASSERT_TRUE(library.has_value()) << "no library in " << installDir;
        shipped = *library;
        ASSERT_EQ(CrlfLines(shipped).size(), static_cast<size_t>(2 * kRecords));
        // Voice and crash sound on: every refusal begins with the crash and its pause.
        ASSERT_TRUE(WriteFileBytes(installDir + R"(\ecore.dat)", kSearchDefaults));
    }

    void TearDown() override {
        host.terminate();
        // The next stories search with the library as shipped.
        EXPECT_TRUE(WriteFileBytes(libraryFile, shipped));
    }

    void Open() {
        host = Process::Start(installDir + R"(\formhost.exe)", "", installDir);
        ASSERT_TRUE(host.running()) << "CreateProcess failed: " << host.startError();
        form = WaitForVisibleWindow(host.id(), "QuarvelForm", "Add Software", 30s);
        ASSERT_NE(form, nullptr) << (host.running() ? "no Add Software window" : "formhost.exe ended");
        ASSERT_TRUE(WaitUntil([&] { return Child(form, CommandId(2)) != nullptr; }, 10s));
    }

    HWND PathBox() const { return Child(form, TextId(1)); }
    HWND NameBox() const { return Child(form, TextId(2)); }

    void Type(const std::string& path, const std::string& name) {
        ASSERT_TRUE(SetText(PathBox(), path));
        ASSERT_TRUE(SetText(NameBox(), name));
    }

    // "Add My Software": the message it shows, answered with OK, and how long
    // after the click it came up.
    std::string Add(Millis* took = nullptr) {
        auto clicked = Clock::now();
        if (!PostButtonClick(Child(form, CommandId(1)))) return "(no click)";
        HWND box = WaitForVisibleWindow(host.id(), "#32770", "Quar-vel", 15s);
        if (!box) return "(no message)";
        if (took) *took = std::chrono::duration_cast<Millis>(Clock::now() - clicked);
        std::string text = MessageBoxText(box);
        PostButtonClick(Child(box, IDOK));
        WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5s);
        return text;
    }
};

TEST_F(AddSoftware, ExplainsItselfAndRefusesWhatItCannotAdd) {
    ASSERT_NO_FATAL_FAILURE(Open());
    {
        SCOPED_TRACE("the window as it opens");
        const std::vector<std::pair<int, std::string>> labels = {
            {1, "Add Software to our Application Library"},
            {2, "If your software icon doesn't appear when you search for applications, follow the instructions "
                "below to have your software added to our Application Library."},
            {3, "Enter your program's default directory path without the leading drive letter, but with a "
                "leading \"\\\"."},
            {4, "Enter the name of your program.  Example: Zyloph Pro v3.30"},
            {5, "So that your program can be recognised by everyone in the next upgrade of our Application "
                "Library, e-mail the contents of both boxes above to " QUARVEL_MAKER_MAIL
                " with the subject \"Quarvel Add Software\". Then click \"Add My Software\" and run a new App "
                "Search to find it on this computer."},
            {6, "Example: \"\\ZYLOPH PRO\\ZYLOPH.EXE\"   Do Not include the Quote Marks. Path must be exact."},
            {7, "NOTE: If your path is:\"\\PROGRAM FILES\\ZYLOPH PRO\\ZYLOPH.EXE\" do not include the \"PROGRAM "
                "FILES\" directory. Quarvel detects from the right side of your path to the left and will still "
                "find it."},
        };
        for (const auto& [n, text] : labels) EXPECT_EQ(Text(Child(form, LabelId(n))), text) << "Label" << n;
        EXPECT_EQ(Text(Child(form, CommandId(1))), "Add My Software");
        EXPECT_EQ(Text(Child(form, CommandId(2))), "Cancel");
        ASSERT_NE(PathBox(), nullptr);
        ASSERT_NE(NameBox(), nullptr);
        EXPECT_EQ(Text(PathBox()), "");
        EXPECT_EQ(Text(NameBox()), "");
        Sleep(500);  // painted
        EXPECT_TRUE(SaveWindowShot(form, outDir + "\\addsoftware.bmp"));
    }

    struct Refusal {
        const char* story;
        std::string path, name;
        std::string library;
        const char* message;
    };
    // Full as soon as record 198 is used, whatever is free before it.
    const std::string full = WithRecord(shipped, 198, "\\LAST\\LAST.EXE", "The Last One");
    const Refusal refusals[] = {
        {"both boxes empty: the path is asked for first", "", "", shipped, kNoPath},
        {"a path and no name", "\\ZYLOPH PRO\\ZYLOPH.EXE", "", shipped, kNoName},
        {"record 198 in use", "\\ZYLOPH PRO\\ZYLOPH.EXE", "Zyloph Pro v3.30", full, kFull},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.story);
        ASSERT_TRUE(WriteFileBytes(libraryFile, r.library));
        ASSERT_NO_FATAL_FAILURE(Type(r.path, r.name));
        Millis took{};
        EXPECT_EQ(Add(&took), r.message);
        EXPECT_GE(took.count(), kCrashPauseMs - 100) << "the message comes before the crash sound's pause";
        EXPECT_TRUE(IsWindowVisible(form)) << "the window closed";
        EXPECT_EQ(Text(PathBox()), r.path);
        EXPECT_EQ(ReadFileBytes(libraryFile), r.library) << "the library changed";
    }
}

TEST_F(AddSoftware, AddsWhatWasTypedAsTheFirstFreeRecordAndCloses) {
    // Blanks, case and a letter beyond ASCII, all kept as typed.
    const std::string path = "\\Zyloph Pro\\Zyloph.EXE";
    const std::string name = "  Zyloph Pro v3.30 \xC9" "dition ";
    struct Case {
        const char* story;
        std::string library;
    };
    const Case cases[] = {
        {"the library as shipped", shipped},
        {"a free record before used ones", WithRecord(shipped, 3, "", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const int record = FirstFree(c.library);
        ASSERT_GT(record, 0);
        ASSERT_LT(record, 198);
        ASSERT_TRUE(WriteFileBytes(libraryFile, c.library));
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_NO_FATAL_FAILURE(Type(path, name));
        EXPECT_EQ(Add(), name + kAdded);
        EXPECT_TRUE(host.waitForExit(10s)) << "the window stays open";
        EXPECT_EQ(ReadFileBytes(libraryFile), WithRecord(c.library, record, path, name));
        host.terminate();
    }
}

TEST_F(AddSoftware, CancelAndTheCloseBoxAddNothing) {
    struct Way {
        const char* story;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Cancel", [&] { PostButtonClick(Child(form, CommandId(2))); }},
        {"the close box", [&] { PostMessageA(form, WM_CLOSE, 0, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.story);
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_NO_FATAL_FAILURE(Type("\\ZYLOPH PRO\\ZYLOPH.EXE", "Zyloph Pro v3.30"));
        way.close();
        EXPECT_TRUE(host.waitForExit(10s)) << "the window stays open";
        EXPECT_EQ(ReadFileBytes(libraryFile), shipped);
        host.terminate();
    }
}

}  // namespace
