// A slot as a screen reader sees it: a push button named as its program.
// The system's own object for a window of our picture-box class would call
// it a plain client area with no name; this one answers what a reader asks
// of a button, and leaves where it sits among its neighbours to the system's.

#include <oleacc.h>

#include <string>

#include "win32/RendererWindows.h"

namespace quarvel::win32::detail {

namespace {

// This object has no child elements, so the only child id the methods accept is CHILDID_SELF in a
// VT_I4 variant. Any other id, or an empty variant, is refused by the callers with E_INVALIDARG.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The accessibility libraries are loaded when a reader first asks: linked
// in, they would cost every start of the desk their loading time.
struct Accessibility {
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&SysAllocString) sysAllocString = nullptr;
    // createStdAccessibleObject is left out on purpose: without it a slot still answers as a
    // button, and only its parent and neighbours come back empty. The other two are needed to hand
    // the object over and to return any text.
    bool ready() const { return lresultFromObject && sysAllocString; }
};

template <typename Function>
Function Find(const char* library, const char* name) {
    // The module is never freed, because the function pointers taken from it are kept for the life
    // of the process. A library that does not load and a name it does not export both end as null.
    HMODULE module = LoadLibraryA(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

const Accessibility& Libraries() {
    // The lookup runs once, on the first call, and its outcome is kept: a function not found then
    // stays null until the process ends.
    static const Accessibility loaded = [] {
        Accessibility a;
        a.lresultFromObject = Find<decltype(&LresultFromObject)>("oleacc.dll", "LresultFromObject");
        a.createStdAccessibleObject =
            Find<decltype(&CreateStdAccessibleObject)>("oleacc.dll", "CreateStdAccessibleObject");
        a.sysAllocString = Find<decltype(&SysAllocString)>("oleaut32.dll", "SysAllocString");
        return a;
    }();
    return loaded;
}

// Calls through the pointer without a check, which holds because AccessibleSlot makes a
// SlotAccessible only after ready() has said yes. The caller of the interface method owns the
// returned string.
BSTR Bstr(const wchar_t* text) { return Libraries().sysAllocString(text); }

void Empty(VARIANT* v) { v->vt = VT_EMPTY; }

// The slot's name lives in its window text, kept equal to its tooltip, so an
// object that a reader holds on to always tells the slot as it is now.
std::wstring NameOf(HWND hwnd) {
    // The length leaves out the terminating null, which GetWindowTextW does write: for "Mail" the
    // length is 4, the buffer 5, and 4 characters are copied, so the resize drops the null again.
    // An untitled or destroyed window gives an empty string.
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// Counted by reference, and a reader may hold it longer than the window lives. It therefore keeps
// only the handle and asks the window afresh in each call, answering CO_E_OBJNOTCONNECTED where
// the window's absence would otherwise pass for a real name, state or place.
class SlotAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard without adding one; the destructor gives it
    // back. standard may be null.
    SlotAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}
    SlotAccessible(const SlotAccessible&) = delete;
    SlotAccessible& operator=(const SlotAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: readers call the interface itself, never through scripts.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // The out pointer is already null here, so without the system's object the reader gets a
        // clean "no parent".
        return standard_ ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (!IsSelf(child)) return E_INVALIDARG;
        // Without this check a destroyed window would read as a slot with an empty name.
        if (!IsWindow(hwnd_)) return CO_E_OBJNOTCONNECTED;
        *name = Bstr(NameOf(hwnd_).c_str());
        // An empty name is still an allocated string and returns S_OK; null here means the
        // allocation failed.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return Nothing(child, value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return Nothing(child, text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        Empty(role);
        if (!IsSelf(child)) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        Empty(state);
        if (!IsSelf(child)) return E_INVALIDARG;
        if (!IsWindow(hwnd_)) return CO_E_OBJNOTCONNECTED;
        // The flags add up: a visible, enabled slot with the focus gives FOCUSABLE | FOCUSED, and
        // hiding it adds INVISIBLE to those.
        long flags = STATE_SYSTEM_FOCUSABLE;
        // GetFocus knows only the windows of the calling thread, so this is right only when the
        // call runs on the window's own thread.
        if (GetFocus() == hwnd_) flags |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(hwnd_)) flags |= STATE_SYSTEM_INVISIBLE;
        if (!IsWindowEnabled(hwnd_)) flags |= STATE_SYSTEM_UNAVAILABLE;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return Nothing(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return Nothing(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        Empty(focus);
        if (GetFocus() != hwnd_) return S_FALSE;
        focus->vt = VT_I4;
        focus->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        Empty(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        if (!IsSelf(child)) return E_INVALIDARG;
        *action = Bstr(L"Press");
        return *action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!IsSelf(child)) return E_INVALIDARG;
        if (flags & SELFLAG_TAKEFOCUS) SetFocus(hwnd_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        if (!IsSelf(child)) return E_INVALIDARG;
        RECT r{};
        // Screen coordinates, turned from edges into a size: left 100 and right 148 give a width
        // of 48. The call fails for a destroyed window, so no separate IsWindow check is needed.
        if (!GetWindowRect(hwnd_, &r)) return CO_E_OBJNOTCONNECTED;
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        Empty(end);
        // The start id goes through unchecked, since the system's object judges it.
        return standard_ ? standard_->accNavigate(direction, start, end) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (!child) return E_POINTER;
        Empty(child);
        RECT r{};
        POINT at{x, y};
        // PtInRect leaves out the right and bottom edges: with left 100 and right 148, x = 147
        // hits and x = 148 misses.
        if (!GetWindowRect(hwnd_, &r) || !PtInRect(&r, at)) return S_FALSE;
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child)) return E_INVALIDARG;
        // The click plays clips and waits: it runs from the slot's own
        // messages, once the reader's call has returned.
        return PostMessageA(hwnd_, kPressSlotMessage, 0, 0) ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that only Release can destroy the object.
    ~SlotAccessible() {
        if (standard_) standard_->Release();
    }
    // Shared answer for the texts a slot does not have: S_FALSE with a null string for the slot
    // itself, an error for any other child id.
    static HRESULT Nothing(const VARIANT& child, BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return IsSelf(child) ? S_FALSE : E_INVALIDARG;
    }

    // Starts at one, the reference of the code that creates the object, which AccessibleSlot drops
    // at its end.
    LONG refs_ = 1;
    HWND hwnd_;
    IAccessible* standard_;
};

}  // namespace

// Answers WM_GETOBJECT for a slot's window. The returned value must go back as the message's
// result, and wp must be the one that came with the message, because LresultFromObject packs the
// object for that request.
LRESULT AccessibleSlot(HWND hwnd, WPARAM wp) {
    const Accessibility& library = Libraries();
    if (!library.ready()) return DefWindowProcA(hwnd, WM_GETOBJECT, wp, OBJID_CLIENT);
    IAccessible* standard = nullptr;
    // Failing to get the system's object is not fatal; the slot is then made with null and does
    // without it.
    if (!library.createStdAccessibleObject ||
        FAILED(library.createStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                                 reinterpret_cast<void**>(&standard))))
        standard = nullptr;
    auto* slot = new SlotAccessible(hwnd, standard);
    LRESULT result = library.lresultFromObject(IID_IAccessible, wp, slot);
    // Drops the creator's reference. Whatever LresultFromObject still needs it holds by its own;
    // if it failed and kept none, the count falls from 1 to 0 here and the slot goes, releasing
    // standard with it.
    slot->Release();
    return result;
}

}  // namespace quarvel::win32::detail
