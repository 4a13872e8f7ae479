#pragma once
// The session on the fake machine: the desk's claim, its tray icon and
// hotkey, the screen, and the program's end.

#include <functional>

#include "Machine.h"
#include "platform/Session.h"

namespace quarvel::fake {

// Thrown by endProgram so that nothing after it runs, as in the real program.
struct ProgramEnded {};

class FakeSession : public Session {
public:
    explicit FakeSession(FakeMachine& machine) : machine_(machine) {}

    DeskClaim claimDesk() override;
    void giveUpDesk(std::function<void()> onNextStart) override;
    bool addTrayIcon(ui::Form& owner) override;
    void deleteTrayIcon(ui::Form& owner) override;
    bool registerHotkey(ui::Form& owner) override;
    void unregisterHotkey(ui::Form& owner) override;
    int screenWidthTwips() override;
    int screenHeightTwips() override;
    void endProgram() override;
    void markStartup(const char* what) override { machine_.startupMarks.push_back(what); }

private:
    FakeMachine& machine_;
};

}  // namespace quarvel::fake
