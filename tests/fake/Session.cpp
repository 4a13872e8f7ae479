#include "Session.h"

#include <utility>

#include "ui/Twips.h"

namespace quarvel::fake {

DeskClaim FakeSession::claimDesk() {
    ++machine_.deskClaims;
    if (machine_.anotherDesk) return DeskClaim::AnotherRuns;
    if (machine_.endingDeskStays > 0) {
        --machine_.endingDeskStays;
        return DeskClaim::EndingDeskStays;
    }
    return DeskClaim::Claimed;
}

void FakeSession::giveUpDesk(std::function<void()> onNextStart) {
    auto& givenUp = machine_.deskGivenUp;
    if (!givenUp) givenUp = FakeMachine::GivenUp{machine_.now_, machine_.messages.size(), machine_.sounds.size(), {}};
    if (!givenUp->onNextStart) givenUp->onNextStart = std::move(onNextStart);
}

bool FakeSession::addTrayIcon(ui::Form&) {
    ++machine_.trayAdds;
    if (machine_.trayAddFails) return false;
    machine_.trayIcon = true;
    return true;
}

void FakeSession::deleteTrayIcon(ui::Form&) { machine_.trayIcon = false; }

bool FakeSession::registerHotkey(ui::Form&) {
    if (machine_.hotkeyTaken) return false;
    machine_.hotkey = true;
    return true;
}

void FakeSession::unregisterHotkey(ui::Form&) { machine_.hotkey = false; }

int FakeSession::screenWidthTwips() { return ui::PixelsToTwips(machine_.screenWidthPixels, machine_.dpi); }
int FakeSession::screenHeightTwips() { return ui::PixelsToTwips(machine_.screenHeightPixels, machine_.dpi); }

void FakeSession::endProgram() {
    machine_.ended = true;
    throw ProgramEnded{};
}

}  // namespace quarvel::fake
