/*
 * Converts text between code page 437, code page 1252, UTF-8 and UTF-16 from fixed tables, so a
 * test gets the same bytes whatever the host's locale. Bytes below 0x80 mean the same in both code
 * pages and pass through unchanged; the tables cover the upper halves. UTF-8 reaches code page
 * 1252 by way of UTF-16 units, and two single-character helpers serve both that route and the
 * UTF-16 lists. Upper-casing and the loose comparison work on code page 1252 bytes directly.
 */
#include "CodePages.h"

#include <cstddef>

namespace quarvel::fake {

namespace {

// The upper halves of OEM code page 437 and ANSI code page 1252 in each
// other's terms; a character with no counterpart becomes "?". (Windows makes
// best-fit guesses for some of those, such as "+" for a box corner; which
// guess it makes matters to no rule of the desk.)
constexpr unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, 0x3F, 0xB2, 0x3F, 0xA0,
};
// The index is the byte less 0x80: 0xE9 (é) is entry 0x69 and gives 0x82, and entry 0x02 of the
// table above gives 0xE9 back.
constexpr unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x3F, 0x9F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xFF, 0xAD, 0x9B, 0x9C, 0x3F, 0x9D, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xAE, 0xAA, 0x3F, 0x3F, 0x3F,
    0xF8, 0xF1, 0xFD, 0x3F, 0x3F, 0xE6, 0x3F, 0xFA, 0x3F, 0x3F, 0xA7, 0xAF, 0xAC, 0xAB, 0x3F, 0xA8,
    0x3F, 0x3F, 0x3F, 0x3F, 0x8E, 0x8F, 0x92, 0x80, 0x3F, 0x90, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xA5, 0x3F, 0x3F, 0x3F, 0x3F, 0x99, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x9A, 0x3F, 0x3F, 0xE1,
    0x85, 0xA0, 0x83, 0x3F, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x3F, 0xA4, 0x95, 0xA2, 0x93, 0x3F, 0x94, 0xF6, 0x3F, 0x97, 0xA3, 0x96, 0x81, 0x3F, 0x3F, 0x98,
};

// One byte becomes one byte, so length and positions stay the same; ansiToOem relies on that when
// it compares the two texts index by index.
std::string Translate(const std::string& text, const unsigned char (&upperHalf)[128]) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) c = static_cast<char>(upperHalf[u - 0x80]);
    }
    return out;
}

// Code page 1252 where it is not Latin-1: the letters and signs it keeps at
// 0x80 to 0x9F (the five it leaves undefined map to themselves).
constexpr char16_t kAnsiUpper[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80 to 0x9F a code page 1252 byte is its own Unicode number, so the table is needed for
// those 32 alone: 0x80 gives U+20AC.
char16_t AnsiToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kAnsiUpper[c - 0x80] : c; }

// The way back searches the table, so U+0081 returns as byte 0x81, while U+0080, which has no
// entry there, gives "?".
char UnicodeToAnsi(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kAnsiUpper[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

// The UTF-16 units of a UTF-8 text; a byte that is no UTF-8 gives U+FFFD,
// as MultiByteToWideChar without MB_ERR_INVALID_CHARS does.
std::u16string Utf16Of(const std::string& text) {
    std::u16string units;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell the length: 110 (6) means two bytes, 1110 (14) three,
        // 11110 (30) four. A continuation byte in this place gives 0 and counts as broken.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is checked against the end of the text first, so the loop below does not read
        // past a sequence that is cut off.
        bool whole = length != 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) whole = false;
            code = code << 6 | (next & 0x3F);
        }
        // A broken sequence costs one byte, not its whole length, so what follows is read afresh:
        // C3 41 gives U+FFFD and then "A".
        if (!whole) {
            units += u'\uFFFD';
            ++i;
            continue;
        }
        i += length;
        // Beyond the first plane a character takes two units: U+1F600 less 0x10000 is 0xF600,
        // which splits into D83D and DE00.
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

}  // namespace

