/*
 * Plays the user at the machine's dialogs. A call is recorded with the virtual time at which it
 * opens, then the user's time passes, and then the oldest queued answer or choice is taken.
 */
#include "Dialogs.h"

#include <utility>

#include "ui/Ui.h"

namespace quarvel::fake {

void FakeDialogs::userTakesTime() {
    if (machine_.answerSeconds > 0) machine_.runUntil(machine_.now_ + machine_.answerSeconds);
}

void FakeDialogs::messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                             MessageBoxKind) {
    machine_.messages.push_back({text, caption, machine_.now_, owner.name()});
    userTakesTime();
    // The action is taken out and cleared before it runs, so a box it opens itself does not run it
    // again.
    if (auto meanwhile = std::move(machine_.whileNextBoxIsOpen)) {
        machine_.whileNextBoxIsOpen = nullptr;
        meanwhile();
    }
}

bool FakeDialogs::askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) {
    machine_.messages.push_back({text, caption, machine_.now_, owner.name(), true});
    userTakesTime();
    // With no answer queued the user says no; this is looked at after the wait, so an event may
    // still queue one.
    if (machine_.answers.empty()) return false;
    bool yes = machine_.answers.front();
    machine_.answers.erase(machine_.answers.begin());
    return yes;
}

std::optional<std::string> FakeDialogs::openFileDialog(const std::string& filterName,
                                                       const std::string& pattern) {
    machine_.fileDialogs.push_back({filterName, pattern});
    userTakesTime();
    if (machine_.fileChoices.empty()) return std::nullopt;
    auto choice = machine_.fileChoices.front();
    machine_.fileChoices.erase(machine_.fileChoices.begin());
    return choice;
}

}  // namespace quarvel::fake
