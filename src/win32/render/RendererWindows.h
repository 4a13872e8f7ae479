#pragma once
// The renderer's own rooms, shared by its files and nobody else: one
// control's window (ControlWindow.cpp), one form's window as it is made
// (FormBuild.cpp) and as it runs (FormWindow.cpp), files dropped onto a form
// (FormDrops.cpp), and what they all take from the renderer that owns them
// (Renderer.cpp).

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win32/AnsiText.h"
#include "win32/render/Renderer.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

namespace quarvel::win32 {

namespace detail {

inline constexpr char kFormClass[] = "QuarvelForm";
inline constexpr char kPictureBoxClass[] = "QuarvelPictureBox";
inline constexpr char kBoxGroupClass[] = "QuarvelBoxGroup";
// The window of a group of picture boxes: this base plus the group's number.
inline constexpr int kBoxGroupIdBase = 7000;

// Menu commands are numbered apart from the controls' ids.
inline constexpr int kMenuIdBase = 10000;
inline constexpr UINT_PTR kTextBoxSubclassId = 1;
inline constexpr UINT_PTR kSelfPaintedSubclassId = 2;

// The icon resource that a design names, 0 for a name that is not one of ours.
int ResourceId(const std::string& name);

// The system's own measures at a window's DPI. Windows 10 answers for each
// monitor; an older system, or a call it lacks, answers for the one DPI it has.
int WindowDpi(HWND hwnd, int fallback);
int MetricForDpi(int index, int dpi);
void AdjustRectForDpi(RECT& r, DWORD style, bool menu, DWORD exStyle, int dpi);

// Colours are &H00BBGGRR& as designed, which is a COLORREF already; a value
// with the high bit set names a system colour by its index.
inline COLORREF ToColorRef(ui::Color c) {
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFFu));
    return static_cast<COLORREF>(c & 0x00FFFFFFu);
}

// A brush of one colour, made anew only when the colour changes; the
// system's button face while none can be made.
class KeptBrush {
public:
    HBRUSH of(ui::Color color) {
        COLORREF wanted = ToColorRef(color);
        if (!brush_ || wanted != color_) {
            brush_.reset(CreateSolidBrush(wanted));
            color_ = wanted;
        }
        return brush_ ? brush_.get() : GetSysColorBrush(COLOR_BTNFACE);
    }

private:
    BrushHandle brush_;
    COLORREF color_ = 0;
};

std::runtime_error SystemError(const char* call);
void ShowFault(const char* what);

// Runs a window procedure's body; nothing thrown may unwind through user32.
template <typename Body>
LRESULT Guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        ShowFault(e.what());
    } catch (...) {
        ShowFault("Unexpected error.");
    }
    return 0;
}

// The object of one of our windows, handed over with WM_NCCREATE and kept
// in the window's user data as a `Stored` pointer; nullptr before that, and
// once the window is going (see Forget).
template <typename Object, typename Stored = Object>
Object* ObjectOf(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* object = static_cast<Object*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        object->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<Stored*>(object)));
    }
    return static_cast<Object*>(reinterpret_cast<Stored*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
}

inline LRESULT Forget(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Handlers run from a copy: one may replace or drop the handler it runs from.
inline void Run(const std::function<void()>& handler) {
    if (!handler) return;
    std::function<void()> run = handler;
    run();
}

// The paint messages of a window that draws every pixel of its client area:
// no erase first, and the same drawing for the screen and for a print of it,
// `paint(dc, dirty)`. Nothing for any other message.
template <typename Paint>
std::optional<LRESULT> PaintMessage(HWND hwnd, UINT msg, WPARAM wp, Paint&& paint) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint(dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT all{};
            GetClientRect(hwnd, &all);
            paint(reinterpret_cast<HDC>(wp), all);
            return 0;
        }
        default:
            return std::nullopt;
    }
}

// Picture boxes that serve as buttons are drawn by one window per Tab group.
inline bool ServesAsButton(const ui::Control& c) {
    auto* box = dynamic_cast<const ui::PictureBox*>(&c);
    return box && box->servesAsButton;
}

