// The desk's slots as a screen reader sees them: the group's window is a
// client area whose children, one per box, are push buttons named as their
// programs. The system's own object knows nothing of boxes drawn inside one
// window; it is asked only for the group's own place among its neighbours.

#include <oleacc.h>

#include <string>

#include "win32/AnsiText.h"
#include "win32/render/ComObject.h"
#include "win32/render/RendererWindows.h"

namespace quarvel::win32::detail {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
// The accessibility libraries are loaded when a reader first asks: linked
// in, they would cost every start of the desk their loading time.
struct Accessibility {
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&SysAllocString) sysAllocString = nullptr;
    bool ready() const { return lresultFromObject && sysAllocString; }
};

template <typename Function>
Function Find(const char* library, const char* name) {
    HMODULE module = LoadLibraryA(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

const Accessibility& Libraries() {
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

BSTR Bstr(const wchar_t* text) { return Libraries().sysAllocString(text); }

void Empty(VARIANT* v) { v->vt = VT_EMPTY; }

void SetId(VARIANT* v, long id) {
    v->vt = VT_I4;
    v->lVal = id;
}

class GroupAccessible final : public ComObject<GroupAccessible, IAccessible, IID_IDispatch, IID_IAccessible> {
public:
    GroupAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}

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
        return standard_ ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        BoxGroupView* view = View();
        *count = view ? view->count() : 0;
        return view ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Each box is a simple element of this object, with no object of its own.
        return IsBox(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (IsSelf(child)) return standard_ ? standard_->get_accName(child, name) : S_FALSE;
        if (!IsBox(child)) return E_INVALIDARG;
        // Box names are in the ANSI code page, as the tables hold them; a
        // name is read out even with a byte that code page does not hold.
        *name = Bstr(View()->name(child.lVal).c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return Nothing(child, value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return Nothing(child, text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        Empty(role);
        if (IsSelf(child)) {
            SetId(role, ROLE_SYSTEM_CLIENT);
            return S_OK;
        }
        if (!IsBox(child)) return E_INVALIDARG;
        SetId(role, ROLE_SYSTEM_PUSHBUTTON);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        Empty(state);
        if (IsSelf(child)) return standard_ ? standard_->get_accState(child, state) : S_FALSE;
        if (!IsBox(child)) return E_INVALIDARG;
        BoxGroupView* view = View();
        long id = child.lVal;
        long flags = STATE_SYSTEM_FOCUSABLE;
        if (view->focusedId() == id) flags |= STATE_SYSTEM_FOCUSED;
        if (!view->visible(id)) flags |= STATE_SYSTEM_INVISIBLE;
        if (!view->enabled(id)) flags |= STATE_SYSTEM_UNAVAILABLE;
        SetId(state, flags);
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
        BoxGroupView* view = View();
        if (!view || GetFocus() != hwnd_) return S_FALSE;
        long id = view->focusedId();
        SetId(focus, id ? id : CHILDID_SELF);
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
        if (IsSelf(child)) return S_FALSE;
        if (!IsBox(child)) return E_INVALIDARG;
        *action = Bstr(L"Press");
        return *action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (IsSelf(child)) return standard_ ? standard_->accSelect(flags, child) : S_FALSE;
        if (!IsBox(child)) return E_INVALIDARG;
        if (flags & SELFLAG_TAKEFOCUS) View()->focus(child.lVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        if (IsSelf(child)) return standard_ ? standard_->accLocation(left, top, width, height, child) : S_FALSE;
        if (!IsBox(child)) return E_INVALIDARG;
        RECT r = View()->screenRect(child.lVal);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        Empty(end);
        BoxGroupView* view = View();
        if (!view) return CO_E_OBJNOTCONNECTED;
        long count = view->count();
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
                if (count == 0) return S_FALSE;
                SetId(end, direction == NAVDIR_FIRSTCHILD ? 1 : count);
                return S_OK;
            }
            return standard_ ? standard_->accNavigate(direction, start, end) : S_FALSE;
        }
        if (!IsBox(start)) return E_INVALIDARG;
        long to = direction == NAVDIR_NEXT ? start.lVal + 1 : direction == NAVDIR_PREVIOUS ? start.lVal - 1 : 0;
        if (to < 1 || to > count) return S_FALSE;
        SetId(end, to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (!child) return E_POINTER;
        Empty(child);
        BoxGroupView* view = View();
        RECT r{};
        POINT at{x, y};
        if (!view || !GetWindowRect(hwnd_, &r) || !PtInRect(&r, at)) return S_FALSE;
        long id = view->idAt(at);
        SetId(child, id ? id : CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsBox(child)) return IsSelf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        // The click plays clips and waits: it runs from the group's own
        // messages, once the reader's call has returned.
        return PostMessageA(hwnd_, kPressBoxMessage, static_cast<WPARAM>(child.lVal), 0) ? S_OK
                                                                                          : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    friend ComObject;
    ~GroupAccessible() {
        if (standard_) standard_->Release();
    }
    // Asked anew at every call: the object a reader holds may outlive the window.
    BoxGroupView* View() const { return BoxGroupOfWindow(hwnd_); }
    bool IsBox(const VARIANT& child) const {
        BoxGroupView* view = View();
        return view && child.vt == VT_I4 && child.lVal >= 1 && child.lVal <= view->count();
    }
    HRESULT Nothing(const VARIANT& child, BSTR* out) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        return IsSelf(child) || IsBox(child) ? S_FALSE : E_INVALIDARG;
    }

    HWND hwnd_;
    IAccessible* standard_;
};

}  // namespace

LRESULT AccessibleGroup(HWND hwnd, WPARAM wp) {
    const Accessibility& library = Libraries();
    if (!library.ready()) return DefWindowProcA(hwnd, WM_GETOBJECT, wp, OBJID_CLIENT);
    IAccessible* standard = nullptr;
    if (!library.createStdAccessibleObject ||
        FAILED(library.createStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                                 reinterpret_cast<void**>(&standard))))
        standard = nullptr;
    auto* group = new GroupAccessible(hwnd, standard);
    LRESULT result = library.lresultFromObject(IID_IAccessible, wp, group);
    group->Release();
    return result;
}

}  // namespace quarvel::win32::detail
