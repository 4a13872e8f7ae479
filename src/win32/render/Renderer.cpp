#include "win32/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desk/Form1.h"
#include "ui/Scaling.h"
#include "win32/render/RendererWindows.h"
#include "win32/ResourceIds.h"

namespace quarvel::win32 {

using namespace detail;

namespace {

struct NamedIcon {
    const char* name;
    int id;
};

// The pictures that the designs name, as icon resources of the program file.
constexpr NamedIcon kResourceIcons[] = {
    {"DESK", IDI_DESK},         {"NOTEPAD", IDI_NOTEPAD}, {"WORDPAD", IDI_WORDPAD},
    {"PAINT", IDI_PAINT},       {"CALC", IDI_CALC},       {"DEFRAG", IDI_DEFRAG},
    {"SCANDISK", IDI_SCANDISK}, {"UNLOAD", IDI_UNLOAD},   {"SEARCH", IDI_SEARCH},
    {"ADDSOFT", IDI_ADDSOFT},   {"SOUND", IDI_SOUND},     {"WEB", IDI_WEB},
};

}  // namespace

namespace detail {

int ResourceId(const std::string& name) {
    for (const auto& icon : kResourceIcons)
        if (name == icon.name) return icon.id;
    return 0;
}

std::runtime_error SystemError(const char* call) {
    return std::runtime_error(std::string(call) + " failed with error " + std::to_string(GetLastError()) + ".");
}

void ShowFault(const char* what) {
    MessageBoxA(nullptr, what, kDeskCaption, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

namespace {

int CALLBACK FaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

template <typename Call>
Call User32Call(const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int WindowDpi(HWND hwnd, int fallback) {
    static const auto call = User32Call<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    UINT dpi = call && hwnd ? call(hwnd) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : fallback;
}

int MetricForDpi(int index, int dpi) {
    static const auto call = User32Call<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return call ? call(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

void AdjustRectForDpi(RECT& r, DWORD style, bool menu, DWORD exStyle, int dpi) {
    static const auto call = User32Call<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (!call || !call(&r, style, menu, exStyle, static_cast<UINT>(dpi))) AdjustWindowRectEx(&r, style, menu, exStyle);
}

}  // namespace detail

ScreenDpi ReadScreenDpi() {
    WindowDc screen(nullptr);
    ScreenDpi dpi;
    if (screen.get()) {
        dpi.x = GetDeviceCaps(screen.get(), LOGPIXELSX);
        dpi.y = GetDeviceCaps(screen.get(), LOGPIXELSY);
    }
    if (dpi.x <= 0) dpi.x = 96;
    if (dpi.y <= 0) dpi.y = 96;
    return dpi;
}

Renderer::Dispatch::~Dispatch() {
    if (--r_.depth_ == 0 && !r_.unloaded_.empty()) {
        auto freed = std::move(r_.unloaded_);
        r_.unloaded_.clear();
    }
}

Renderer::Renderer()
    : instance_(GetModuleHandleA(nullptr)), dpi_(ReadScreenDpi()),
      taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")),
      showDesk_(RegisterWindowMessageA(kShowDeskMessage)),
      dragDetectClient_(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr) {}

Renderer::~Renderer() {
    // The forms may be gone already: their windows must not call into them.
    closing_ = true;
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

    WNDCLASSEXA group = box;
    group.lpfnWndProc = BoxGroupProc;
    group.lpszClassName = kBoxGroupClass;
    registerClass(group);

    classesRegistered_ = true;
}

Renderer::FormWindow* Renderer::find(const ui::Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.get();
}

Renderer::ControlWindow* Renderer::find(const ui::Control& control) const {
    FormWindow* window = find(control.form());
    return window && window->hwnd ? window->controlOf(control) : nullptr;
}

SIZE Renderer::designedOuterSize(const ui::Form& form) const {
    FrameStyle frame = FrameOf(form);
    FormWindow* window = find(form);
    ScreenDpi dpi = window ? window->dpi : dpi_;
    RECT r{0, 0, ui::TwipsToPixels(form.clientWidth(), dpi.x), ui::TwipsToPixels(form.clientHeight(), dpi.y)};
    AdjustRectForDpi(r, frame.style, HasMenuBar(form), frame.exStyle, dpi.y);
    return {r.right - r.left, r.bottom - r.top};
}

ScreenDpi Renderer::dpiOf(const ui::Control& control) const {
    FormWindow* window = find(control.form());
    return window ? window->dpi : dpi_;
}

HWND Renderer::windowOf(const ui::Form& form) const {
    FormWindow* window = find(form);
    return window ? window->hwnd : nullptr;
}

bool Renderer::handleDialogMessage(MSG& msg) {
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEMOVE) ||
        msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN)
        lastInputKeyboard_ = false;
    // The dialog navigation only acts on keys; every other message, the
    // paints of a search among them, goes straight to its window.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    lastInputKeyboard_ = true;
    if (!msg.hwnd) return false;
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    FormWindow* window = nullptr;
    for (const auto& entry : windows_)
        if (entry.second->hwnd == top) window = entry.second.get();
    if (!window) return false;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) window->keyboardUsed();
    if (clickDefaultOrCancel(*window, msg)) return true;
    return IsDialogMessageA(top, &msg) != FALSE;
}

bool Renderer::clickDefaultOrCancel(const FormWindow& window, const MSG& msg) const {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return false;
    bool enter = msg.wParam == VK_RETURN;
    ControlWindow* target = nullptr;
    for (ui::Control* c : window.form.controls()) {
        auto* button = dynamic_cast<ui::CommandButton*>(c);
        if (button && button->enabled() && button->visible() && (enter ? button->isDefault : button->isCancel))
            target = window.controlOf(*button);
    }
    // Enter on a button clicks that one, as in the system's dialogs.
    ControlWindow* focused = window.controlAt(msg.hwnd);
    if (enter && focused && focused->control.kind() == ui::ControlKind::CommandButton) target = focused;
    if (!target) return false;
    SendMessageA(target->hwnd, BM_CLICK, 0, 0);
    return true;
}

bool Renderer::faceInstalled(const std::string& face) {
    auto it = facesInstalled_.find(face);
    if (it != facesInstalled_.end()) return it->second;
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    WindowDc screen(nullptr);
    EnumFontFamiliesExA(screen.get(), &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    return facesInstalled_.emplace(face, found).first->second;
}

HFONT Renderer::font(const ui::Font& f, int dpi) {
    auto key = std::make_tuple(f.name, std::lround(f.size * 100), f.bold, f.underline, dpi);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    LOGFONTA lf{};
    lf.lfHeight = -ui::FontPixelHeight(f.size, dpi);
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = f.underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::string face = ui::FaceFor(f, dpi);
    if (face == ui::kScalableFace && !faceInstalled(face)) {
        auto standIn = std::find_if(ui::ScalableFaceStandIns().begin(), ui::ScalableFaceStandIns().end(),
                                    [this](const std::string& name) { return faceInstalled(name); });
        if (standIn != ui::ScalableFaceStandIns().end()) {
            face = *standIn;
            std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            // The scalable face keeps the bitmap face's widths, which the
            // designs were measured in; a stand-in is held to them, or its
            // captions outgrow their controls.
            lf.lfWidth = BitmapFaceWidth(f, lf, dpi);
        }
    }
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    FontHandle made(CreateFontIndirectA(&lf));
    if (!made) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return fonts_.emplace(key, std::move(made)).first->second.get();
}

LONG Renderer::BitmapFaceWidth(const ui::Font& f, const LOGFONTA& standIn, int dpi) {
    // Both faces measured on a line of every letter, each at its own DPI; the stand-in
    // then asked for the average width that puts the same letters in the
    // bitmap face's room, grown to this DPI.
    static constexpr char kLetters[] = "Pack my box with five dozen liquor jugs. SPHINX OF BLACK QUARTZ: 0123456789";
    WindowDc screen(nullptr);
    if (!screen.get()) return 0;
    auto measure = [&](const LOGFONTA& lf, LONG& average) -> LONG {
        FontHandle made(CreateFontIndirectA(&lf));
        if (!made) return 0;
        Selection selected(screen.get(), made.get());
        TEXTMETRICA metrics{};
        SIZE extent{};
        if (!GetTextMetricsA(screen.get(), &metrics) ||
            !GetTextExtentPoint32A(screen.get(), kLetters, static_cast<int>(sizeof kLetters - 1), &extent))
            return 0;
        average = metrics.tmAveCharWidth;
        return extent.cx;
    };
    LOGFONTA bitmap = standIn;
    bitmap.lfHeight = -ui::FontPixelHeight(f.size, ui::kDesignDpi);
    bitmap.lfWidth = 0;
    std::strncpy(bitmap.lfFaceName, ui::kBitmapFace, LF_FACESIZE - 1);
    LONG average = 0;
    double wanted = static_cast<double>(measure(bitmap, average)) * dpi / ui::kDesignDpi;
    LOGFONTA held = standIn;
    held.lfWidth = 0;
    LONG natural = measure(held, average);
    // Only ever narrowed: away from the design's DPI the system may answer
    // for the bitmap face from its large-font set, wider than the design's.
    if (wanted <= 0 || natural <= 0 || average <= 0 || wanted >= natural) return 0;
    // The width a font is asked for is its own idea of an average letter,
    // which need not be the letters' average: a step or two closes in.
    held.lfWidth = std::lround(average * wanted / natural);
    for (int step = 0; step < 3 && held.lfWidth > 0; ++step) {
        LONG got = measure(held, average);
        if (got <= 0 || std::abs(got - wanted) < 1) break;
        held.lfWidth = std::max(1L, std::lround(held.lfWidth * wanted / got));
    }
    return held.lfWidth;
}

void Renderer::create(ui::Form& form) {
    if (find(form)) return;
    registerClasses();
    auto owned = std::make_unique<FormWindow>(*this, form);
    FormWindow& window = *owned;
    windows_.emplace(&form, std::move(owned));
    try {
        window.build();
    } catch (...) {
        if (window.hwnd) DestroyWindow(window.hwnd);
        windows_.erase(&form);
        throw;
    }
}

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
            window->backgroundChanged();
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
            c->faceChanged();
            if (c->ownerDrawn()) InvalidateRect(c->hwnd, nullptr, TRUE);
            break;
        case ui::Prop::Tooltip:
            c->owner.updateTool(*c);
            // A screen reader that shows the box reads its new name.
            if (c->group) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, c->hwnd, OBJID_CLIENT, c->childId);
            break;
        case ui::Prop::Enabled:
        case ui::Prop::Visible:
            // A grouped box has no window to enable or show: its group draws it as it is now.
            if (c->group)
                c->invalidate();
            else if (what == ui::Prop::Enabled)
                EnableWindow(c->hwnd, control.enabled());
            else
                ShowWindow(c->hwnd, control.visible() ? SW_SHOWNA : SW_HIDE);
            break;
        case ui::Prop::Picture:
            c->loadPicture();
            c->invalidate();
            break;
        case ui::Prop::Text:
            if (auto* box = dynamic_cast<ui::TextBox*>(&control)) {
                c->settingText = true;
                SetWindowTextA(c->hwnd, box->text().c_str());
                c->settingText = false;
            }
            break;
        case ui::Prop::Drawing:
            // Painted by the next refresh, or whenever the system gets round to it.
            c->invalidate();
            break;
        case ui::Prop::Value:
            c->showValue();
            break;
    }
}

void Renderer::refresh(ui::Control& control) {
    if (ControlWindow* c = find(control)) c->invalidate(true);
}

void Renderer::bringToFront(ui::Form& form) {
    FormWindow* window = find(form);
    if (!window || !window->hwnd || !IsWindowVisible(window->hwnd)) return;
    // A window in front is on top already, the one that its show has just
    // activated among them: raised again, Wine restacks its X window for nothing.
    if (GetForegroundWindow() != window->hwnd) {
        SetForegroundWindow(window->hwnd);
        BringWindowToTop(window->hwnd);
    }
    window->focusInitial();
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

ui::Size Renderer::innerSize(const ui::Control& control) {
    RECT inner{};
    if (ControlWindow* c = find(control); c && c->hwnd) {
        inner = c->clientRect();
        OffsetRect(&inner, -inner.left, -inner.top);
    } else {
        // No window yet: the designed size less the border its window will have.
        const ui::Rect& place = control.place();
        ControlClass made = ClassOf(control);
        RECT frame{};
        AdjustWindowRectEx(&frame, made.style, FALSE, made.exStyle);
        ScreenDpi dpi = dpiOf(control);
        inner.right = std::max(0L, ui::TwipsToPixels(place.width, dpi.x) - (frame.right - frame.left));
        inner.bottom = std::max(0L, ui::TwipsToPixels(place.height, dpi.y) - (frame.bottom - frame.top));
    }
    ScreenDpi dpi = dpiOf(control);
    return {static_cast<double>(ui::PixelsToTwips(inner.right, dpi.x)),
            static_cast<double>(ui::PixelsToTwips(inner.bottom, dpi.y))};
}

ui::Size Renderer::textExtent(const ui::Control& control, const std::string& text) {
    ControlWindow* c = find(control);
    WindowDc dc(c ? c->hwnd : nullptr);
    if (!dc.get()) return {};
    ScreenDpi dpi = dpiOf(control);
    Selection selected(dc.get(), font(control.font, dpi.y));
    SIZE extent{};
    if (text.empty()) {
        // An empty line is as high as any other.
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.get(), &metrics);
        extent.cy = metrics.tmHeight;
    } else {
        GetTextExtentPoint32A(dc.get(), text.data(), static_cast<int>(text.size()), &extent);
    }
    return {static_cast<double>(ui::PixelsToTwips(extent.cx, dpi.x)),
            static_cast<double>(ui::PixelsToTwips(extent.cy, dpi.y))};
}

void Renderer::prepare(ui::Form& form) {
    if (FormWindow* window = find(form); window && window->hwnd) window->prepareControls();
}

void Renderer::popupMenu(ui::Form& form, ui::Menu& menu) {
    FormWindow* window = find(form);
    if (!window || !window->hwnd) return;
    // The menu loop handles messages: a form unloaded meanwhile stays in
    // memory until this call is done with its menu.
    Dispatch dispatch(*this);
    HWND owner = window->hwnd;
    MenuHandle temporary;
    HMENU popup = window->popupFor(menu);
    if (!popup) {
        temporary = BuildPopup(menu);
        popup = temporary.get();
    }
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(owner);
    int chosen = static_cast<int>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    PostMessageA(owner, WM_NULL, 0, 0);
    if (chosen > 0)
        if (ui::Menu* entry = form.findMenu(chosen - kMenuIdBase)) Run(entry->onClick);
}

}  // namespace quarvel::win32