// A control's tooltip as it is shown and read out: in full where it was
// given so (UTF-8), otherwise the ANSI text, a byte the code page lacks
// costing one letter only.
inline std::wstring TooltipText(const ui::Control& c) {
    if (!c.fullTooltip().empty()) return Widened(c.fullTooltip(), CP_UTF8, 0).value_or(std::wstring());
    return Widened(c.tooltip(), CP_ACP, 0).value_or(std::wstring());
}

struct FrameStyle {
    DWORD style, exStyle;
};
FrameStyle FrameOf(const ui::Form& form);
bool HasMenuBar(const ui::Form& form);
MenuHandle BuildPopup(const ui::Menu& menu);
// A window's outer rectangle; for a minimised one, the normal place.
RECT OuterRect(HWND hwnd);

// What a control's window is made of: its class and its styles.
struct ControlClass {
    const char* windowClass;
    DWORD style, exStyle;
};
ControlClass ClassOf(const ui::Control& c);

// A picture box that serves as a button is pressed by this message too,
// posted to its group's window with the box's child id: a screen reader's
// default action.
inline constexpr UINT kPressBoxMessage = WM_APP;
// Files dropped through OLE are handed to the form by this message, posted
// to its window, once the drop's source has had its answer (WM_APP + 1 is
// the tray's).
inline constexpr UINT kFilesDroppedMessage = WM_APP + 2;

// What the window of a group of boxes tells of them, by child id (1 on).
class BoxGroupView {
public:
    virtual long count() const = 0;
    // The box's name, its tooltip: a slot's program, or "Empty".
    virtual std::wstring name(long id) const = 0;
    virtual RECT screenRect(long id) const = 0;
    virtual bool visible(long id) const = 0;
    virtual bool enabled(long id) const = 0;
    // The box with the focus, 0 when the group has none.
    virtual long focusedId() const = 0;
    virtual void focus(long id) = 0;
    // The visible box under a point of the screen, 0 for none.
    virtual long idAt(POINT screen) const = 0;

protected:
    ~BoxGroupView() = default;
};

// The view of a group's window; nullptr once the window is gone.
BoxGroupView* BoxGroupOfWindow(HWND hwnd);

// What a screen reader learns of a group of boxes, as the group window's
// answer to WM_GETOBJECT: each box a push button, a child of the group's
// object, named and placed as the view tells.
LRESULT AccessibleGroup(HWND hwnd, WPARAM wp);

}  // namespace detail

template <typename Body>
LRESULT Renderer::handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Body&& body) {
    if (closing_) return DefWindowProcA(hwnd, msg, wp, lp);
    Dispatch dispatch(*this);
    return detail::Guarded(body);
}

// ---------------------------------------------------------------------------
// One control's window and what it draws with.

class Renderer::ControlWindow {
public:
    ControlWindow(FormWindow& owner, ui::Control& control) : owner(owner), control(control) {}

    HBRUSH backBrush() { return back_.of(control.backColor); }
    // A check box or an option button shows its ui value; other kinds have none.
    void showValue();
    // Loads what the current picture needs; a shell icon becomes the box's
    // persistent image, drawn once over the background.
    void loadPicture();
    HICON pictureIcon() const { return icon_; }
    // The size every icon of the control is drawn at, its form's DPI's.
    int iconSize() const;
    void drawPicture(HDC dc, int x, int y, bool disabled) const;
    bool ownerDrawn() const {
        return control.kind() == ui::ControlKind::CommandButton && control.graphical;
    }
    // An owner-drawn button's face at rest, kept while it fits: the same
    // size and colours, the same caption and picture.
    HBITMAP restingFace(SIZE size) const;
    HBITMAP keepRestingFace(BitmapHandle face, SIZE size);
    void faceChanged() { face_.reset(); }

