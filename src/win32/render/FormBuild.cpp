// A form's windows as they are made: the frame, the menus, the controls in Tab order, the tooltip.

#include "win32/render/RendererWindows.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <cstdlib>

#include "ui/Scaling.h"

namespace quarvel::win32 {

using namespace detail;

namespace {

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

// The system's groups run from a WS_GROUP control to the next one: a run
// of option buttons is one group, and so is a run of controls sharing a
// group number (the desk's slots); every other control is a group of its
// own, so that the arrow keys never wander from one button to the next.
// Of a group, only the first member is a Tab stop.
std::vector<DWORD> GroupStyles(const std::vector<ui::Control*>& order) {
    std::vector<DWORD> styles(order.size(), 0);
    auto groupOf = [](const ui::Control* c) {
        if (c->kind() == ui::ControlKind::OptionButton) return -1;
        return c->tabGroup;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        int group = groupOf(order[i]);
        bool continues = i > 0 && group != 0 && groupOf(order[i - 1]) == group;
        if (!continues) styles[i] |= WS_GROUP;
        if (order[i]->takesFocus() && !continues) styles[i] |= WS_TABSTOP;
    }
    return styles;
}

void AppendItems(HMENU into, const ui::Menu& menu);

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

}  // namespace

namespace detail {

FrameStyle FrameOf(const ui::Form& form) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
    if (form.minButton) style |= WS_MINIMIZEBOX;
    if (form.maxButton) style |= WS_MAXIMIZEBOX;
    // The system's dialog navigation steps through the controls of a
    // control parent: Tab, Shift+Tab, the arrows and the letters after Alt.
    DWORD exStyle = WS_EX_CONTROLPARENT | (form.border == ui::BorderStyle::FixedDialog ? WS_EX_DLGMODALFRAME : 0);
    return {style, exStyle};
}

bool HasMenuBar(const ui::Form& form) {
    return std::any_of(form.menus().begin(), form.menus().end(), [](const auto& m) { return m->visible; });
}

MenuHandle BuildPopup(const ui::Menu& menu) {
    MenuHandle popup(CreatePopupMenu());
    if (!popup) throw SystemError("CreatePopupMenu");
    AppendItems(popup.get(), menu);
    return popup;
}

ControlClass ClassOf(const ui::Control& c) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (c.visible()) style |= WS_VISIBLE;
    if (!c.enabled()) style |= WS_DISABLED;
    switch (c.kind()) {
        case ui::ControlKind::PictureBox: {
            auto* box = dynamic_cast<const ui::PictureBox*>(&c);
            return {kPictureBoxClass, style | (box && !box->border ? 0 : WS_BORDER), 0};
        }
        // Buttons, boxes and option buttons are Tab stops as GroupStyles decides.
        case ui::ControlKind::Label:
            // SS_NOTIFY: a label has a Click, and its tooltip needs the mouse.
            return {"STATIC",
                    style | SS_NOTIFY | (c.align == ui::Align::Center  ? SS_CENTER
                                         : c.align == ui::Align::Right ? SS_RIGHT
                                                                       : SS_LEFT),
                    0};
        case ui::ControlKind::CommandButton:
            // A caption wider than its button wraps, as a designed two-line button expects.
        {
            auto* button = dynamic_cast<const ui::CommandButton*>(&c);
            DWORD push = button && button->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            return {"BUTTON", style | (c.graphical ? BS_OWNERDRAW : push | BS_MULTILINE), 0};
        }
        case ui::ControlKind::TextBox:
            return {"EDIT",
                    style | ES_AUTOHSCROLL | (c.align == ui::Align::Center  ? ES_CENTER
                                                           : c.align == ui::Align::Right ? ES_RIGHT
                                                                                         : ES_LEFT),
                    WS_EX_CLIENTEDGE};
        case ui::ControlKind::CheckBox:
            return {"BUTTON", style | BS_AUTOCHECKBOX, 0};
        case ui::ControlKind::OptionButton:
            return {"BUTTON", style | BS_AUTORADIOBUTTON, 0};
        case ui::ControlKind::Line:
            break;
    }
    return {nullptr, style, 0};
}

}  // namespace detail

