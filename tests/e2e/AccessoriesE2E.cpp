// The six accessory buttons and System Info on the Windows the run lays out.
// Plain, the accessories lie at their fixed paths on the desk's drive as
// run.sh puts them there (Note Pad is Wine's own), Scandisk's successor
// chkdsk in the system folder, and no defragmenter at all. Where
// QUARVEL_E2E_WINDOWS is 10, they lie only where Windows 10 keeps them. Every
// stand-in is the probe, which logs how it was started.

#include <gtest/gtest.h>
#include <shlobj.h>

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

std::string ProgramFilesFolder() {
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder))) return "";
    return folder;
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// Ends every process of `exe` that `parent` started, and what each of them
// started under the same name; false when one would not end.
bool EndChildren(const char* exe, DWORD parent) {
    bool all = true;
    for (DWORD pid : ProcessesOf(exe, parent)) {
        HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!p) continue;
        TerminateProcess(p, 1);
        all = WaitForSingleObject(p, 5000) == WAIT_OBJECT_0 && all;
        CloseHandle(p);
    }
    return all;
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

bool SetMachineValue(const char* key, const char* name, const std::string& text) {
    HKEY k = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    bool set = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(k);
    return set;
}

constexpr const char* kMsinfoKey = R"(SOFTWARE\Microsoft\Shared Tools\MSINFO)";
constexpr const char* kMsinfoLocationKey = R"(SOFTWARE\Microsoft\Shared Tools Location)";

// A desk with empty slots, back from the tray; what it starts logs to the
// story's probe log. Whatever it started is ended with the story.
class AccessoryStory : public DeskStory {
protected:
    using DeskStory::DeskStory;

    void TearDown() override {
        if (desk.running())
            for (const char* exe : {"cmd.exe", "notepad.exe", "msinfo32.exe"}) {
                for (DWORD shell : ProcessesOf(exe, desk.id())) EndChildren("conhost.exe", shell);
                EndChildren(exe, desk.id());
            }
        DeskStory::TearDown();
    }

    void StartDesk() {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1), SlotLines{}, SlotLines{}));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }

    std::vector<ProbeStart> Starts() const { return ReadProbeLog(probeLog); }
    // How long after `since` the probe had logged `count` starts; nothing
    // when it does not get there.
    std::optional<long long> AwaitStarts(size_t count, Clock::time_point since) const {
        if (!WaitUntil([&] { return Starts().size() >= count; }, 20s, 10ms)) return std::nullopt;
        return Elapsed(since);
    }
    static long long Elapsed(Clock::time_point since) {
        return std::chrono::duration_cast<Millis>(Clock::now() - since).count();
    }
    void Dismiss(HWND box) {
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10s)) << "OK leaves the message";
    }
};

class Accessories : public AccessoryStory {
protected:
    Accessories() : AccessoryStory("probe-accessories.log") {}
};

// What one accessory's button starts on this run's Windows.
enum class Starts {
    Probe,         // the probe, by the command line
    ConsoleProbe,  // the probe by the command line, from a console that stays
    WinesNotepad,  // Wine's own Note Pad, which logs nothing
    Nothing,       // a message instead
};

struct AccessoryCase {
    int button;
    const char* name;
    Starts starts;
    std::string commandLine;  // as the probe logs it
    std::string file;         // where the stand-in must lie, or must not
};

