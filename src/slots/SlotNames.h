#pragma once
// The name a slot's tooltip shows and a screen reader reads.

#include <string>

namespace quarvel {

class CodePages;
class Files;

// The names table holds a slot's name in the ANSI code page, "?" for each
// letter it cannot hold. A slot that holds the desk's copy of a shortcut
// named beyond the code page ("微信") is shown by the copy's own name in
// full, in UTF-8, as long as the table's name is what the code page holds
// of it: a name the user gave the slot is theirs and stands. Empty where the
// table's name is shown as it is.
std::string SlotFullName(Files& files, CodePages& codePages, const std::string& path, const std::string& name);

}  // namespace quarvel
