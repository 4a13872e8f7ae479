#include "search/ShortcutFile.h"

#include <cstdint>

namespace quarvel {

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kIsUnicode = 0x80, kHasExpString = 0x200;
// The string fields that may come between the link info and the extra data:
// name, relative path, working folder, arguments, icon location.
constexpr uint32_t kStringFlags[] = {0x4, 0x8, 0x10, 0x20, 0x40};
constexpr uint32_t kEnvironmentBlock = 0xA0000001, kEnvironmentBlockSize = 0x314;
constexpr size_t kAnsiTarget = 8, kUnicodeTarget = 8 + 260, kTargetChars = 260;

struct Reader {
    const std::string& bytes;
    size_t at = 0;
    bool fits(size_t n) const { return at <= bytes.size() && bytes.size() - at >= n; }
    uint32_t number(size_t offset, size_t width) const {
        uint32_t n = 0;
        for (size_t i = width; i-- > 0;) n = n << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return n;
    }
};

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The zero-ended UTF-16 text of a block's Unicode field; nothing for one
// that is not whole (a lone half of a pair).
std::optional<std::string> Utf16Field(const Reader& r, size_t offset) {
    std::string out;
    for (size_t i = 0; i < kTargetChars; ++i) {
        uint32_t c = r.number(offset + 2 * i, 2);
        if (c == 0) return out;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < kTargetChars) {
            uint32_t low = r.number(offset + 2 * (i + 1), 2);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            return std::nullopt;
        }
        AppendUtf8(out, c);
    }
    return std::nullopt;  // no terminator within the field
}

}  // namespace

std::optional<std::string> StoredVariableTarget(const std::string& bytes) {
    Reader r{bytes};
    if (!r.fits(kHeaderSize) || r.number(0, 4) != kHeaderSize) return std::nullopt;
    const uint32_t flags = r.number(20, 4);
    if (!(flags & kHasExpString)) return std::nullopt;
    r.at = kHeaderSize;
    if (flags & kHasIdList) {
        if (!r.fits(2)) return std::nullopt;
        r.at += 2 + r.number(r.at, 2);
    }
    if (flags & kHasLinkInfo) {
        if (!r.fits(4)) return std::nullopt;
        uint32_t size = r.number(r.at, 4);
        if (size < 4) return std::nullopt;
        r.at += size;
    }
    for (uint32_t field : kStringFlags) {
        if (!(flags & field)) continue;
        if (!r.fits(2)) return std::nullopt;
        r.at += 2 + r.number(r.at, 2) * (flags & kIsUnicode ? 2 : 1);
    }
    while (r.fits(4)) {
        uint32_t size = r.number(r.at, 4);
        if (size < 8 || !r.fits(size)) return std::nullopt;
        if (r.number(r.at + 4, 4) == kEnvironmentBlock && size >= kEnvironmentBlockSize) {
            std::optional<std::string> wide = Utf16Field(r, r.at + kUnicodeTarget);
            if (wide && !wide->empty()) return wide;
            // An old maker's, in its ANSI code page: taken only where that
            // is plain ASCII, which every code page reads alike.
            std::string ansi;
            for (size_t i = 0; i < kTargetChars; ++i) {
                char c = bytes[r.at + kAnsiTarget + i];
                if (c == '\0') break;
                if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
                ansi += c;
            }
            if (ansi.empty()) return std::nullopt;
            return ansi;
        }
        r.at += size;
    }
    return std::nullopt;
}

}  // namespace quarvel