TEST_F(Accessories, EachStartsWhatThisWindowsHasMaximisedAfterItsBlinkOrSaysAtOnceThatItIsMissing) {
    const std::string drive = installDir.substr(0, 1);
    const std::string system = SystemFolder();
    const std::string chkdsk = system + R"(\chkdsk.exe)";
    // The desk checks its own drive, read-only.
    const std::string checkDrive = Quoted(chkdsk) + ' ' + drive + ':';
    std::vector<AccessoryCase> cases;
    if (Windows10Run()) {
        // Windows keeps Note Pad in its own folder, under the fixed path's
        // name: the names of a drive are the same in any case.
        const std::string notePad = drive + R"(:\WINDOWS\NOTEPAD.EXE)";
        const std::string wordPad = ProgramFilesFolder() + R"(\Windows NT\Accessories\wordpad.exe)";
        cases = {
            {3, "Note Pad", Starts::Probe, Quoted(notePad), notePad},
            {4, "Word Pad", Starts::Probe, Quoted(wordPad), wordPad},
            {5, "MS Paint", Starts::Probe, Quoted(system + R"(\mspaint.exe)"), system + R"(\mspaint.exe)"},
            {6, "Calculator", Starts::Probe, Quoted(system + R"(\calc.exe)"), system + R"(\calc.exe)"},
            {7, "Defragmenter", Starts::Probe, Quoted(system + R"(\dfrgui.exe)"), system + R"(\dfrgui.exe)"},
            {8, "Scandisk", Starts::ConsoleProbe, checkDrive, chkdsk},
        };
        for (const char* fixed : {R"(:\Program Files\Accessories\WORDPAD.EXE)",
                                  R"(:\Program Files\Accessories\MSPAINT.EXE)", R"(:\WINDOWS\CALC.EXE)",
                                  R"(:\WINDOWS\DEFRAG.EXE)", R"(:\WINDOWS\SCANDSKW.EXE)"})
            ASSERT_FALSE(FileExists(drive + fixed)) << "this Windows 10 has " << drive + fixed;
    } else {
        const std::string accessories = drive + R"(:\Program Files\Accessories\)";
        cases = {
            {3, "Note Pad", Starts::WinesNotepad, "", drive + R"(:\WINDOWS\NOTEPAD.EXE)"},
            {4, "Word Pad", Starts::Probe, Quoted(accessories + "WORDPAD.EXE"), accessories + "WORDPAD.EXE"},
            {5, "MS Paint", Starts::Probe, Quoted(accessories + "MSPAINT.EXE"), accessories + "MSPAINT.EXE"},
            {6, "Calculator", Starts::Probe, Quoted(drive + R"(:\WINDOWS\CALC.EXE)"), drive + R"(:\WINDOWS\CALC.EXE)"},
            {7, "Defragmenter", Starts::Nothing, "", system + R"(\dfrgui.exe)"},
            {8, "Scandisk", Starts::ConsoleProbe, checkDrive, chkdsk},
        };
        ASSERT_FALSE(FileExists(drive + R"(:\WINDOWS\DEFRAG.EXE)")) << "this Wine has a defragmenter";
        ASSERT_FALSE(FileExists(drive + R"(:\WINDOWS\SCANDSKW.EXE)")) << "Scandisk is to come from chkdsk";
    }
    for (const AccessoryCase& c : cases) {
        if (c.starts == Starts::Nothing)
            ASSERT_FALSE(FileExists(c.file)) << c.name << " is there: " << c.file;
        else
            ASSERT_TRUE(FileExists(c.file)) << "run.sh lays " << c.name << " at " << c.file;
    }
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    // The blink of 5 x 0.4 s (0.2 s for Note Pad) and the pause of 1.5 s
    // come before the start; a missing accessory is said before either.
    constexpr long long kLatest = 10000, kAtOnce = 1500;
    size_t logged = 0;
    auto expectProbe = [&](const AccessoryCase& c, Clock::time_point since, long long earliest) {
        std::optional<long long> took = AwaitStarts(logged + 1, since);
        ASSERT_TRUE(took.has_value()) << c.name << " does not start";
        EXPECT_GE(*took, earliest) << "started without the blink and the pause";
        EXPECT_LE(*took, kLatest);
        std::vector<ProbeStart> starts = Starts();
        ASSERT_EQ(starts.size(), logged + 1);
        const ProbeStart got = starts[logged++];
        EXPECT_EQ(got.cmdline, c.commandLine);
        if (c.starts == Starts::Probe) {
            EXPECT_EQ(got.cwd, installDir) << "the accessory does not start in the desk's directory";
            EXPECT_EQ(got.show, SW_SHOWMAXIMIZED);
            EXPECT_TRUE(WaitUntil([] { return IsZoomed(FindWindowA("QuarvelProbe", "Quarvel Probe")) != FALSE; }, 10s))
                << "the accessory's window is not maximised";
        }
    };
    for (const AccessoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long long earliest = c.button == 3 ? 2400 : 3400;
        const auto clicked = Clock::now();
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(c.button))));
        switch (c.starts) {
            case Starts::Probe:
                ASSERT_NO_FATAL_FAILURE(expectProbe(c, clicked, earliest));
                break;
            case Starts::ConsoleProbe: {
                ASSERT_NO_FATAL_FAILURE(expectProbe(c, clicked, earliest));
                std::vector<DWORD> shells = ProcessesOf("cmd.exe", desk.id());
                ASSERT_EQ(shells.size(), 1u) << "chkdsk does not come from the command interpreter";
                std::vector<DWORD> consoles = ProcessesOf("conhost.exe", shells[0]);
                ASSERT_EQ(consoles.size(), 1u) << "the interpreter has no console of its own";
                HWND console = nullptr;
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        std::vector<HWND> shown = VisibleWindows(consoles[0], nullptr);
                        console = shown.empty() ? nullptr : shown[0];
                        return console != nullptr;
                    },
                    10s))
                    << "the console shows no window";
                EXPECT_TRUE(IsZoomed(console)) << "the console is not maximised";
                EndProbes();
                Sleep(1000);
                EXPECT_EQ(ProcessesOf("cmd.exe", desk.id()), shells) << "the console went with chkdsk";
                EXPECT_TRUE(IsWindowVisible(console)) << "the console's window went with chkdsk";
                EXPECT_TRUE(EndChildren("conhost.exe", shells[0]));
                EXPECT_TRUE(EndChildren("cmd.exe", desk.id()));
                break;
            }
            case Starts::WinesNotepad: {
                std::vector<DWORD> notepads;
                ASSERT_TRUE(WaitUntil([&] { return !(notepads = ProcessesOf("notepad.exe", desk.id())).empty(); },
                                      20s, 10ms))
                    << "Note Pad does not start";
                const long long took = Elapsed(clicked);
                EXPECT_GE(took, earliest) << "started without the blink and the pause";
                EXPECT_LE(took, kLatest);
                ASSERT_EQ(notepads.size(), 1u);
                HWND window = nullptr;
                EXPECT_TRUE(WaitUntil(
                    [&] {
                        std::vector<HWND> shown = VisibleWindows(notepads[0], nullptr);
                        window = shown.empty() ? nullptr : shown[0];
                        return window && IsZoomed(window);
                    },
                    10s))
                    << "Note Pad's window is not maximised";
                EXPECT_TRUE(EndChildren("notepad.exe", desk.id()));
                break;
            }
            case Starts::Nothing: {
                HWND box = AwaitMessageBox();
                ASSERT_NE(box, nullptr) << "a missing accessory is not reported";
                EXPECT_LT(Elapsed(clicked), kAtOnce) << "the message waited for a blink or a pause";
                EXPECT_EQ(MessageBoxText(box), std::string(c.name) + " is not part of this version of Windows.");
                EXPECT_EQ(GetWindow(box, GW_OWNER), form) << "the message is not the desk's";
                ASSERT_NO_FATAL_FAILURE(Dismiss(box));
                Sleep(500);
                EXPECT_EQ(Starts().size(), logged) << "something started in its place";
                break;
            }
        }
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "a message is left on the screen";
        EndProbes();
    }
    {
        SCOPED_TRACE("the Word Pad entry of the Win Apps menu");
        const auto chosen = Clock::now();
        ASSERT_TRUE(PostMessageA(form, WM_COMMAND, MAKEWPARAM(kWordPadMenu, 0), 0));
        ASSERT_NO_FATAL_FAILURE(expectProbe(cases[1], chosen, 3400));
        EndProbes();
    }
    EXPECT_TRUE(desk.running());
}

