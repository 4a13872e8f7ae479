// Programs onto the desk and kept there, seen from outside: files and
// shortcuts dropped onto slots as the system hands a drop to a window, and
// dragged from another program through OLE; two slots changing places in
// edit mode under the real mouse; a program whose version folder changed,
// found again and started after Yes, and a dropped shortcut whose program
// did the same, which then leads there and keeps its arguments.

#include <gtest/gtest.h>

#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

POINT CentreOnScreen(HWND window) {
    RECT r = ClientOnScreen(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The real mouse, as the user's hand moves it.
bool MouseTo(POINT at) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size. On a
    // screen 1920 wide, x = 1919 gives 65535 and x = 960 gives 32785. The size less one makes the
    // last pixel reach the end of the range.
    move.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    bool sent = SendInput(1, &move, sizeof move) == 1;
    // SendInput only queues the event; the pause lets the window under the pointer handle this
    // move before the next one comes.
    Sleep(60);
    return sent;
}

bool MouseButton(bool down) {
    INPUT press{};
    press.type = INPUT_MOUSE;
    // There is no position here: the button acts where the pointer stands, so `MouseTo` has to
    // come first.
    press.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    bool sent = SendInput(1, &press, sizeof press) == 1;
    Sleep(100);
    return sent;
}

// Both strokes go in one SendInput call, so no other input can fall between them. They reach
// whatever window has the focus in the foreground thread.
bool Key(WORD key) {
    INPUT strokes[2]{};
    strokes[0].type = strokes[1].type = INPUT_KEYBOARD;
    strokes[0].ki.wVk = strokes[1].ki.wVk = key;
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    bool sent = SendInput(2, strokes, sizeof(INPUT)) == 2;
    Sleep(100);
    return sent;
}

// A drag of the real mouse from one point to another: a press, a move of a
// couple of pixels that the system's drag distance swallows, then on in
// steps; `beforeRelease` runs before the button comes up.
void DragWithMouse(POINT from, POINT to, const std::function<void()>& beforeRelease = {}) {
    MouseTo(from);
    MouseButton(true);
    MouseTo({from.x + 1, from.y + 1});
    // Multiplying before dividing makes the last step land exactly on `to`: from x = 100 to 150
    // the stops are 112, 125, 137 and 150.
    for (int step = 1; step <= 4; ++step)
        MouseTo({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
    // The button is still down here and the pointer is already over the target, so a key pressed
    // now meets a drag in progress.
    if (beforeRelease) beforeRelease();
    MouseButton(false);
    Sleep(300);
}

class DeskDrops : public SlotTablesStory {
protected:
    DeskDrops() : SlotTablesStory("probe-drops.log") {}

    const std::string dropDir = outDir + R"(\drops)";

    void SetUp() override {
        // DoDragDrop works only on a thread where OLE has been initialized. SUCCEEDED also accepts
        // S_FALSE, which means it already was.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(MakeFolders(dropDir));
    }
    // The files in `made` are deleted after the base class's teardown, and OLE is closed last, to
    // balance `SetUp`.
    void TearDown() override {
        DeskStory::TearDown();
        for (const std::string& f : made) DeleteIfThere(f);
        OleUninitialize();
    }

    // A copy of the probe at `path`, removed after the story.
    void PlaceProbe(const std::string& path) {
        ASSERT_TRUE(MakeFolders(FolderOf(path)));
        ASSERT_TRUE(CopyFileA(probe.c_str(), path.c_str(), FALSE)) << path << ": " << GetLastError();
        made.push_back(path);
    }
    // Where the mouse lets go over slot n: its middle, on the screen and in
    // the desk's client area.
    POINT SlotAt(int n) { return SlotCentre(form, n); }
    // What a slot says of itself: the tooltip the mouse shows, and the name
    // a screen reader reads out.
    std::string Says(int n) {
        return SlotTooltip(form, n).value_or("(no tooltip)") + " | " + SlotName(form, n).value_or("(no name)");
    }
    static std::string Both(const std::string& name) { return name + " | " + name; }
    // Slot n takes the program at `path` under `name`: both tables hold it,
    // the slot says the name and shows the program's icon. A failure shows
    // `table` as it is stored.
    void ExpectSlotTakes(int n, const std::string& path, const std::string& name, const char* table = "ipath.dat",
                         const std::string& iconOf = "") {
        paths[static_cast<size_t>(n)] = path;
        names[static_cast<size_t>(n)] = name;
        EXPECT_TRUE(WaitUntil([&] { return TablesAre(); }, 10s)) << table << ": " << Stored(table).value_or("");
        EXPECT_TRUE(WaitUntil([&] { return Says(n) == Both(name); }, 5s)) << Says(n);
        EXPECT_EQ(AwaitSlotIcon(n, iconOf.empty() ? path : iconOf), "");
    }
    // The desk's own copy of a dropped shortcut, removed after the story.
    std::string KeptCopy(const std::string& name) {
        made.push_back(InInstall("links\\" + name));
        return made.back();
    }

    std::vector<std::string> made;
};

TEST_F(DeskDrops, AFileAndAShortcutDroppedFillTheirSlotsAndWhatIsNoProgramChangesNothing) {
    const std::string shortcut = dropDir + R"(\Probe Tool.lnk)";
    const std::string readme = dropDir + R"(\readme.txt)";
    ASSERT_TRUE(MakeShortcut(shortcut, probe)) << "the shell makes no shortcut";
    ASSERT_TRUE(WriteFileBytes(readme, "not a program\r\n"));
    made.insert(made.end(), {shortcut, readme});
    paths[5] = R"(C:\windows\notepad.exe)";
    names[5] = "Note Pad";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());

    {
        SCOPED_TRACE("a program file onto an empty slot");
        PostedDrop drop(form, SlotInForm(20), {probe});
        ASSERT_TRUE(drop.posted());
        ExpectSlotTakes(20, probe, "probe.exe");
    }
    {
        SCOPED_TRACE("a shortcut: its program, under the shortcut's name");
        PostedDrop drop(form, SlotInForm(21), {shortcut});
        ASSERT_TRUE(drop.posted());
        // The slot holds the desk's copy, and shows the shell's icon of it.
        ExpectSlotTakes(21, KeptCopy("Probe Tool.lnk"), "Probe Tool", "iprog.dat");
    }
    {
        SCOPED_TRACE("onto a filled slot: asked first, No keeps it, Yes replaces it");
        for (bool yes : {false, true}) {
            PostedDrop drop(form, SlotInForm(5), {shortcut});
            ASSERT_TRUE(drop.posted());
            HWND box = AwaitMessageBox();
            ASSERT_NE(box, nullptr) << "no question";
            EXPECT_EQ(MessageBoxText(box), "Replace Note Pad with Probe Tool?");
            EXPECT_NE(Child(box, IDYES), nullptr);
            EXPECT_NE(Child(box, IDNO), nullptr);
            ASSERT_TRUE(Answer(box, yes ? IDYES : IDNO));
            if (yes) {
                // The same shortcut again: the copy slot 21 holds serves.
                paths[5] = KeptCopy("Probe Tool.lnk");
                names[5] = "Probe Tool";
            }
            EXPECT_TRUE(WaitUntil([&] { return TablesAre(); }, 5s)) << (yes ? "Yes" : "No");
            EXPECT_TRUE(WaitUntil([&] { return Says(5) == Both(names[5]); }, 5s)) << Says(5);
        }
        EXPECT_EQ(AwaitSlotIcon(5, paths[5]), "");
    }
    {
        SCOPED_TRACE("a document is refused with a message");
        PostedDrop drop(form, SlotInForm(22), {readme});
        ASSERT_TRUE(drop.posted());
        HWND box = AwaitMessageBox();
        ASSERT_NE(box, nullptr) << "no message";
        EXPECT_EQ(MessageBoxText(box),
                  "Only programs (.exe, .com) and shortcuts to programs can go into a slot. This was not taken, and "
                  "nothing was changed for it:\r\n" +
                      readme + ": it is neither a program nor a shortcut to one.");
        ASSERT_TRUE(Answer(box, IDOK));
        EXPECT_TRUE(TablesAre());
        EXPECT_EQ(Says(22), Both("Empty"));
    }
    {
        SCOPED_TRACE("let go over no slot: nothing");
        RECT label = RectInParent(Child(form, LabelId(1)));
        PostedDrop drop(form, {label.left + 2, label.top + 2}, {probe});
        ASSERT_TRUE(drop.posted());
        Sleep(1000);
        EXPECT_TRUE(TablesAre());
        EXPECT_EQ(WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms), nullptr);
    }
    EXPECT_TRUE(ReadProbeLog(probeLog).empty()) << "a drop started a program";
    EXPECT_TRUE(SaveWindowShot(form, outDir + R"(\desk-dropped.bmp)"));
}

TEST_F(DeskDrops, ADroppedShortcutStartsWithItsArgumentsAndFolderAfterTheOriginalIsGone) {
    const std::string shortcut = dropDir + R"(\Probe Report.lnk)";
    // A full path, as the shell keeps it: the story's own folder may be relative.
    const std::string folder = InInstall("report data");
    ASSERT_TRUE(MakeFolders(folder));
    ASSERT_TRUE(MakeShortcut(shortcut, probe, "--report \"monthly sums\"", folder));
    made.push_back(shortcut);
    ASSERT_NO_FATAL_FAILURE(StartWithTables());
    {
        PostedDrop drop(form, SlotInForm(30), {shortcut});
        ASSERT_TRUE(drop.posted());
        ExpectSlotTakes(30, KeptCopy("Probe Report.lnk"), "Probe Report", "iprog.dat");
    }
    ASSERT_TRUE(DeleteFileA(shortcut.c_str()));

    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(PostSlotClick(form, 30));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts, 10s, 10ms)) << "the shortcut did not start";
    EXPECT_GE(std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - since).count(), 1600)
        << "started without the blink and the pause";
    ASSERT_EQ(starts.size(), 1u);
    const std::string& line = starts[0].cmdline;
    const std::string arguments = "--report \"monthly sums\"";
    EXPECT_TRUE(line.size() > arguments.size() && line.compare(line.size() - arguments.size(), arguments.size(), arguments) == 0)
        << line;
    EXPECT_EQ(starts[0].cwd, folder);
    EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
    EndProbes();
    EXPECT_EQ(WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms), nullptr) << "the start was reported";
    RemoveDirectoryA(folder.c_str());
}

