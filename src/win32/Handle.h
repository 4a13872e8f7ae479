#pragma once
// One owner for every kind of Win32 handle: the trait knows the handle's type,
// its "no handle" value and how to give it back to the system.

#include <windows.h>

namespace quarvel::win32 {

template <typename Traits>
class Handle {
public:
    using Type = typename Traits::Type;

    Handle() noexcept = default;
    explicit Handle(Type h) noexcept : h_(h) {}
    ~Handle() { reset(); }

    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Type get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::invalid(); }

    Type release() noexcept {
        Type h = h_;
        h_ = Traits::invalid();
        return h;
    }
    void reset(Type h = Traits::invalid()) noexcept {
        if (h_ != Traits::invalid()) Traits::close(h_);
        h_ = h;
    }

private:
    Type h_ = Traits::invalid();
};

struct IconTraits {
    using Type = HICON;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { DestroyIcon(h); }
};

template <typename T>
struct GdiObjectTraits {
    using Type = T;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { DeleteObject(h); }
};

// A device context made by CreateCompatibleDC; one from GetDC is released
// to its window instead, see WindowDc.
struct MemoryDcTraits {
    using Type = HDC;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { DeleteDC(h); }
};

struct KeyTraits {
    using Type = HKEY;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { RegCloseKey(h); }
};

// Process and thread handles, events: "none" is the null handle.
struct KernelTraits {
    using Type = HANDLE;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { CloseHandle(h); }
};

// Files from CreateFile: "none" is INVALID_HANDLE_VALUE.
struct FileTraits {
    using Type = HANDLE;
    static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Type h) noexcept { CloseHandle(h); }
};

struct FindTraits {
    using Type = HANDLE;
    static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Type h) noexcept { FindClose(h); }
};

// A menu that no window owns; a window's menu bar dies with the window.
struct MenuTraits {
    using Type = HMENU;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { DestroyMenu(h); }
};

// A wait of the thread pool's: given back once no callback of it still runs.
struct WaitTraits {
    using Type = HANDLE;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { UnregisterWaitEx(h, INVALID_HANDLE_VALUE); }
};

// A COM interface: given back by Release.
template <typename I>
struct ComTraits {
    using Type = I*;
    static Type invalid() noexcept { return nullptr; }
    static void close(Type h) noexcept { h->Release(); }
};

using IconHandle = Handle<IconTraits>;
using BitmapHandle = Handle<GdiObjectTraits<HBITMAP>>;
using FontHandle = Handle<GdiObjectTraits<HFONT>>;
using BrushHandle = Handle<GdiObjectTraits<HBRUSH>>;
using PenHandle = Handle<GdiObjectTraits<HPEN>>;
using MemoryDc = Handle<MemoryDcTraits>;
using KeyHandle = Handle<KeyTraits>;
using KernelHandle = Handle<KernelTraits>;
using FileHandle = Handle<FileTraits>;
using FindHandle = Handle<FindTraits>;
using MenuHandle = Handle<MenuTraits>;
using WaitHandle = Handle<WaitTraits>;
template <typename I>
using ComHandle = Handle<ComTraits<I>>;

// A DC borrowed from a window (or the screen, for nullptr) with GetDC.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects a GDI object into a DC for one scope and puts the old one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selection() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace quarvel::win32
