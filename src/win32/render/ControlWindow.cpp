#include "win32/render/RendererWindows.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "ui/Scaling.h"
#include "ui/Twips.h"

namespace quarvel::win32 {

using namespace detail;

void Renderer::ControlWindow::showValue() {
    bool checked = false;
    if (auto* box = dynamic_cast<const ui::CheckBox*>(&control))
        checked = box->value() != 0;
    else if (auto* option = dynamic_cast<const ui::OptionButton*>(&control))
        checked = option->value();
    else
        return;
    SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Renderer::ControlWindow::loadPicture() {
    const ui::Picture& picture = control.picture();
    icon_ = nullptr;
    image_.reset();
    faceChanged();
    switch (picture.kind) {
        case ui::Picture::Kind::Resource:
        case ui::Picture::Kind::IconFile:
            icon_ = owner.renderer.icon(picture, iconSize(), iconSize());
            break;
        case ui::Picture::Kind::ShellIcon:
            // A grouped box is drawn into its group's kept picture, which
            // holds it as an image of its own would.
            if (control.kind() == ui::ControlKind::PictureBox && !group) buildImage(picture.shell);
            break;
        case ui::Picture::Kind::None:
            break;
    }
}

int Renderer::ControlWindow::iconSize() const { return owner.iconSize(); }

void Renderer::ControlWindow::buildImage(const ShellIcon& icon) {
    RECT client = clientRect();
    int width = std::max<int>(client.right - client.left, 1), height = std::max<int>(client.bottom - client.top, 1);
    WindowDc screen(nullptr);
    BitmapHandle bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    MemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return;
    {
        Selection selected(memory.get(), bitmap.get());
        RECT all{0, 0, width, height};
        FillRect(memory.get(), &all, backBrush());
        ui::Offset at = ui::IconPlace(width, height, iconSize(), owner.dpi.y);
        owner.renderer.drawShellIcon(memory.get(), icon, at.x, at.y, iconSize());
    }
    image_ = std::move(bitmap);
}

void Renderer::ControlWindow::drawPicture(HDC dc, int x, int y, bool disabled) const {
    const ui::Picture& picture = control.picture();
    int size = iconSize();
    if (picture.kind == ui::Picture::Kind::ShellIcon) {
        owner.renderer.drawShellIcon(dc, picture.shell, x, y, size);
        return;
    }
    HICON icon = pictureIcon();
    if (!icon) return;
    if (disabled)
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, size, size, DST_ICON | DSS_DISABLED);
    else
        DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
}

void Renderer::ControlWindow::paintPictureBox(HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    SIZE size{std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)};
    if (!buffer_ || size.cx != bufferSize_.cx || size.cy != bufferSize_.cy) {
        WindowDc screen(nullptr);
        buffer_.reset(CreateCompatibleBitmap(screen.get(), size.cx, size.cy));
        bufferSize_ = buffer_ ? size : SIZE{};
    }
    bool focusMark = hasFocus() && owner.focusCuesShown();
    MemoryDc memory(buffer_ ? CreateCompatibleDC(dc) : nullptr);
    if (!memory) {
        drawPictureBox(dc, client, focusMark);
        return;
    }
    Selection selected(memory.get(), buffer_.get());
    drawPictureBox(memory.get(), client, focusMark);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

void Renderer::ControlWindow::drawPictureBox(HDC dc, const RECT& client, bool focusMark) {
    // A shell icon's image, where the box keeps one, holds the background
    // under it already.
    MemoryDc image(image_ ? CreateCompatibleDC(dc) : nullptr);
    if (image) {
        Selection selected(image.get(), image_.get());
        BitBlt(dc, 0, 0, client.right, client.bottom, image.get(), 0, 0, SRCCOPY);
    } else {
        FillRect(dc, &client, backBrush());
        ui::Offset at = ui::IconPlace(client.right - client.left, client.bottom - client.top, iconSize(), owner.dpi.y);
        drawPicture(dc, at.x, at.y, false);
    }
    drawDrawings(dc);
    // The focus mark as the system draws it on a button, once the keyboard
    // has been used in the form.
    if (focusMark) {
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(dc, &focus);
    }
}

HBITMAP Renderer::ControlWindow::restingFace(SIZE size) const {
    bool fits = face_ && size.cx == faceSize_.cx && size.cy == faceSize_.cy &&
                ToColorRef(control.backColor) == faceBack_ && ToColorRef(control.foreColor) == faceFore_;
    return fits ? face_.get() : nullptr;
}

HBITMAP Renderer::ControlWindow::keepRestingFace(BitmapHandle face, SIZE size) {
    face_ = std::move(face);
    faceSize_ = size;
    faceBack_ = ToColorRef(control.backColor);
    faceFore_ = ToColorRef(control.foreColor);
    return face_.get();
}

RECT Renderer::ControlWindow::clientRect() const {
    RECT r{};
    if (!group) {
        GetClientRect(hwnd, &r);
        return r;
    }
    r = cell;
    if (auto* box = dynamic_cast<const ui::PictureBox*>(&control); box && box->border)
        InflateRect(&r, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    return r;
}

RECT Renderer::ControlWindow::screenRect() const {
    RECT r{};
    if (!group) {
        GetWindowRect(hwnd, &r);
        return r;
    }
    r = cell;
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Renderer::ControlWindow::hasFocus() const {
    return GetFocus() == hwnd && (!group || group->focused() == this);
}

void Renderer::ControlWindow::takeFocus() {
    if (group)
        group->focus(*this);
    else
        SetFocus(hwnd);
}

void Renderer::ControlWindow::invalidate(bool now) {
    if (group) return group->boxChanged(*this, now);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (now ? RDW_UPDATENOW : 0));
}

void Renderer::ControlWindow::drawInGroup(HDC dc, bool focusMark) {
    // A hidden box leaves the form's background showing.
    if (!control.visible()) return;
    auto* box = dynamic_cast<const ui::PictureBox*>(&control);
    // The border as the system draws a window's.
    if (box && box->border) FrameRect(dc, &cell, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT inner = clientRect();
    RECT local{0, 0, inner.right - inner.left, inner.bottom - inner.top};
    // What the box draws stays inside its border, as a window's client area
    // would keep it: an icon is a pixel taller than a slot's inside.
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, inner.left, inner.top, nullptr);
    IntersectClipRect(dc, 0, 0, local.right, local.bottom);
    drawPictureBox(dc, local, focusMark);
    RestoreDC(dc, saved);
}

LRESULT Renderer::ControlWindow::buttonBoxKey(WPARAM key, LPARAM lp) {
    using ui::NavigationKey;
    switch (key) {
        case VK_RETURN:
        case VK_SPACE:
            // Held down, the key repeats: one press is one click.
            if (!(lp & (1 << 30))) Run(control.onClick);
            return 0;
        case VK_LEFT: return moveFocus(NavigationKey::Left);
        case VK_RIGHT: return moveFocus(NavigationKey::Right);
        case VK_UP: return moveFocus(NavigationKey::Up);
        case VK_DOWN: return moveFocus(NavigationKey::Down);
        case VK_HOME: return moveFocus(NavigationKey::Home);
        case VK_END: return moveFocus(NavigationKey::End);
        default: return DefWindowProcA(hwnd, WM_KEYDOWN, key, lp);
    }
}

LRESULT Renderer::ControlWindow::moveFocus(ui::NavigationKey key) {
    if (!control.onNavigate) return 0;
    std::function<ui::Control*(ui::NavigationKey)> navigate = control.onNavigate;
    if (ui::Control* to = navigate(key))
        if (ControlWindow* target = owner.controlOf(*to)) target->takeFocus();
    return 0;
}

std::optional<ui::NavigationKey> Renderer::ControlWindow::CtrlArrow(WPARAM key) {
    if (GetKeyState(VK_CONTROL) >= 0) return std::nullopt;
    switch (key) {
        case VK_LEFT: return ui::NavigationKey::Left;
        case VK_RIGHT: return ui::NavigationKey::Right;
        case VK_UP: return ui::NavigationKey::Up;
        case VK_DOWN: return ui::NavigationKey::Down;
        default: return std::nullopt;
    }
}

LRESULT Renderer::ControlWindow::typingDialogCode() const {
    // The letters come here rather than to the form's access keys: the
    // slots' captions are pictures and have none.
    return control.onCharacter ? DLGC_WANTCHARS : 0;
}

LRESULT Renderer::ControlWindow::typedCharacter(char typed) {
    if (!control.onCharacter) return 0;
    std::function<ui::Control*(char)> find = control.onCharacter;
    // The found box takes the focus as an arrow gives it: its tooltip and
    // the screen reader's focus event come with it.
    if (ui::Control* to = find(typed))
        if (ControlWindow* target = owner.controlOf(*to)) target->takeFocus();
    return 0;
}

LRESULT Renderer::ControlWindow::moveByKey(ui::NavigationKey key) {
    // Ctrl with an arrow never moves the focus alone: where nothing moves,
    // nothing happens.
    if (!control.onMoveByKey) return 0;
    std::function<ui::Control*(ui::NavigationKey)> move = control.onMoveByKey;
    if (ui::Control* to = move(key))
        if (ControlWindow* target = owner.controlOf(*to)) target->takeFocus();
    return 0;
}

void Renderer::ControlWindow::focusChanged(bool focused) {
    invalidate();
    if (!focused) return owner.hideFocusTip();
    // The mouse shows a tip where it rests; the keyboard's tip follows the focus.
    if (owner.focusCuesShown()) owner.showFocusTip(*this);
    // A screen reader reads out what took the focus.
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, group ? childId : CHILDID_SELF);
}

void Renderer::ControlWindow::drawDrawings(HDC dc) {
    auto* box = dynamic_cast<const ui::PictureBox*>(&control);
    if (!box || box->drawings().empty()) return;
    for (const ui::Drawing& d : box->drawings()) {
        COLORREF color = ToColorRef(d.color);
        int left = owner.toPixelsX(d.left), top = owner.toPixelsY(d.top);
        if (d.kind == ui::Drawing::Kind::Text) {
            Selection font(dc, owner.font(control.font));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, color);
            TextOutA(dc, left, top, d.text.data(), static_cast<int>(d.text.size()));
            continue;
        }
        // Rectangle leaves out its right column and bottom row, so the box
        // covers the pixels from left up to right; FillRect would ignore
        // the drawing mode.
        int right = owner.toPixelsX(d.right), bottom = owner.toPixelsY(d.bottom);
        if (right <= left || bottom <= top) continue;
        PenHandle pen(CreatePen(PS_SOLID, 1, color));
        BrushHandle brush(CreateSolidBrush(color));
        if (!pen || !brush) continue;
        Selection penSelected(dc, pen.get());
        Selection brushSelected(dc, brush.get());
        int oldMode = SetROP2(dc, static_cast<int>(d.mode));
        Rectangle(dc, left, top, right, bottom);
        if (oldMode != 0) SetROP2(dc, oldMode);
    }
}

