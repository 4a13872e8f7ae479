#pragma once
// Drives the real desk from another process, the way a user's tools see it:
// its windows, their places and texts, its files, and the pixels on screen.

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Millis = std::chrono::milliseconds;
using namespace std::chrono_literals;

// The desk's child windows carry a base for their kind plus the control's number.
constexpr int PictureId(int n) { return 1000 + n; }
constexpr int CommandId(int n) { return 2000 + n; }
constexpr int LabelId(int n) { return 3000 + n; }
constexpr int TextId(int n) { return 4000 + n; }
constexpr int CheckId(int n) { return 5000 + n; }
constexpr int OptionId(int n) { return 6000 + n; }

// An environment variable, or the fallback when it is not set.
std::string Env(const char* name, const std::string& fallback = {});

// The run stands in for Windows 10 (run.sh --config windows10).
bool Windows10Run();
// The Windows folder and the system folder, as the desk asks for them.
std::string WindowsFolder();
std::string SystemFolder();

// Polls `done` until it holds or `timeout` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll = 50ms);

// A program started by the test. It is ended when the object goes, so a failed
// test leaves nothing running behind it.
class Process {
public:
    Process() = default;
    // Starts `exe` with `args` after its quoted path, in `cwd`; check running().
    static Process Start(const std::string& exe, const std::string& args, const std::string& cwd);
    // The same by UTF-16 paths, as the shell starts a program: what the ANSI
    // code page cannot name.
    static Process Start(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    bool running() const;
    // True once the process has ended, waiting at most `timeout`.
    bool waitForExit(Millis timeout) const;
    // Ends the process at once and waits until it is gone.
    void terminate();
    DWORD startError() const { return error_; }

private:
    void close();
    PROCESS_INFORMATION info_{};
    DWORD error_ = 0;
};

// The top-level window of process `pid` with this class and title, hidden or
// not, once it exists; nullptr after `timeout`.
HWND WaitForWindow(DWORD pid, const char* cls, const char* title, Millis timeout);

// The visible top-level windows of process `pid` with this class, and with
// this title unless it is null.
std::vector<HWND> VisibleWindows(DWORD pid, const char* cls, const char* title = nullptr);
// The first of them once there is one; nullptr after `timeout`.
HWND WaitForVisibleWindow(DWORD pid, const char* cls, const char* title, Millis timeout);

// Starts the desk with its start-up marks (QUARVEL_STARTUP_LOG) going to a
// fresh file of the test's, so that AwaitStartUp can tell when its start is
// over: it starts in the tray, and its controls are made only when it is
// first shown, so no control can tell.
Process StartDeskProcess(const std::string& exe, const std::string& directory);
// The file those marks go to: one line each, its name and the microseconds
// since the desk's process was made.
std::string StartUpLog();
// True once the desk started last has reached its message loop.
bool AwaitStartUp(Millis timeout);
// The whole start of a desk: started as above, its window there, its start
// over and the desk out of sight in the tray. Empty when all went so, else
// what did not.
std::string StartDeskInTray(Process& desk, HWND& form, const std::string& exe, const std::string& directory);
// Brings the desk back as a click on its tray icon does, with the pointer
// out of the way so that no tooltip covers a slot, and waits until it shows
// the mode display; true when it did.
bool ShowFromTray(HWND form, Millis timeout);

HWND Child(HWND parent, int id);
std::string ClassName(HWND window);
std::string Text(HWND window);

// The child's window rectangle in its parent's client coordinates, in pixels.
RECT RectInParent(HWND child);
// The window's client area in screen coordinates.
RECT ClientOnScreen(HWND window);

int ScreenDpi();
int TwipsToPixels(int twips);

// Sets a window's text as typing it would leave it; false when the window
// does not answer.
bool SetText(HWND window, const std::string& text);

// A click on a button as its parent hears of it. Posted, never sent: a
// handler that opens a modal dialog would hold the sender until it closes.
bool PostButtonClick(HWND button);
// BST_CHECKED or BST_UNCHECKED as a check box or option button shows it; -1
// when it does not answer.
int CheckState(HWND button);
// A click on a check box or option button as the mouse would make it: the
// button changes its own state, then tells its parent. Posted, as above.
bool PostCheckClick(HWND button);
// The desk's 82 slots are drawn by one window, their group's. Inside it a
// slot is known by its number, as a screen reader knows it: slot n is child
// n of the group's accessible object, and its tooltip is the group's tool n.
constexpr int kSlotGroupId = 7001;
HWND SlotGroup(HWND form);
// Where slot n is drawn on the screen, border included, as a screen reader
// learns it; an empty rectangle when the desk does not say.
RECT SlotOnScreen(HWND form, int n);
// The part inside the slot's border, where its picture shows.
RECT SlotPictureOnScreen(HWND form, int n);
POINT SlotCentre(HWND form, int n);
// A left click on slot n, pressed and released in its middle.
bool PostSlotClick(HWND form, int n);
// Slot n's name as a screen reader reads it out.
std::optional<std::string> SlotName(HWND form, int n);
// The slot that has the keyboard focus, as a screen reader learns it; 0
// when the focus is not on a slot.
int FocusedSlot(HWND form);
// The text of slot n's tooltip.
std::optional<std::string> SlotTooltip(HWND form, int n);
// The same two in full, in UTF-8, letters beyond the ANSI code page and all.
std::optional<std::string> SlotTooltipInFull(HWND form, int n);
std::optional<std::string> SlotNameInFull(HWND form, int n);
std::string Utf8(const wchar_t* text);
// Key presses, down and up, into the thread of `window`: what a menu that is
// open there reads.
bool PostKeys(HWND window, std::initializer_list<WORD> keys);
// Characters typed into `window`, one WM_CHAR each, as the keyboard's
// translation hands them to a text box. Posted, as above.
bool PostChars(HWND window, const std::string& text);

// The children of `parent` of window class `cls` (any case), in z-order.
std::vector<HWND> Children(HWND parent, const char* cls);
// The first of them that shows `text`; nullptr when none does.
HWND ChildWithText(HWND parent, const char* cls, const std::string& text);

// A message box is a dialog titled with its caption; its text is a static
// with id 0xFFFF.
std::string MessageBoxText(HWND box);
// Types `path` into an open-file dialog's name box and presses its Open.
bool ChooseInOpenDialog(HWND dialog, const std::string& path);

// True while the shell holds the icon `id` of `owner`: a modify that changes
// nothing succeeds only then.
bool TrayIconExists(HWND owner, UINT id);
// The icons of Wine's own tray, which it shows in a window of its own when the
// display has no tray: each icon a window that passes its mouse messages on
// to the icon's owner as the owner's callback.
std::vector<HWND> WineTrayIcons();
// Waits for an icon of Wine's tray that is not among `before`; null when none
// came within `timeout`.
HWND AwaitNewTrayIcon(const std::vector<HWND>& before, Millis timeout);

// The text of the tooltip that window `form` gave `tool` (a tool whose id is
// its window handle), read through the memory of the process `form` belongs
// to. The tooltip window is owned by `form`'s top-level window.
std::optional<std::string> TooltipText(HWND form, HWND tool);

// What a console program wrote, its standard output and error in one, and
// how it ended.
struct ConsoleRun {
    DWORD exitCode = 0;
    std::string output;
};
// Runs `commandLine` with its output going to a file, and waits for its end;
// nothing when it cannot be started or does not end within `timeout`.
std::optional<ConsoleRun> RunConsole(const std::string& commandLine, Millis timeout);
// The lines of a text whose lines end in LF or CR LF, without their ends.
std::vector<std::string> TextLines(const std::string& text);

// The two slot tables, indexed by slot number (element 0 is not a slot), and
// the files they are stored in: 82 CRLF lines.
constexpr int kSlots = 82;
using SlotLines = std::array<std::string, kSlots + 1>;
std::string TableFile(const SlotLines& table);

// The desk's four data files, as they lie in its install folder.
inline constexpr const char* kDataFiles[] = {"ecore.dat", "settings.dat", "ipath.dat", "iprog.dat"};
// ecore.dat as the search leaves it: the first run over, both web pages
// blank, the female voice on, and the crash sound.
inline const std::string kSearchDefaults = " 1 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
// settings.dat with `currentSlot` as the slot clicked last, in normal mode
// (0) or edit mode (1).
std::string SlotState(int currentSlot, int editMode = 0);
// Empties the folder of shortcut copies the desk keeps beside its data
// files, as a fresh desk has it; empty, or what is still there.
std::string EmptyKeptShortcuts(const std::string& dir);
// The four data files laid out in `dir`, the slot tables from `paths` and
// `names`, and no shortcut copies. Empty once all four are written, else
// the one that was not.
std::string WriteDataFiles(const std::string& dir, const std::string& core, const std::string& slotState,
                           const SlotLines& paths, const SlotLines& names);

// How the probe was started, one record per start, as it logs them.
struct ProbeStart {
    std::string cmdline;
    std::string cwd;
    int show = -1;
    long long errorMode = -1;  // -1 when the record has none
};
// The records in the probe's log; none when there is no log.
std::vector<ProbeStart> ReadProbeLog(const std::string& path);
// Ends every running probe: its window closed, its process ended if that
// does not end it.
void EndProbes();
// The processes in the session whose program is `exe` (any case); with
// `parent`, only those that process started.
std::vector<DWORD> ProcessesOf(const char* exe, std::optional<DWORD> parent = std::nullopt);

// The lines of a text whose every line ends in CR LF, without their ends; a
// last line without one counts as well.
std::vector<std::string> CrlfLines(const std::string& bytes);
// The inverse: every line followed by CR LF.
std::string CrlfText(const std::vector<std::string>& lines);

std::optional<std::string> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool DeleteIfThere(const std::string& path);

// Where run.sh put the desk, the test probe and the screenshots; every story's
// fixture starts from them.
struct RunPlaces {
    const std::string installDir = Env("QUARVEL_E2E_INSTALL", R"(C:\Program Files\Quarvel)");
    const std::string probe = Env("QUARVEL_E2E_PROBE", R"(C:\Tools\Probe Dir\probe.exe)");
    const std::string outDir = Env("QUARVEL_E2E_OUT", ".");