    LRESULT pictureBoxMessage(UINT msg, WPARAM wp, LPARAM lp);
    void focusChanged(bool focused);
    LRESULT textBoxMessage(UINT msg, WPARAM wp, LPARAM lp);
    // A picture box that serves as a button: pressed by Enter and Space,
    // the arrows, Home and End moving the focus as its group lies.
    bool servesAsButton() const { return detail::ServesAsButton(control); }

    // Where the control draws, in the client coordinates of `hwnd`: its
    // window's client area, or a grouped box's place inside its border.
    RECT clientRect() const;
    RECT screenRect() const;
    bool hasFocus() const;
    void takeFocus();
    // Has the control drawn anew, at once when `now`.
    void invalidate(bool now = false);
    // Draws a grouped box, border included, into its group's picture;
    // whether it shows the focus mark the group tells.
    void drawInGroup(HDC dc, bool focusMark);

    FormWindow& owner;
    ui::Control& control;
    // A grouped box has no window of its own: `hwnd` is its group's.
    HWND hwnd = nullptr;
    GroupWindow* group = nullptr;
    // A grouped box's place in the group window, border included, and its
    // id among the group's children (1 on) for tooltips and screen readers.
    RECT cell{};
    int childId = 0;
    // Set while the program itself changes a text box, so that the change
    // is not reported back as typing.
    bool settingText = false;

private:
    // A press that may drag the control, past the system's drag distance;
    // true when the press has been dealt with (a drag begun, or a click the
    // wait for that distance ended in).
    bool pressMayDrag(LPARAM lp);
    void endDrag(bool dropped, POINT client);
    // The control of the same form under a point of the screen, if any.
    ui::Control* controlAtScreen(POINT screen) const;
    LRESULT buttonBoxKey(WPARAM key, LPARAM lp);
    LRESULT moveFocus(ui::NavigationKey key);

    // Typing on a box that serves as a button, and Ctrl with an arrow.
    static std::optional<ui::NavigationKey> CtrlArrow(WPARAM key);
    LRESULT typingDialogCode() const;
    LRESULT typedCharacter(char typed);
    LRESULT moveByKey(ui::NavigationKey key);

    void paintPictureBox(HDC dc);
    void drawPictureBox(HDC dc, const RECT& client, bool focusMark);
    void drawDrawings(HDC dc);
    void buildImage(const ShellIcon& icon);

    detail::KeptBrush back_;
    HICON icon_ = nullptr;  // owned by the renderer's cache
    // A lone box's shell icon over its background, drawn once.
    BitmapHandle image_;
    // The picture box is drawn here first and copied to the screen whole, so
    // that a box repainted at every step of a search does not flicker.
    BitmapHandle buffer_;
    SIZE bufferSize_{};
    BitmapHandle face_;
    SIZE faceSize_{};
    COLORREF faceBack_ = 0, faceFore_ = 0;
    // The second press of a double click: its release is no second Click.
    bool doubleClickPress_ = false;
    // A press that became a drag of the control: its release is no Click.
    bool dragging_ = false;
    // A drag ended by Esc: the release that follows is no click either.
    bool releaseEndsNothing_ = false;
};

// ---------------------------------------------------------------------------
// One window for a group of picture boxes that serve as buttons and share a
// Tab group: the desk's 82 slots. Each box is drawn, hit and focused inside
// it; a window apiece would cost the system a paint, a frame and an erase
// per box at every show, most of the desk's first show under Wine.

class Renderer::GroupWindow final : public detail::BoxGroupView {
public:
    GroupWindow(FormWindow& owner, std::vector<ControlWindow*> boxes) : owner(owner), boxes_(std::move(boxes)) {}

    long count() const override { return static_cast<long>(boxes_.size()); }
    std::wstring name(long id) const override;
    RECT screenRect(long id) const override;
    bool visible(long id) const override;
    bool enabled(long id) const override;
    long focusedId() const override;
    void focus(long id) override;
    long idAt(POINT screen) const override;