void Renderer::FormWindow::build() {
    FrameStyle frame = FrameOf(form);
    MenuHandle bar = BuildMenuBar(form);
    SIZE outer = renderer.designedOuterSize(form);
    // A window the desk owns has no button of its own in the task bar.
    HWND owner = form.showInTaskbar || &form == renderer.mainForm_ ? nullptr : renderer.mainWindow();
    hwnd = CreateWindowExA(frame.exStyle, kFormClass, form.caption().c_str(), frame.style, CW_USEDEFAULT,
                           CW_USEDEFAULT, outer.cx, outer.cy, owner, bar.get(), renderer.instance_, this);
    if (!hwnd) throw SystemError("CreateWindowEx");
    bar.release();  // the window owns its menu bar

    // Made on a monitor of another DPI than the screen's, the window is at
    // that monitor's: no message says so.
    if (int own = WindowDpi(hwnd, dpi.y); own != dpi.y) dpi = {own, own};
    fitClientArea();
    for (const auto& menu : form.menus())
        if (!menu->visible) popups_.emplace_back(menu.get(), BuildPopup(*menu));
    createTooltip();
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
    int dx = toPixelsX(form.clientWidth()) - client.right;
    int dy = toPixelsY(form.clientHeight()) - client.bottom;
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
    if (controlsCreated_) return;
    controlsCreated_ = true;
    // Made in the order Tab visits them: the system's Tab order is the
    // order of the children.
    std::vector<ui::Control*> order = form.tabOrder();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [](const ui::Control* c) { return ControlIdBase(c->kind()) == 0; }),
                order.end());
    std::vector<DWORD> groups = GroupStyles(order);
    for (size_t i = 0; i < order.size(); ++i) {
        if (ServesAsButton(*order[i])) {
            // A group's boxes follow each other in the order; its window
            // takes the place of the first. A box of no Tab group is a group alone.
            std::vector<ui::Control*> members{order[i]};
            int group = order[i]->tabGroup;
            for (size_t j = i + 1; group != 0 && j < order.size() && ServesAsButton(*order[j]) &&
                                   order[j]->tabGroup == group;
                 ++j)
                members.push_back(order[j]);
            createGroup(members, groups[i]);
            i += members.size() - 1;
            continue;
        }
        createControl(*order[i], ControlIdBase(order[i]->kind()) + order[i]->number(), groups[i]);
    }
    alignLabels();
}

void Renderer::FormWindow::alignLabels() {
    if (dpi.y == ui::kDesignDpi) return;
    WindowDc screen(nullptr);
    auto ascent = [&](const ui::Font& f) {
        Selection selected(screen.get(), font(f));
        TEXTMETRICA metrics{};
        GetTextMetricsA(screen.get(), &metrics);
        return static_cast<int>(metrics.tmAscent);
    };
    for (const auto& c : controls_) {
        auto* label = dynamic_cast<const ui::Label*>(&c->control);
        const ui::TextBox* named = label ? ui::BoxNamedBy(*label) : nullptr;
        ControlWindow* box = named ? controlOf(*named) : nullptr;
        if (!box || !box->hwnd || !c->hwnd) continue;
        // Where the box writes its text, in the form's client area.
        RECT format{};
        SendMessageA(box->hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        POINT text{format.left, format.top};
        MapWindowPoints(box->hwnd, hwnd, &text, 1);
        RECT place = placeOf(c->control);
        int shift = text.y + ascent(named->font) - (place.top + ascent(c->control.font));
        if (shift == 0 || std::abs(shift) > (place.bottom - place.top) / 2) continue;
        MoveWindow(c->hwnd, place.left, place.top + shift, place.right - place.left, place.bottom - place.top, FALSE);
    }
}

RECT Renderer::FormWindow::designedRect(const ui::Control& c) const {
    const ui::Rect& place = c.place();
    int left = toPixelsX(place.left), top = toPixelsY(place.top);
    int width = toPixelsX(place.width), height = toPixelsY(place.height);
    if (auto* box = dynamic_cast<const ui::PictureBox*>(&c);
        box && box->autoSize && c.picture().kind != ui::Picture::Kind::None) {
        // Every picture a box shows is an icon at the window's size for one.
        int edge = box->border ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
        width = height = iconSize() + edge;
    }
    return {left, top, left + width, top + height};
}

RECT Renderer::FormWindow::placeOf(const ui::Control& c) const {
    RECT place = designedRect(c);
    if (auto* label = dynamic_cast<const ui::Label*>(&c); label && label->autoSize) {
        ui::Size extent = renderer.textExtent(c, c.caption());
        place.right = place.left + toPixelsX(static_cast<int>(extent.width));
        place.bottom = place.top + toPixelsY(static_cast<int>(extent.height));
    }
    return place;
}

RECT Renderer::FormWindow::groupBounds(const std::vector<ui::Control*>& members) const {
    RECT bounds{};
    for (const ui::Control* c : members) {
        RECT r = designedRect(*c);
        UnionRect(&bounds, &bounds, &r);
    }
    return bounds;
}

void Renderer::FormWindow::createGroup(const std::vector<ui::Control*>& members, DWORD groupStyle) {
    RECT bounds = groupBounds(members);
    std::vector<ControlWindow*> boxes;
    for (ui::Control* c : members) {
        auto window = std::make_unique<ControlWindow>(*this, *c);
        window->cell = designedRect(*c);
        OffsetRect(&window->cell, -bounds.left, -bounds.top);
        window->childId = static_cast<int>(boxes.size()) + 1;
        boxes.push_back(window.get());
        byControl_[c] = window.get();
        controls_.push_back(std::move(window));
    }
    auto group = std::make_unique<GroupWindow>(*this, boxes);
    for (ControlWindow* box : boxes) box->group = group.get();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | groupStyle;
    HWND window = CreateWindowExA(0, kBoxGroupClass, "", style, bounds.left, bounds.top, bounds.right - bounds.left,
                                  bounds.bottom - bounds.top, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBoxGroupIdBase + members.front()->tabGroup)),
                                  renderer.instance_, group.get());
    if (!window) throw SystemError("CreateWindowEx for a group of boxes");
    for (ControlWindow* box : boxes) {
        box->hwnd = window;
        box->loadPicture();
        addTool(*box);
    }
    // The boxes take no text: without an input context, the focus coming to
    // them wakes no input method.
    ImmAssociateContext(window, nullptr);
    group->compose();
    groups_.push_back(std::move(group));
}

