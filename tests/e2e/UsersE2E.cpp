// The desk where users live rather than where Wine is kind: installed in
// folders named beyond ASCII, for a user who may not write the root of the
// drive, on a screen at 192 DPI. One install's folder holds "é", which the
// ANSI code page and the OEM one (the command interpreter's) write as
// different bytes; the other's is Cyrillic, which the ANSI code page cannot
// hold at all, so the desk has to go through its short name. run.sh lays all
// of it out with `--config users` and runs these stories alone there; its
// other configuration leaves them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

constexpr int kDpi = 192;
constexpr UINT kTrayId = 1;
// A downloaded program's folder: the program, and copies of the probe named as
// programs of the system.
constexpr const char* kDownloaded[] = {"tool.exe", "notepad.exe", "rundll32.exe"};
// ecore.dat as an install ships it.
const std::string kFirstRun = " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
constexpr const char* kRestart =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just "
    "click to maximize.";

std::wstring WideEnv(const wchar_t* name) {
    wchar_t buf[4096];
    DWORD n = GetEnvironmentVariableW(name, buf, 4096);
    return n > 0 && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

// The text in the ANSI code page; nothing when it holds a character the code
// page lacks.
std::optional<std::string> Ansi(const std::wstring& text) {
    if (text.empty()) return std::string();
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                0, nullptr, &lossy);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, &lossy);
    if (n == 0 || lossy) return std::nullopt;
    return out;
}

// The name the A functions can use for a path the ANSI code page cannot hold.
std::optional<std::string> ShortName(const std::wstring& path) {
    wchar_t buf[MAX_PATH];
    DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    return Ansi(std::wstring(buf, n));
}

std::string ToOem(std::string text) {
    if (!text.empty()) CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
    return text;
}


// The name of the first used record of the library whose tail ends the
// upper-cased path: the name the search gives the path's first slot.
std::optional<std::string> LibraryName(const std::string& library, const std::string& upperPath) {
    std::vector<std::string> lines = CrlfLines(library);
    lines.resize(400);
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::string tail = Upper(lines[i]);
        if (!tail.empty() && upperPath.size() >= tail.size() &&
            upperPath.compare(upperPath.size() - tail.size(), tail.size(), tail) == 0)
            return lines[i + 1];
    }
    return std::nullopt;
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string Where(HWND window) {
    RECT r = WindowRect(window);
    return "at " + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) +
           " x " + std::to_string(r.bottom - r.top) + " on a screen of " +
           std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

// Centred along one side: the space left over split evenly, but for the half
// pixel that an odd space leaves.
bool Centred(LONG start, LONG end, int screen) { return std::abs(2 * start - (screen - (end - start))) <= 1; }

// Where a click on the tray icon puts the desk: centred across, at the top.
bool AtTopCentre(HWND window) {
    RECT r = WindowRect(window);
    return IsWindowVisible(window) && !IsIconic(window) && r.top == 0 &&
           Centred(r.left, r.right, GetSystemMetrics(SM_CXSCREEN));
}

bool CentredOnScreen(HWND window) {
    RECT r = WindowRect(window);
    return IsWindowVisible(window) && Centred(r.left, r.right, GetSystemMetrics(SM_CXSCREEN)) &&
           Centred(r.top, r.bottom, GetSystemMetrics(SM_CYSCREEN));
}

