#pragma once
// Dialogs. A message box is owned by the window that raised it and is modal
// to it: while it is open, that window takes no clicks.

#include <optional>
#include <string>

namespace quarvel {

namespace ui {
class Form;
}

enum class MessageBoxKind { Ok, OkInformation, OkExclamation };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                            MessageBoxKind kind) = 0;
    // A question with Yes and No, owned and modal like a message box: true
    // for Yes.
    virtual bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) = 0;
    // The open-file dialog with one filter. Leaves the current drive and
    // directories as they were; nothing when the user cancels. The chosen
    // file comes in the ANSI code page as listToAnsi hands on a listed path:
    // by short names where it must, marked by "?" where it has none.
    virtual std::optional<std::string> openFileDialog(const std::string& filterName,
                                                      const std::string& pattern) = 0;
};

}  // namespace quarvel
