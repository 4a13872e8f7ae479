// Faults a user would meet, each seen from outside the desk: the error mode
// and folder a slot's program starts with, and the folder the desk leaves
// behind it; the message box of "Add Software" and a second click while it is
// open; a settings file that cannot be read at start; what an unfinished
// search leaves behind; and the command interpreter of a search when the desk
// ends in the middle of its listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

constexpr const char* kRunKey = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
constexpr const char* kRunValue = "Quarvel";
constexpr const char* kBatchFile = "0_hd.bat";
constexpr const char* kListFile = "0_hd.txt";
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr UINT kTrayId = 1;

std::string Quote(const std::string& text) { return '"' + text + '"'; }
std::string WithSlash(const std::string& dir) { return dir.back() == '\\' ? dir : dir + '\\'; }

bool HasRunValue(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    bool there = RegQueryValueExA(key, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return there;
}

// True when the value is not there afterwards.
bool DeleteRunValue(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, kRunValue);
        RegCloseKey(key);
    }
    return !HasRunValue(root);
}

// Whatever the story did, this runs when it is left.
class Finally {
public:
    explicit Finally(std::function<void()> run) : run_(std::move(run)) {}
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    ~Finally() { run_(); }

private:
    std::function<void()> run_;
};

// A left click with the real mouse at the centre of `window`, as the user's
// hand makes it: whichever window is there and takes input gets it.
bool RealClick(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r) || !SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2)) return false;
    INPUT press[2]{};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, press, sizeof(INPUT)) == 2;
}

class DeskFaults : public DeskStory {
protected:
    DeskFaults() : DeskStory("probe-faults.log") {}

    const std::string scanRoot = installDir.substr(0, 3);



    // Voice and crash sound on, and the first run done, unless `core` says otherwise.
    void LayOut(const SlotLines& paths, const SlotLines& names, const std::string& core = kSearchDefaults) {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(core, SlotState(1), paths, names));
        ASSERT_TRUE(DeleteIfThere(pointer));
    }

    // A desk on these tables, started and brought back from the tray.
    void StartDesk(const SlotLines& paths, const SlotLines& names) {
        ASSERT_NO_FATAL_FAILURE(LayOut(paths, names));
        ASSERT_NO_FATAL_FAILURE(StartShown());
    }

    std::vector<std::optional<std::string>> DataFiles() const {
        std::vector<std::optional<std::string>> files;
        for (const char* name : kDataFiles) files.push_back(Stored(name));
        return files;
    }
};

TEST_F(DeskFaults, ASlotsProgramStartsWithTheDefaultErrorModeInItsOwnFolderAndTheDeskLetsGoOfIt) {
    // A program in a folder of its own, which the user renames once the
    // program is closed: a folder that is some process's current directory
    // cannot be renamed, on Windows as under Wine.
    const std::string folder = R"(C:\Tools\Own Folder)", moved = folder + " Renamed";
    const std::string program = folder + R"(\probe.exe)";
    Finally clearUp([&] {
        EndProbes();
        desk.terminate();
        for (const std::string& dir : {folder, moved}) {
            DeleteFileA((dir + R"(\probe.exe)").c_str());
            RemoveDirectoryA(dir.c_str());
        }
    });
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(probe.c_str(), program.c_str(), FALSE)) << GetLastError();
    SlotLines paths, names;
    paths[1] = program;
    names[1] = "Own Folder";
    ASSERT_NO_FATAL_FAILURE(StartDesk(paths, names));

    ASSERT_TRUE(PostSlotClick(form, 1));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts)) << "slot 1 does not start";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, Quote(program));
    EXPECT_EQ(starts[0].cwd, folder);
    EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
    // The desk keeps critical-error boxes off for its drive probing; a program
    // it starts must get them as if the user had started it. Windows passes a
    // starter's mode on unless it asks for the default; Wine starts every
    // program with 0, so here only Windows can tell the two apart.
    EXPECT_EQ(starts[0].errorMode, 0) << "the program inherits the desk's error mode";
    // The probe logs its start before it makes the window that closes it.
    EXPECT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowA("QuarvelProbe", "Quarvel Probe")); }, 10s));
    EndProbes();

    // The ended probe's own hold on its folder goes a moment after the
    // process: the rename is tried for a while; a desk that holds the
    // folder as its current directory never lets it go.
    DWORD error = 0;
    EXPECT_TRUE(WaitUntil([&] {
        if (MoveFileA(folder.c_str(), moved.c_str())) return true;
        error = GetLastError();
        return false;
    }, 3s)) << "the folder cannot be renamed once its program is closed (" << error
            << "): the desk holds it as its current directory";
    EXPECT_TRUE(desk.running());
}

