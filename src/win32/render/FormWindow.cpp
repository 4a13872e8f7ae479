// A form's windows at work: focus, showing, place, painting, and the messages made the form's events.

#include "win32/render/RendererWindows.h"

#include <commctrl.h>

#include <algorithm>

#include "desk/Tray.h"
#include "ui/Scaling.h"

namespace quarvel::win32 {

using namespace detail;

namespace {

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string WindowText(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// The tool that follows the keyboard's focus: not a window, so an id no
// window handle can have.
constexpr UINT_PTR kFocusToolId = 1;

}  // namespace

namespace detail {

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

}  // namespace detail

void Renderer::FormWindow::focusInitial() {
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) return;
    focusCues_ = renderer.lastInputWasKeyboard();
    SendMessageA(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(focusCues_ ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS), 0);
    ui::Control* wanted = form.InitialFocus();
    if (ControlWindow* c = wanted ? controlOf(*wanted) : nullptr) c->takeFocus();
}

void Renderer::FormWindow::backgroundChanged() {
    for (const auto& group : groups_) group->redrawAll();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Renderer::FormWindow::keyboardUsed() {
    if (focusCues_) return;
    focusCues_ = true;
    HWND focus = GetFocus();
    if (ControlWindow* c = focus ? controlAt(focus) : nullptr) {
        c->invalidate();
        if (c->servesAsButton()) showFocusTip(*c);
    }
}

void Renderer::FormWindow::showFocusTip(ControlWindow& c) {
    std::wstring text = TooltipText(c.control);
    if (text.empty()) return hideFocusTip();
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = hwnd;
    tool.uId = kFocusToolId;
    tool.lpszText = text.data();
    if (!focusTipShown_) SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    else SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT r = c.screenRect();
    SendMessageA(tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(r.left, r.bottom + 2));
    SendMessageA(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    focusTipShown_ = true;
}

void Renderer::FormWindow::hideFocusTip() {
    if (!focusTipShown_) return;
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = kFocusToolId;
    SendMessageA(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    focusTipShown_ = false;
}

bool Renderer::FormWindow::onActivate(WPARAM wp) {
    if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        focusBeforeDeactivation_ = focus && IsChild(hwnd, focus) ? focus : nullptr;
        hideFocusTip();
        return false;
    }
    if (HIWORD(wp)) return false;  // activated while minimised
    HWND back = focusBeforeDeactivation_;
    if (back && IsWindow(back) && IsChild(hwnd, back) && IsWindowVisible(back) && IsWindowEnabled(back))
        SetFocus(back);
    else
        focusInitial();
    // A form with nothing to take the focus keeps it on its window.
    return GetFocus() != nullptr && IsChild(hwnd, GetFocus());
}

void Renderer::FormWindow::onNextControl(WPARAM wp, LPARAM lp) {
    // What the system's dialog navigation asks of a dialog's own window
    // procedure, which a form's window is not: the next Tab stop, or the
    // control it names.
    HWND to = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
    if (!to) return;
    SetFocus(to);
    // An arrow key within option buttons selects the one it moves to, as in
    // the system's dialogs.
    ControlWindow* c = lp ? controlAt(to) : nullptr;
    if (c && c->control.kind() == ui::ControlKind::OptionButton && !IsChecked(to)) SendMessageA(to, BM_CLICK, 0, 0);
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
    if (it != byWindow_.end()) return it->second;
    for (const auto& group : groups_)
        if (group->hwnd == child) return group->focused();
    return nullptr;
}

Renderer::ControlWindow* Renderer::FormWindow::controlIn(HWND child, POINT client) const {
    for (const auto& group : groups_)
        if (group->hwnd == child) return group->boxAt(client);
    return controlAt(child);
}

Renderer::ControlWindow* Renderer::FormWindow::controlAtScreen(POINT screen) const {
    HWND under = WindowFromPoint(screen);
    if (!under) return nullptr;
    ScreenToClient(under, &screen);
    return controlIn(under, screen);
}

void Renderer::FormWindow::applyVisible() {
    if (!form.visible()) {
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    // The controls' windows are made when the form is first shown, from what
    // the form holds by then: the desk spends its start in the tray, and its
    // hundred windows would only slow the start down.
    createControls();
    // A desk that starts into the tray sets drops up once its start is
    // over (see prepareControls), or when it first comes up.
    if (form.windowState() != ui::WindowState::Minimized) acceptDrops();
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
            showing_ = !IsWindowVisible(hwnd);
            ShowWindow(hwnd, SW_SHOWNORMAL);
            showing_ = false;
            // Painted whole at once, the controls with it: the user sees no
            // half-drawn window, and what the show drew is on the screen.
            RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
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
    if (form.windowState() != ui::WindowState::Minimized) acceptDrops();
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
    int bigX = MetricForDpi(SM_CXICON, dpi.x), bigY = MetricForDpi(SM_CYICON, dpi.y);
    int smallX = MetricForDpi(SM_CXSMICON, dpi.x), smallY = MetricForDpi(SM_CYSMICON, dpi.y);
    switch (picture.kind) {
        case ui::Picture::Kind::Resource:
        case ui::Picture::Kind::IconFile:
            break;
        case ui::Picture::Kind::None:
            // Back to the class icon.
            SendMessageA(hwnd, WM_SETICON, ICON_BIG, 0);
            SendMessageA(hwnd, WM_SETICON, ICON_SMALL, 0);
            return;
        case ui::Picture::Kind::ShellIcon:
            return;
    }
    // An icon that fails to load leaves the window's icon as it was.
    if (HICON big = renderer.icon(picture, bigX, bigY))
        SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = renderer.icon(picture, smallX, smallY))
        SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Renderer::FormWindow::paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, backBrush());
    for (const ui::Line& line : form.lines()) {
        COLORREF color = ToColorRef(line.color);
        int width = ui::LineWidthForDpi(line.width, dpi.y);
        PenHandle pen(CreatePen(PS_SOLID, width, color));
        if (!pen) continue;
        Selection selected(dc, pen.get());
        int x2 = toPixelsX(line.x2), y2 = toPixelsY(line.y2);
        MoveToEx(dc, toPixelsX(line.x1), toPixelsY(line.y1), nullptr);
        LineTo(dc, x2, y2);
        // LineTo stops one pixel short; a designed line includes its end.
        if (width <= 1) SetPixelV(dc, x2, y2, color);
    }
    // Shapes are outlines only: whatever lies under them shows through.
    Selection hollow(dc, GetStockObject(NULL_BRUSH));
    for (const ui::Shape& shape : form.shapes()) {
        PenHandle pen(CreatePen(PS_SOLID, ui::LineWidthForDpi(shape.borderWidth, dpi.y), ToColorRef(shape.borderColor)));
        if (!pen) continue;
        Selection selected(dc, pen.get());
        const ui::Rect& place = shape.place;
        int left = toPixelsX(place.left), top = toPixelsY(place.top);
        // At least a pixel each way, so that a designed rule never vanishes.
        int right = std::max(toPixelsX(place.left + place.width), left + 1);
        int bottom = std::max(toPixelsY(place.top + place.height), top + 1);
        Rectangle(dc, left, top, right, bottom);
    }
}

void Renderer::FormWindow::clearOtherOptions(const ControlWindow& selected) {
    // The system clears the group itself when a click checks a button; a
    // button checked any other way leaves that to us.
    for (const auto& other : controls_)
        if (other.get() != &selected && other->control.kind() == ui::ControlKind::OptionButton &&
            IsChecked(other->hwnd))
            SendMessageA(other->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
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
        // Esc, by way of the dialog navigation, in a form without a cancel button.
        if (LOWORD(wp) == IDCANCEL) return form.EscapeKey();
        if (LOWORD(wp) == IDOK) return;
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
            if (code != BN_CLICKED) break;
            if (auto* box = dynamic_cast<ui::CheckBox*>(&c->control)) box->userChecked(IsChecked(child) ? 1 : 0);
            Run(c->control.onClick);
            break;
        case ui::ControlKind::OptionButton:
            // A button that gets the focus reports BN_CLICKED too, checked or
            // not: only what the screen shows now counts, and a button still
            // clear has been neither selected nor clicked.
            if (code != BN_CLICKED || !IsChecked(child)) break;
            if (auto* option = dynamic_cast<ui::OptionButton*>(&c->control)) {
                clearOtherOptions(*c);
                option->userSelected();
            }
            Run(c->control.onClick);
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
    UINT state = item.itemState;
    bool focusMark = (state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT);
    RECT r = item.rcItem;
    HBITMAP face = (state & (ODS_SELECTED | ODS_DISABLED)) || focusMark ? nullptr : restingFace(c);
    MemoryDc memory(face ? CreateCompatibleDC(item.hDC) : nullptr);
    if (!memory) return drawButtonFace(c, item.hDC, r, state);
    Selection selected(memory.get(), face);
    BitBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), 0, 0, SRCCOPY);
}

HBITMAP Renderer::FormWindow::restingFace(ControlWindow& c) {
    // A button is nearly always shown at rest: not pressed, no focus mark.
    // That face is drawn once, and every paint of it is a copy.
    RECT client{};
    GetClientRect(c.hwnd, &client);
    SIZE size{client.right, client.bottom};
    if (HBITMAP kept = c.restingFace(size)) return kept;
    WindowDc screen(nullptr);
    BitmapHandle face(CreateCompatibleBitmap(screen.get(), std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)));
    MemoryDc memory(face ? CreateCompatibleDC(screen.get()) : nullptr);
    if (!memory) return nullptr;
    {
        Selection selected(memory.get(), face.get());
        drawButtonFace(c, memory.get(), client, 0);
    }
    return c.keepRestingFace(std::move(face), size);
}

