#pragma once
// The desk's place in the user's session: the one desk, its tray icon and
// hotkey, the screen it shows on, and its end.

#include <functional>

namespace quarvel {

namespace ui {
class Form;
}

// What a start of the desk found: no other desk (it runs as the one desk),
// another desk running (told to come up), or a desk that has begun to end
// and is still there after the wait for it.
enum class DeskClaim { Claimed, AnotherRuns, EndingDeskStays };

class Session {
public:
    virtual ~Session() = default;

    // One desk a user session. A later start tells the running desk to come
    // up and must end without touching a file; one that meets a desk which
    // has begun to end waits, bounded, for that desk's process to go.
    virtual DeskClaim claimDesk() = 0;
    // The desk has begun to end: a later start runs as the one desk once this
    // process has gone. `onNextStart`, when given, runs should such a start
    // come before the end, and ends the program at once.
    virtual void giveUpDesk(std::function<void()> onNextStart) = 0;

    // Tray: the desk's one icon, with the desk's designed icon and tip.
    virtual bool addTrayIcon(ui::Form& owner) = 0;
    virtual void deleteTrayIcon(ui::Form& owner) = 0;

    // The desk's hotkey, Ctrl+Alt+Q, raising the form's Hotkey event from
    // anywhere; false when another program holds the keys.
    virtual bool registerHotkey(ui::Form& owner) = 0;
    virtual void unregisterHotkey(ui::Form& owner) = 0;

    // The screen in twips, at its real pixels per inch.
    virtual int screenWidthTwips() = 0;
    virtual int screenHeightTwips() = 0;

    // Ends the program at once: no further event is handled.
    virtual void endProgram() = 0;

    // A point of the start that the start-up benchmark measures.
    virtual void markStartup(const char* what) = 0;
};

}  // namespace quarvel
