#pragma once
// The shell of the fake machine: icons by the file's name, shortcuts as
// files of the fake's own making, and the folders in `shellFolders`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Files.h"
#include "Machine.h"
#include "platform/Shell.h"

namespace quarvel::fake {

class FakeShell : public Shell {
public:
    explicit FakeShell(FakeMachine& machine) : machine_(machine), files_(machine) {}

    ShellIcon shellIcon(const std::string& path) override;
    // Delivered at once, unless the test holds them back to hand them over
    // with deliverShellIcons.
    void shellIconsInBackground(std::vector<std::string> paths,
                                std::function<void(std::size_t, ShellIcon)> deliver) override;
    void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) override;
    std::optional<std::string> shortcutTarget(const std::string& shortcut) override;
    std::string shellFolder(ShellFolder folder) override;
    ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                std::function<bool(const std::string&)> check, double boundSeconds) override;
    bool hasWinHelpViewer() override { return machine_.winHelpViewer; }
    // What `shortcutResolves` says, within the bound; a repointed shortcut
    // leads to its new target.
    std::optional<std::string> resolveShortcut(const std::string& shortcut, double boundSeconds) override;
    bool repointShortcut(const std::string& shortcut, const std::string& target) override;

private:
    FakeMachine& machine_;
    // Icons, shortcuts and their targets are files on the same drives.
    FakeFiles files_;
};

}  // namespace quarvel::fake
