#include "win32/render/RendererWindows.h"

#include <windowsx.h>

#include <algorithm>

namespace quarvel::win32 {

using namespace detail;

Renderer::ControlWindow* Renderer::GroupWindow::box(long childId) const {
    if (childId < 1 || childId > count()) return nullptr;
    return boxes_[static_cast<size_t>(childId - 1)];
}

Renderer::ControlWindow* Renderer::GroupWindow::boxAt(POINT client) const {
    for (ControlWindow* b : boxes_)
        if (b->control.visible() && PtInRect(&b->cell, client)) return b;
    return nullptr;
}

void Renderer::GroupWindow::focus(ControlWindow& b) {
    if (GetFocus() != hwnd) {
        // WM_SETFOCUS tells the box.
        focused_ = &b;
        SetFocus(hwnd);
        return;
    }
    if (focused_ == &b) return;
    ControlWindow* was = focused_;
    focused_ = &b;
    if (was) was->focusChanged(false);
    b.focusChanged(true);
}

Renderer::ControlWindow* Renderer::GroupWindow::active() const {
    // A press holds the mouse until its release: that box has the mouse and
    // the keys (Esc ends its drag) until then.
    if (pressed_ && GetCapture() == hwnd) return pressed_;
    return focused_;
}

std::wstring Renderer::GroupWindow::name(long id) const {
    ControlWindow* b = box(id);
    return b ? TooltipText(b->control) : std::wstring();
}

RECT Renderer::GroupWindow::screenRect(long id) const {
    ControlWindow* b = box(id);
    return b ? b->screenRect() : RECT{};
}

bool Renderer::GroupWindow::visible(long id) const {
    ControlWindow* b = box(id);
    return b && b->control.visible() && IsWindowVisible(hwnd);
}

bool Renderer::GroupWindow::enabled(long id) const {
    ControlWindow* b = box(id);
    return b && b->control.enabled() && IsWindowEnabled(hwnd);
}

long Renderer::GroupWindow::focusedId() const { return GetFocus() == hwnd && focused_ ? focused_->childId : 0; }

void Renderer::GroupWindow::focus(long id) {
    if (ControlWindow* b = box(id)) focus(*b);
}

long Renderer::GroupWindow::idAt(POINT screen) const {
    ScreenToClient(hwnd, &screen);
    ControlWindow* b = boxAt(screen);
    return b ? b->childId : 0;
}

const Renderer::ControlWindow* Renderer::GroupWindow::markedBox() const {
    return GetFocus() == hwnd && owner.focusCuesShown() ? focused_ : nullptr;
}

bool Renderer::GroupWindow::compose() {
    if (composed_) return true;
    RECT client{};
    GetClientRect(hwnd, &client);
    WindowDc screen(nullptr);
    buffer_.reset(CreateCompatibleBitmap(screen.get(), std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)));
    MemoryDc memory(buffer_ ? CreateCompatibleDC(screen.get()) : nullptr);
    if (!memory) return false;
    Selection selected(memory.get(), buffer_.get());
    draw(memory.get(), client);
    composed_ = true;
    return true;
}

void Renderer::GroupWindow::boxChanged(ControlWindow& b, bool now) {
    if (composed_) {
        MemoryDc memory(CreateCompatibleDC(nullptr));
        if (memory) {
            Selection selected(memory.get(), buffer_.get());
            b.drawInGroup(memory.get(), &b == markedBox());
        } else {
            composed_ = false;  // drawn whole at the next paint
        }
    }
    RedrawWindow(hwnd, &b.cell, nullptr, RDW_INVALIDATE | (now ? RDW_UPDATENOW : 0));
}

void Renderer::GroupWindow::redrawAll() { composed_ = false; }

void Renderer::GroupWindow::paint(HDC dc, const RECT& dirty) {
    MemoryDc memory(compose() ? CreateCompatibleDC(dc) : nullptr);
    if (!memory) return draw(dc, dirty);
    Selection selected(memory.get(), buffer_.get());
    BitBlt(dc, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory.get(), dirty.left,
           dirty.top, SRCCOPY);
}

void Renderer::GroupWindow::draw(HDC dc, const RECT& dirty) {
    // What shows between the boxes is the form's own: its background and
    // whatever it draws there.
    POINT origin{0, 0};
    MapWindowPoints(hwnd, owner.hwnd, &origin, 1);
    SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
    owner.paint(dc);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    const ControlWindow* marked = markedBox();
    for (ControlWindow* b : boxes_) {
        RECT overlap{};
        if (IntersectRect(&overlap, &b->cell, &dirty)) b->drawInGroup(dc, b == marked);
    }
}

LRESULT Renderer::GroupWindow::message(UINT msg, WPARAM wp, LPARAM lp) {
    if (std::optional<LRESULT> painted =
            PaintMessage(hwnd, msg, wp, [this](HDC dc, const RECT& dirty) { paint(dc, dirty); }))
        return *painted;
    switch (msg) {
        case WM_SETFOCUS:
            // Tab comes back to the box that had the focus last.
            if (!focused_ || !focused_->control.visible()) {
                auto first = std::find_if(boxes_.begin(), boxes_.end(),
                                          [](const ControlWindow* b) { return b->control.visible(); });
                focused_ = first == boxes_.end() ? nullptr : *first;
            }
            if (focused_) focused_->focusChanged(true);
            return 0;
        case WM_KILLFOCUS:
            if (focused_) focused_->focusChanged(false);
            return 0;
        case WM_GETOBJECT:
            if (static_cast<LONG>(lp) == OBJID_CLIENT) return AccessibleGroup(hwnd, wp);
            break;
        case kPressBoxMessage:
            // The default action a screen reader asked for, run once its call has returned.
            if (ControlWindow* b = box(static_cast<long>(wp)); b && b->control.enabled()) Run(b->control.onClick);
            return 0;
        case WM_GETDLGCODE:
        case WM_KEYDOWN:
        case WM_CHAR:
            if (ControlWindow* b = active()) return b->pictureBoxMessage(msg, wp, lp);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            ControlWindow* b = boxAt({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (!b || !b->control.enabled()) return 0;
            pressed_ = b;
            return b->pictureBoxMessage(msg, wp, lp);
        }
        case WM_LBUTTONUP: {
            ControlWindow* b = GetCapture() == hwnd && pressed_ ? pressed_ : boxAt({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (b && b->control.enabled()) return b->pictureBoxMessage(msg, wp, lp);
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            if (pressed_) return pressed_->pictureBoxMessage(msg, wp, lp);
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Renderer::BoxGroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Kept as the view that a screen reader's object asks (BoxGroupOfWindow).
    auto* group = ObjectOf<GroupWindow, BoxGroupView>(hwnd, msg, lp);
    if (!group) return DefWindowProcA(hwnd, msg, wp, lp);
    // That object may outlive the window: it finds no view.
    if (msg == WM_NCDESTROY) return Forget(hwnd, msg, wp, lp);
    return group->owner.renderer.handle(hwnd, msg, wp, lp, [&] { return group->message(msg, wp, lp); });
}

namespace detail {

BoxGroupView* BoxGroupOfWindow(HWND hwnd) {
    char cls[32] = "";
    if (!IsWindow(hwnd) || !GetClassNameA(hwnd, cls, sizeof cls) || lstrcmpA(cls, kBoxGroupClass) != 0)
        return nullptr;
    return reinterpret_cast<BoxGroupView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

}  // namespace detail

}  // namespace quarvel::win32