// The Unix name of a Windows path; empty when there is none, or not under Wine.
std::string UnixName(const std::string& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return {};
    char* name = convert(Wide(path).c_str());
    if (!name) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool Readable(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The command interpreter made impossible for this session to start: its
// file unreadable to its owner, as for a user whom an administrator denied
// it. Wine starts a Unix program as it starts a Windows one, but hands back
// no process to wait for; so a shell takes the read rights away, keeps them
// away while a file of the test's is there, then gives the file its mode
// back, and the test watches for each effect.
class InterpreterDenied {
public:
    explicit InterpreterDenied(const std::string& holdFile) : hold_(holdFile) {
        path_ = SystemFolder() + R"(\cmd.exe)";
        if (!WriteFileBytes(hold_, "")) {
            trouble_ = "cannot make " + hold_;
            return;
        }
        const std::string unixPath = UnixName(path_), unixHold = UnixName(hold_);
        if (unixPath.empty() || unixHold.empty()) {
            trouble_ = "no Unix names for " + path_ + " and " + hold_ + ": not under Wine?";
            return;
        }
        // Quoted for the command line: Wine splits it into the shell's
        // arguments as a Windows program would.
        std::string command =
            R"(Z:\bin\sh -c "exec >/dev/null 2>&1 </dev/null; mode=$(stat -c %a \"$0\") && chmod 000 \"$0\" && )"
            R"(while [ -e \"$1\" ]; do sleep 0.2; done; chmod \"$mode\" \"$0\"" )" +
            unixPath + " " + unixHold;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            trouble_ = "the shell does not start: " + std::to_string(GetLastError());
            return;
        }
        if (pi.hThread) CloseHandle(pi.hThread);
        if (pi.hProcess) CloseHandle(pi.hProcess);
        if (!WaitUntil([&] { return !Readable(path_) && GetLastError() == ERROR_ACCESS_DENIED; }, 10s))
            trouble_ = path_ + " stays readable";
    }
    InterpreterDenied(const InterpreterDenied&) = delete;
    InterpreterDenied& operator=(const InterpreterDenied&) = delete;
    ~InterpreterDenied() {
        DeleteFileA(hold_.c_str());
        WaitUntil([&] { return Readable(path_); }, 10s);
    }

    const std::string& path() const { return path_; }
    // Empty once the interpreter is denied.
    const std::string& trouble() const { return trouble_; }

private:
    std::string hold_, path_, trouble_;
};

class WhereUsersLive : public DeskStory {
protected:
    WhereUsersLive() : DeskStory("probe-users.log") {}

    const std::wstring beyondAnsi = WideEnv(L"QUARVEL_E2E_INSTALL_BEYOND_ANSI");

    std::string planted;  // a folder of programs the story laid out, removed after it

    void SetUp() override {
        // Places and sizes are compared in the screen's own pixels.
        SetProcessDPIAware();
        ASSERT_EQ(ScreenDpi(), kDpi) << "the screen is not at 192 DPI";
        // The user may not make a file in the root of the drive.
        HANDLE file = CreateFileA(R"(C:\x.txt)", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileA(R"(C:\x.txt)");
            FAIL() << R"(C:\x.txt can be made: the run leaves the user the right to write the drive's root)";
        }
        ASSERT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << R"(C:\x.txt cannot be made, but not for want of rights)";
        ASSERT_NE(installDir.find('\xE9'), std::string::npos) << installDir << " holds no \xE9";
        ASSERT_TRUE(DeleteIfThere(probeLog));
        // The desk passes its environment on to the programs it starts.
        SetEnvironmentVariableA("QUARVEL_PROBE_LOG", probeLog.c_str());
    }

    void TearDown() override {
        DeskStory::TearDown();
        if (!planted.empty()) {
            for (const char* name : kDownloaded) DeleteIfThere(planted + "\\" + name);
            RemoveDirectoryA(planted.c_str());
        }
    }

    static void LayOut(const std::string& dir, const std::string& core, const SlotLines& paths,
                       const SlotLines& names) {
        ASSERT_EQ(WriteDataFiles(dir, core, SlotState(1), paths, names), "");
    }

    // The desk of the install with the "é" on these slot tables, brought
    // back from the tray once its start is over.
    void StartDesk(const std::string& core, const SlotLines& paths = {}, const SlotLines& names = {}) {
        ASSERT_NO_FATAL_FAILURE(LayOut(installDir, core, paths, names));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }

    using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // The data files of the install with the "é", by name.
    Files DataFiles() const {
        Files files;
        for (const char* name : kDataFiles) files.emplace_back(name, Stored(name));
        return files;
    }
    void ExpectFiles(const Files& expected) const {
        for (const auto& [name, bytes] : expected) EXPECT_EQ(Stored(name), bytes) << name << " changed";
    }

    // What the desk says, if anything, for the failure message of a check.
    std::string Said() const {
        HWND box = AwaitMessageBox(0ms);
        return box ? "; the desk says: " + MessageBoxText(box) : std::string();
    }
};

TEST_F(WhereUsersLive, AFirstRunInAFolderWithAnAccentListsEveryDriveAndFillsTheSlots) {
    const std::vector<std::string> found = Split(Env("QUARVEL_E2E_FOUND"), ';');
    const std::vector<std::string> decoys = Split(Env("QUARVEL_E2E_DECOYS"), ';');
    const std::string drives = Env("QUARVEL_E2E_DRIVES", "CDF");
    ASSERT_FALSE(found.empty()) << "QUARVEL_E2E_FOUND names no program on the test drives";
    const std::optional<std::string> library = Stored("softrcgn.txt");
    ASSERT_TRUE(library.has_value()) << "no library in " << installDir;
    // The batch and the list go into the install folder, the root being closed.
    const std::string batchFile = InInstall("0_hd.bat"), listFile = InInstall("0_hd.txt");
    ASSERT_NE(ToOem(listFile), listFile) << "the list's path is the same in both code pages";

    // A fresh install: no slot tables yet.
    ASSERT_NO_FATAL_FAILURE(LayOut(installDir, kFirstRun, {}, {}));
    for (const char* name : {"ipath.dat", "iprog.dat", "0_hd.bat", "0_hd.txt"})
        ASSERT_TRUE(DeleteIfThere(InInstall(name))) << name;
    ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
    HWND search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
    ASSERT_NE(search, nullptr) << "a first run shows no search window" << Said();

    // Each batch as it was while its drive was listed.
    std::vector<std::string> batches;
    HWND box = nullptr;
    ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
    const bool ended = WaitUntil(
        [&] {
            std::optional<std::string> batch = ReadFileBytes(batchFile);
            // Held open a moment after each look, as a scanner holds a fresh
            // file: the next drive's batch must still replace it.
            HANDLE held = CreateFileA(batchFile.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (held != INVALID_HANDLE_VALUE) {
                Sleep(30);
                CloseHandle(held);
            }
            if (batch && !batch->empty() && std::find(batches.begin(), batches.end(), *batch) == batches.end())
                batches.push_back(*batch);
            box = AwaitMessageBox(0ms);
            return box != nullptr || !desk.running();
        },
        180s, 40ms);
    ASSERT_TRUE(ended) << "the search does not end; it reads: " << Text(Child(search, LabelId(3)));
    ASSERT_NE(box, nullptr) << "the program ended without its message";
    EXPECT_EQ(MessageBoxText(box), kRestart);
    {
        SCOPED_TRACE("the batches, which the interpreter reads in the OEM code page");
        std::string listed;  // the drive each batch makes current, in turn
        for (const std::string& batch : batches) listed += batch.substr(0, 1);
        EXPECT_EQ(listed, drives) << "not every drive was listed from " << installDir;
        for (const std::string& batch : batches)
            EXPECT_NE(batch.find(ToOem(listFile)), std::string::npos) << "the batch does not name " << listFile
                                                                      << " as the interpreter reads it:\n"
                                                                      << batch;
    }
    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    ASSERT_TRUE(desk.waitForExit(10s)) << "the program goes on after the message";

    EXPECT_EQ(Stored("ecore.dat"), kSearchDefaults);
    const std::vector<std::string> paths = CrlfLines(Stored("ipath.dat").value_or(""));
    const std::vector<std::string> names = CrlfLines(Stored("iprog.dat").value_or(""));
    ASSERT_EQ(paths.size(), static_cast<size_t>(kSlots));
    ASSERT_EQ(names.size(), static_cast<size_t>(kSlots));
    for (const std::string& program : found) {
        SCOPED_TRACE(program);
        const std::string stored = Upper(program);
        auto slot = std::find(paths.begin(), paths.end(), stored);
        ASSERT_NE(slot, paths.end()) << "the program is in no slot";
        const std::optional<std::string> name = LibraryName(*library, stored);
        ASSERT_TRUE(name.has_value()) << "the library does not know the program";
        EXPECT_EQ(names[slot - paths.begin()], *name);
    }
    for (const std::string& decoy : decoys)
        EXPECT_EQ(std::find(paths.begin(), paths.end(), Upper(decoy)), paths.end()) << decoy;
    for (int n = 0; n < kSlots; ++n) EXPECT_EQ(paths[n].empty(), names[n].empty()) << "slot " << n + 1;
    EXPECT_FALSE(FileExists(batchFile));
    EXPECT_FALSE(FileExists(listFile));
}

TEST_F(WhereUsersLive, ADeskInAFolderBeyondTheAnsiCodePageReadsItsOwnFiles) {
    ASSERT_FALSE(beyondAnsi.empty()) << "QUARVEL_E2E_INSTALL_BEYOND_ANSI names no install";
    ASSERT_FALSE(Ansi(beyondAnsi).has_value()) << "the ANSI code page holds the folder's name";
    // The test reaches the desk's files as the desk must: by the short name.
    const std::optional<std::string> dir = ShortName(beyondAnsi);
    ASSERT_TRUE(dir.has_value()) << "the folder has no short name";

    SlotLines paths, names;
    paths[9] = probe;
    names[9] = "Probe in Slot Nine";
    ASSERT_NO_FATAL_FAILURE(LayOut(*dir, kSearchDefaults, paths, names));
    ASSERT_EQ(StartDeskInTray(desk, form, beyondAnsi + L"\\quarvel.exe", beyondAnsi), "") << Said();
    EXPECT_EQ(AwaitMessageBox(0ms), nullptr) << Said();
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    EXPECT_EQ(SlotTooltip(form, 9), names[9]);
    EXPECT_EQ(SlotTooltip(form, 10), "Empty");

    ASSERT_TRUE(PostSlotClick(form, 9));
    ASSERT_TRUE(WaitUntil([&] { return !ReadProbeLog(probeLog).empty() || AwaitMessageBox(0ms); }, 20s))
        << "the slot starts nothing";
    std::vector<ProbeStart> starts = ReadProbeLog(probeLog);
    ASSERT_EQ(starts.size(), 1u) << Said();
    EXPECT_EQ(starts[0].cmdline, '"' + probe + '"');
    EXPECT_EQ(starts[0].cwd, FolderOf(probe));
    EXPECT_EQ(AwaitMessageBox(0ms), nullptr) << Said();
    // The click is stored where the desk's files are.
    EXPECT_EQ(ReadFileBytes(*dir + R"(\settings.dat)"), " 9 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n");
    EXPECT_EQ(ReadFileBytes(*dir + R"(\ipath.dat)"), TableFile(paths));
    EXPECT_EQ(ReadFileBytes(*dir + R"(\iprog.dat)"), TableFile(names));
}

TEST_F(WhereUsersLive, ASearchWhoseInterpreterCannotStartKeepsEverySlotAndSetting) {
    SlotLines paths, names;
    paths[2] = R"(C:\windows\notepad.exe)";
    names[2] = "Note Pad";
    paths[9] = probe;
    names[9] = "Probe";
    names[40] = "Only a Name";
    // Nothing here is what a search begins with: a reset would show.
    const std::string core = " 1 \r\nhttp://www.example.org/\r\nhttp://\r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n";
    ASSERT_NO_FATAL_FAILURE(StartDesk(core, paths, names));
    const Files before = DataFiles();

    InterpreterDenied denied(outDir + R"(\interpreter-denied)");
    ASSERT_EQ(denied.trouble(), "");
    {
        Process interpreter = Process::Start(denied.path(), "/c exit 0", installDir);
        ASSERT_NE(interpreter.startError(), 0u) << denied.path() << " still starts";
    }

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(16))));
    HWND search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
    ASSERT_NE(search, nullptr) << "\"App Search\" opens no search window" << Said();
    for (const char* round : {"the first search", "Begin Search again"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
        // The slots hold programs: Yes to their replacing, which the listing
        // then stops short of.
        HWND question = AwaitMessageBox(10s);
        ASSERT_NE(question, nullptr) << "no question before the slots are replaced";
        ASSERT_TRUE(PostButtonClick(Child(question, IDYES)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 5s)) << "Yes leaves the question";
        HWND box = AwaitMessageBox(60s);
        ASSERT_NE(box, nullptr) << "the search says nothing";
        const std::string text = MessageBoxText(box);
        const std::string head = "Drive C: could not be listed", tail = "No slot and no setting was changed.";
        EXPECT_EQ(text.substr(0, head.size()), head) << text;
        EXPECT_TRUE(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            << text;
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5s)) << "OK leaves the message";
        EXPECT_EQ(AwaitMessageBox(1500ms), nullptr) << "a second message" << Said();

        EXPECT_TRUE(desk.running()) << "the desk ended";
        EXPECT_TRUE(TrayIconExists(form, kTrayId)) << "the desk left the tray";
        EXPECT_TRUE(IsWindowVisible(search)) << "the search window closed";
        EXPECT_TRUE(IsWindowEnabled(Child(search, CommandId(1))));
        ExpectFiles(before);
        for (const char* name : {"0_hd.bat", "0_hd.txt"}) EXPECT_FALSE(FileExists(InInstall(name))) << name;
        if (!desk.running()) break;
    }
}

