// Shortcuts read on a worker: loading one goes through COM and the shell
// link's file, and a check of its target may wait on a share that has gone.

#include "win32/services/Shell.h"

#include <objbase.h>

#include <string>
#include <vector>

#include "win32/services/Gathering.h"

namespace quarvel::win32 {

namespace {

// The shell's shortcut calls and the file calls keep no state of their own,
// so the worker may make them while the windows' thread makes others.
ShortcutRead ReadOne(Win32Shell& shell, Files& files, const std::function<bool(const std::string&)>& check,
                     const std::string& shortcut) {
    ShortcutRead one = shell.readLink(shortcut);
    if (one.target && !one.target->empty() && check(*one.target))
        one.targetIsFile = files.isOrdinaryFile(*one.target);
    return one;
}

}  // namespace

ShortcutsRead Win32Shell::readShortcuts(const std::vector<std::string>& shortcuts,
                                        std::function<bool(const std::string&)> check, double boundSeconds) {
    if (shortcuts.empty()) return {};
    double deadline = clock_.now() + boundSeconds;
    Gathered<ShortcutRead> reads = GatherAway<ShortcutRead>(
        [this, shortcuts, check](Gathering<ShortcutRead>& read) {
            // A shell link is a COM object: this thread gets an apartment of its own.
            HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            for (const std::string& shortcut : shortcuts) {
                if (read.stopped()) break;
                read.add(ReadOne(*this, files_, check, shortcut));
            }
            if (SUCCEEDED(com)) CoUninitialize();
        },
        [&](HANDLE finished) { return clock_.awaitHandlingMessages(finished, deadline); });
    if (!reads.started) {
        // Without a worker they are read here, the bound kept between them.
        ShortcutsRead here;
        for (const std::string& shortcut : shortcuts) {
            if (clock_.now() >= deadline) {
                here.complete = false;
                break;
            }
            here.read.push_back(ReadOne(*this, files_, check, shortcut));
        }
        return here;
    }
    // A worker that ended as the bound passed may have read them all.
    return {reads.items, reads.complete || reads.items.size() == shortcuts.size()};
}

}  // namespace quarvel::win32
