#pragma once
// Message boxes, questions and the open-file dialog on the real system.

#include <windows.h>
#include <commdlg.h>

#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "win32/render/Renderer.h"

namespace quarvel::win32 {

class Win32Dialogs final : public Dialogs {
public:
    // The renderer tells which window raised a box, its owner.
    explicit Win32Dialogs(Renderer& renderer) : renderer_(renderer) {}

    void messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                    MessageBoxKind kind) override;
    bool askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) override;
    std::optional<std::string> openFileDialog(const std::string& filterName,
                                              const std::string& pattern) override;

private:
    // The owner a box raised by `form` gets: none while the form is out of sight.
    HWND boxOwner(const ui::Form& form) const;

    Renderer& renderer_;
    using OpenFileName = BOOL(WINAPI*)(LPOPENFILENAMEW);
    OpenFileName getOpenFileName_ = nullptr;
    bool dialogLoaded_ = false;
};

}  // namespace quarvel::win32
