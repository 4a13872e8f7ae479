// The pictures the renderer draws at a form's DPI: the program's own icons,
// icon files and the shell's icons, each at the size it is asked for.

#include "win32/render/RendererWindows.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "ui/Scaling.h"

namespace quarvel::win32 {

using namespace detail;

namespace {

// The sizes that the program's icons hold: any other is made from the next
// larger one.
constexpr int kHeldSizes[] = {16, 24, 32, 48, 64, 256};

int HeldSizeFor(int size) {
    for (int held : kHeldSizes)
        if (held >= size) return held;
    return kHeldSizes[std::size(kHeldSizes) - 1];
}

bool Held(int size) { return std::find(std::begin(kHeldSizes), std::end(kHeldSizes), size) != std::end(kHeldSizes); }

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// An icon's pixels, premultiplied. An icon of the older kind, without an
// alpha channel, takes its transparency from its mask.
ui::Pixels IconPixels(HICON icon) {
    ICONINFO parts{};
    if (!icon || !GetIconInfo(icon, &parts)) return {};
    BitmapHandle color(parts.hbmColor), mask(parts.hbmMask);
    BITMAP shape{};
    if (!color || !GetObjectA(color.get(), sizeof shape, &shape) || shape.bmWidth <= 0 || shape.bmHeight <= 0)
        return {};
    ui::Pixels pixels{shape.bmWidth, shape.bmHeight,
                      std::vector<std::uint32_t>(static_cast<std::size_t>(shape.bmWidth) * shape.bmHeight)};
    BITMAPINFO info = TopDown32(shape.bmWidth, shape.bmHeight);
    WindowDc screen(nullptr);
    if (!GetDIBits(screen.get(), color.get(), 0, static_cast<UINT>(shape.bmHeight), pixels.data.data(), &info,
                   DIB_RGB_COLORS))
        return {};
    bool hasAlpha = std::any_of(pixels.data.begin(), pixels.data.end(), [](std::uint32_t p) { return p >> 24; });
    std::vector<std::uint32_t> maskBits;
    if (!hasAlpha && mask) {
        maskBits.resize(pixels.data.size());
        BITMAPINFO maskInfo = TopDown32(shape.bmWidth, shape.bmHeight);
        if (!GetDIBits(screen.get(), mask.get(), 0, static_cast<UINT>(shape.bmHeight), maskBits.data(), &maskInfo,
                       DIB_RGB_COLORS))
            maskBits.clear();
    }
    for (std::size_t i = 0; i < pixels.data.size(); ++i) {
        std::uint32_t p = pixels.data[i];
        std::uint32_t alpha = hasAlpha ? p >> 24 : (maskBits.empty() || (maskBits[i] & 0xFFFFFFu) == 0 ? 255u : 0u);
        std::uint32_t b = (p & 0xFFu) * alpha / 255, g = ((p >> 8) & 0xFFu) * alpha / 255,
                      r = ((p >> 16) & 0xFFu) * alpha / 255;
        pixels.data[i] = b | (g << 8) | (r << 16) | (alpha << 24);
    }
    return pixels;
}

// An icon of these pixels, with the mask that a draw without alpha uses.
IconHandle IconFromPixels(const ui::Pixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    BITMAPINFO info = TopDown32(pixels.width, pixels.height);
    void* bits = nullptr;
    WindowDc screen(nullptr);
    BitmapHandle color(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || !bits) return {};
    auto* out = static_cast<std::uint32_t*>(bits);
    // Rows of the mask are whole 16-bit words; a set bit is transparent.
    int stride = ((pixels.width + 15) / 16) * 2;
    std::vector<BYTE> maskBits(static_cast<std::size_t>(stride) * pixels.height, 0);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            std::uint32_t p = pixels.at(x, y), alpha = p >> 24;
            std::uint32_t straight = 0;
            if (alpha) {
                auto channel = [&](int shift) { return std::min(255u, ((p >> shift) & 0xFFu) * 255 / alpha); };
                straight = channel(0) | (channel(8) << 8) | (channel(16) << 16) | (alpha << 24);
            } else {
                maskBits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
            out[static_cast<std::size_t>(y) * pixels.width + x] = straight;
        }
    GdiFlush();
    BitmapHandle mask(CreateBitmap(pixels.width, pixels.height, 1, 1, maskBits.data()));
    if (!mask) return {};
    ICONINFO parts{};
    parts.fIcon = TRUE;
    parts.hbmColor = color.get();
    parts.hbmMask = mask.get();
    return IconHandle(CreateIconIndirect(&parts));
}

// An icon made `size` px from a larger one, what it shows filling it.
IconHandle ScaledIcon(HICON from, int size) {
    ui::Pixels pixels = IconPixels(from);
    if (pixels.width <= 0) return {};
    int square = ui::ContentSquare(pixels);
    if (square < pixels.width || square < pixels.height) {
        ui::Pixels cropped{square, square, std::vector<std::uint32_t>(static_cast<std::size_t>(square) * square)};
        for (int y = 0; y < square; ++y)
            for (int x = 0; x < square; ++x) cropped.data[static_cast<std::size_t>(y) * square + x] = pixels.at(x, y);
        pixels = std::move(cropped);
    }
    return IconFromPixels(ui::ScaledTo(pixels, size, size));
}

using ScaleDownCall = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

// Common controls 6 on Windows Vista on load a resource icon made smaller
// from its next larger image; older systems load the nearest.
IconHandle LoadScaledDown(HINSTANCE instance, PCWSTR name, int size) {
    static const auto scaleDown = reinterpret_cast<ScaleDownCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("comctl32.dll"), "LoadIconWithScaleDown")));
    HICON loaded = nullptr;
    if (scaleDown && SUCCEEDED(scaleDown(instance, name, size, size, &loaded)) && loaded) return IconHandle(loaded);
    UINT shared = instance ? 0 : LR_SHARED;
    HICON nearest = static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, size, size, shared));
    if (!nearest) return {};
    // A shared icon belongs to the system: the copy is ours.
    return IconHandle(shared ? CopyIcon(nearest) : nearest);
}

}  // namespace