// A data object for files, as the shell makes one for what Explorer drags.
IDataObject* ShellDataObject(const std::string& file) {
    // Returns a reference that the caller must release, or nullptr if any step fails. The thread
    // must have COM running, which `SetUp` sees to.
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(Wide(file).c_str(), nullptr, &item, 0, nullptr))) return nullptr;
    IShellFolder* parent = nullptr;
    PCUITEMID_CHILD child = nullptr;
    IDataObject* data = nullptr;
    // `child` points into `item` and is no allocation of its own, so `item` may be freed only
    // after GetUIObjectOf has used it.
    if (SUCCEEDED(SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child))) {
        parent->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(&data));
        parent->Release();
    }
    CoTaskMemFree(item);
    return data;
}

// The source side of a drag: the drop comes when the button is up.
class ButtonSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the test's stack and never deletes itself.
    // That holds as DoDragDrop returns only when the drag is over, before the object goes out of
    // scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Esc is looked at first, so it cancels even if the button has come up by the same call.
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    // Leaves the cursors to OLE, which shows its standard ones for the current effect.
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The window a drag starts from, in front, as a file manager's is when the
// user presses on a file: the mouse goes to the drag's capture only while
// its thread is the foreground one.
class SourceWindow {
public:
    SourceWindow() {
        // Without SS_NOTIFY a static control lets the mouse through to what lies beneath, and the
        // press would miss this window. Topmost keeps it in front of the desk.
        hwnd_ = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "Files", WS_POPUP | WS_VISIBLE | WS_BORDER | SS_NOTIFY, 0, 0, 120,
                                120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(hwnd_);
        Pump(300);
    }
    ~SourceWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    SourceWindow(const SourceWindow&) = delete;
    SourceWindow& operator=(const SourceWindow&) = delete;
    HWND get() const { return hwnd_; }
    // Handles the messages of the calling thread only, so it must run in the thread that made the
    // window.
    static void Pump(DWORD milliseconds) {
        DWORD end = GetTickCount() + milliseconds;
        // The signed difference stays right when the tick count wraps: with `end` at 5 and the
        // clock at 0xFFFFFFFB it gives 10, still time to go.
        while (static_cast<LONG>(end - GetTickCount()) > 0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(10);
        }
    }

private:
    HWND hwnd_ = nullptr;
};

