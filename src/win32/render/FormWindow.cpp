#include "win32/render/RendererWindows.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "desk/Tray.h"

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

// Picture boxes that serve as buttons are drawn by one window per Tab group.
bool IsGroupedBox(const ui::Control& c) {
    auto* box = dynamic_cast<const ui::PictureBox*>(&c);
    return box && box->servesAsButton;
}

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string WindowText(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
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
        if (IsGroupedBox(*order[i])) {
            // A group's boxes follow each other in the order; its window
            // takes the place of the first. A box of no Tab group is a group alone.
            std::vector<ui::Control*> members{order[i]};
            int group = order[i]->tabGroup;
            for (size_t j = i + 1; group != 0 && j < order.size() && IsGroupedBox(*order[j]) &&
                                   order[j]->tabGroup == group;
                 ++j)
                members.push_back(order[j]);
            createGroup(members, groups[i]);
            i += members.size() - 1;
            continue;
        }
        createControl(*order[i], ControlIdBase(order[i]->kind()) + order[i]->number(), groups[i]);
    }
}

RECT Renderer::FormWindow::designedRect(const ui::Control& c) const {
    const ui::Rect& place = c.place();
    int left = renderer.toPixelsX(place.left), top = renderer.toPixelsY(place.top);
    int width = renderer.toPixelsX(place.width), height = renderer.toPixelsY(place.height);
    if (auto* box = dynamic_cast<const ui::PictureBox*>(&c);
        box && box->autoSize && c.picture().kind != ui::Picture::Kind::None) {
        // Every picture a box shows is an icon at its standard size.
        int edge = box->border ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
        width = height = kIconSize + edge;
    }
    return {left, top, left + width, top + height};
}

void Renderer::FormWindow::createGroup(const std::vector<ui::Control*>& members, DWORD groupStyle) {
    RECT bounds{};
    for (const ui::Control* c : members) {
        RECT r = designedRect(*c);
        UnionRect(&bounds, &bounds, &r);
    }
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

    RECT place = designedRect(c);
    int width = place.right - place.left, height = place.bottom - place.top;
    if (auto* label = dynamic_cast<ui::Label*>(&c); label && label->autoSize) {
        ui::Size extent = renderer.textExtent(c, c.caption());
        width = renderer.toPixelsX(static_cast<int>(extent.width));
        height = renderer.toPixelsY(static_cast<int>(extent.height));
    }
    HWND child = CreateWindowExA(made.exStyle, made.windowClass, text.c_str(), made.style,
                                 place.left, place.top, width, height, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), renderer.instance_,
                                 window.get());
    if (!child) throw SystemError("CreateWindowEx for a control");
    window->hwnd = child;
    ControlWindow* added = window.get();
    controls_.push_back(std::move(window));
    byWindow_[child] = added;
    byControl_[&c] = added;

    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(renderer.font(c.font)), FALSE);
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

TOOLINFOA Renderer::FormWindow::toolOf(const ControlWindow& c) const {
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = const_cast<char*>(c.control.tooltip().c_str());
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
    TOOLINFOA tool = toolOf(c);
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Renderer::FormWindow::updateTool(ControlWindow& c) {
    TOOLINFOA tool = toolOf(c);
    SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

namespace {
// The tool that follows the keyboard's focus: not a window, so an id no
// window handle can have.
constexpr UINT_PTR kFocusToolId = 1;
}  // namespace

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
    const std::string& text = c.control.tooltip();
    if (text.empty()) return hideFocusTip();
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = hwnd;
    tool.uId = kFocusToolId;
    tool.lpszText = const_cast<char*>(text.c_str());
    if (!focusTipShown_) SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    else SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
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
    int bigX = GetSystemMetrics(SM_CXICON), bigY = GetSystemMetrics(SM_CYICON);
    int smallX = GetSystemMetrics(SM_CXSMICON), smallY = GetSystemMetrics(SM_CYSMICON);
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
    // Shapes are outlines only: whatever lies under them shows through.
    Selection hollow(dc, GetStockObject(NULL_BRUSH));
    for (const ui::Shape& shape : form.shapes()) {
        PenHandle pen(CreatePen(PS_SOLID, std::max(shape.borderWidth, 1), ToColorRef(shape.borderColor)));
        if (!pen) continue;
        Selection selected(dc, pen.get());
        const ui::Rect& place = shape.place;
        int left = renderer.toPixelsX(place.left), top = renderer.toPixelsY(place.top);
        // At least a pixel each way, so that a designed rule never vanishes.
        int right = std::max(renderer.toPixelsX(place.left + place.width), left + 1);
        int bottom = std::max(renderer.toPixelsY(place.top + place.height), top + 1);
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
    if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
        RECT focus = r;
        OffsetRect(&focus, -shift, -shift);
        InflateRect(&focus, -1, -1);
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
