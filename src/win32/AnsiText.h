#pragma once
// Names the system hands over in UTF-16, in the ANSI code page that the
// data files and the product's rules use. Nothing here ever guesses a
// look-alike letter: "Łąka" is not "Laka", which may be another folder, made
// by anyone, holding another program.

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "win32/Handle.h"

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

// Text of a code page in UTF-16; nothing when it is not valid there. A text
// only to be read out takes `flags` 0: a byte the code page does not hold
// then costs one letter, not the whole text.
inline std::optional<std::wstring> Widened(const std::string& text, UINT codePage = CP_ACP,
                                           DWORD flags = MB_ERR_INVALID_CHARS) {
    if (text.empty()) return std::wstring();
    int length = static_cast<int>(text.size());
    int wide = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring unicode(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, unicode.data(), wide);
    return unicode;
}

// UTF-16 in the ANSI code page with "?" for every character it has not. No
// file name holds a "?", so such a name can never open another file, and
// the rules refuse it by that mark.
// A file name made from such a text takes `mark` "_", which names can hold.
inline std::string MarkedAnsi(const std::wstring& text, const char* mark = "?") {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, mark, nullptr);
    if (bytes <= 0) return std::string(text.size(), *mark);
    std::string marked(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, marked.data(), bytes, mark, nullptr);
    return marked;
}

// UTF-16 in UTF-8, for the names the desk keeps in full.
inline std::string Utf8Of(const std::wstring& text) {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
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
// gives none, marked as MarkedAnsi marks it, which no file answers to.
inline std::string AnsiPath(const std::wstring& path) {
    if (std::optional<std::string> whole = WholeAnsiPath(path)) return *whole;
    return MarkedAnsi(path);
}

// A found entry's name in the ANSI code page: its own, or else its short
// name; nothing when it has neither.
inline std::optional<std::string> AnsiName(const WIN32_FIND_DATAW& entry) {
    if (std::optional<std::string> own = Narrowed(entry.cFileName)) return own;
    if (entry.cAlternateFileName[0]) return Narrowed(entry.cAlternateFileName);
    return std::nullopt;
}

// The short name of the file or folder a path names, in the ANSI code page;
// nothing when it has none.
inline std::optional<std::string> ShortNameOf(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    FindHandle found(FindFirstFileExW(path.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0));
    if (!found || !entry.cAlternateFileName[0]) return std::nullopt;
    return Narrowed(entry.cAlternateFileName);
}

// Many paths in the ANSI code page, each part that the code page cannot
// hold by its short name and every other part as it stands, so that the
// path still ends as it did ("\Mozilla Firefox\firefox.exe"), where a whole
// short path would not. The folders already seen are remembered: a listing
// may hold thousands of files below one such folder.
class AnsiPaths {
public:
    // Nothing when a part that needs a short name has none.
    std::optional<std::string> of(const std::wstring& path) {
        if (std::optional<std::string> ansi = Narrowed(path)) return ansi;
        size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos) return ShortNameOf(path);
        std::optional<std::string> folder = folderOf(path.substr(0, slash));
        if (!folder) return std::nullopt;
        std::wstring leaf = path.substr(slash + 1);
        std::optional<std::string> name = Narrowed(leaf);
        if (!name) name = ShortNameOf(path);
        if (!name) return std::nullopt;
        return *folder + '\\' + *name;
    }

private:
    std::optional<std::string> folderOf(const std::wstring& folder) {
        auto known = folders_.find(folder);
        if (known != folders_.end()) return known->second;
        std::optional<std::string> ansi = of(folder);
        folders_.emplace(folder, ansi);
        return ansi;
    }

    std::unordered_map<std::wstring, std::optional<std::string>> folders_;
};

}  // namespace quarvel::win32
