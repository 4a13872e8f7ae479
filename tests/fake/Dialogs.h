#pragma once
// Dialogs on the fake machine: each is recorded, and the user's answers and
// choices are the ones the test queued.

#include <optional>
#include <string>

#include "Machine.h"
#include "platform/Dialogs.h"

namespace quarvel::fake {

class FakeDialogs : public Dialogs {
public:
    explicit FakeDialogs(FakeMachine& machine) : machine_(machine) {}

    void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                    MessageBoxKind kind) override;
    bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) override;
    std::optional<std::string> openFileDialog(const std::string& filterName,
                                              const std::string& pattern) override;

private:
    // The user takes `answerSeconds` over the dialog, whose modal loop
    // delivers the events that fall due meanwhile.
    void userTakesTime();

    FakeMachine& machine_;
};

}  // namespace quarvel::fake