TEST_F(DeskDrops, AProgramDraggedFromAnotherProgramReachesTheSlotThroughOle) {
    ASSERT_NO_FATAL_FAILURE(StartWithTables());
    IDataObject* data = ShellDataObject(probe);
    ASSERT_NE(data, nullptr) << "the shell gives no data object for " << probe;

    // The drag runs in this thread; the mouse is moved from another one.
    SourceWindow files;
    ASSERT_NE(files.get(), nullptr);
    POINT from = CentreOnScreen(files.get()), to = SlotAt(30);
    MouseTo(from);
    MouseButton(true);
    SourceWindow::Pump(200);
    std::thread hand([&] {
        Sleep(300);
        for (int step = 1; step <= 8; ++step)
            MouseTo({from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
        Sleep(300);
        MouseButton(false);
    });
    ButtonSource source;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    hand.join();
    data->Release();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    // A move would have the source delete the program.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));

    ExpectSlotTakes(30, probe, "probe.exe");
    EXPECT_TRUE(FileExists(probe));
}

TEST_F(DeskDrops, InEditModeTwoSlotsDraggedOntoEachOtherChangePlaces) {
    const std::string notepad = R"(C:\windows\notepad.exe)";
    paths[3] = probe;
    names[3] = "Probe";
    paths[4] = notepad;
    names[4] = "Note Pad";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());
    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(15))));
    ASSERT_TRUE(WaitUntil([&] { return Text(Child(form, LabelId(2))) == "EDIT"; }, 5s));

    {
        SCOPED_TRACE("slot 3 dragged onto slot 4");
        DragWithMouse(SlotAt(3), SlotAt(4));
        std::swap(paths[3], paths[4]);
        std::swap(names[3], names[4]);
        EXPECT_TRUE(WaitUntil([&] { return TablesAre(); }, 5s)) << "ipath.dat: " << Stored("ipath.dat").value_or("");
        EXPECT_TRUE(WaitUntil([&] { return Says(3) == Both("Note Pad") && Says(4) == Both("Probe"); }, 5s))
            << Says(3) << " / " << Says(4);
        EXPECT_EQ(AwaitSlotIcon(3, notepad), "");
        EXPECT_EQ(AwaitSlotIcon(4, probe), "");
        EXPECT_EQ(Text(Child(form, LabelId(2))), "EDIT") << "a move ends edit mode";
        EXPECT_EQ(WaitForWindow(desk.id(), "QuarvelForm", "Edit an Icon", 0ms), nullptr) << "the press was a click";
    }
    {
        SCOPED_TRACE("Esc during the drag");
        DragWithMouse(SlotAt(3), SlotAt(4), [] { Key(VK_ESCAPE); });
        Sleep(500);
        EXPECT_TRUE(TablesAre());
        EXPECT_TRUE(IsWindowVisible(form)) << "Esc sent the desk to the tray";
        EXPECT_EQ(WaitForWindow(desk.id(), "QuarvelForm", "Edit an Icon", 0ms), nullptr);
    }
    {
        SCOPED_TRACE("let go outside the grid");
        RECT frame = ClientOnScreen(form);
        POINT grey{frame.left + TwipsToPixels(200), frame.top + TwipsToPixels(3600)};
        DragWithMouse(SlotAt(3), grey);
        Sleep(500);
        EXPECT_TRUE(TablesAre());
        EXPECT_EQ(Says(3), Both("Note Pad"));
    }
    {
        SCOPED_TRACE("a press that moves less than the drag distance is a click");
        POINT at = SlotAt(3);
        MouseTo(at);
        MouseButton(true);
        MouseTo({at.x + 2, at.y + 1});
        MouseButton(false);
        HWND edit = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Edit an Icon", 10s);
        ASSERT_NE(edit, nullptr) << "the press was taken for a drag";
        EXPECT_TRUE(WaitUntil([&] { return Text(Child(edit, TextId(1))) == "3"; }, 5s));
        EXPECT_TRUE(TablesAre());
        PostMessageA(edit, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(edit); }, 5s));
    }
    {
        SCOPED_TRACE("in normal mode a press is only a click");
        EXPECT_EQ(Text(Child(form, LabelId(2))), "NORM");
        DragWithMouse(SlotAt(3), SlotAt(4));
        Sleep(2500);  // a click would have started its program by now
        EXPECT_TRUE(TablesAre());
        EXPECT_TRUE(ReadProbeLog(probeLog).empty()) << "the drag started a program";
    }
    EXPECT_TRUE(SaveWindowShot(form, outDir + R"(\desk-moved.bmp)"));
}

