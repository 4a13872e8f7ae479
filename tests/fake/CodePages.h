#pragma once
// The code pages of a Western machine: OEM 437, ANSI 1252.

#include <optional>
#include <string>

#include "Machine.h"
#include "platform/CodePages.h"

namespace quarvel::fake {

class FakeCodePages : public CodePages {
public:
    explicit FakeCodePages(FakeMachine& machine) : machine_(machine) {}

    // The OEM code page is 437 and the ANSI one 1252; upper case is Latin-1's.
    std::string listToAnsi(const std::string& list) override;
    std::optional<std::string> ansiToOem(const std::string& text) override;
    std::string upperCase(const std::string& text) override;
    std::string utf8ToAnsi(const std::string& text) override { return Utf8ToAnsi(text); }
    bool isLeadByte(char byte) override { return machine_.leadBytes.count(static_cast<unsigned char>(byte)) != 0; }
    // Code page 1252 compared as the system's sorting does: upper case, and
    // each accented letter as its base letter (Ø, Æ and ß are letters of
    // their own).
    bool beginsWithLoosely(const std::string& text, const std::string& prefix) override;

    static std::string OemToAnsi(const std::string& text);
    static std::string AnsiToUtf16(const std::string& text);
    static std::string AnsiToOem(const std::string& text);
    // UTF-8 in code page 1252, `mark` for each UTF-16 unit it has not, as
    // WideCharToMultiByte without best fit marks them (a letter beyond the
    // first plane, two units, takes two marks); and code page 1252 in UTF-8.
    static std::string Utf8ToAnsi(const std::string& text, char mark = '?');
    static std::string AnsiToUtf8(const std::string& text);

private:
    FakeMachine& machine_;
};

}  // namespace quarvel::fake