TEST_F(DeskFaults, AddSoftwaresBoxIsOwnedByItAndASecondClickWhileItIsOpenAddsNothing) {
    const std::string libraryFile = InInstall("softrcgn.txt");
    const std::optional<std::string> shipped = ReadFileBytes(libraryFile);
    ASSERT_TRUE(shipped.has_value()) << "no library in " << installDir;
    Finally restore([&] { WriteFileBytes(libraryFile, *shipped); });
    std::vector<std::string> lines = CrlfLines(*shipped);
    const auto firstFree = std::find(lines.begin(), lines.end(), std::string()) - lines.begin();
    ASSERT_EQ(firstFree % 2, 0) << "the library's first empty line is a name";
    ASSERT_LT(firstFree, static_cast<long>(lines.size()));
    const std::string path = R"(\ZYLOPH PRO\ZYLOPH.EXE)", name = "Zyloph Pro v3.30";
    lines[firstFree] = path;
    lines[firstFree + 1] = name;
    const std::string withRecord = CrlfText(lines);

    ASSERT_NO_FATAL_FAILURE(StartDesk(SlotLines{}, SlotLines{}));
    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(10))));
    HWND about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
    ASSERT_NE(about, nullptr) << "\"About Quar-vel\" opens no About box";
    HWND openAdd = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (openAdd = ChildWithText(about, "Button", "Add Software")) != nullptr; }, 5s));
    ASSERT_TRUE(PostButtonClick(openAdd));
    HWND add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add Software", 10s);
    ASSERT_NE(add, nullptr) << "\"Add Software\" opens no window";
    HWND addButton = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (addButton = Child(add, CommandId(1))) != nullptr; }, 5s));
    ASSERT_TRUE(SetText(Child(add, TextId(1)), path));
    ASSERT_TRUE(SetText(Child(add, TextId(2)), name));
    Sleep(300);  // on the screen, in front

    ASSERT_TRUE(RealClick(addButton));
    HWND box = AwaitMessageBox(10s);
    ASSERT_NE(box, nullptr) << "the click on \"Add My Software\" brings no message";
    EXPECT_EQ(MessageBoxText(box), name + " has been added. Remember to a new App Search so it will be detected.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), add) << "the box is not owned by \"Add Software\"";
    EXPECT_FALSE(IsWindowEnabled(add)) << "\"Add Software\" takes input while its box is open";

    // The box out of the way of the button, so the second click lands on it.
    RECT button{}, boxRect{}, overlap{};
    GetWindowRect(addButton, &button);
    GetWindowRect(box, &boxRect);
    const int boxWidth = boxRect.right - boxRect.left, boxHeight = boxRect.bottom - boxRect.top;
    ASSERT_TRUE(SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) - boxWidth,
                             GetSystemMetrics(SM_CYSCREEN) - boxHeight, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntil(
        [&] {
            GetWindowRect(box, &boxRect);
            return !IntersectRect(&overlap, &boxRect, &button);
        },
        5s))
        << "the box cannot be moved off the button";
    ASSERT_TRUE(RealClick(addButton));
    // Long enough for a click that got through to have written and said so.
    Sleep(2000);
    EXPECT_EQ(VisibleWindows(desk.id(), "#32770").size(), 1u) << "the second click brought a message of its own";

    // Every open box answered, the newest first.
    for (HWND open = nullptr; (open = AwaitMessageBox(1s)) != nullptr;) {
        PostButtonClick(Child(open, IDOK));
        WaitUntil([&] { return !IsWindow(open) || !IsWindowVisible(open); }, 5s);
    }
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(add) || !IsWindowVisible(add); }, 5s))
        << "\"Add Software\" stays open after its box";
    const std::optional<std::string> library = ReadFileBytes(libraryFile);
    const std::vector<std::string> records = CrlfLines(library.value_or(""));
    EXPECT_EQ(std::count(records.begin(), records.end(), path), 1) << "times the library holds the record";
    EXPECT_TRUE(library == withRecord) << "the library is not the shipped one with the record added";
    EXPECT_TRUE(desk.running());
}

