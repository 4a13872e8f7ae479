// The Windows the stories run on, seen from inside Wine. With
// QUARVEL_E2E_WINDOWS=10 the run stands in for Windows 10: Wine reports it,
// each accessory is a probe at the place Windows 10 keeps it, the Windows 95
// places are empty, there is no WinHelp viewer and no key naming the system
// information program. Any other run keeps the Windows 95 places the desk
// was first written for. A story that finds its Windows different from what
// it was told would pass or fail for the wrong reason; these catch that first.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;

std::string ProgramFiles() { return Env("ProgramFiles", R"(C:\Program Files)"); }

// The major version as the kernel has it. GetVersionEx is no witness: on
// Windows 10 it answers 6.2 to a program that does not declare it knows 10.
DWORD KernelMajorVersion() {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<RtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0) return 0;
    return info.dwMajorVersion;
}

bool KeyExists(const char* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}
bool ValueExists(const char* key, const char* name) {
    return RegGetValueA(HKEY_LOCAL_MACHINE, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

class Windows10Rig : public ::testing::Test, protected RunPlaces {
protected:
    void TearDown() override {
        SetEnvironmentVariableA("QUARVEL_PROBE_LOG", nullptr);
        // A viewer that did start goes with the story, and so does the one
        // it hands over to (Wine's 16-bit viewer starts the 32-bit one).
        for (const char* viewer : {"winhelp.exe", "winhlp32.exe"})
            for (DWORD id : ProcessesOf(viewer))
                if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
                    TerminateProcess(process, 1);
                    WaitForSingleObject(process, 5000);
                    CloseHandle(process);
                }
    }

    // Where this Windows keeps each accessory and the HTML help viewer.
    std::vector<std::string> StandIns() const {
        const std::string windows = WindowsFolder(), system = SystemFolder();
        return {windows + R"(\notepad.exe)",
                ProgramFiles() + R"(\Windows NT\Accessories\wordpad.exe)",
                system + R"(\mspaint.exe)",
                system + R"(\calc.exe)",
                system + R"(\dfrgui.exe)",
                system + R"(\chkdsk.exe)",
                system + R"(\msinfo32.exe)",
                windows + R"(\hh.exe)"};
    }
    // Where Windows 95 kept the accessories that later Windows moved, on the
    // desk's drive.
    std::vector<std::string> Windows95Places() const {
        const std::string drive = installDir.substr(0, 2);
        return {drive + R"(\Program Files\Accessories)",
                drive + R"(\Program Files\Accessories\WORDPAD.EXE)",
                drive + R"(\Program Files\Accessories\MSPAINT.EXE)",
                drive + R"(\WINDOWS\CALC.EXE)",
                drive + R"(\WINDOWS\DEFRAG.EXE)",
                drive + R"(\WINDOWS\SCANDSKW.EXE)",
                drive + R"(\WINDOWS\MSPAINT.EXE)"};
    }
    std::vector<std::string> WinHelpViewers() const {
        const std::string windows = WindowsFolder(), system = SystemFolder();
        return {windows + R"(\winhlp32.exe)", windows + R"(\winhelp.exe)", system + R"(\winhlp32.exe)",
                system + R"(\winhelp.exe)"};
    }
};

TEST_F(Windows10Rig, WineReportsTheWindowsOfTheRun) {
    if (Windows10Run())
        EXPECT_EQ(KernelMajorVersion(), 10u);
    else
        EXPECT_NE(KernelMajorVersion(), 10u) << "only the windows10 run stands in for Windows 10";
}

// Each stand-in must be the probe, and must run as the probe: Wine starts a
// program of its own in place of a file in the system folder unless told
// not to, and then no story would see its start.
TEST_F(Windows10Rig, AccessoriesLieOnlyWhereThisWindowsKeepsThem) {
    if (!Windows10Run()) {
        EXPECT_TRUE(FileExists(installDir.substr(0, 2) + R"(\Program Files\Accessories\WORDPAD.EXE)"))
            << "the Windows 95 layout keeps Word Pad at its old place";
        return;
    }
    for (const std::string& place : Windows95Places()) EXPECT_FALSE(FileExists(place)) << place;

    const std::optional<std::string> probeBytes = ReadFileBytes(probe);
    ASSERT_TRUE(probeBytes) << probe;
    const std::string log = outDir + R"(\rig-standins.log)";
    ASSERT_TRUE(DeleteIfThere(log));
    SetEnvironmentVariableA("QUARVEL_PROBE_LOG", log.c_str());
    std::vector<Process> started;
    std::vector<std::string> expected;
    for (const std::string& path : StandIns()) {
        EXPECT_TRUE(ReadFileBytes(path) == probeBytes) << path << " is not the probe";
        started.push_back(Process::Start(path, "", FolderOf(path)));
        EXPECT_TRUE(started.back().running()) << path << " does not start: error " << started.back().startError();
        expected.push_back('"' + path + '"');
    }
    std::vector<ProbeStart> starts;
    WaitUntil([&] { return (starts = ReadProbeLog(log)).size() >= expected.size(); }, 10s);
    std::vector<std::string> logged;
    for (const ProbeStart& start : starts) logged.push_back(start.cmdline);
    std::sort(expected.begin(), expected.end());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, expected) << "what started was not the probe at each place";
}

TEST_F(Windows10Rig, WinHelpViewerOnlyBeforeWindows10) {
    std::vector<std::string> there;
    for (const std::string& viewer : WinHelpViewers())
        if (FileExists(viewer)) there.push_back(viewer);
    if (!Windows10Run()) {
        EXPECT_TRUE(FileExists(WindowsFolder() + R"(\winhlp32.exe)")) << "Wine's WinHelp viewer is gone";
        return;
    }
    EXPECT_EQ(there, std::vector<std::string>{});
    // Nor may Wine start its own in place of the missing file.
    for (const std::string& viewer : WinHelpViewers()) {
        Process viewerRun = Process::Start(viewer, "", WindowsFolder());
        EXPECT_FALSE(viewerRun.running() && !viewerRun.waitForExit(2s)) << viewer << " still runs";
    }
}

TEST_F(Windows10Rig, NoKeyNamesTheSystemInformationProgram) {
    if (!Windows10Run()) GTEST_SKIP() << "the keys are as Wine made them";
    EXPECT_FALSE(KeyExists(R"(SOFTWARE\Microsoft\Shared Tools\MSINFO)"));
    EXPECT_FALSE(ValueExists(R"(SOFTWARE\Microsoft\Shared Tools Location)", "MSINFO"));
}

}  // namespace
