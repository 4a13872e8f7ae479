#pragma once
// The renderer's own COM objects (a drop target, a screen reader's view of
// the slots): each counts its references and answers for IUnknown and the
// interfaces it names; the last Release deletes it.

#include <ole2.h>

namespace quarvel::win32::detail {

template <typename Self, typename Interface, const IID&... Answers>
class ComObject : public Interface {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) final {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || (IsEqualIID(riid, Answers) || ...)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() final { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() final {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete static_cast<Self*>(this);
        return static_cast<ULONG>(left);
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    LONG references_ = 1;
};

}  // namespace quarvel::win32::detail