TEST_F(WhereUsersLive, AtTwiceTheDpiTheDeskComesUpAtTheTopCentreAndADialogInTheMiddle) {
    std::vector<HWND> iconsBefore = WineTrayIcons();
    ASSERT_NO_FATAL_FAILURE(StartDesk(kSearchDefaults));
    HWND trayIcon = AwaitNewTrayIcon(iconsBefore, 5s);
    {
        SCOPED_TRACE("the desk, from its tray callback");
        EXPECT_TRUE(WaitUntil([&] { return AtTopCentre(form); }, 5s)) << "the desk is " << Where(form);
        // Its client area is its design in twips at the screen's real DPI.
        RECT client{};
        GetClientRect(form, &client);
        EXPECT_EQ(client.right, MulDiv(9510, kDpi, 1440));
        EXPECT_EQ(client.bottom, MulDiv(6030, kDpi, 1440));
        Sleep(500);  // painted
        EXPECT_TRUE(SaveWindowShot(form, outDir + R"(\desk-top-centre-192dpi.bmp)")) << outDir;
    }
    {
        SCOPED_TRACE("the desk moved away, minimised, and clicked in Wine's tray");
        ASSERT_NE(trayIcon, nullptr) << "Wine's tray shows no icon for the desk";
        ASSERT_TRUE(SetWindowPos(form, nullptr, 40, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        PostMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 5s)) << "the minimised desk stays visible";
        PostMessageA(trayIcon, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 8));
        PostMessageA(trayIcon, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
        EXPECT_TRUE(WaitUntil([&] { return AtTopCentre(form); }, 5s)) << "the desk is " << Where(form);
    }
    {
        SCOPED_TRACE("Sound Control");
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(9))));
        HWND sound = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Sound Control", 10s);
        ASSERT_NE(sound, nullptr) << "\"Sound Settings\" opens no window" << Said();
        EXPECT_TRUE(WaitUntil([&] { return CentredOnScreen(sound); }, 5s)) << "Sound Control is " << Where(sound);
    }
}