    LRESULT message(UINT msg, WPARAM wp, LPARAM lp);
    // The box with this child id (1 on), nullptr for none.
    ControlWindow* box(long childId) const;
    // The visible box at a point of the group's client area, if any.
    ControlWindow* boxAt(POINT client) const;
    const std::vector<ControlWindow*>& boxes() const { return boxes_; }
    // The box that has, or had last, the focus within the group.
    ControlWindow* focused() const { return focused_; }
    void focus(ControlWindow& box);

    FormWindow& owner;
    HWND hwnd = nullptr;

    // The group's picture is kept whole in a bitmap, each box drawn into it
    // as it changes: a paint, the first show's included, is one copy.
    // Drawn whole here, when the window is made; false when there is no
    // bitmap for it, and each paint then draws what it covers.
    bool compose();
    // A box changed: drawn anew into the picture and onto the screen, at
    // once when `now`.
    void boxChanged(ControlWindow& box, bool now);
    // What lies under the boxes changed, the form's lines or the system's
    // colours: the picture is drawn whole again at the next paint.
    void redrawAll();

private:
    // The box that mouse and keys go to now: the one dragged or pressed,
    // else the one with the focus.
    ControlWindow* active() const;
    // The box that shows the focus mark, if any.
    const ControlWindow* markedBox() const;
    void paint(HDC dc, const RECT& dirty);
    void draw(HDC dc, const RECT& dirty);

    std::vector<ControlWindow*> boxes_;
    ControlWindow* focused_ = nullptr;
    ControlWindow* pressed_ = nullptr;
    BitmapHandle buffer_;
    bool composed_ = false;
};

// ---------------------------------------------------------------------------
// One form's top-level window.

class Renderer::FormWindow {
public:
    FormWindow(Renderer& renderer, ui::Form& form) : renderer(renderer), form(form), dpi(renderer.dpi_) {}

    void build();
    // The client area is laid out in the DPI of the monitor the window is
    // on; its place on the screen is in the screen's, as the session's.
    int toPixelsX(int twips) const { return ui::TwipsToPixels(twips, dpi.x); }
    int toPixelsY(int twips) const { return ui::TwipsToPixels(twips, dpi.y); }
    int toTwipsX(int pixels) const { return ui::PixelsToTwips(pixels, dpi.x); }
    int toTwipsY(int pixels) const { return ui::PixelsToTwips(pixels, dpi.y); }
    int iconSize() const;
    HFONT font(const ui::Font& f) const { return renderer.font(f, dpi.y); }
    // The window came to a monitor of another DPI (or learnt its own after
    // being made): everything in it is laid out anew at that DPI, and the
    // window takes the place given, Windows' suggestion when it has one.
    void dpiChanged(int newDpi, const RECT* suggested);
    LRESULT message(UINT msg, WPARAM wp, LPARAM lp);
    // The controls' windows and the drop target, made once: at the first
    // show, or before it, while the program waits for the user.
    void prepareControls() {
        createControls();
        acceptDrops();
    }

    void applyVisible();
    void applyWindowState();
    void applyPosition();
    void applyIcon();
    void updateTool(ControlWindow& c);
    // The focus where the form wants it when it opens or comes to the front.
    void focusInitial();
    // The tooltip of the control that has the focus, shown below it while
    // the keyboard rests there, as the mouse would show it.
    void showFocusTip(ControlWindow& c);
    void hideFocusTip();
    // Focus marks show once the keyboard is used in the form, and not after
    // the mouse brought it up, as in the system's dialogs; our own picture
    // boxes ask here, since Wine keeps no such state for a child window.
    bool focusCuesShown() const { return focusCues_; }
    void keyboardUsed();
    // The form's own drawing changed: its lines, or the system's colours.
    void backgroundChanged();
    HMENU popupFor(const ui::Menu& menu) const;
    // Drops from other programs, when a control of the form takes files:
    // by WM_DROPFILES and by OLE, whose targets alone a drag from another
    // program reaches under Wine. Revoked when the window goes.
    void acceptDrops();
    void revokeDrops();
    // The control under a point of the client area that takes files.
    ui::Control* dropTargetAt(POINT client) const;
    // Files let go at a point of the client area: handed to the control
    // there at once, or, from OLE, once the message loop gets to them.
    void filesDropped(POINT client, std::vector<std::string> files);
    void queueDrop(POINT client, std::vector<std::string> files);
    void runQueuedDrops();
    void onDropFiles(HDROP drop);
    ControlWindow* controlOf(const ui::Control& control) const;
    // The control of a child window; for a group's window, the box within
    // it that has the focus.
    ControlWindow* controlAt(HWND child) const;
    // The control at a point of a child window's client area, a grouped box
    // included; and the one under a point of the screen.
    ControlWindow* controlIn(HWND child, POINT client) const;
    ControlWindow* controlAtScreen(POINT screen) const;
    HBRUSH backBrush() { return back_.of(form.backColor); }
    void paint(HDC dc);
    // An owner-drawn button's face at rest, drawn the first time it is asked for.
    HBITMAP restingFace(ControlWindow& c);

