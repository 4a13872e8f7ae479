#include "slots/SlotNames.h"

#include "platform/CodePages.h"
#include "platform/Files.h"
#include "slots/ProgramFiles.h"

namespace quarvel {

std::string SlotFullName(Files& files, CodePages& codePages, const std::string& path, const std::string& name) {
    // A name that lost no letters is whole already; asking the file system
    // for each of the other slots would cost the start-up for nothing.
    if (!LostLetters(name) || !IsShortcutName(path)) return {};
    std::string full = ShortcutName(files.fullFileName(path));
    if (full.empty() || codePages.utf8ToAnsi(full) != name) return {};
    return full;
}

}  // namespace quarvel