void Renderer::FormWindow::createControl(ui::Control& c, int id, DWORD groupStyle) {
    ControlClass made = ClassOf(c);
    if (!made.windowClass) return;
    made.style |= groupStyle;
    auto window = std::make_unique<ControlWindow>(*this, c);
    std::string text = c.kind() == ui::ControlKind::PictureBox ? std::string() : c.caption();
    if (auto* box = dynamic_cast<ui::TextBox*>(&c)) text = box->text();

    RECT place = placeOf(c);
    HWND child = CreateWindowExA(made.exStyle, made.windowClass, text.c_str(), made.style,
                                 place.left, place.top, place.right - place.left, place.bottom - place.top, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), renderer.instance_,
                                 window.get());
    if (!child) throw SystemError("CreateWindowEx for a control");
    window->hwnd = child;
    ControlWindow* added = window.get();
    controls_.push_back(std::move(window));
    byWindow_[child] = added;
    byControl_[&c] = added;

    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font(c.font)), FALSE);
    added->showValue();
    if (c.kind() == ui::ControlKind::TextBox &&
        !SetWindowSubclass(child, TextBoxProc, kTextBoxSubclassId, reinterpret_cast<DWORD_PTR>(added)))
        throw SystemError("SetWindowSubclass");
    added->loadPicture();
    if ((added->ownerDrawn() || c.kind() == ui::ControlKind::Label) &&
        !SetWindowSubclass(child, SelfPaintedProc, kSelfPaintedSubclassId, reinterpret_cast<DWORD_PTR>(added)))
        throw SystemError("SetWindowSubclass");
    // Drawn now, while the program waits for the user, not at the first show.
    if (added->ownerDrawn()) restingFace(*added);
    addTool(*added);
}

int Renderer::FormWindow::iconSize() const { return ui::IconSizeForDpi(dpi.y); }

void Renderer::FormWindow::dpiChanged(int newDpi, const RECT* suggested) {
    if (newDpi <= 0 || newDpi == dpi.y) return;
    dpi = {newDpi, newDpi};
    if (suggested) {
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The suggestion keeps the frame's proportions; the design keeps the client area's.
    fitClientArea();
    applyIcon();
    relayout();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Renderer::FormWindow::relayout() {
    for (const auto& group : groups_) {
        std::vector<ui::Control*> members;
        for (ControlWindow* box : group->boxes()) members.push_back(&box->control);
        RECT bounds = groupBounds(members);
        for (ControlWindow* box : group->boxes()) {
            box->cell = designedRect(box->control);
            OffsetRect(&box->cell, -bounds.left, -bounds.top);
            box->loadPicture();
            std::wstring text;
            TOOLINFOW tool = toolOf(*box, text);
            SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        MoveWindow(group->hwnd, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, FALSE);
        group->redrawAll();
    }
    for (const auto& c : controls_) {
        if (c->group || !c->hwnd) continue;
        RECT place = placeOf(c->control);
        MoveWindow(c->hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
        SendMessageA(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font(c->control.font)), FALSE);
        c->loadPicture();
    }
    alignLabels();
}

TOOLINFOW Renderer::FormWindow::toolOf(const ControlWindow& c, std::wstring& text) const {
    text = TooltipText(c.control);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text.data();
    if (c.group) {
        // A grouped box is a place in its group's window, known by its child id.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = c.hwnd;
        tool.uId = static_cast<UINT_PTR>(c.childId);
        tool.rect = c.cell;
        return tool;
    }
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
    return tool;
}

void Renderer::FormWindow::addTool(ControlWindow& c) {
    // Every control gets its tool, even with no text yet, so that setting a
    // tooltip later is only an update.
    std::wstring text;
    TOOLINFOW tool = toolOf(c, text);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Renderer::FormWindow::updateTool(ControlWindow& c) {
    std::wstring text;
    TOOLINFOW tool = toolOf(c, text);
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace quarvel::win32
