#include "win32/services/Dialogs.h"

#include "win32/AnsiText.h"

namespace quarvel::win32 {

HWND Win32Dialogs::boxOwner(const ui::Form& form) const {
    // Owned by the window that raised it, which the box disables while it is
    // open: a second click there cannot run the same step again. A window
    // out of sight (the desk in the tray) would hide its box with it.
    HWND owner = renderer_.windowOf(form);
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    return owner;
}

bool Win32Dialogs::askYesNo(const ui::Form& form, const std::string& text, const std::string& caption) {
    return MessageBoxA(boxOwner(form), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) ==
           IDYES;
}

void Win32Dialogs::messageBox(const ui::Form& form, const std::string& text, const std::string& caption,
                              MessageBoxKind kind) {
    HWND owner = boxOwner(form);
    UINT style = MB_OK | MB_SETFOREGROUND;
    if (kind == MessageBoxKind::OkInformation) style |= MB_ICONINFORMATION;
    if (kind == MessageBoxKind::OkExclamation) style |= MB_ICONEXCLAMATION;
    MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

std::optional<std::string> Win32Dialogs::openFileDialog(const std::string& filterName,
                                                        const std::string& pattern) {
    // Asked in UTF-16: the ANSI dialog hands a name outside the code page
    // over with look-alike letters, the path of another file.
    std::wstring filter = Widened(filterName + '\0' + pattern + '\0', CP_ACP).value_or(std::wstring(L"*.*\0*.*\0", 8));
    wchar_t file[MAX_PATH * 4] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH * 4;
    // The handlers rely on the current drive and directory staying where they are.
    ofn.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // The dialog's library is loaded at the first "Browse": linked in, it and
    // what it pulls in would cost every start of the desk the time to load.
    if (!dialogLoaded_) {
        dialogLoaded_ = true;
        getOpenFileName_ = reinterpret_cast<OpenFileName>(
            reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("comdlg32.dll"), "GetOpenFileNameW")));
    }
    if (!getOpenFileName_ || !getOpenFileName_(&ofn)) return std::nullopt;
    return AnsiPath(file);
}

}  // namespace quarvel::win32