ui::Control* Renderer::ControlWindow::controlAtScreen(POINT screen) const {
    ControlWindow* c = owner.controlAtScreen(screen);
    return c ? &c->control : nullptr;
}

bool Renderer::ControlWindow::pressMayDrag(LPARAM lp) {
    // A press the system did not see (a message posted by another program)
    // holds no button down, and cannot become a drag.
    if (!control.canDrag || !control.onDragDrop || !(GetKeyState(VK_LBUTTON) & 0x8000)) return false;
    std::function<bool()> may = control.canDrag;
    if (!may() || !IsWindow(hwnd)) return false;
    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    POINT from = at;
    if (!owner.renderer.dragDetectTakesClientPoint()) ClientToScreen(hwnd, &from);
    if (DragDetect(hwnd, from)) {
        dragging_ = true;
        SetCapture(hwnd);
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEALL)));
        return true;
    }
    if (GetKeyState(VK_LBUTTON) & 0x8000) return false;
    // The button came up before the mouse had moved far: DragDetect took the
    // release from the queue, and it is this press's click.
    POINT release{};
    GetCursorPos(&release);
    ScreenToClient(hwnd, &release);
    RECT client = clientRect();
    bool secondOfDouble = doubleClickPress_;
    doubleClickPress_ = false;
    if (!secondOfDouble && PtInRect(&client, release)) Run(control.onClick);
    return true;
}