    Renderer& renderer;
    ui::Form& form;
    ScreenDpi dpi;
    HWND hwnd = nullptr;
    HWND tooltip = nullptr;
    // False until the window is complete: the sizes and moves of its own
    // creation are no events of the form.
    bool ready = false;

private:
    void fitClientArea();
    // The controls' windows moved, sized, given fonts and pictures at the
    // window's DPI.
    void relayout();
    // Above the design's DPI, a label's text goes on the line of the box
    // it names.
    void alignLabels();
    void createTooltip();
    void createControls();
    void createControl(ui::Control& c, int id, DWORD groupStyle);
    void createGroup(const std::vector<ui::Control*>& members, DWORD groupStyle);
    // A control's place in the client area as designed, in pixels; and
    // where its window goes, a label that sizes itself to its text sized so.
    RECT designedRect(const ui::Control& c) const;
    RECT placeOf(const ui::Control& c) const;
    // A group's window covers its boxes' places.
    RECT groupBounds(const std::vector<ui::Control*>& members) const;
    // The tool of a control, its text kept in `text` while the tool is sent.
    TOOLINFOW toolOf(const ControlWindow& c, std::wstring& text) const;
    void addTool(ControlWindow& c);
    void onSize(WPARAM kind);
    void onMove();
    void onCommand(WPARAM wp, LPARAM lp);
    // True when the focus went to a control.
    bool onActivate(WPARAM wp);
    void onNextControl(WPARAM wp, LPARAM lp);
    void clearOtherOptions(const ControlWindow& selected);
    LRESULT onControlColor(UINT msg, WPARAM wp, LPARAM lp);
    void drawButton(ControlWindow& c, const DRAWITEMSTRUCT& item);
    void drawButtonFace(ControlWindow& c, HDC dc, RECT r, UINT state);
    // A push button's caption on more lines than one, drawn by us on the
    // system's face: Wine measures such a caption with its spaces and draws
    // it without, and breaks it a word early. CDRF_DODEFAULT for any other.
    LRESULT drawWrappedCaption(ControlWindow& c, const NMCUSTOMDRAW& draw);

    bool controlsCreated_ = false;
    // Set while a hidden window is being shown; see WM_NCACTIVATE.
    bool showing_ = false;
    // Our OLE drop target, held while it is registered.
    IDropTarget* dropTarget_ = nullptr;
    struct QueuedDrop {
        POINT at;
        std::vector<std::string> files;
    };
    std::vector<QueuedDrop> queuedDrops_;
    // Where the focus was when the window lost the activation; it comes back there.
    HWND focusBeforeDeactivation_ = nullptr;
    bool focusTipShown_ = false;
    bool focusCues_ = false;
    detail::KeptBrush back_;
    std::vector<std::pair<const ui::Menu*, MenuHandle>> popups_;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    std::vector<std::unique_ptr<GroupWindow>> groups_;
    std::unordered_map<HWND, ControlWindow*> byWindow_;
    std::unordered_map<const ui::Control*, ControlWindow*> byControl_;
};

}  // namespace quarvel::win32
