#include "win32/Renderer.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "desk/Form1.h"
#include "desk/Tray.h"
#include "win32/ResourceIds.h"

namespace quarvel::win32 {

namespace {

constexpr char kFormClass[] = "QuarvelForm";
constexpr char kPictureBoxClass[] = "QuarvelPictureBox";

// Menu commands are numbered apart from the controls' ids.
constexpr int kMenuIdBase = 10000;
constexpr int kIconSize = 32;
constexpr UINT_PTR kTextBoxSubclassId = 1;

struct NamedIcon {
    const char* name;
    int id;
};

// The pictures that the designs name, as icon resources of the program file.
constexpr NamedIcon kResourceIcons[] = {
    {"DESK", IDI_DESK},         {"NOTEPAD", IDI_NOTEPAD}, {"WORDPAD", IDI_WORDPAD},
    {"PAINT", IDI_PAINT},       {"CALC", IDI_CALC},       {"DEFRAG", IDI_DEFRAG},
    {"SCANDISK", IDI_SCANDISK}, {"UNLOAD", IDI_UNLOAD},
};

// The comparison is exact, case included: "DESK" is found, "Desk" gives 0. Callers take 0 as "no
// such icon".
int ResourceId(const std::string& name) {
    for (const auto& icon : kResourceIcons)
        if (name == icon.name) return icon.id;
    return 0;
}

// A control's window id: its kind's base plus the number in its name, so that
// another program finds "Picture12" as 1012 and "Label2" as 3002.
int ControlIdBase(ui::ControlKind kind) {
    switch (kind) {
        case ui::ControlKind::PictureBox: return 1000;
        case ui::ControlKind::CommandButton: return 2000;
        case ui::ControlKind::Label: return 3000;
        case ui::ControlKind::TextBox: return 4000;
        case ui::ControlKind::CheckBox: return 5000;
        case ui::ControlKind::OptionButton: return 6000;
        case ui::ControlKind::Line: return 0;
    }
    return 0;
}

// Colours are &H00BBGGRR& as designed, which is a COLORREF already; a value
// with the high bit set names a system colour by its index.
COLORREF ToColorRef(ui::Color c) {
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFFu));
    return static_cast<COLORREF>(c & 0x00FFFFFFu);
}

