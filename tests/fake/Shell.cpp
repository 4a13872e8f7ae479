#include "Shell.h"

#include <utility>

#include "ui/Ui.h"

namespace quarvel::fake {

ShellIcon FakeShell::shellIcon(const std::string& path) {
    if (!files_.isOrdinaryFile(path)) return {};
    // A shortcut shows its program's icon, as Explorer shows it without the arrow.
    if (std::optional<std::string> target = shortcutTarget(path); target && !target->empty() && *target != path)
        return shellIcon(*target);
    return {0x5150, static_cast<int>(std::hash<std::string>{}(machine_.resolve(path)) % 1000) + 1};
}

void FakeShell::shellIconsInBackground(std::vector<std::string> paths,
                                       std::function<void(std::size_t, ShellIcon)> deliver) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ShellIcon icon = shellIcon(paths[i]);
        if (machine_.holdShellIcons)
            machine_.heldIcons_.push_back([deliver, i, icon] { deliver(i, icon); });
        else
            deliver(i, icon);
    }
}

void FakeShell::shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) {
    machine_.shellOpens.push_back({owner.name(), file, directory, files_.currentDirectory()});
}

namespace {

// A fake shortcut's lines after its mark: target, arguments, working folder.
std::optional<std::vector<std::string>> ShortcutLines(Files& files, const std::string& mark,
                                                      const std::string& shortcut) {
    FileRead file = files.readFile(shortcut);
    if (file.status != FileRead::Ok || file.bytes.rfind(mark, 0) != 0) return std::nullopt;
    std::vector<std::string> lines(1);
    for (size_t i = mark.size(); i < file.bytes.size(); ++i)
        if (file.bytes[i] == '\n') lines.emplace_back();
        else lines.back() += file.bytes[i];
    lines.resize(3);
    return lines;
}

}  // namespace

std::optional<std::string> FakeShell::shortcutTarget(const std::string& shortcut) {
    std::optional<std::vector<std::string>> lines = ShortcutLines(files_, FakeMachine::kShortcutMark, shortcut);
    if (!lines) return std::nullopt;
    return (*lines)[0];
}

std::string FakeShell::shellFolder(ShellFolder folder) {
    auto it = machine_.shellFolders.find(folder);
    return it == machine_.shellFolders.end() ? std::string() : it->second;
}

ShortcutsRead FakeShell::readShortcuts(const std::vector<std::string>& shortcuts,
                                       std::function<bool(const std::string&)> check, double boundSeconds) {
    machine_.shortcutReadings.push_back({shortcuts.size(), boundSeconds, machine_.now_});
    double deadline = machine_.now_ + boundSeconds;
    ShortcutsRead got;
    for (const std::string& shortcut : shortcuts) {
        double done = machine_.now_ + machine_.shortcutReadSeconds;
        if (done > deadline) {
            machine_.runUntil(deadline);
            got.complete = false;
            break;
        }
        machine_.runUntil(done);
        ShortcutRead one;
        if (std::optional<std::vector<std::string>> lines = ShortcutLines(files_, FakeMachine::kShortcutMark, shortcut)) {
            one.target = (*lines)[0];
            one.arguments = (*lines)[1];
            one.workingFolder = (*lines)[2];
        }
        if (one.target && !one.target->empty() && check(*one.target))
            one.targetIsFile = files_.isOrdinaryFile(*one.target);
        got.read.push_back(std::move(one));
    }
    return got;
}

std::optional<std::string> FakeShell::resolveShortcut(const std::string& shortcut, double boundSeconds) {
    std::string full = machine_.resolve(shortcut);
    machine_.resolves.push_back({full, boundSeconds, machine_.now_});
    double done = machine_.now_ + machine_.shortcutResolveSeconds;
    if (done > machine_.now_ + boundSeconds) {
        machine_.runUntil(machine_.now_ + boundSeconds);
        return std::nullopt;
    }
    machine_.runUntil(done);
    std::optional<std::string> target = shortcutTarget(full);
    if (!target || target->empty()) return std::nullopt;
    auto found = machine_.shortcutResolves.find(full);
    if (found != machine_.shortcutResolves.end()) return found->second;
    if (files_.isOrdinaryFile(*target)) return target;
    return std::nullopt;
}

bool FakeShell::repointShortcut(const std::string& shortcut, const std::string& target) {
    std::optional<std::vector<std::string>> lines = ShortcutLines(files_, FakeMachine::kShortcutMark, shortcut);
    if (!lines) return false;
    // Its arguments and working folder are kept, as SetPath keeps them.
    std::string rest = (*lines)[1].empty() && (*lines)[2].empty() ? "" : "\n" + (*lines)[1] + "\n" + (*lines)[2];
    return files_.writeFile(shortcut, FakeMachine::kShortcutMark + target + rest);
}

}  // namespace quarvel::fake
