#pragma once
// Code pages: the command interpreter reads a batch file in the OEM code
// page, and writes a listing's list in UTF-16; the data files hold ANSI
// text. Upper case is the ANSI code page's own.

#include <optional>
#include <string>

namespace quarvel {

class CodePages {
public:
    virtual ~CodePages() = default;

    // The list a listing batch wrote, in the ANSI code page: a listed path
    // the code page cannot hold goes by the short names of the parts it
    // cannot hold, and where the volume keeps none, each character it has
    // not becomes "?", which no file name holds. Never a look-alike letter.
    virtual std::string listToAnsi(const std::string& list) = 0;
    // Nothing when a character of the text has no counterpart in the OEM code page.
    virtual std::optional<std::string> ansiToOem(const std::string& text) = 0;
    virtual std::string upperCase(const std::string& text) = 0;
    // A UTF-8 text in the ANSI code page, "?" for each letter it has not:
    // never a best-fit look-alike, so that "Łąka" is "??ka" and not "Laka",
    // which may be another program's name.
    virtual std::string utf8ToAnsi(const std::string& text) = 0;
    // The first byte of a two-byte character of the ANSI code page.
    virtual bool isLeadByte(char byte) = 0;

    // Whether `text` begins with `prefix` as the system compares the ANSI
    // code page's text for a person: case and accents aside ("NO" begins
    // "Nöte"). An empty prefix begins every text.
    virtual bool beginsWithLoosely(const std::string& text, const std::string& prefix) = 0;
};

}  // namespace quarvel
