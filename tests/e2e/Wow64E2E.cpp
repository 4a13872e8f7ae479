// The 32-bit desk in a 64-bit Windows, where the system shows it a 32-bit
// world: SysWOW64 as System32, "Program Files (x86)" as %ProgramFiles%,
// WOW6432Node as HKLM\SOFTWARE. What it starts, reads and lists is what the
// user's 64-bit Windows has. Each story lays out what it needs and takes it
// away again; this test program is a 32-bit one too, and reaches the real
// System32 as Sysnative and the 64-bit registry with KEY_WOW64_64KEY.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

bool UnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The real System32, as a 32-bit program names it.
std::string NativeSystem() { return WindowsFolder() + R"(\Sysnative)"; }

std::string ShellFolderPath(int csidl) {
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return "";
    return folder;
}

// A value of the machine's keys in the registry view given; deleted when
// `text` is nothing. True when the view then holds what was asked.
bool PutMachineValue(const char* key, const char* name, const std::optional<std::string>& text, REGSAM view) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | view, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool done;
    if (text)
        done = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                              static_cast<DWORD>(text->size() + 1)) == ERROR_SUCCESS;
    else {
        RegDeleteValueA(k, name);
        done = RegQueryValueExA(k, name, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(k);
    return done;
}

// A shortcut file whose target is kept only with its variables, as the shell
// link format lays out an environment block: a 32-bit shell that loads it
// expands it with the 32-bit world's values.
std::string VariableShortcut(const std::wstring& stored) {
    auto number = [](unsigned long n, int width) {
        std::string out;
        for (int i = 0; i < width; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
        return out;
    };
    const unsigned long kHasExpString = 0x200, kIsUnicode = 0x80;
    std::string header = number(0x4C, 4);
    // The shell link's class: 00021401-0000-0000-C000-000000000046.
    header += number(0x00021401, 4) + number(0, 2) + number(0, 2) + std::string("\xC0\0\0\0\0\0\0\x46", 8);
    header += number(kHasExpString | kIsUnicode, 4);
    header += number(FILE_ATTRIBUTE_NORMAL, 4);
    header.resize(0x3C, '\0');
    header += number(SW_SHOWNORMAL, 4);
    header.resize(0x4C, '\0');
    std::string ansi(260, '\0'), wide(520, '\0');
    for (size_t i = 0; i < stored.size() && i < 259; ++i) {
        ansi[i] = static_cast<char>(stored[i]);
        wide[2 * i] = static_cast<char>(stored[i] & 0xFF);
        wide[2 * i + 1] = static_cast<char>(stored[i] >> 8);
    }
    return header + number(0x314, 4) + number(0xA0000001, 4) + ansi + wide + number(0, 4);
}

class OnWindows64 : public DeskStory {
protected:
    OnWindows64() : DeskStory("probe-wow64.log") {}

    void SetUp() override {
        // Only the win64 configuration has a 32-bit program on a 64-bit
        // Windows; the others leave these stories out.
        if (!UnderWow64()) GTEST_SKIP() << "this run's Windows is no 64-bit one, or this program no 32-bit one";
        ASSERT_TRUE(FileExists(NativeSystem() + R"(\cmd.exe)")) << "there is no " << NativeSystem();
    }
    void TearDown() override {
        // A desk that did not find the story's tool may have started Wine's own.
        if (desk.running())
            for (DWORD pid : ProcessesOf("msinfo32.exe", desk.id()))
                if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
                    TerminateProcess(p, 1);
                    WaitForSingleObject(p, 5000);
                    CloseHandle(p);
                }
        DeskStory::TearDown();
        for (auto it = made.rbegin(); it != made.rend(); ++it) DeleteIfThere(*it);
        for (const char* f : {R"(C:\0_hd.txt)", R"(C:\0_hd.bat)"}) DeleteIfThere(f);
    }
    // The probe, copied to `to` for the story.
    void Copy(const std::string& to) {
        SHCreateDirectoryExA(nullptr, to.substr(0, to.find_last_of('\\')).c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(probe.c_str(), to.c_str(), FALSE)) << to;
        made.push_back(to);
    }
    void StartDesk() {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1), SlotLines{}, SlotLines{}));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }

    std::vector<std::string> made;
};

TEST_F(OnWindows64, AnAccessoryOnlyThe64BitSystemHasStartsThroughSysnative) {
    // The defragmenter's window is in the 64-bit System32 alone.
    const std::string defrag = NativeSystem() + R"(\dfrgui.exe)";
    ASSERT_NO_FATAL_FAILURE(Copy(defrag));
    ASSERT_FALSE(FileExists(SystemFolder() + R"(\dfrgui.exe)")) << "the 32-bit system folder has it too";
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(7))));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts, 15s)) << "the defragmenter does not start: the desk says \""
                                              << AnswerMessage(0ms) << '"';
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, Quoted(defrag));
    EXPECT_EQ(starts[0].show, SW_SHOWMAXIMIZED);
    EXPECT_EQ(starts[0].cwd, installDir);
}

