#pragma once
// Mirrors the ui/ forms into real windows: one top-level window per form, one
// child window per control, and the system's messages turned back into the
// form's events.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Shell.h"
#include "ui/Twips.h"
#include "ui/Ui.h"
#include "win32/Handle.h"

#include <commctrl.h>
#include <objbase.h>

namespace quarvel::win32 {

// The screen's real pixels per inch; the manifest makes the process DPI-aware,
// so this is what the user's display is set to.
struct ScreenDpi {
    int x = 96, y = 96;
};
ScreenDpi ReadScreenDpi();

// A later start of the program asks the running desk to come up with this
// message, posted to every top-level window; the desk answers it as it
// answers a click on its tray icon.
inline constexpr const char* kShowDeskMessage = "Quarvel.ShowDesk";

class Renderer final : public ui::WindowHost {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The form whose end ends the message loop.
    void setMainForm(ui::Form& form) { mainForm_ = &form; }
    // The window of a loaded form, nullptr when it has none.
    HWND windowOf(const ui::Form& form) const;
    HWND mainWindow() const { return mainForm_ ? windowOf(*mainForm_) : nullptr; }

    // The keyboard's way through the forms: Enter and Esc in a form with a
    // default or cancel button click that button, and the system's dialog
    // navigation (Tab, the arrows, Alt and a letter) does the rest. True
    // when the message was handled, dispatched included. Every message loop
    // asks first.
    bool handleDialogMessage(MSG& msg);
    // Whether the input that the program saw last came from the keyboard:
    // focus marks show after keys, and stay hidden after the mouse, as the
    // system's own dialogs have them.
    bool lastInputWasKeyboard() const { return lastInputKeyboard_; }
    // Where DragDetect measures from: Windows takes the press in screen
    // coordinates, as documented; Wine compares it with the client
    // coordinates of the window it captures the mouse for.
    bool dragDetectTakesClientPoint() const { return dragDetectClient_; }
    void noteInput(bool keyboard) { lastInputKeyboard_ = keyboard; }

    void create(ui::Form& form) override;
    void destroy(ui::Form& form) override;
    void formChanged(ui::Form& form, ui::FormProp what) override;
    void controlChanged(ui::Control& control, ui::Prop what) override;
    void refresh(ui::Control& control) override;
    void bringToFront(ui::Form& form) override;
    int outerWidth(const ui::Form& form) override;
    int outerHeight(const ui::Form& form) override;
    ui::Size innerSize(const ui::Control& control) override;
    ui::Size textExtent(const ui::Control& control, const std::string& text) override;
    void popupMenu(ui::Form& form, ui::Menu& menu) override;
    void prepare(ui::Form& form) override;

private:
    class FormWindow;
    class ControlWindow;
    class GroupWindow;
    friend class FormWindow;
    friend class ControlWindow;
    friend class GroupWindow;

    // Counts the window procedures on the stack, so that a form unloaded by
    // one of its own handlers is freed only once that handler has returned.
    class Dispatch {
    public:
        explicit Dispatch(Renderer& r) : r_(r) { ++r_.depth_; }
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        Renderer& r_;
    };

    static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK PictureBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK BoxGroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SelfPaintedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK TextBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR data);

    // Has a window's object handle a message, unless the renderer is
    // closing, with nothing thrown let through to the system.
    template <typename Body>
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Body&& body);

    void registerClasses();
    bool clickDefaultOrCancel(const FormWindow& window, const MSG& msg) const;
    FormWindow* find(const ui::Form& form) const;
    ControlWindow* find(const ui::Control& control) const;

    int toPixelsX(int twips) const { return ui::TwipsToPixels(twips, dpi_.x); }
    int toPixelsY(int twips) const { return ui::TwipsToPixels(twips, dpi_.y); }
    int toTwipsX(int pixels) const { return ui::PixelsToTwips(pixels, dpi_.x); }
    int toTwipsY(int pixels) const { return ui::PixelsToTwips(pixels, dpi_.y); }
    // The window size that gives the form its designed client area, at the
    // DPI of its window (the screen's before it has one).
    SIZE designedOuterSize(const ui::Form& form) const;
    // The DPI a control is laid out in: its form window's.
    ScreenDpi dpiOf(const ui::Control& control) const;

    // A design's font at a DPI; the bitmap face gives way to the scalable
    // one where it would be stretched, and that to a stand-in on a system
    // without it.
    HFONT font(const ui::Font& f, int dpi);
    bool faceInstalled(const std::string& face);
    // The average letter width that holds a stand-in to the bitmap face's
    // widths at the design's DPI, grown to this DPI, where the stand-in runs
    // wider; 0 to leave it as it is.
    static LONG BitmapFaceWidth(const ui::Font& f, const LOGFONTA& standIn, int dpi);
    // An icon from the program's resources or from a file at one size,
    // loaded once and shared by every window and control that shows it: the
    // blink swaps two of them ten times a click, and every empty slot shows
    // the same file. nullptr for a picture of another kind, a name that is
    // not one of ours or a file that cannot be read.
    HICON icon(const ui::Picture& picture, int width, int height);
    // A shell icon at `size` px: from the shell's image list of that size,
    // else made smaller from a larger one's image, never larger from a
    // smaller one's unless the shell holds nothing larger.
    void drawShellIcon(HDC dc, const ShellIcon& icon, int x, int y, int size);
    // The shell's image lists and their icon sizes, asked for once.
    struct ShellList {
        HIMAGELIST list;
        int size;
    };
    const std::vector<ShellList>& shellLists();

    HINSTANCE instance_;
    ScreenDpi dpi_;
    UINT taskbarCreated_, showDesk_;
    bool classesRegistered_ = false;
    bool closing_ = false;
    bool lastInputKeyboard_ = false;
    bool dragDetectClient_ = false;
    int depth_ = 0;
    ui::Form* mainForm_ = nullptr;
    std::unordered_map<const ui::Form*, std::unique_ptr<FormWindow>> windows_;
    std::vector<std::unique_ptr<FormWindow>> unloaded_;
    std::map<std::tuple<std::string, long, bool, bool, int>, FontHandle> fonts_;
    std::map<std::string, bool> facesInstalled_;
    std::map<std::tuple<ui::Picture::Kind, std::string, int, int>, IconHandle> icons_;
    std::vector<ComHandle<IUnknown>> shellListObjects_;
    std::vector<ShellList> shellLists_;
    bool shellListsAsked_ = false;
    // Shell icons made to a size no image list holds, by image list entry
    // (-1: the system's generic program icon) and size.
    std::map<std::pair<int, int>, IconHandle> scaledShellIcons_;
};

}  // namespace quarvel::win32