void Renderer::FormWindow::drawButtonFace(ControlWindow& c, HDC dc, RECT r, UINT state) {
    bool pressed = state & ODS_SELECTED;
    bool disabled = state & ODS_DISABLED;
    FillRect(dc, &r, c.backBrush());
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    // A pressed button's face moves down and right by a pixel.
    int shift = pressed ? 1 : 0;
    OffsetRect(&r, shift, shift);

    Selection font(dc, this->font(c.control.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColorRef(c.control.foreColor));
    std::string caption = c.control.caption();
    bool hasPicture = c.pictureIcon() != nullptr ||
                      (c.control.picture().kind == ui::Picture::Kind::ShellIcon &&
                       c.control.picture().shell.imageList != 0);
    if (hasPicture) {
        int size = c.iconSize();
        int x = (r.left + r.right - size) / 2;
        int y = r.top;
        c.drawPicture(dc, x, y, disabled);
        RECT text = r;
        text.top = y + size;
        DrawTextA(dc, caption.c_str(), -1, &text, DT_CENTER | DT_TOP | DT_WORDBREAK);
    } else {
        DrawTextA(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        OffsetRect(&focus, -shift, -shift);
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT Renderer::FormWindow::drawWrappedCaption(ControlWindow& c, const NMCUSTOMDRAW& draw) {
    if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    std::string caption = c.control.caption();
    // Inside the frame, as the system lays out a caption.
    RECT label = draw.rc;
    InflateRect(&label, -4, -4);
    HDC dc = draw.hdc;
    Selection selected(dc, font(c.control.font));
    RECT measured = label;
    // A mnemonic shows its underline once the keyboard is used, as the system's own captions.
    LRESULT cues = SendMessageA(c.hwnd, WM_QUERYUISTATE, 0, 0);
    bool cuesHidden = cues & UISF_HIDEFOCUS;
    UINT flags = DT_CENTER | DT_WORDBREAK | (cues & UISF_HIDEACCEL ? DT_HIDEPREFIX : 0);
    DrawTextA(dc, caption.c_str(), -1, &measured, flags | DT_CALCRECT);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    if (measured.bottom - measured.top <= metrics.tmHeight) return CDRF_DODEFAULT;
    // Drawn across the whole width it was measured in, so that it breaks there.
    int height = measured.bottom - measured.top;
    RECT text = label;
    text.top = label.top + std::max(0L, (label.bottom - label.top - height) / 2);
    text.bottom = text.top + height;
    if (draw.uItemState & CDIS_SELECTED) OffsetRect(&text, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(draw.uItemState & CDIS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextA(dc, caption.c_str(), -1, &text, flags);
    if ((draw.uItemState & CDIS_FOCUS) && !cuesHidden) {
        RECT focus = draw.rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
    return CDRF_SKIPDEFAULT;
}

LRESULT Renderer::FormWindow::message(UINT msg, WPARAM wp, LPARAM lp) {
    if (std::optional<LRESULT> painted = PaintMessage(hwnd, msg, wp, [this](HDC dc, const RECT&) { paint(dc); }))
        return *painted;
    switch (msg) {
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
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lp);
            ControlWindow* c = header.code == NM_CUSTOMDRAW ? controlAt(header.hwndFrom) : nullptr;
            if (c && c->control.kind() == ui::ControlKind::CommandButton && !c->ownerDrawn())
                return drawWrappedCaption(*c, *reinterpret_cast<const NMCUSTOMDRAW*>(lp));
            break;
        }
        case WM_DPICHANGED:
            dpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
            return 0;
        case WM_DESTROY:
            if (&form == renderer.mainForm_) PostQuitMessage(0);
            return 0;
        case WM_DROPFILES:
            onDropFiles(reinterpret_cast<HDROP>(wp));
            return 0;
        case kFilesDroppedMessage:
            runQueuedDrops();
            return 0;
        case WM_SHOWWINDOW:
            // Shown or hidden by a direct call, not by an owner being minimised.
            if (lp == 0) form.hostShown(wp != FALSE);
            break;
        case kTrayCallbackMessage:
            // A click on the tray icon is the mouse's, whatever came before it.
            if (LOWORD(lp) != WM_MOUSEMOVE) renderer.noteInput(false);
            form.TrayNotify(LOWORD(lp));
            return 0;
        case WM_HOTKEY:
            renderer.noteInput(true);
            form.Hotkey();
            return 0;
        case WM_ACTIVATE:
            if (onActivate(wp)) return 0;
            break;
        case WM_NCACTIVATE:
            // A window coming up is activated before its frame is first
            // painted, which paints it whole in the active colours: the
            // frame drawn for the activation would be drawn over at once.
            if (showing_) return DefWindowProcA(hwnd, msg, wp, -1);
            break;
        case WM_NEXTDLGCTL:
            onNextControl(wp, lp);
            return 0;
        case WM_SYSCOLORCHANGE:
            backgroundChanged();
            for (const auto& c : controls_) c->faceChanged();
            break;
        default:
            if (msg == renderer.taskbarCreated_ && msg != 0) {
                form.TaskbarCreated();
                return 0;
            }
            if (msg == renderer.showDesk_ && msg != 0) {
                if (&form == renderer.mainForm_) form.AnotherStart();
                return 0;
            }
            break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The forms' window procedure: find the object, then let it handle the message.
LRESULT CALLBACK Renderer::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* window = ObjectOf<FormWindow>(hwnd, msg, lp);
    if (!window) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // Also when the renderer is closing: no drop may reach a window object that is gone.
        window->revokeDrops();
        window->hwnd = nullptr;
        window->tooltip = nullptr;
        window->ready = false;
        return Forget(hwnd, msg, wp, lp);
    }
    return window->renderer.handle(hwnd, msg, wp, lp, [&] { return window->message(msg, wp, lp); });
}

}  // namespace quarvel::win32