std::string FakeCodePages::Utf8ToAnsi(const std::string& text, char mark) {
    std::string out;
    for (char16_t u : Utf16Of(text)) {
        char c = UnicodeToAnsi(u);
        // UnicodeToAnsi answers "?" both for a real question mark and for a failure; comparing
        // with the unit tells them apart, so a real one is not replaced by the mark.
        out += c == '?' && u != u'?' ? mark : c;
    }
    return out;
}

// Three bytes are enough, since no code page 1252 character lies beyond U+FFFF: 0x80 is U+20AC and
// becomes E2 82 AC.
std::string FakeCodePages::AnsiToUtf8(const std::string& text) {
    std::string out;
    for (char c : text) {
        char16_t u = AnsiToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | u >> 12);
            out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string FakeCodePages::OemToAnsi(const std::string& text) { return Translate(text, kOemToAnsi); }

// The low byte comes first, with no byte order mark and no terminator: 0x80 becomes AC 20.
// listToAnsi reads this form back.
std::string FakeCodePages::AnsiToUtf16(const std::string& text) {
    std::string out;
    for (char c : text) {
        char16_t u = AnsiToUnicode(static_cast<unsigned char>(c));
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// Takes the bytes in pairs, low byte first; an odd byte at the end is dropped. The casts to
// unsigned char keep a byte from 0x80 up from spreading its sign into the other half.
std::string FakeCodePages::listToAnsi(const std::string& list) {
    std::string out;
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        out += UnicodeToAnsi(static_cast<char16_t>(static_cast<unsigned char>(list[i]) |
                                                   static_cast<unsigned char>(list[i + 1]) << 8));
    return out;
}

std::string FakeCodePages::AnsiToOem(const std::string& text) { return Translate(text, kAnsiToOem); }

// Gives nothing when a character has no place in code page 437. A "?" in the result counts as a
// failure unless the text had one at the same index.
std::optional<std::string> FakeCodePages::ansiToOem(const std::string& text) {
    std::string oem = AnsiToOem(text);
    for (size_t i = 0; i < text.size(); ++i)
        if (oem[i] == '?' && text[i] != '?') return std::nullopt;
    return oem;
}

// Most small letters lie 0x20 above their capitals. The division sign 0xF7 sits among them and
// must stay, and ÿ has its capital at 0x9F.
std::string FakeCodePages::upperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 0x20);
        else if (u == 0x9A || u == 0x9C || u == 0x9E)  // š œ ž, as code page 1252 raises them
            c = static_cast<char>(u - 0x10);
        else if (u == 0xFF)  // ÿ
            c = static_cast<char>(0x9F);
    }
    return out;
}

namespace {

// The base letter of each letter of code page 1252 from 0xC0 on, in upper
// case; 0 where the letter stands for itself.
constexpr char kBaseLetter[64] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // À..Ï
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   0,   'U', 'U', 'U', 'U', 'Y', 0,   0,    // Ð..ß
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // à..ï
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   0,   'U', 'U', 'U', 'U', 'Y', 0,   'Y',  // ð..ÿ
};

// The base-letter table is asked first, so é and É both become E. Letters with a 0 there fall
// through to the plain raising further down, which takes ø (0xF8) to Ø (0xD8).
char Loose(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0xC0 && kBaseLetter[u - 0xC0]) return kBaseLetter[u - 0xC0];
    if (u == 0x8A || u == 0x9A) return 'S';  // Š š
    if (u == 0x8E || u == 0x9E) return 'Z';  // Ž ž
    if (u == 0x9F) return 'Y';               // Ÿ
    if (u >= 0xE0 && u != 0xF7) return static_cast<char>(u - 0x20);
    if (u == 0x9C) return static_cast<char>(0x8C);  // œ
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 0x20);
    return c;
}

}  // namespace

// Compares position by position, so one byte stands against one byte. An empty prefix fits any
// text, and one longer than the text does not fit.
bool FakeCodePages::beginsWithLoosely(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Loose(text[i]) != Loose(prefix[i])) return false;
    return true;
}

}  // namespace quarvel::fake
