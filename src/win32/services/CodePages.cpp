#include "win32/services/CodePages.h"

#include <cstddef>
#include <cstring>

#include "win32/AnsiText.h"

namespace quarvel::win32 {

std::string Win32CodePages::listToAnsi(const std::string& list) {
    // Little-endian UTF-16 without a mark, as the interpreter writes it.
    size_t units = list.size() / 2;
    if (units == 0) return {};
    std::wstring wide(units, L'\0');
    std::memcpy(wide.data(), list.data(), units * 2);
    if (std::optional<std::string> whole = Narrowed(wide)) return *whole;
    // Line by line: each path the code page cannot hold goes by the short
    // names of its parts, or, on a volume that keeps none, keeps the mark of
    // what it lost, so that it can name no other file.
    AnsiPaths paths;
    std::string ansi;
    ansi.reserve(units);
    size_t pos = 0;
    while (pos < units) {
        size_t end = wide.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = units;
        std::wstring line = wide.substr(pos, end - pos);
        std::optional<std::string> held = paths.of(line);
        ansi += held ? *held : MarkedAnsi(line);
        size_t next = wide.find_first_not_of(L"\r\n", end);
        if (next == std::wstring::npos) next = units;
        ansi += MarkedAnsi(wide.substr(end, next - end));
        pos = next;
    }
    return ansi;
}

std::optional<std::string> Win32CodePages::ansiToOem(const std::string& text) {
    std::optional<std::wstring> wide = Widened(text, CP_ACP);
    if (!wide) return std::nullopt;
    return Narrowed(*wide, CP_OEMCP);
}

std::string Win32CodePages::utf8ToAnsi(const std::string& text) {
    // Flags 0: a byte that is no UTF-8 costs one letter, not the whole text.
    return MarkedAnsi(Widened(text, CP_UTF8, 0).value_or(std::wstring()));
}

bool Win32CodePages::isLeadByte(char byte) { return IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE; }

std::string Win32CodePages::upperCase(const std::string& text) {
    std::string upper = text;
    if (!upper.empty()) CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

bool Win32CodePages::beginsWithLoosely(const std::string& text, const std::string& prefix) {
    if (prefix.empty()) return true;
    // The text cut to as many characters as the prefix holds: an accented
    // letter and its base letter are one character each.
    size_t characters = 0;
    for (size_t i = 0; i < prefix.size(); ++i, ++characters)
        if (isLeadByte(prefix[i])) ++i;
    size_t cut = 0;
    for (; cut < text.size() && characters > 0; ++cut, --characters)
        if (isLeadByte(text[cut]) && cut + 1 < text.size()) ++cut;
    if (characters > 0) return false;
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNORENONSPACE, text.data(),
                          static_cast<int>(cut), prefix.data(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

}  // namespace quarvel::win32