TEST_F(DeskFaults, AnEcoreThatCannotBeReadAtStartIsNoFirstRun) {
    // A desk whose settings say it has never searched, with nothing in its
    // slots: were the file read, this start would be its first run.
    const std::string neverSearched = " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    ASSERT_NO_FATAL_FAILURE(LayOut(SlotLines{}, SlotLines{}, neverSearched));
    ASSERT_TRUE(DeleteRunValue(HKEY_CURRENT_USER));
    ASSERT_TRUE(DeleteRunValue(HKEY_LOCAL_MACHINE));
    const std::vector<std::optional<std::string>> before = DataFiles();
    Locked lock(InInstall("ecore.dat"));
    ASSERT_TRUE(lock.held()) << GetLastError();
    ASSERT_FALSE(Stored("ecore.dat")) << "the lock does not stop a read";

    desk = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    ASSERT_TRUE(desk.running()) << "CreateProcess failed: " << desk.startError();
    // Raised while the desk is still out of sight: a box of its own.
    HWND box = AwaitMessageBox(30s);
    ASSERT_NE(box, nullptr) << "the desk does not say that it cannot read the file";
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box is owned by a window the user cannot see";
    const std::string said = AnswerMessage(0ms);
    const std::string head = InInstall("ecore.dat") + " cannot be read";
    EXPECT_EQ(said.substr(0, head.size()), head) << said;
    form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 30s);
    ASSERT_NE(form, nullptr) << (desk.running() ? "no desk window" : "quarvel.exe ended");
    ASSERT_TRUE(AwaitStartUp(30s)) << "no end of start-up";
    // A first run would open the search window at once; a second message
    // would be up by now.
    Sleep(1000);
    EXPECT_EQ(WaitForWindow(desk.id(), "QuarvelForm", "Application Search", 0ms), nullptr)
        << "the search window opens";
    EXPECT_EQ(AwaitMessageBox(0ms), nullptr) << "said twice, or more: " << MessageBoxText(AwaitMessageBox(0ms));
    EXPECT_FALSE(HasRunValue(HKEY_CURRENT_USER)) << "the desk entered itself in the user's Run key";
    EXPECT_FALSE(HasRunValue(HKEY_LOCAL_MACHINE)) << "the desk entered itself in the machine's Run key";
    EXPECT_TRUE(TrayIconExists(form, kTrayId)) << "the desk is not in the tray";

    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
    lock.release();
    EXPECT_EQ(DataFiles(), before) << "a data file changed";
}

TEST_F(DeskFaults, TheNextStartRemovesWhatAnUnfinishedSearchLeftInItsOwnPlacesOnly) {
    // The search writes its batch and list into the root of the install
    // drive, or into the install folder when that root cannot be written.
    const std::vector<std::string> ours = {scanRoot, WithSlash(installDir)};
    // The same names elsewhere are somebody else's.
    const std::vector<std::string> others = {R"(D:\)", R"(C:\Tools\)"};
    const std::string batch = "C:\r\ndir /b /s *.exe >> C:\\0_hd.txt\r\n";
    const std::string list = "C:\\WINDOWS\\NOTEPAD.EXE\r\n";
    Finally clearUp([&] {
        for (const auto* places : {&ours, &others})
            for (const std::string& dir : *places)
                for (const char* file : {kBatchFile, kListFile}) DeleteIfThere(dir + file);
    });
    for (const auto* places : {&ours, &others})
        for (const std::string& dir : *places) {
            ASSERT_TRUE(WriteFileBytes(dir + kBatchFile, batch)) << dir;
            ASSERT_TRUE(WriteFileBytes(dir + kListFile, list)) << dir;
        }

    ASSERT_NO_FATAL_FAILURE(LayOut(SlotLines{}, SlotLines{}));
    ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
    for (const std::string& dir : ours)
        for (const char* file : {kBatchFile, kListFile}) EXPECT_FALSE(FileExists(dir + file)) << dir + file;
    for (const std::string& dir : others) {
        EXPECT_EQ(ReadFileBytes(dir + kBatchFile), batch) << dir;
        EXPECT_EQ(ReadFileBytes(dir + kListFile), list) << dir;
    }
    EXPECT_EQ(AwaitMessageBox(0ms), nullptr) << MessageBoxText(AwaitMessageBox(0ms));
}

