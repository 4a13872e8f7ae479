#pragma once
// Drives the real desk from another process, the way a user's tools see it:
// its windows, their places and texts, its files, and the pixels on screen.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

// An environment variable, or the fallback when it is not set.
std::string Env(const char* name, const std::string& fallback = {});

// Polls `done` until it holds or `timeout` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll = 50ms);

// A program started by the test. It is ended when the object goes, so a failed
// test leaves nothing running behind it.
class Process {
public:
    Process() = default;
    // Starts `exe` with `args` after its quoted path, in `cwd`; check running().
    static Process Start(const std::string& exe, const std::string& args, const std::string& cwd);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    bool running() const;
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

HWND Child(HWND parent, int id);
std::string ClassName(HWND window);
std::string Text(HWND window);

// The child's window rectangle in its parent's client coordinates, in pixels.
RECT RectInParent(HWND child);
// The window's client area in screen coordinates.
RECT ClientOnScreen(HWND window);

int ScreenDpi();
int TwipsToPixels(int twips);

// The text of `tool`'s tooltip: the tool whose id is its window handle, in the
// tooltip window that `form` owns, read through the desk's own memory.
std::optional<std::string> TooltipText(HWND form, HWND tool);

std::optional<std::string> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool DeleteIfThere(const std::string& path);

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
// Empty when the screen shows `expected` with its top-left at (left, top);
// otherwise how many pixels differ and the first of them.
std::string Difference(const Image& shot, int left, int top, const Image& expected);

// What the screen shows in `area`, through the screen's device context.
std::optional<Image> CaptureScreen(const RECT& area);
// A 24-bit BMP file of the image.
bool SaveBmp(const Image& image, const std::string& path);

}  // namespace e2e