TEST_F(DeskDrops, AProgramWhoseVersionFolderChangedIsFoundAndStartedAfterYes) {
    const std::string oldPath = R"(C:\Apps\Zyloph\3.29\zyloph.exe)";
    const std::string newPath = R"(C:\Apps\Zyloph\3.30\zyloph.exe)";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(newPath));
    paths[10] = oldPath;
    names[10] = "Zyloph";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());
    EXPECT_FALSE(FileExists(oldPath));

    std::vector<ProbeStart> starts;
    ASSERT_NO_FATAL_FAILURE(TakeMovedProgram(10, newPath, starts));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, '"' + newPath + '"');
    EXPECT_EQ(starts[0].cwd, FolderOf(newPath));
    EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
    EndProbes();
    EXPECT_EQ(Says(10), Both("Zyloph")) << "the slot lost its name";
    EXPECT_EQ(AwaitSlotIcon(10, newPath), "");
    EXPECT_EQ(Stored("settings.dat"), " 10 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n");
}

// The program a shortcut leads to, as the shell reads it from its file.
std::string ShortcutLeadsTo(const std::string& shortcut) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return "(no shell link)";
    std::string target = "(cannot be read)";
    IPersistFile* file = nullptr;
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(Wide(shortcut).c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = Narrow(path);
        file->Release();
    }
    link->Release();
    return target;
}