TEST_F(DeskFaults, TheListingOfASearchEndsWithTheDesk) {
    // Twelve thousand folders that take the listing of C: several seconds,
    // kept off the drives but for this story: the other stories list C: too.
    const std::string tree = Env("QUARVEL_E2E_SLOW_TREE");
    ASSERT_FALSE(tree.empty()) << "QUARVEL_E2E_SLOW_TREE names no tree";
    const std::string onC = scanRoot + "Slow Listing";
    ASSERT_TRUE(MoveFileA(tree.c_str(), onC.c_str())) << tree << ": " << GetLastError();
    HANDLE interpreter = nullptr;
    Finally clearUp([&] {
        if (interpreter) {
            TerminateProcess(interpreter, 1);  // left running by the desk that started it
            WaitForSingleObject(interpreter, 10000);
            CloseHandle(interpreter);
        }
        DeleteIfThere(scanRoot + kBatchFile);
        DeleteIfThere(scanRoot + kListFile);
        MoveFileA(onC.c_str(), tree.c_str());
    });

    SlotLines paths, names;
    paths[4] = probe;
    names[4] = "Probe";
    struct Way {
        const char* name;
        std::function<void()> end;
    };
    const Way ways[] = {
        {"the tray menu's Unload",
         [&] {
             PostMessageA(form, kTrayCallback, kTrayId, WM_RBUTTONUP);
             HWND menu = WaitForVisibleWindow(desk.id(), "#32768", nullptr, 5s);
             ASSERT_NE(menu, nullptr) << "no tray menu";
             // Maximize, Minimize, Unload.
             ASSERT_TRUE(PostKeys(menu, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}));
         }},
        {"the desk's process ended, as a task manager ends it",
         [&] { ASSERT_TRUE(TerminateProcess(desk.handle(), 1)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(StartDesk(paths, names));
        const std::vector<std::optional<std::string>> before = DataFiles();
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(16))));
        HWND search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
        ASSERT_NE(search, nullptr) << "\"App Search\" opens no search window";
        ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
        // Slot 4 holds the probe: Yes to its replacing.
        HWND question = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 10s);
        ASSERT_NE(question, nullptr) << "no question before the slot is replaced";
        ASSERT_TRUE(PostButtonClick(Child(question, IDYES)));

        // The interpreter the desk starts for the listing of C:, after its pause.
        std::vector<DWORD> children;
        ASSERT_TRUE(WaitUntil([&] { return !(children = ProcessesOf("cmd.exe", desk.id())).empty(); }, 15s, 10ms))
            << "the search starts no command interpreter";
        const DWORD listing = children.front();
        interpreter = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, listing);
        ASSERT_NE(interpreter, nullptr) << GetLastError();
        ASSERT_NO_FATAL_FAILURE(way.end());
        ASSERT_TRUE(desk.waitForExit(10s)) << "the desk does not end";
        EXPECT_TRUE(WaitUntil([&] { return ProcessesOf("cmd.exe", desk.id()).empty(); }, 2s))
            << "the interpreter " << listing << " goes on listing after the desk has ended";
        EXPECT_EQ(DataFiles(), before) << "a data file changed";

        TerminateProcess(interpreter, 1);
        WaitForSingleObject(interpreter, 10000);
        CloseHandle(interpreter);
        interpreter = nullptr;
        DeleteIfThere(scanRoot + kBatchFile);
        DeleteIfThere(scanRoot + kListFile);
        desk.terminate();
    }
}

}  // namespace