    // The pointer file, at the root of the install folder's drive.
    const std::string pointer = installDir.substr(0, 2) + R"(\_ap.dat)";

    std::string InInstall(const std::string& name) const { return installDir + "\\" + name; }
    std::optional<std::string> Stored(const std::string& name) const { return ReadFileBytes(InInstall(name)); }
};

// Pixels copied from the screen, as COLORREF values (0x00BBGGRR), top row first.
struct Image {
    RECT area{};  // where on the screen they came from
    std::vector<COLORREF> pixels;

    int width() const { return area.right - area.left; }
    int height() const { return area.bottom - area.top; }
    // The pixel at screen point (x, y), which must lie in `area`.
    COLORREF at(int x, int y) const { return pixels[(y - area.top) * width() + (x - area.left)]; }
};

// A picture of `width` x `height` in `background`, with whatever `paint`
// draws over it: the look a window is expected to have.
Image Painted(int width, int height, COLORREF background, const std::function<void(HDC)>& paint);
// Draws the icon that the shell shows for the file, its shell size, at 0, 0;
// false when the shell has none (the file is not there).
bool DrawShellIcon(HDC dc, const std::string& path);
// Draws the icon file at 0, 0 in its 32 x 32 size; false when it will not load.
bool DrawIconFile(HDC dc, const std::string& path);
// The blue of a slot's box, around its picture.
inline constexpr COLORREF kSlotBlue = RGB(128, 128, 255);  // &H00FF8080&
// What the picture of a slot that holds `path` should show in `area`: the
// slot's blue with, at its top-left, the shell's icon for the program, or
// the icon file `emptyIcon` when `path` is empty. `drawn` is false when that
// icon cannot be drawn.
Image SlotPicture(const RECT& area, const std::string& path, const std::string& emptyIcon, bool& drawn);
// Empty when the screen shows `expected` with its top-left at (left, top);
// otherwise how many pixels differ and the first of them.
std::string Difference(const Image& shot, int left, int top, const Image& expected);

// What the screen shows in `area`, through the screen's device context.
std::optional<Image> CaptureScreen(const RECT& area);
// Empty once the client area of `window` shows `background` with what `paint`
// draws over it, and nothing in front of it; after `timeout`, what is wrong
// instead. A `paint` that draws nothing, or fails, never matches: a look of
// the bare background would tell nothing.
std::string AwaitPainted(HWND window, COLORREF background, const std::function<bool(HDC)>& paint,
                         Millis timeout);
// The same for an area of the screen that `window` shows, asked anew at
// each look (a slot's place inside its group's window).
std::string AwaitPainted(const std::function<RECT()>& area, HWND window, COLORREF background,
                         const std::function<bool(HDC)>& paint, Millis timeout);
// A 24-bit BMP file of the image.
bool SaveBmp(const Image& image, const std::string& path);
// A BMP file of what the screen shows of the window, frame included.
bool SaveWindowShot(HWND window, const std::string& path);

// A desk started by UTF-16 paths, as the shell starts it from a folder whose
// name the ANSI code page cannot hold; otherwise as StartDeskProcess and
// StartDeskInTray above.
Process StartDeskProcess(const std::wstring& exe, const std::wstring& directory);
std::string StartDeskInTray(Process& desk, HWND& form, const std::wstring& exe, const std::wstring& directory);

// A desk on its first run, as run.sh installed it: the settings of a first
// run and no slot tables, started in the tray as above until its search
// window ("Application Search") shows. Empty when it did, else what did not.
std::string StartFirstRun(const RunPlaces& run, Process& desk, HWND& form, HWND& search);

// Keys as the keyboard sends them (SendInput), so they reach the focused
// window of the foreground thread, whichever that is: a chord's keys go down
// in order and come up in reverse, so {VK_CONTROL, VK_MENU, 'Q'} is
// Ctrl+Alt+Q. False when the system took fewer events than were sent.
bool PressKeys(std::initializer_list<WORD> chord);
// The window with the keyboard focus in the thread of `window`, as another
// process sees it; nullptr when none has it.
HWND FocusIn(HWND window);

// A text in capitals, as the ANSI code page raises it.
// Removes a folder and all it holds, names beyond the code page too; true
// once the folder is gone.
bool RemoveTree(const std::wstring& folder);
// The library file's used tails, upper-cased; whether a path ends like one
// of them, whatever its case: a program the library knows.
std::vector<std::string> Tails(const std::string& library);
bool EndsLikeARecord(const std::string& path, const std::vector<std::string>& tails);
std::string Upper(std::string text);
// A text of the ANSI code page, as the system reads the A calls' texts, in
// UTF-16; and back, as the A calls would hand it over.
std::wstring Wide(const std::string& text);
std::string Narrow(const wchar_t* text);
// The folder a path lies in: what comes before its last backslash.
std::string FolderOf(const std::string& path);
std::wstring FolderOf(const std::wstring& path);
// Makes a folder and those above it as needed; true once it is there.
bool MakeFolders(const std::string& folder);
bool MakeFolders(const std::wstring& folder);
// A shortcut as the shell makes one, its folder made as needed, that starts
// `target` in the target's own folder. By UTF-16 paths as well, for names
// the ANSI code page cannot hold.
bool MakeShortcut(const std::string& shortcut, const std::string& target);
bool MakeShortcut(const std::wstring& shortcut, const std::wstring& target);
// The same with arguments and a working folder of the shortcut's own.
bool MakeShortcut(const std::string& shortcut, const std::string& target, const std::string& arguments,
                  const std::string& folder);
bool MakeShortcut(const std::wstring& shortcut, const std::wstring& target, const std::wstring& arguments,
                  const std::wstring& folder);
// The parts of a text between separators; none for an empty text.
std::vector<std::string> Split(const std::string& text, char separator);

// A file held open: with no sharing, nobody else can open the file while it
// lives, whatever its permissions say; shared for reading, it can be read
// but neither written nor replaced, as in a folder the user may not write.
class Locked {
public:
    explicit Locked(const std::string& path, DWORD share = 0);
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() { release(); }
    bool held() const { return file_ != INVALID_HANDLE_VALUE; }
    void release();

private:
    HANDLE file_;
};

// A drop of files as the shell hands it to a window with WM_DROPFILES: a
// DROPFILES record of UTF-16 names in the memory of the process that owns
// `window`, given back when this goes.
class PostedDrop {
public:
    PostedDrop(HWND window, POINT client, const std::vector<std::wstring>& files);
    // Names of the ANSI code page, as they read in UTF-16.
    PostedDrop(HWND window, POINT client, const std::vector<std::string>& files);
    PostedDrop(const PostedDrop&) = delete;
    PostedDrop& operator=(const PostedDrop&) = delete;
    ~PostedDrop();
    bool posted() const { return posted_; }

private:
    HANDLE process_ = nullptr;
    void* remote_ = nullptr;
    bool posted_ = false;
};

// --- sizes and places at any DPI, measured from the screen's pixels ---

// The DPI Wine gives each program started from now on (HKCU\Control
// Panel\Desktop, LogPixels, read once at a process's start); nothing when
// the value is not there, which means 96.
std::optional<DWORD> LogPixels();
// Sets that value, or removes it for nothing; true when the registry took it.
bool SetLogPixels(std::optional<DWORD> dpi);

// While it lives, the calling thread sees every window in the screen's own
// pixels, whatever the DPI of the process that made it: Wine scales the
// places a DPI-aware thread reads by its own DPI against the window's.
class ScreenPixels {
public:
    ScreenPixels();
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;
    ~ScreenPixels();
    bool held() const { return previous_ != nullptr; }

private:
    HANDLE previous_ = nullptr;
};

// What the screen shows of the window, frame included, once its painting is
// over (two looks a moment apart alike); nothing after `timeout`.
std::optional<Image> SettledShot(HWND window, Millis timeout);

using Ink = std::function<bool(COLORREF)>;
// The smallest rectangle of `area` that holds every pixel `ink` takes as
// drawn; empty when there is none.
RECT InkBox(const Image& image, const RECT& area, const Ink& ink);
// `area` without its frame: rings of pixels taken off from the outside as
// long as none of them shows `background`.
RECT InsideFrame(const Image& image, RECT area, COLORREF background);
// The runs of rows (or of columns) of `area` that hold ink, each from its
// first to one past its last, in screen coordinates.
struct Run {
    int begin = 0, end = 0;
    int length() const { return end - begin; }
};
std::vector<Run> InkRows(const Image& image, const RECT& area, const Ink& ink);
std::vector<Run> InkColumns(const Image& image, const RECT& area, const Ink& ink);
std::string Describe(const RECT& r);

// WM_DPICHANGED as Windows sends it to a top-level window that moved onto a
// monitor of `dpi`: the rectangle it suggests lies in the memory of the
// window's process. True once the window has handled it.
bool SendDpiChanged(HWND window, int dpi, const RECT& suggested);

}  // namespace e2e