class SystemInfo : public AccessoryStory {
protected:
    SystemInfo() : AccessoryStory("probe-sysinfo.log") {}
};

TEST_F(SystemInfo, StartsTheToolTheRegistryNamesElseTheOneInTheSystemFolder) {
    const std::string tool = SystemFolder() + R"(\msinfo32.exe)";
    ASSERT_TRUE(FileExists(tool)) << "this Windows has no " << tool;
    ASSERT_TRUE(NoMachineValue(kMsinfoKey, "PATH"));
    ASSERT_TRUE(NoMachineValue(kMsinfoLocationKey, "MSINFO"));
    ASSERT_NO_FATAL_FAILURE(StartDesk());

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(10))));
    HWND about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
    ASSERT_NE(about, nullptr) << "\"About Quar-vel\" opens no About box";
    HWND sysInfo = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (sysInfo = ChildWithText(about, "Button", "&System Info...")) != nullptr; }, 5s));
    {
        SCOPED_TRACE("the tool the registry names comes first");
        ASSERT_TRUE(SetMachineValue(kMsinfoKey, "PATH", probe));
        ASSERT_TRUE(PostButtonClick(sysInfo));
        std::optional<long long> took = AwaitStarts(1, Clock::now());
        EXPECT_TRUE(NoMachineValue(kMsinfoKey, "PATH"));
        ASSERT_TRUE(took.has_value()) << "the tool in the registry does not start";
        const ProbeStart got = Starts()[0];
        EXPECT_EQ(got.cmdline, Quoted(probe));
        EXPECT_EQ(got.show, SW_SHOWNORMAL);
        EndProbes();
    }
    {
        SCOPED_TRACE("without the registry's word, the system folder's");
        ASSERT_TRUE(PostButtonClick(sysInfo));
        if (Windows10Run()) {
            ASSERT_TRUE(AwaitStarts(2, Clock::now()).has_value()) << tool << " does not start";
            const ProbeStart got = Starts()[1];
            EXPECT_EQ(got.cmdline, Quoted(tool));
            EXPECT_EQ(got.show, SW_SHOWNORMAL);
        } else {
            // Wine's own tool, which shows what it knows in a box of its own.
            std::vector<DWORD> tools;
            ASSERT_TRUE(WaitUntil([&] { return !(tools = ProcessesOf("msinfo32.exe", desk.id())).empty(); }, 20s))
                << tool << " does not start";
            EXPECT_NE(WaitForVisibleWindow(tools[0], nullptr, nullptr, 10s), nullptr) << "the tool shows nothing";
            EXPECT_TRUE(EndChildren("msinfo32.exe", desk.id()));
        }
        Sleep(500);
        EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 0u) << "the desk gave a message";
        EXPECT_TRUE(IsWindowVisible(about));
    }
    EXPECT_TRUE(desk.running());
}

}  // namespace