TEST_F(WhereUsersLive, ASecondStartBringsUpTheRunningDeskAndChangesNothing) {
    std::vector<HWND> iconsBefore = WineTrayIcons();
    ASSERT_NO_FATAL_FAILURE(StartDesk(kSearchDefaults));
    HWND trayIcon = AwaitNewTrayIcon(iconsBefore, 5s);
    ASSERT_NE(trayIcon, nullptr) << "Wine's tray shows no icon for the desk";

    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(15))));  // Edit Quar-vel Icon
    ASSERT_TRUE(WaitUntil([&] { return Text(Child(form, LabelId(2))) == "EDIT"; }, 5s)) << "no edit mode";
    ASSERT_EQ(CrlfLines(Stored("settings.dat").value_or("")).at(1), " 1 ") << "edit mode is not stored";
    const Files before = DataFiles();
    // Out of sight in the tray, and elsewhere when it was last shown.
    ASSERT_TRUE(SetWindowPos(form, nullptr, 40, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    PostMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 5s)) << "the minimised desk stays visible";

    const std::vector<HWND> iconsNow = WineTrayIcons();
    Process second = Process::Start(InInstall("quarvel.exe"), "", installDir);
    ASSERT_TRUE(second.running()) << "CreateProcess failed: " << second.startError();
    HWND secondIcon = nullptr;
    size_t secondWindows = 0;
    const bool ended = WaitUntil(
        [&] {
            if (HWND icon = AwaitNewTrayIcon(iconsNow, 0ms)) secondIcon = icon;
            secondWindows = std::max(secondWindows, VisibleWindows(second.id(), "QuarvelForm").size());
            return !second.running();
        },
        15s);
    EXPECT_EQ(secondIcon, nullptr) << "the second start shows a tray icon";
    EXPECT_EQ(secondWindows, 0u) << "the second start shows a window";
    ASSERT_TRUE(ended) << "the second start does not end by itself";
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(second.handle(), &code));
    EXPECT_EQ(code, 0u);

    EXPECT_TRUE(WaitUntil([&] { return AtTopCentre(form); }, 5s)) << "the running desk is " << Where(form);
    EXPECT_EQ(VisibleWindows(desk.id(), "QuarvelForm", "Quar-vel").size(), 1u);
    // Icons that desks ended without a word left may go from Wine's tray at
    // any time; none may come.
    EXPECT_TRUE(IsWindow(trayIcon)) << "the desk's tray icon went";
    EXPECT_EQ(AwaitNewTrayIcon(iconsNow, 0ms), nullptr) << "Wine's tray holds another icon";
    EXPECT_TRUE(TrayIconExists(form, kTrayId));
    EXPECT_EQ(Text(Child(form, LabelId(2))), "EDIT");
    ExpectFiles(before);
    EXPECT_EQ(AwaitMessageBox(0ms), nullptr) << Said();
}

