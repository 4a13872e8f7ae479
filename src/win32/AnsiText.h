#pragma once
// Names the system hands over in UTF-16, in the ANSI code page that the
// data files and the product's rules use.

#include <windows.h>

#include <optional>
#include <string>

namespace quarvel::win32 {

// UTF-16 in a code page; nothing when a character has no counterpart there
// (no best-fit guess: "Дмитрий" must not become "??????" or "Dmitrij").
inline std::optional<std::string> Narrowed(const std::wstring& text, UINT codePage = CP_ACP) {
    if (text.empty()) return std::string();
    int length = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return std::nullopt;
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, result.data(), bytes, nullptr, &lossy);
    return result;
}

// A path in the ANSI code page, whole: as it is, or by its short name where
// its own name holds letters outside the code page (a short name is made of
// letters every code page has); nothing where the volume keeps no short
// names.
inline std::optional<std::string> WholeAnsiPath(const std::wstring& path) {
    if (std::optional<std::string> ansi = Narrowed(path)) return ansi;
    DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring shortName(needed, L'\0');
    DWORD length = GetShortPathNameW(path.c_str(), shortName.data(), needed);
    if (length == 0 || length >= needed) return std::nullopt;
    shortName.resize(length);
    return Narrowed(shortName);
}

// A path in the ANSI code page as WholeAnsiPath gives it, and where it
// gives none, the name with those letters lost, which no file answers to.
inline std::string AnsiPath(const std::wstring& path) {
    if (std::optional<std::string> whole = WholeAnsiPath(path)) return *whole;
    int length = static_cast<int>(path.size());
    int bytes = WideCharToMultiByte(CP_ACP, 0, path.data(), length, nullptr, 0, nullptr, nullptr);
    std::string lossy(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, path.data(), length, lossy.data(), bytes, nullptr, nullptr);
    return lossy;
}

}  // namespace quarvel::win32