void Renderer::ControlWindow::endDrag(bool dropped, POINT client) {
    if (!dragging_) return;
    dragging_ = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!dropped) return;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    ui::Control* target = controlAtScreen(screen);
    std::function<void(ui::Control*)> handler = control.onDragDrop;
    if (handler) handler(target);
}

LRESULT Renderer::ControlWindow::pictureBoxMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (dragging_) {
        switch (msg) {
            case WM_GETDLGCODE:
                // Esc ends the drag here, not the form.
                return DLGC_WANTALLKEYS;
            case WM_KEYDOWN:
                if (wp == VK_ESCAPE) {
                    // The mouse stays captured until the button comes up: let
                    // go over another slot, it would be that slot's click.
                    dragging_ = false;
                    releaseEndsNothing_ = true;
                    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
                }
                return 0;
            case WM_MOUSEMOVE: {
                POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ClientToScreen(hwnd, &screen);
                ui::Control* over = controlAtScreen(screen);
                bool takes = over && over != &control && over->onDragDrop;
                SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(takes ? IDC_SIZEALL : IDC_NO)));
                return 0;
            }
            case WM_LBUTTONUP:
                endDrag(true, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
                return 0;
            case WM_CAPTURECHANGED:
            case WM_CANCELMODE:
                // Another window took the mouse: the drag is over, and nothing moved.
                endDrag(false, {});
                break;
            default:
                break;
        }
    }
    if (servesAsButton()) {
        switch (msg) {
            case WM_GETDLGCODE: {
                // The arrows move between slots, and Enter presses this one
                // rather than the form's default button.
                LRESULT code = DLGC_WANTARROWS;
                auto* key = reinterpret_cast<const MSG*>(lp);
                if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
                return code | typingDialogCode();
            }
            case WM_KEYDOWN:
                if (std::optional<ui::NavigationKey> arrow = CtrlArrow(wp)) return moveByKey(*arrow);
                return buttonBoxKey(wp, lp);
            case WM_CHAR:
                return typedCharacter(static_cast<char>(wp));
            default:
                break;
        }
    }
    if (releaseEndsNothing_ && (msg == WM_LBUTTONUP || msg == WM_CAPTURECHANGED)) {
        releaseEndsNothing_ = false;
        if (msg == WM_CAPTURECHANGED) return 0;
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    }
    if (std::optional<LRESULT> painted =
            PaintMessage(hwnd, msg, wp, [this](HDC dc, const RECT&) { paintPictureBox(dc); }))
        return *painted;
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            doubleClickPress_ = msg == WM_LBUTTONDBLCLK;
            if (servesAsButton()) takeFocus();
            if (pressMayDrag(lp)) return 0;
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            bool secondOfDouble = doubleClickPress_;
            doubleClickPress_ = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            RECT client = clientRect();
            // A release without a press counts too: what matters is where it lands.
            if (!secondOfDouble && PtInRect(&client, at)) Run(control.onClick);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

