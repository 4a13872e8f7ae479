#include "slots/ProgramFiles.h"

#include <cctype>

#include "platform/Files.h"
#include "platform/Shell.h"
#include "store/DataFiles.h"

namespace quarvel {

namespace {

bool EndsWithAnyCase(const std::string& text, const char* ending) {
    std::string end = ending;
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
    return true;
}

}  // namespace

bool IsProgramName(const std::string& path) {
    std::string name = FileNamePart(path);
    return name.size() > 4 && (EndsWithAnyCase(name, ".exe") || EndsWithAnyCase(name, ".com"));
}

bool IsShortcutName(const std::string& path) {
    std::string name = FileNamePart(path);
    return name.size() > 4 && EndsWithAnyCase(name, ".lnk");
}

bool IsShortcutProgramName(const std::string& path) {
    std::string name = FileNamePart(path);
    return IsProgramName(path) || (name.size() > 4 && EndsWithAnyCase(name, ".msc"));
}

std::string ShortcutName(const std::string& path) {
    std::string name = FileNamePart(path);
    return IsShortcutName(name) ? name.substr(0, name.size() - 4) : name;
}

constexpr const char* kBeyondCodePage =
    "has letters that this system's code page cannot hold, and no short name to go by";

std::string LostLettersMessage(const std::string& path) {
    return path + " cannot be used: its name " + kBeyondCodePage + ".";
}

std::variant<SlotProgram, NotAProgram> ProgramFor(Files& files, Shell& shell, const std::string& file) {
    if (LostLetters(file)) return NotAProgram{file, std::string("its name ") + kBeyondCodePage};
    if (IsProgramName(file)) {
        if (!files.isOrdinaryFile(file)) return NotAProgram{file, "it is not there"};
        return SlotProgram{file, FileNamePart(file)};
    }
    if (!IsShortcutName(file)) return NotAProgram{file, "it is neither a program nor a shortcut to one"};
    std::optional<std::string> target = shell.shortcutTarget(file);
    if (!target) return NotAProgram{file, "it is not a shortcut that can be read"};
    if (target->empty()) return NotAProgram{file, "it leads to no file, such as a web address"};
    if (LostLetters(*target)) return NotAProgram{file, "it leads to " + *target + ", whose name " + kBeyondCodePage};
    if (!IsShortcutProgramName(*target))
        return NotAProgram{file, "it leads to " + *target + ", which is not a program"};
    if (!files.isOrdinaryFile(*target)) return NotAProgram{file, "it leads to " + *target + ", which is not there"};
    return SlotProgram{*target, ShortcutName(file)};
}

KeptShortcut KeepShortcut(Files& files, const std::string& installDir, const std::string& shortcut,
                          const std::optional<std::string>& fullName) {
    FileRead original = files.readFile(shortcut);
    if (original.status != FileRead::Ok) return {std::nullopt, shortcut, "read"};
    std::string folder = installDir + kLinksFolder;
    if (!files.makeDirectory(folder)) return {std::nullopt, folder, "written"};
    // A full name that gives no name (the file was not there to ask) is
    // none, and one the path already holds as it is needs no wide calls.
    bool inFull = fullName && !ShortcutName(*fullName).empty() && *fullName != FileNamePart(shortcut);
    std::string name = inFull ? ShortcutName(*fullName) : ShortcutName(shortcut);
    for (int n = 1;; ++n) {
        std::string file = name + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".lnk";
        // Missing alone means free: one that cannot be read is still
        // somebody's. The same shortcut under its own name is this one's
        // copy from an earlier search or drop, and serves again.
        if (inFull) {
            NamedFile there = files.findByFullName(folder, file);
            if (there.status == FileRead::Ok) {
                FileRead held = files.readFile(there.path);
                if (held.status == FileRead::Ok && held.bytes == original.bytes) return {there.path, "", ""};
            }
            if (there.status != FileRead::Missing) continue;
            // The full name is not for a message in the code page: the folder it failed in is.
            std::optional<std::string> copy = files.writeNewFile(folder, file, original.bytes);
            if (!copy) return {std::nullopt, folder, "written"};
            return {*copy, "", ""};
        }
        std::string copy = folder + "\\" + file;
        FileRead there = files.readFile(copy);
        if (there.status == FileRead::Ok && there.bytes == original.bytes) return {copy, "", ""};
        if (there.status != FileRead::Missing) continue;
        if (!files.writeFile(copy, original.bytes)) return {std::nullopt, copy, "written"};
        return {copy, "", ""};
    }
}

bool ShortcutLeadsToProgram(Files& files, Shell& shell, const std::string& shortcut) {
    if (!files.isOrdinaryFile(shortcut)) return false;
    std::optional<std::string> target = shell.shortcutTarget(shortcut);
    return target && !target->empty() && files.isOrdinaryFile(*target);
}

}  // namespace quarvel
