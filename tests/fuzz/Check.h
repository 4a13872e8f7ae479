#pragma once
// What every fuzz target shares: a failed check stops the run the way a crash
// does, so libFuzzer keeps the input that showed it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quarvel::fuzz {

// Bytes as C escapes, so a report shows blanks, quotes and line ends.
inline std::string Shown(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

[[noreturn]] inline void Fail(const char* what, std::string_view first = {}, std::string_view second = {}) {
    std::fprintf(stderr, "\nfuzz check failed: %s\n", what);
    if (!first.empty() || !second.empty()) {
        std::fprintf(stderr, "  first:  %s\n", Shown(first).c_str());
        std::fprintf(stderr, "  second: %s\n", Shown(second).c_str());
    }
    std::abort();
}

inline void Check(bool ok, const char* what, std::string_view first = {}, std::string_view second = {}) {
    if (!ok) Fail(what, first, second);
}

}  // namespace quarvel::fuzz