HICON Renderer::icon(const ui::Picture& picture, int width, int height) {
    std::string source = picture.source;
    if (picture.kind == ui::Picture::Kind::IconFile) {
        // Resolved against the current directory now, as the caller expects.
        char full[MAX_PATH];
        DWORD n = GetFullPathNameA(source.c_str(), sizeof full, full, nullptr);
        if (n > 0 && n < sizeof full) source.assign(full, n);
    } else if (picture.kind != ui::Picture::Kind::Resource) {
        return nullptr;
    }
    auto key = std::make_tuple(picture.kind, source, width, height);
    auto it = icons_.find(key);
    if (it != icons_.end()) return it->second.get();
    IconHandle loaded;
    if (picture.kind == ui::Picture::Kind::IconFile) {
        // A file is read at a size it holds, and made smaller from there.
        int held = width == height && !Held(width) ? HeldSizeFor(width) : width;
        loaded.reset(static_cast<HICON>(
            LoadImageA(nullptr, source.c_str(), IMAGE_ICON, held, held == width ? height : held, LR_LOADFROMFILE)));
        if (loaded && held != width) loaded = ScaledIcon(loaded.get(), width);
    } else if (int id = ResourceId(source)) {
        loaded = width == height
                     ? LoadScaledDown(instance_, MAKEINTRESOURCEW(id), width)
                     : IconHandle(static_cast<HICON>(
                           LoadImageA(instance_, MAKEINTRESOURCEA(id), IMAGE_ICON, width, height, 0)));
    }
    // A file that is not there yet may be there at the next try.
    if (!loaded) return nullptr;
    return icons_.emplace(key, std::move(loaded)).first->second.get();
}

const std::vector<Renderer::ShellList>& Renderer::shellLists() {
    if (shellListsAsked_) return shellLists_;
    shellListsAsked_ = true;
    using ImageListCall = HRESULT(WINAPI*)(int, REFIID, void**);
    HMODULE shell = GetModuleHandleA("shell32.dll");
    auto get = reinterpret_cast<ImageListCall>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetImageList")));
    // Windows 2000 has it by number only.
    if (!get) get = reinterpret_cast<ImageListCall>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(727))));
    if (!get) return shellLists_;
    // The interface's identity, as commoncontrols.h gives it.
    static const IID kImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
    for (int which : {SHIL_SMALL, SHIL_LARGE, SHIL_EXTRALARGE, SHIL_JUMBO}) {
        void* object = nullptr;
        if (FAILED(get(which, kImageList, &object)) || !object) continue;
        shellListObjects_.emplace_back(static_cast<IUnknown*>(object));
        auto list = static_cast<HIMAGELIST>(object);
        int cx = 0, cy = 0;
        if (ImageList_GetIconSize(list, &cx, &cy) && cx > 0) shellLists_.push_back({list, cx});
    }
    std::sort(shellLists_.begin(), shellLists_.end(), [](const ShellList& a, const ShellList& b) { return a.size < b.size; });
    return shellLists_;
}

void Renderer::drawShellIcon(HDC dc, const ShellIcon& shown, int x, int y, int size) {
    if (shown.imageList == 0) return;
    constexpr int kGenericProgram = -1;
    int index = shown.genericProgram ? kGenericProgram : shown.index;
    auto list = reinterpret_cast<HIMAGELIST>(shown.imageList);
    if (!shown.genericProgram) {
        int cx = 0, cy = 0;
        if (ImageList_GetIconSize(list, &cx, &cy) && cx == size)
            return static_cast<void>(ImageList_Draw(list, index, dc, x, y, ILD_TRANSPARENT));
        for (const ShellList& held : shellLists())
            if (held.size == size) return static_cast<void>(ImageList_Draw(held.list, index, dc, x, y, ILD_TRANSPARENT));
    }
    auto key = std::make_pair(index, size);
    auto it = scaledShellIcons_.find(key);
    if (it == scaledShellIcons_.end()) {
        IconHandle made;
        if (shown.genericProgram) {
            // The system's own at the system's size, as the designs drew it.
            if (size == GetSystemMetrics(SM_CXICON)) {
                HICON own = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
                if (own) DrawIconEx(dc, x, y, own, size, size, 0, nullptr, DI_NORMAL);
                return;
            }
            made = LoadScaledDown(nullptr, MAKEINTRESOURCEW(32512) /* IDI_APPLICATION */, size);
        } else {
            // The smallest list larger than wanted, else the largest there is.
            const std::vector<ShellList>& lists = shellLists();
            auto larger = std::find_if(lists.begin(), lists.end(), [&](const ShellList& l) { return l.size > size; });
            HIMAGELIST from = larger != lists.end() ? larger->list : lists.empty() ? list : lists.back().list;
            IconHandle image(ImageList_GetIcon(from, index, ILD_TRANSPARENT));
            if (image) made = ScaledIcon(image.get(), size);
        }
        if (!made) return;
        it = scaledShellIcons_.emplace(key, std::move(made)).first;
    }
    DrawIconEx(dc, x, y, it->second.get(), size, size, 0, nullptr, DI_NORMAL);
}

}  // namespace quarvel::win32