std::string WindowText(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// Reads the thread's last error itself, so call it straight after the failed call, before another
// system call can overwrite the code.
std::runtime_error SystemError(const char* call) {
    return std::runtime_error(std::string(call) + " failed with error " + std::to_string(GetLastError()) + ".");
}

// The box has no owner window, and it runs its own message loop until it is dismissed, so window
// procedures can be entered again while it is up.
void ShowFault(const char* what) {
    MessageBoxA(nullptr, what, kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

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

// Handlers run from a copy: one may replace or drop the handler it runs from.
void Run(const std::function<void()>& handler) {
    if (!handler) return;
    std::function<void()> run = handler;
    run();
}

struct FrameStyle {
    DWORD style, exStyle;
};

FrameStyle FrameOf(const ui::Form& form) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
    if (form.minButton) style |= WS_MINIMIZEBOX;
    if (form.maxButton) style |= WS_MAXIMIZEBOX;
    DWORD exStyle = form.border == ui::BorderStyle::FixedDialog ? WS_EX_DLGMODALFRAME : 0;
    return {style, exStyle};
}

bool HasMenuBar(const ui::Form& form) {
    return std::any_of(form.menus().begin(), form.menus().end(), [](const auto& m) { return m->visible; });
}

void AppendItems(HMENU into, const ui::Menu& menu);

MenuHandle BuildPopup(const ui::Menu& menu) {
    MenuHandle popup(CreatePopupMenu());
    if (!popup) throw SystemError("CreatePopupMenu");
    AppendItems(popup.get(), menu);
    return popup;
}

void AppendEntry(HMENU into, const ui::Menu& entry) {
    if (entry.separator()) {
        AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
    } else if (!entry.items().empty()) {
        MenuHandle sub = BuildPopup(entry);
        if (AppendMenuA(into, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub.get()), entry.caption().c_str()))
            sub.release();  // the parent menu owns it now
    } else {
        AppendMenuA(into, MF_STRING, static_cast<UINT_PTR>(kMenuIdBase + entry.id()), entry.caption().c_str());
    }
}

void AppendItems(HMENU into, const ui::Menu& menu) {
    for (const auto& item : menu.items())
        if (item->visible) AppendEntry(into, *item);
}

MenuHandle BuildMenuBar(const ui::Form& form) {
    if (!HasMenuBar(form)) return {};
    MenuHandle bar(CreateMenu());
    if (!bar) throw SystemError("CreateMenu");
    for (const auto& menu : form.menus())
        if (menu->visible) AppendEntry(bar.get(), *menu);
    return bar;
}

RECT OuterRect(HWND hwnd) {
    RECT r{};
    if (IsIconic(hwnd)) {
        // A minimised window's own rectangle is its icon; its size is the normal one.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(hwnd, &placement)) return placement.rcNormalPosition;
    }
    GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace

ScreenDpi ReadScreenDpi() {
    WindowDc screen(nullptr);
    ScreenDpi dpi;
    if (screen.get()) {
        dpi.x = GetDeviceCaps(screen.get(), LOGPIXELSX);
        dpi.y = GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    // Also covers the case where there was no screen DC: a zero or negative resolution would spoil
    // every conversion between twips and pixels.
    if (dpi.x <= 0) dpi.x = 96;
    if (dpi.y <= 0) dpi.y = 96;
    return dpi;
}

// ---------------------------------------------------------------------------
// One control's window and what it draws with.

class Renderer::ControlWindow {
public:
    ControlWindow(FormWindow& owner, ui::Control& control) : owner(owner), control(control) {}

    HBRUSH backBrush();
    // Loads what the current picture needs; a shell icon becomes the box's
    // persistent image, drawn once over the background.
    void loadPicture();
    HICON pictureIcon() const { return fileIcon_ ? fileIcon_.get() : resourceIcon_; }
    void drawPicture(HDC dc, int x, int y, bool disabled) const;
    bool ownerDrawn() const {
        return control.kind() == ui::ControlKind::CommandButton && control.graphical;
    }

    LRESULT pictureBoxMessage(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT textBoxMessage(UINT msg, WPARAM wp, LPARAM lp);

    FormWindow& owner;
    ui::Control& control;
    HWND hwnd = nullptr;
    // Set while the program itself changes a text box, so that the change
    // is not reported back as typing.
    bool settingText = false;

private:
    void paintPictureBox(HDC dc);
    void buildImage(const ShellIcon& icon);

    BrushHandle brush_;
    COLORREF brushColor_ = 0;
    HICON resourceIcon_ = nullptr;  // owned by the renderer's cache
    IconHandle fileIcon_;
    BitmapHandle image_;
    // The second press of a double click: its release is no second Click.
    bool doubleClickPress_ = false;
};

// ---------------------------------------------------------------------------
// One form's top-level window.

class Renderer::FormWindow {
public:
    FormWindow(Renderer& renderer, ui::Form& form) : renderer(renderer), form(form) {}

    void build();
    LRESULT message(UINT msg, WPARAM wp, LPARAM lp);

    void applyVisible();
    void applyWindowState();
    void applyPosition();
    void applyIcon();
    void updateTool(ControlWindow& c);
    HMENU popupFor(const ui::Menu& menu) const;
    ControlWindow* controlOf(const ui::Control& control) const;
    ControlWindow* controlAt(HWND child) const;

    Renderer& renderer;
    ui::Form& form;
    HWND hwnd = nullptr;
    HWND tooltip = nullptr;
    // False until the window is complete: the sizes and moves of its own
    // creation are no events of the form.
    bool ready = false;

private:
    void fitClientArea();
    void createTooltip();
    void createControls();
    void createControl(ui::Control& c, int id);
    void addTool(ControlWindow& c);
    HBRUSH backBrush();
    void paint(HDC dc);
    void onSize(WPARAM kind);
    void onMove();
    void onCommand(WPARAM wp, LPARAM lp);
    LRESULT onControlColor(UINT msg, WPARAM wp, LPARAM lp);
    void drawButton(ControlWindow& c, const DRAWITEMSTRUCT& item);

    BrushHandle brush_;
    COLORREF brushColor_ = 0;
    IconHandle bigIcon_, smallIcon_;
    std::vector<std::pair<const ui::Menu*, MenuHandle>> popups_;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    std::unordered_map<HWND, ControlWindow*> byWindow_;
    std::unordered_map<const ui::Control*, ControlWindow*> byControl_;
};

// ---------------------------------------------------------------------------
// ControlWindow

HBRUSH Renderer::ControlWindow::backBrush() {
    COLORREF color = ToColorRef(control.backColor);
    if (!brush_ || color != brushColor_) {
        brush_.reset(CreateSolidBrush(color));
        brushColor_ = color;
    }
    return brush_ ? brush_.get() : GetSysColorBrush(COLOR_BTNFACE);
}

void Renderer::ControlWindow::loadPicture() {
    const ui::Picture& picture = control.picture();
    resourceIcon_ = nullptr;
    fileIcon_.reset();
    image_.reset();
    switch (picture.kind) {
        case ui::Picture::Kind::Resource:
            resourceIcon_ = owner.renderer.resourceIcon(picture.source);
            break;
        case ui::Picture::Kind::IconFile:
            // Resolved against the current directory now, as the caller expects.
            fileIcon_.reset(static_cast<HICON>(
                LoadImageA(nullptr, picture.source.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE)));
            break;
        case ui::Picture::Kind::ShellIcon:
            if (control.kind() == ui::ControlKind::PictureBox) buildImage(picture.shell);
            break;
        case ui::Picture::Kind::None:
            break;
    }
}

void Renderer::ControlWindow::buildImage(const ShellIcon& icon) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int width = std::max<int>(client.right, 1), height = std::max<int>(client.bottom, 1);
    WindowDc screen(nullptr);
    BitmapHandle bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    MemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return;
    {
        Selection selected(memory.get(), bitmap.get());
        RECT all{0, 0, width, height};
        FillRect(memory.get(), &all, backBrush());
        if (icon.imageList != 0)
            ImageList_Draw(reinterpret_cast<HIMAGELIST>(icon.imageList), icon.index, memory.get(), 0, 0,
                           ILD_TRANSPARENT);
    }
    image_ = std::move(bitmap);
}

void Renderer::ControlWindow::drawPicture(HDC dc, int x, int y, bool disabled) const {
    const ui::Picture& picture = control.picture();
    if (picture.kind == ui::Picture::Kind::ShellIcon) {
        if (picture.shell.imageList != 0)
            ImageList_Draw(reinterpret_cast<HIMAGELIST>(picture.shell.imageList), picture.shell.index, dc, x, y,
                           ILD_TRANSPARENT);
        return;
    }
    HICON icon = pictureIcon();
    if (!icon) return;
    if (disabled)
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kIconSize, kIconSize,
                   DST_ICON | DSS_DISABLED);
    else
        DrawIconEx(dc, x, y, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

void Renderer::ControlWindow::paintPictureBox(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, backBrush());
    if (control.picture().kind == ui::Picture::Kind::ShellIcon) {
        if (!image_) return;
        MemoryDc memory(CreateCompatibleDC(dc));
        if (!memory) return;
        Selection selected(memory.get(), image_.get());
        BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
        return;
    }
    drawPicture(dc, 0, 0, false);
}

LRESULT Renderer::ControlWindow::pictureBoxMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole box
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paintPictureBox(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            paintPictureBox(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            doubleClickPress_ = msg == WM_LBUTTONDBLCLK;
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            bool secondOfDouble = doubleClickPress_;
            doubleClickPress_ = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            RECT client{};
            GetClientRect(hwnd, &client);
            // A release without a press counts too: what matters is where it lands.
            if (!secondOfDouble && PtInRect(&client, at)) Run(control.onClick);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

LRESULT Renderer::ControlWindow::textBoxMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CHAR) {
        char typed = static_cast<char>(wp);
        if (auto* box = dynamic_cast<ui::TextBox*>(&control); box && box->onKeyPress) {
            std::function<void(char)> handler = box->onKeyPress;
            handler(typed);
            if (!IsWindow(hwnd)) return 0;  // the handler closed the form
        }
        // A one-line box has no use for Enter but a beep.
        if (typed == '\r') return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// FormWindow

void Renderer::FormWindow::build() {
    FrameStyle frame = FrameOf(form);
    MenuHandle bar = BuildMenuBar(form);
    SIZE outer = renderer.designedOuterSize(form);
    hwnd = CreateWindowExA(frame.exStyle, kFormClass, form.caption().c_str(), frame.style, CW_USEDEFAULT,
                           CW_USEDEFAULT, outer.cx, outer.cy, nullptr, bar.get(), renderer.instance_, this);
    if (!hwnd) throw SystemError("CreateWindowEx");
    bar.release();  // the window owns its menu bar

    fitClientArea();
    for (const auto& menu : form.menus())
        if (!menu->visible) popups_.emplace_back(menu.get(), BuildPopup(*menu));
    createTooltip();
    createControls();
    applyIcon();
    ready = true;

    // The system chose the first place; the form learns where it is.
    RECT r = OuterRect(hwnd);
    form.hostMoved(renderer.toTwipsX(r.left), renderer.toTwipsY(r.top));
}

void Renderer::FormWindow::fitClientArea() {
    // The design gives the client area; a menu bar that wraps, or a frame
    // the system draws wider than it says, must not eat into it.
    RECT client{}, outer{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    int dx = renderer.toPixelsX(form.clientWidth()) - client.right;
    int dy = renderer.toPixelsY(form.clientHeight()) - client.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Renderer::FormWindow::createTooltip() {
    tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                              renderer.instance_, nullptr);
    if (!tooltip) throw SystemError("CreateWindowEx for the tooltips");
}

void Renderer::FormWindow::createControls() {
    for (ui::Control* c : form.controls()) {
        int base = ControlIdBase(c->kind());
        if (base != 0) createControl(*c, base + c->number());
    }
}

void Renderer::FormWindow::createControl(ui::Control& c, int id) {
    auto window = std::make_unique<ControlWindow>(*this, c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (c.visible()) style |= WS_VISIBLE;
    if (!c.enabled()) style |= WS_DISABLED;
    DWORD exStyle = 0;
    const char* windowClass = "BUTTON";
    std::string text = c.caption();
    switch (c.kind()) {
        case ui::ControlKind::PictureBox:
            windowClass = kPictureBoxClass;
            style |= WS_BORDER;
            text.clear();
            break;
        case ui::ControlKind::Label:
            windowClass = "STATIC";
            // SS_NOTIFY: a label has a Click, and its tooltip needs the mouse.
            style |= SS_NOTIFY | (c.align == ui::Align::Center  ? SS_CENTER
                                  : c.align == ui::Align::Right ? SS_RIGHT
                                                                : SS_LEFT);
            break;
        case ui::ControlKind::CommandButton:
            style |= WS_TABSTOP | (c.graphical ? BS_OWNERDRAW : BS_PUSHBUTTON);
            break;
        case ui::ControlKind::TextBox:
            windowClass = "EDIT";
            exStyle = WS_EX_CLIENTEDGE;
            style |= WS_TABSTOP | ES_AUTOHSCROLL | (c.align == ui::Align::Center  ? ES_CENTER
                                                    : c.align == ui::Align::Right ? ES_RIGHT
                                                                                  : ES_LEFT);
            if (auto* box = dynamic_cast<ui::TextBox*>(&c)) text = box->text();
            break;
        case ui::ControlKind::CheckBox:
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            break;
        case ui::ControlKind::OptionButton:
            style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
            break;
        case ui::ControlKind::Line:
            return;
    }

    const ui::Rect& place = c.place();
    HWND child = CreateWindowExA(exStyle, windowClass, text.c_str(), style, renderer.toPixelsX(place.left),
                                 renderer.toPixelsY(place.top), renderer.toPixelsX(place.width),
                                 renderer.toPixelsY(place.height), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), renderer.instance_,
                                 window.get());
    if (!child) throw SystemError("CreateWindowEx for a control");
    window->hwnd = child;
    ControlWindow* added = window.get();
    controls_.push_back(std::move(window));
    byWindow_[child] = added;
    byControl_[&c] = added;

    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(renderer.font(c.font)), FALSE);
    if (c.kind() == ui::ControlKind::TextBox &&
        !SetWindowSubclass(child, TextBoxProc, kTextBoxSubclassId, reinterpret_cast<DWORD_PTR>(added)))
        throw SystemError("SetWindowSubclass");
    added->loadPicture();
    addTool(*added);
}

namespace {
TOOLINFOA ToolFor(HWND form, HWND child, const std::string& text) {
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    tool.lpszText = const_cast<char*>(text.c_str());
    return tool;
}
}  // namespace

void Renderer::FormWindow::addTool(ControlWindow& c) {
    // Every control gets its tool, even with no text yet, so that setting a
    // tooltip later is only an update.
    TOOLINFOA tool = ToolFor(hwnd, c.hwnd, c.control.tooltip());
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Renderer::FormWindow::updateTool(ControlWindow& c) {
    TOOLINFOA tool = ToolFor(hwnd, c.hwnd, c.control.tooltip());
    SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

HMENU Renderer::FormWindow::popupFor(const ui::Menu& menu) const {
    for (const auto& [m, handle] : popups_)
        if (m == &menu) return handle.get();
    return nullptr;
}

Renderer::ControlWindow* Renderer::FormWindow::controlOf(const ui::Control& control) const {
    auto it = byControl_.find(&control);
    return it == byControl_.end() ? nullptr : it->second;
}

Renderer::ControlWindow* Renderer::FormWindow::controlAt(HWND child) const {
    auto it = byWindow_.find(child);
    return it == byWindow_.end() ? nullptr : it->second;
}

void Renderer::FormWindow::applyVisible() {
    if (!form.visible()) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    // A hidden window takes the form's state only now; see applyWindowState.
    switch (form.windowState()) {
        case ui::WindowState::Minimized:
            ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
            break;
        case ui::WindowState::Maximized:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            UpdateWindow(hwnd);
            break;
        case ui::WindowState::Normal:
            ShowWindow(hwnd, SW_SHOWNORMAL);
            UpdateWindow(hwnd);
            break;
    }
}

void Renderer::FormWindow::applyWindowState() {
    // Every way of changing a window's state shows it (SetWindowPlacement
    // included), so a hidden window is left as it is: showing it applies the
    // form's state then.
    if (!IsWindowVisible(hwnd)) return;
    switch (form.windowState()) {
        case ui::WindowState::Minimized:
            if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case ui::WindowState::Maximized:
            if (!IsZoomed(hwnd)) ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case ui::WindowState::Normal:
            if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
            break;
    }
}

void Renderer::FormWindow::applyPosition() {
    int x = renderer.toPixelsX(form.left()), y = renderer.toPixelsY(form.top());
    if (IsIconic(hwnd)) {
        // Moving the icon would be lost; the place to restore to is what moves.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(hwnd, &placement)) return;
        OffsetRect(&placement.rcNormalPosition, x - placement.rcNormalPosition.left,
                   y - placement.rcNormalPosition.top);
        placement.flags = 0;
        placement.showCmd = IsWindowVisible(hwnd) ? SW_SHOWMINNOACTIVE : SW_HIDE;
        SetWindowPlacement(hwnd, &placement);
        return;
    }
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Renderer::FormWindow::applyIcon() {
    const ui::Picture& picture = form.icon();
    int bigX = GetSystemMetrics(SM_CXICON), bigY = GetSystemMetrics(SM_CYICON);
    int smallX = GetSystemMetrics(SM_CXSMICON), smallY = GetSystemMetrics(SM_CYSMICON);
    IconHandle big, small;
    switch (picture.kind) {
        case ui::Picture::Kind::Resource:
            if (int id = ResourceId(picture.source)) {
                big.reset(static_cast<HICON>(
                    LoadImageA(renderer.instance_, MAKEINTRESOURCEA(id), IMAGE_ICON, bigX, bigY, 0)));
                small.reset(static_cast<HICON>(
                    LoadImageA(renderer.instance_, MAKEINTRESOURCEA(id), IMAGE_ICON, smallX, smallY, 0)));
            }
            break;
        case ui::Picture::Kind::IconFile:
            big.reset(static_cast<HICON>(
                LoadImageA(nullptr, picture.source.c_str(), IMAGE_ICON, bigX, bigY, LR_LOADFROMFILE)));
            small.reset(static_cast<HICON>(
                LoadImageA(nullptr, picture.source.c_str(), IMAGE_ICON, smallX, smallY, LR_LOADFROMFILE)));
            break;
        case ui::Picture::Kind::None:
            // Back to the class icon.
            SendMessageA(hwnd, WM_SETICON, ICON_BIG, 0);
            SendMessageA(hwnd, WM_SETICON, ICON_SMALL, 0);
            bigIcon_.reset();
            smallIcon_.reset();
            return;
        case ui::Picture::Kind::ShellIcon:
            return;
    }
    // An icon that fails to load leaves the window's icon as it was. The old
    // handle is freed only once the window has let go of it.
    if (big) {
        SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
        bigIcon_ = std::move(big);
    }
    if (small) {
        SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
        smallIcon_ = std::move(small);
    }
}

HBRUSH Renderer::FormWindow::backBrush() {
    COLORREF color = ToColorRef(form.backColor);
    if (!brush_ || color != brushColor_) {
        brush_.reset(CreateSolidBrush(color));
        brushColor_ = color;
    }
    return brush_ ? brush_.get() : GetSysColorBrush(COLOR_BTNFACE);
}

void Renderer::FormWindow::paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, backBrush());
    for (const ui::Line& line : form.lines()) {
        COLORREF color = ToColorRef(line.color);
        PenHandle pen(CreatePen(PS_SOLID, std::max(line.width, 1), color));
        if (!pen) continue;
        Selection selected(dc, pen.get());
        int x2 = renderer.toPixelsX(line.x2), y2 = renderer.toPixelsY(line.y2);
        MoveToEx(dc, renderer.toPixelsX(line.x1), renderer.toPixelsY(line.y1), nullptr);
        LineTo(dc, x2, y2);
        // LineTo stops one pixel short; a designed line includes its end.
        if (line.width <= 1) SetPixelV(dc, x2, y2, color);
    }
}

void Renderer::FormWindow::onSize(WPARAM kind) {
    if (!ready) return;
    switch (kind) {
        case SIZE_MINIMIZED: form.hostResized(ui::WindowState::Minimized); break;
        case SIZE_MAXIMIZED: form.hostResized(ui::WindowState::Maximized); break;
        case SIZE_RESTORED: form.hostResized(ui::WindowState::Normal); break;
        default: break;
    }
}

void Renderer::FormWindow::onMove() {
    // A minimised window sits at the system's icon place, which is no place
    // of the form's.
    if (!ready || IsIconic(hwnd)) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    form.hostMoved(renderer.toTwipsX(r.left), renderer.toTwipsY(r.top));
}

void Renderer::FormWindow::onCommand(WPARAM wp, LPARAM lp) {
    HWND child = reinterpret_cast<HWND>(lp);
    int code = HIWORD(wp);
    if (!child) {
        if (code != 0) return;  // accelerators: the desk has none
        if (ui::Menu* menu = form.findMenu(static_cast<int>(LOWORD(wp)) - kMenuIdBase)) Run(menu->onClick);
        return;
    }
    ControlWindow* c = controlAt(child);
    if (!c) return;
    switch (c->control.kind()) {
        case ui::ControlKind::TextBox:
            if (code == EN_CHANGE && !c->settingText)
                if (auto* box = dynamic_cast<ui::TextBox*>(&c->control)) box->userTyped(WindowText(child));
            break;
        case ui::ControlKind::CommandButton:
            // An owner-drawn button reports the second click of a double click
            // as a double click; it is a click like any other.
            if (code == BN_CLICKED || (code == BN_DOUBLECLICKED && c->ownerDrawn())) Run(c->control.onClick);
            break;
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::OptionButton:
            if (code == BN_CLICKED) Run(c->control.onClick);
            break;
        case ui::ControlKind::Label:
            if (code == STN_CLICKED) Run(c->control.onClick);
            break;
        default:
            break;
    }
}

LRESULT Renderer::FormWindow::onControlColor(UINT msg, WPARAM wp, LPARAM lp) {
    ControlWindow* c = controlAt(reinterpret_cast<HWND>(lp));
    if (!c) return DefWindowProcA(hwnd, msg, wp, lp);
    HDC dc = reinterpret_cast<HDC>(wp);
    SetTextColor(dc, ToColorRef(c->control.foreColor));
    SetBkColor(dc, ToColorRef(c->control.backColor));
    return reinterpret_cast<LRESULT>(c->backBrush());
}

void Renderer::FormWindow::drawButton(ControlWindow& c, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool pressed = item.itemState & ODS_SELECTED;
    bool disabled = item.itemState & ODS_DISABLED;
    FillRect(dc, &r, c.backBrush());
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    // A pressed button's face moves down and right by a pixel.
    int shift = pressed ? 1 : 0;
    OffsetRect(&r, shift, shift);

    Selection font(dc, renderer.font(c.control.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColorRef(c.control.foreColor));
    std::string caption = c.control.caption();
    bool hasPicture = c.pictureIcon() != nullptr ||
                      (c.control.picture().kind == ui::Picture::Kind::ShellIcon &&
                       c.control.picture().shell.imageList != 0);
    if (hasPicture) {
        int x = (r.left + r.right - kIconSize) / 2;
        int y = r.top;
        c.drawPicture(dc, x, y, disabled);
        RECT text = r;
        text.top = y + kIconSize;
        DrawTextA(dc, caption.c_str(), -1, &text, DT_CENTER | DT_TOP | DT_WORDBREAK);
    } else {
        DrawTextA(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT Renderer::FormWindow::message(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole client area
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_SIZE:
            onSize(wp);
            return 0;
        case WM_MOVE:
            onMove();
            return 0;
        case WM_CLOSE:
            // The form decides; unloading it destroys the window.
            form.hostClosed();
            return 0;
        case WM_ENDSESSION:
            // Windows is logging off or shutting down: the same end as the close box.
            if (wp) form.hostClosed();
            return 0;
        case WM_COMMAND:
            onCommand(wp, lp);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return onControlColor(msg, wp, lp);
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            ControlWindow* c = item.CtlType == ODT_BUTTON ? controlAt(item.hwndItem) : nullptr;
            if (!c) break;
            drawButton(*c, item);
            return TRUE;
        }
        case WM_DESTROY:
            if (&form == renderer.mainForm_) PostQuitMessage(0);
            return 0;
        case WM_SHOWWINDOW:
            // Shown or hidden by a direct call, not by an owner being minimised.
            if (lp == 0) form.hostShown(wp != FALSE);
            break;
        case kTrayCallbackMessage:
            form.TrayNotify(LOWORD(lp));
            return 0;
        default:
            if (msg == renderer.taskbarCreated_ && msg != 0) {
                form.TaskbarCreated();
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Window procedures: find the object, then let it handle the message.

Renderer::Dispatch::~Dispatch() {
    if (--r_.depth_ == 0 && !r_.unloaded_.empty()) {
        auto freed = std::move(r_.unloaded_);
        r_.unloaded_.clear();
    }
}

LRESULT CALLBACK Renderer::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* window = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        window->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        window->hwnd = nullptr;
        window->tooltip = nullptr;
        window->ready = false;
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    if (window->renderer.closing_) return DefWindowProcA(hwnd, msg, wp, lp);
    Dispatch dispatch(window->renderer);
    return Guarded([&] { return window->message(msg, wp, lp); });
}

LRESULT CALLBACK Renderer::PictureBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* window = static_cast<ControlWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        window->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    Renderer& renderer = window->owner.renderer;
    if (renderer.closing_) return DefWindowProcA(hwnd, msg, wp, lp);
    Dispatch dispatch(renderer);
    return Guarded([&] { return window->pictureBoxMessage(msg, wp, lp); });
}

LRESULT CALLBACK Renderer::TextBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, TextBoxProc, kTextBoxSubclassId);
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    auto* window = reinterpret_cast<ControlWindow*>(data);
    Renderer& renderer = window->owner.renderer;
    if (renderer.closing_) return DefSubclassProc(hwnd, msg, wp, lp);
    Dispatch dispatch(renderer);
    return Guarded([&] { return window->textBoxMessage(msg, wp, lp); });
}

// ---------------------------------------------------------------------------
// Renderer

Renderer::Renderer()
    : instance_(GetModuleHandleA(nullptr)), dpi_(ReadScreenDpi()),
      taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {}

Renderer::~Renderer() {
    // The forms may be gone already: their windows must not call into them.
    closing_ = true;
    // DestroyWindow sends its messages before it returns, while handle() already passes everything
    // to the default procedure because closing_ is set. The window objects themselves are freed
    // afterwards, with windows_.
    for (auto& [form, window] : windows_)
        if (window->hwnd) DestroyWindow(window->hwnd);
}

void Renderer::registerClasses() {
    if (classesRegistered_) return;
    auto registerClass = [](const WNDCLASSEXA& wc) {
        if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw SystemError("RegisterClassEx");
    };

    WNDCLASSEXA form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = instance_;
    form.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_DESK));
    form.hIconSm = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(IDI_DESK), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                 LR_SHARED));
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    form.lpszClassName = kFormClass;
    registerClass(form);

    WNDCLASSEXA box{};
    box.cbSize = sizeof box;
    // Double clicks are told apart so that one does not count as two clicks.
    box.style = CS_DBLCLKS;
    box.lpfnWndProc = PictureBoxProc;
    box.hInstance = instance_;
    box.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    box.lpszClassName = kPictureBoxClass;
    registerClass(box);

    classesRegistered_ = true;
}

Renderer::FormWindow* Renderer::find(const ui::Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.get();
}

// For a form whose object exists but whose window does not yet, this gives nullptr as well, so
// callers may treat the control as not shown.
Renderer::ControlWindow* Renderer::find(const ui::Control& control) const {
    FormWindow* window = find(control.form());
    return window && window->hwnd ? window->controlOf(control) : nullptr;
}

// AdjustWindowRectEx grows the rectangle outwards from the client area, so left and top usually
// turn negative and the size must be taken as a difference: a client width of 200 with 4 pixels of
// frame on each side gives -4 to 204, hence 208. It allows for a menu bar of one line only.
SIZE Renderer::designedOuterSize(const ui::Form& form) const {
    FrameStyle frame = FrameOf(form);
    RECT r{0, 0, toPixelsX(form.clientWidth()), toPixelsY(form.clientHeight())};
    AdjustWindowRectEx(&r, frame.style, HasMenuBar(form), frame.exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

HWND Renderer::windowOf(const ui::Form& form) const {
    FormWindow* window = find(form);
    return window ? window->hwnd : nullptr;
}

HFONT Renderer::font(const ui::Font& f) {
    auto key = std::make_tuple(f.name, std::lround(f.size * 100), f.bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    LOGFONTA lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(f.size * dpi_.y / 72.0));
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
    FontHandle made(CreateFontIndirectA(&lf));
    if (!made) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return fonts_.emplace(key, std::move(made)).first->second.get();
}

HICON Renderer::resourceIcon(const std::string& name) {
    auto it = icons_.find(name);
    if (it != icons_.end()) return it->second.get();
    int id = ResourceId(name);
    if (id == 0) return nullptr;
    IconHandle icon(
        static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(id), IMAGE_ICON, kIconSize, kIconSize, 0)));
    if (!icon) return nullptr;
    return icons_.emplace(name, std::move(icon)).first->second.get();
}

void Renderer::create(ui::Form& form) {
    if (find(form)) return;
    registerClasses();
    auto owned = std::make_unique<FormWindow>(*this, form);
    FormWindow& window = *owned;
    // The entry goes in before build(), so that a lookup of this form made during the building
    // finds it. The reference stays good because only the pointer moves, not the object.
    windows_.emplace(&form, std::move(owned));
    try {
        window.build();
    } catch (...) {
        // The window goes first, while its object is still alive to receive the last messages;
        // then the entry is erased, so a later create can start afresh.
        if (window.hwnd) DestroyWindow(window.hwnd);
        windows_.erase(&form);
        throw;
    }
}

// The entry leaves windows_ before the window is destroyed, so calls about this form made by
// handlers on the way find nothing and do nothing. The local pointer keeps the object alive
// through DestroyWindow; outside any Dispatch it is freed on return.
void Renderer::destroy(ui::Form& form) {
    auto it = windows_.find(&form);
    if (it == windows_.end()) return;
    std::unique_ptr<FormWindow> window = std::move(it->second);
    windows_.erase(it);
    window->ready = false;
    // The tooltips, the children and the menu bar go with the window; the
    // pop-up menus and GDI objects go with the window object.
    if (window->hwnd) DestroyWindow(window->hwnd);
    // A handler of this form may still be running below us.
    if (depth_ > 0) unloaded_.push_back(std::move(window));
}

void Renderer::formChanged(ui::Form& form, ui::FormProp what) {
    FormWindow* window = find(form);
    if (!window || !window->hwnd) return;
    switch (what) {
        case ui::FormProp::Caption:
            SetWindowTextA(window->hwnd, form.caption().c_str());
            break;
        case ui::FormProp::Icon:
            window->applyIcon();
            break;
        case ui::FormProp::Visible:
            window->applyVisible();
            break;
        case ui::FormProp::WindowState:
            window->applyWindowState();
            break;
        case ui::FormProp::Position:
            window->applyPosition();
            break;
        case ui::FormProp::Lines:
            InvalidateRect(window->hwnd, nullptr, TRUE);
            break;
    }
}

void Renderer::controlChanged(ui::Control& control, ui::Prop what) {
    ControlWindow* c = find(control);
    if (!c || !c->hwnd) return;
    switch (what) {
        case ui::Prop::Caption:
            if (control.kind() == ui::ControlKind::PictureBox || control.kind() == ui::ControlKind::TextBox) break;
            SetWindowTextA(c->hwnd, control.caption().c_str());
            if (c->ownerDrawn()) InvalidateRect(c->hwnd, nullptr, TRUE);
            break;
        case ui::Prop::Tooltip:
            c->owner.updateTool(*c);
            break;
        case ui::Prop::Enabled:
            EnableWindow(c->hwnd, control.enabled());
            break;
        case ui::Prop::Visible:
            ShowWindow(c->hwnd, control.visible() ? SW_SHOWNA : SW_HIDE);
            break;
        case ui::Prop::Picture:
            c->loadPicture();
            InvalidateRect(c->hwnd, nullptr, TRUE);
            break;
        case ui::Prop::Text:
            if (auto* box = dynamic_cast<ui::TextBox*>(&control)) {
                c->settingText = true;
                SetWindowTextA(c->hwnd, box->text().c_str());
                c->settingText = false;
            }
            break;
        case ui::Prop::Value:
            break;
    }
}

void Renderer::refresh(ui::Control& control) {
    if (ControlWindow* c = find(control))
        RedrawWindow(c->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Renderer::bringToFront(ui::Form& form) {
    HWND hwnd = windowOf(form);
    if (!hwnd || !IsWindowVisible(hwnd)) return;
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
}

int Renderer::outerWidth(const ui::Form& form) {
    if (HWND hwnd = windowOf(form)) {
        RECT r = OuterRect(hwnd);
        return toTwipsX(r.right - r.left);
    }
    return toTwipsX(designedOuterSize(form).cx);
}

int Renderer::outerHeight(const ui::Form& form) {
    if (HWND hwnd = windowOf(form)) {
        RECT r = OuterRect(hwnd);
        return toTwipsY(r.bottom - r.top);
    }
    return toTwipsY(designedOuterSize(form).cy);
}

void Renderer::popupMenu(ui::Form& form, ui::Menu& menu) {
    FormWindow* window = find(form);
    if (!window || !window->hwnd) return;
    // The menu loop handles messages: a form unloaded meanwhile stays in
    // memory until this call is done with its menu.
    Dispatch dispatch(*this);
    // Kept apart from the window object, as the calls around the menu need just the handle.
    HWND owner = window->hwnd;
    MenuHandle temporary;
    // A menu the form's window already holds is borrowed. Otherwise one is built, and `temporary`
    // owns it, so it must outlive TrackPopupMenu.
    HMENU popup = window->popupFor(menu);
    if (!popup) {
        temporary = BuildPopup(menu);
        popup = temporary.get();
    }
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(owner);
    // With TPM_RETURNCMD the chosen id comes back as the result and no WM_COMMAND is sent; 0 means
    // that nothing was chosen or the menu could not be shown.
    int chosen = static_cast<int>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    // Gives the owner a message to process after the menu, which Windows needs for a menu opened
    // from the notification area to close properly the next time.
    PostMessageA(owner, WM_NULL, 0, 0);
    // Ids carry the menu base, so 10003 looks up entry 3. The handler runs while the Dispatch is
    // still in place, so it may unload the form.
    if (chosen > 0)
        if (ui::Menu* entry = form.findMenu(chosen - kMenuIdBase)) Run(entry->onClick);
}

}  // namespace quarvel::win32
