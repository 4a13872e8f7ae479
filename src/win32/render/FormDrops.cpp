// Files dropped onto a form from another program: the system's WM_DROPFILES
// and an OLE drop target, both turned into the control's onFilesDropped.

#include "win32/render/RendererWindows.h"

#include <shellapi.h>

#include "win32/AnsiText.h"
#include "win32/render/ComObject.h"

namespace quarvel::win32 {

using namespace detail;

namespace {

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring name(length + 1, L'\0');
        UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(got);
        if (!name.empty()) files.push_back(AnsiPath(name));
    }
    return files;
}

// The form's OLE drop target. It only says whether a point takes files and
// hands them over; what becomes of them runs later from the message loop,
// since a source in another process waits in Drop until it returns, and the
// handler may ask the user a question first.
class DropTarget final : public ComObject<DropTarget, IDropTarget, IID_IDropTarget> {
public:
    using Accepts = std::function<bool(POINT screen)>;
    using Dropped = std::function<void(POINT screen, std::vector<std::string> files)>;

    DropTarget(Accepts accepts, Dropped dropped) : accepts_(std::move(accepts)), dropped_(std::move(dropped)) {}

    // The window is going: a source that still holds the target gets no
    // further for it.
    void detach() {
        accepts_ = nullptr;
        dropped_ = nullptr;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        FORMATETC format = FilesFormat();
        holdsFiles_ = data && data->QueryGetData(&format) == S_OK;
        if (effect) *effect = EffectAt(at, *effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override {
        if (effect) *effect = EffectAt(at, *effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        holdsFiles_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        FORMATETC format = FilesFormat();
        holdsFiles_ = data && data->QueryGetData(&format) == S_OK;
        DWORD chosen = EffectAt(at, effect ? *effect : DROPEFFECT_COPY);
        STGMEDIUM medium{};
        if (chosen != DROPEFFECT_NONE && SUCCEEDED(data->GetData(&format, &medium))) {
            std::vector<std::string> files = DroppedFiles(static_cast<HDROP>(medium.hGlobal));
            ReleaseStgMedium(&medium);
            if (dropped_) dropped_(POINT{at.x, at.y}, std::move(files));
        } else {
            chosen = DROPEFFECT_NONE;
        }
        holdsFiles_ = false;
        if (effect) *effect = chosen;
        return S_OK;
    }

private:
    static FORMATETC FilesFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

    DWORD EffectAt(POINTL at, DWORD allowed) const {
        if (!holdsFiles_ || !accepts_ || !accepts_(POINT{at.x, at.y})) return DROPEFFECT_NONE;
        // Never a move: the source would delete the very file the slot is to start.
        if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
        if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
        return DROPEFFECT_NONE;
    }

    bool holdsFiles_ = false;
    Accepts accepts_;
    Dropped dropped_;
};

}  // namespace

void Renderer::FormWindow::acceptDrops() {
    if (dropTarget_ || !hwnd) return;
    bool takesFiles = false;
    for (const ui::Control* c : form.controls()) takesFiles = takesFiles || static_cast<bool>(c->onFilesDropped);
    if (!takesFiles) return;
    DragAcceptFiles(hwnd, TRUE);
    // OLE's drag and drop wants OleInitialize on the thread, not only COM;
    // each window balances its own.
    if (FAILED(OleInitialize(nullptr))) return;
    auto* target = new DropTarget(
        [this](POINT screen) {
            ScreenToClient(hwnd, &screen);
            return dropTargetAt(screen) != nullptr;
        },
        [this](POINT screen, std::vector<std::string> files) {
            ScreenToClient(hwnd, &screen);
            queueDrop(screen, std::move(files));
        });
    if (SUCCEEDED(RegisterDragDrop(hwnd, target))) {
        dropTarget_ = target;
        return;
    }
    target->Release();
    OleUninitialize();
}

void Renderer::FormWindow::revokeDrops() {
    if (!dropTarget_) return;
    RevokeDragDrop(hwnd);
    static_cast<DropTarget*>(dropTarget_)->detach();
    dropTarget_->Release();
    dropTarget_ = nullptr;
    OleUninitialize();
}

ui::Control* Renderer::FormWindow::dropTargetAt(POINT client) const {
    HWND child = ChildWindowFromPointEx(hwnd, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (!child || child == hwnd) return nullptr;
    MapWindowPoints(hwnd, child, &client, 1);
    ControlWindow* c = controlIn(child, client);
    return c && c->control.onFilesDropped ? &c->control : nullptr;
}

void Renderer::FormWindow::onDropFiles(HDROP drop) {
    POINT at{};
    // FALSE: let go over the frame or the menu bar, where no control is.
    bool inClient = DragQueryPoint(drop, &at) != FALSE;
    std::vector<std::string> files = DroppedFiles(drop);
    DragFinish(drop);
    if (inClient) filesDropped(at, std::move(files));
}

void Renderer::FormWindow::filesDropped(POINT client, std::vector<std::string> files) {
    ui::Control* target = dropTargetAt(client);
    if (!target || files.empty()) return;
    std::function<void(const std::vector<std::string>&)> handler = target->onFilesDropped;
    handler(files);
}

void Renderer::FormWindow::queueDrop(POINT client, std::vector<std::string> files) {
    queuedDrops_.push_back({client, std::move(files)});
    PostMessageA(hwnd, kFilesDroppedMessage, 0, 0);
}

void Renderer::FormWindow::runQueuedDrops() {
    std::vector<QueuedDrop> drops = std::move(queuedDrops_);
    queuedDrops_.clear();
    for (QueuedDrop& d : drops) {
        if (!hwnd) return;
        filesDropped(d.at, std::move(d.files));
    }
}

}  // namespace quarvel::win32
