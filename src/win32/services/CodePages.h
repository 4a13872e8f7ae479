#pragma once
// The system's code pages: ANSI, OEM and the interpreter's UTF-16.

#include <optional>
#include <string>

#include "platform/CodePages.h"

namespace quarvel::win32 {

class Win32CodePages final : public CodePages {
public:
    std::string listToAnsi(const std::string& list) override;
    std::optional<std::string> ansiToOem(const std::string& text) override;
    std::string upperCase(const std::string& text) override;
    bool isLeadByte(char byte) override;
    bool beginsWithLoosely(const std::string& text, const std::string& prefix) override;
    std::string utf8ToAnsi(const std::string& text) override;
};

}  // namespace quarvel::win32