LRESULT Renderer::ControlWindow::textBoxMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETDLGCODE) {
        // A box whose form hears each key (the desk's "Open Program:") takes
        // Enter itself; any other leaves it to the form's default button.
        LRESULT code = DefSubclassProc(hwnd, msg, wp, lp);
        auto* key = reinterpret_cast<const MSG*>(lp);
        auto* box = dynamic_cast<ui::TextBox*>(&control);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN && box && box->onKeyPress)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    if (msg == WM_CHAR) {
        char typed = static_cast<char>(wp);
        if (auto* box = dynamic_cast<ui::TextBox*>(&control); box && box->onKeyPress) {
            std::function<void(char&)> handler = box->onKeyPress;
            handler(typed);
            if (!IsWindow(hwnd)) return 0;  // the handler closed the form
        }
        // A one-line box has no use for Enter but a beep.
        if (typed == '\r') return 0;
        // The box gets the key as the handler left it.
        wp = static_cast<unsigned char>(typed);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}
// ---------------------------------------------------------------------------
// The window procedures of the picture boxes and of the subclassed text boxes.

LRESULT CALLBACK Renderer::PictureBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* window = ObjectOf<ControlWindow>(hwnd, msg, lp);
    if (!window) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) return Forget(hwnd, msg, wp, lp);
    return window->owner.renderer.handle(hwnd, msg, wp, lp, [&] { return window->pictureBoxMessage(msg, wp, lp); });
}

LRESULT CALLBACK Renderer::SelfPaintedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                           DWORD_PTR data) {
    // An owner-drawn button and a label paint every pixel of themselves and
    // have no frame: the erase and the frame paint before their paint draw
    // nothing that stays, and cost every show a round of messages each. At
    // rest an owner-drawn button shows its kept face, copied here without
    // the button's round of messages to the form; pressed, focused or
    // disabled, the button asks the form to draw it.
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_NCPAINT:
            return 0;
        case WM_PAINT: {
            auto* window = reinterpret_cast<ControlWindow*>(data);
            if (wp || !window->ownerDrawn() || window->owner.renderer.closing_ || !IsWindowEnabled(hwnd)) break;
            LRESULT state = SendMessageA(hwnd, BM_GETSTATE, 0, 0);
            bool focusShown = (state & BST_FOCUS) && !(SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
            if ((state & BST_PUSHED) || focusShown) break;
            HBITMAP face = window->owner.restingFace(*window);
            MemoryDc memory(face ? CreateCompatibleDC(nullptr) : nullptr);
            if (!memory) break;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Selection selected(memory.get(), face);
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, memory.get(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, SelfPaintedProc, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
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

}  // namespace quarvel::win32