TEST_F(DeskDrops, AShortcutWhoseProgramMovedLeadsThereAfterYesAndStartsWithItsArguments) {
    const std::string oldPath = R"(C:\Apps\Probe Sums\2.4\probesums.exe)";
    const std::string newPath = R"(C:\Apps\Probe Sums\2.5\probesums.exe)";
    const std::string shortcut = dropDir + R"(\Probe Sums.lnk)";
    const std::string arguments = "--sums \"this year\"";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(oldPath));
    // "Start in" the program's own folder, as installers make them.
    ASSERT_TRUE(MakeShortcut(shortcut, oldPath, arguments, FolderOf(oldPath)));
    made.push_back(shortcut);
    ASSERT_NO_FATAL_FAILURE(StartWithTables());
    const std::string copy = KeptCopy("Probe Sums.lnk");
    {
        PostedDrop drop(form, SlotInForm(44), {shortcut});
        ASSERT_TRUE(drop.posted());
        ExpectSlotTakes(44, copy, "Probe Sums", "iprog.dat");
    }
    // The update: a new version folder, the old one gone with the program.
    ASSERT_TRUE(MakeFolders(FolderOf(newPath)));
    ASSERT_TRUE(MoveFileA(oldPath.c_str(), newPath.c_str())) << GetLastError();
    made.push_back(newPath);
    ASSERT_TRUE(RemoveDirectoryA(FolderOf(oldPath).c_str()));

    ASSERT_TRUE(PostSlotClick(form, 44));
    HWND box = AwaitMessageBox();
    ASSERT_NE(box, nullptr) << "no question after the crash and the error clip";
    EXPECT_EQ(MessageBoxText(box), "Probe Sums was not found at " + oldPath + ". Use " + newPath + " instead?");
    ASSERT_TRUE(Answer(box, IDYES));
    std::vector<ProbeStart> starts;
    ASSERT_TRUE(AwaitFirstStart(starts)) << "nothing started";
    ASSERT_EQ(starts.size(), 1u);
    const std::string& line = starts[0].cmdline;
    EXPECT_TRUE(line.size() > arguments.size() && line.compare(line.size() - arguments.size(), arguments.size(), arguments) == 0)
        << line;
    EXPECT_NE(Upper(line).find(Upper(newPath)), std::string::npos) << line;
    EXPECT_EQ(starts[0].cwd, FolderOf(newPath)) << "the working folder did not follow the program";
    EndProbes();
    EXPECT_EQ(Upper(ShortcutLeadsTo(copy)), Upper(newPath));
    EXPECT_TRUE(TablesAre()) << "ipath.dat: " << Stored("ipath.dat").value_or("");
    EXPECT_EQ(WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms), nullptr) << "the start was reported";
    RemoveDirectoryA(FolderOf(newPath).c_str());
}

}  // namespace