TEST_F(WhereUsersLive, ProgramsPlantedBesideASlotsProgramAreNeverStartedForTheSystems) {
    const std::string folder = R"(C:\Tools\Downloaded)";
    const std::string tool = folder + R"(\tool.exe)";
    const std::string browserLog = Env("QUARVEL_E2E_BROWSER_LOG");
    const std::string page = "http://www.example.org/users/";
    ASSERT_FALSE(browserLog.empty()) << "QUARVEL_E2E_BROWSER_LOG names no browser log";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << folder;
    planted = folder;
    // The slot's program and, beside it, programs named as the system's own.
    for (const char* name : kDownloaded)
        ASSERT_TRUE(CopyFileA(probe.c_str(), (folder + "\\" + name).c_str(), FALSE)) << name;
    ASSERT_TRUE(DeleteIfThere(browserLog));

    SlotLines paths, names;
    paths[5] = tool;
    names[5] = "Downloaded Tool";
    ASSERT_NO_FATAL_FAILURE(StartDesk(" 1 \r\n" + page + "\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n", paths, names));
    auto starts = [&] { return ReadProbeLog(probeLog); };
    {
        SCOPED_TRACE("the slot's program");
        ASSERT_TRUE(PostSlotClick(form, 5));
        ASSERT_TRUE(WaitUntil([&] { return !starts().empty(); }, 20s)) << "the slot starts nothing" << Said();
        EXPECT_EQ(starts()[0].cmdline, '"' + tool + '"');
        EXPECT_EQ(starts()[0].cwd, folder);
    }
    // The starts of planted programs that no check has named yet.
    size_t named = 1;
    auto plantedStarts = [&] {
        std::vector<ProbeStart> all = starts();
        std::string said;
        for (; named < all.size(); ++named) said += "\n  " + all[named].cmdline + " in " + all[named].cwd;
        return said;
    };
    {
        SCOPED_TRACE("NOTEPAD typed into Open Program:");
        ASSERT_TRUE(PostChars(Child(form, TextId(1)), "NOTEPAD\r"));
        DWORD notepad = 0;
        WaitUntil(
            [&] {
                if (HWND w = FindWindowA("Notepad", nullptr)) GetWindowThreadProcessId(w, &notepad);
                return notepad != 0 || starts().size() > named;
            },
            20s);
        EXPECT_EQ(plantedStarts(), "") << "started in the system's place";
        if (HANDLE process =
                notepad ? OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, notepad)
                        : nullptr) {
            char image[MAX_PATH] = "";
            DWORD size = sizeof image;
            QueryFullProcessImageNameA(process, 0, image, &size);
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
            EXPECT_EQ(Upper(image), Upper(SystemFolder() + R"(\notepad.exe)"));
        } else {
            ADD_FAILURE() << "no Notepad window of the system's" << Said();
        }
    }
    {
        SCOPED_TRACE("Default Web I");
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(11))));
        WaitUntil([&] { return ReadFileBytes(browserLog).has_value() || starts().size() > named; }, 20s);
        EXPECT_EQ(plantedStarts(), "") << "started in the system's place";
        EXPECT_EQ(TextLines(ReadFileBytes(browserLog).value_or("")), std::vector<std::string>{page}) << Said();
    }
}

}  // namespace