TEST_F(OnWindows64, SystemInfoIsTheOneThe64BitKeyNames) {
    constexpr const char* kMsinfoKey = R"(SOFTWARE\Microsoft\Shared Tools\MSINFO)";
    const std::string tool = NativeSystem() + R"(\infotool.exe)";
    ASSERT_NO_FATAL_FAILURE(Copy(tool));
    // The 64-bit key names the tool in the 64-bit System32; the 32-bit one,
    // WOW6432Node's, names nothing.
    const std::string named = WindowsFolder() + R"(\System32\infotool.exe)";
    ASSERT_TRUE(PutMachineValue(kMsinfoKey, "PATH", std::nullopt, KEY_WOW64_32KEY));
    ASSERT_TRUE(PutMachineValue(kMsinfoKey, "PATH", named, KEY_WOW64_64KEY));
    struct Undo {
        ~Undo() { PutMachineValue(kMsinfoKey, "PATH", std::nullopt, KEY_WOW64_64KEY); }
    } undo;
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(10))));
    HWND about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
    ASSERT_NE(about, nullptr) << "\"About Quar-vel\" opens no About box";
    HWND sysInfo = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (sysInfo = ChildWithText(about, "Button", "&System Info...")) != nullptr; }, 5s));
    ASSERT_TRUE(PostButtonClick(sysInfo));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts, 15s)) << "the tool the 64-bit key names does not start";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, Quoted(tool));
    EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "the desk gave a message";
}

TEST_F(OnWindows64, TheSearchListsTheRealSystemAndTakesShortcutsAsThe64BitShellReadsThem) {
    std::optional<std::string> library = Stored("softrcgn.txt");
    ASSERT_TRUE(library.has_value());
    const std::vector<std::string> tails = Tails(*library);
    // A program of the 64-bit System32 alone, and one in each program folder.
    const std::string charmap = NativeSystem() + R"(\charmap.exe)";
    const std::string charmapAsListed = WindowsFolder() + R"(\system32\charmap.exe)";
    const std::string sevenZip = R"(C:\Program Files\7-Zip\7zFM.exe)";
    const std::string vlc = R"(C:\Program Files (x86)\VideoLAN\VLC\vlc.exe)";
    for (const std::string& p : {charmapAsListed, sevenZip, vlc}) ASSERT_TRUE(EndsLikeARecord(p, tails)) << p;
    ASSERT_NO_FATAL_FAILURE(Copy(charmap));
    ASSERT_NO_FATAL_FAILURE(Copy(sevenZip));
    ASSERT_NO_FATAL_FAILURE(Copy(vlc));
    ASSERT_FALSE(FileExists(SystemFolder() + R"(\charmap.exe)")) << "the 32-bit system folder has it too";

    // A Start-menu shortcut to %ProgramFiles%\Wow64 App\wow64app.exe, which is
    // in the 64-bit program folder only.
    const std::string app = R"(C:\Program Files\Wow64 App\wow64app.exe)";
    ASSERT_NO_FATAL_FAILURE(Copy(app));
    ASSERT_FALSE(FileExists(R"(C:\Program Files (x86)\Wow64 App\wow64app.exe)"));
    const std::string menu = ShellFolderPath(CSIDL_COMMON_PROGRAMS);
    ASSERT_FALSE(menu.empty());
    const std::string shortcut = menu + R"(\Wow64 App.lnk)";
    ASSERT_TRUE(WriteFileBytes(shortcut, VariableShortcut(LR"(%ProgramFiles%\Wow64 App\wow64app.exe)")));
    made.push_back(shortcut);

    HWND search = nullptr;
    ASSERT_EQ(StartFirstRun(*this, desk, form, search), "");
    ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
    HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 180s);
    ASSERT_NE(box, nullptr) << "the search does not end";
    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    ASSERT_TRUE(desk.waitForExit(10s));

    std::optional<std::string> pathBytes = Stored("ipath.dat"), nameBytes = Stored("iprog.dat");
    ASSERT_TRUE(pathBytes && nameBytes);
    const std::vector<std::string> paths = CrlfLines(*pathBytes), names = CrlfLines(*nameBytes);
    auto times = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    // The 64-bit interpreter lists System32 as the user's Windows has it,
    // and each program folder once.
    EXPECT_EQ(times(paths, Upper(charmapAsListed)), 1) << *pathBytes;
    EXPECT_EQ(times(paths, Upper(sevenZip)), 1) << *pathBytes;
    EXPECT_EQ(times(paths, Upper(vlc)), 1) << *pathBytes;
    // The shortcut leads to the 64-bit program folder's program, and takes a slot.
    EXPECT_EQ(times(names, "Wow64 App"), 1) << *nameBytes;

    // After the restart the slot of the 64-bit system's program starts it.
    auto at = std::find(paths.begin(), paths.end(), Upper(charmapAsListed));
    ASSERT_NE(at, paths.end());
    const int slot = static_cast<int>(at - paths.begin()) + 1;
    ASSERT_TRUE(DeleteIfThere(probeLog));
    SetEnvironmentVariableA("QUARVEL_PROBE_LOG", probeLog.c_str());
    ASSERT_NO_FATAL_FAILURE(StartShown());
    ASSERT_TRUE(PostSlotClick(form, slot));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts, 15s)) << "slot " << slot << " starts nothing: the desk says \""
                                              << AnswerMessage(0ms) << '"';
    EXPECT_EQ(starts[0].cmdline, Quoted(NativeSystem() + R"(\CHARMAP.EXE)"));
}

}  // namespace
