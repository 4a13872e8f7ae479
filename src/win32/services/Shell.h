#pragma once
// The shell on the real system: icons, "Open", shortcuts and its folders.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Shell.h"
#include "win32/Handle.h"
#include "win32/render/Renderer.h"
#include "win32/services/Clock.h"

namespace quarvel::win32 {

class Win32Shell final : public Shell {
public:
    // The renderer names the window that owns what "Open" shows; icons come
    // back through the clock's window, and the shortcuts' reader waits on it
    // and asks the files whether a target is an ordinary file.
    Win32Shell(Renderer& renderer, Win32Clock& clock, Files& files)
        : renderer_(renderer), clock_(clock), files_(files) {}
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    ShellIcon shellIcon(const std::string& path) override;
    void shellIconsInBackground(std::vector<std::string> paths,
                                std::function<void(std::size_t, ShellIcon)> deliver) override;
    void shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) override;
    std::optional<std::string> shortcutTarget(const std::string& shortcut) override;
    std::string shellFolder(ShellFolder folder) override;
    // On a worker with its own COM apartment (ShortcutReader.cpp).
    ShortcutsRead readShortcuts(const std::vector<std::string>& shortcuts,
                                std::function<bool(const std::string&)> check, double boundSeconds) override;
    // By the system's own version, not the one it tells programs.
    bool hasWinHelpViewer() override;
    // The shell's Resolve on a worker with its own COM apartment, and the
    // copy saved where it lies (ShortcutResolve.cpp).
    std::optional<std::string> resolveShortcut(const std::string& shortcut, double boundSeconds) override;
    bool repointShortcut(const std::string& shortcut, const std::string& target) override;

    // A shortcut's target, arguments and working folder; any thread with a
    // COM apartment. targetIsFile is left to the caller.
    ShortcutRead readLink(const std::string& shortcut);

    // Makes the icon of a program file with no icon of its own the system's
    // generic program icon. On the windows' thread only.
    void GenericProgram(ShellIcon& icon);

private:
    static constexpr int kNotLookedUp = -2;
    int genericProgramIcon_ = kNotLookedUp;

    Renderer& renderer_;
    Win32Clock& clock_;
    Files& files_;
    std::vector<KernelHandle> iconThreads_;
};

}  // namespace quarvel::win32
