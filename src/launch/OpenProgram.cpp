#include "launch/OpenProgram.h"

#include "app/Desk.h"
#include "slots/ProgramFiles.h"
#include "store/DataFiles.h"
#include "voice/Voice.h"

namespace quarvel {

bool OpenProgramCase::raise(CodePages& codePages, char& key) {
    // A two-byte character arrives as its lead byte, then its trail byte;
    // either raised alone would become another character (a trail byte may
    // well look like a small Latin letter).
    if (trailNext_) {
        trailNext_ = false;
        return false;
    }
    if (codePages.isLeadByte(key)) {
        trailNext_ = true;
        return false;
    }
    key = codePages.upperCase(std::string(1, key))[0];
    return true;
}

void OpenProgramKeyPress(Desk& desk, char& key) {
    const Platform& platform = desk.platform;
    desk.form1.Text1Case.raise(platform.codePages, key);
    if (key != '\r') return;
    ui::TextBox& box = desk.form1.Text1;
    std::string command = box.text();
    if (command.empty()) return;
    // Running what the user typed is the job: it starts as it stands, from
    // the install directory. A command that fails stays in the box to be
    // put right.
    if (!StartReported(platform.processes, platform.dialogs, desk.form1, command, ShowCommand::Normal,
                       LocateInstallDir(platform.files), command))
        return;
    box.setText("");
    box.refresh();
}

void OpenProgramBrowse(Desk& desk) {
    const Platform& platform = desk.platform;
    ui::TextBox& box = desk.form1.Text1;
    std::optional<std::string> chosen = platform.dialogs.openFileDialog(kExeFilterName, kExeFilterPattern);
    if (!chosen) return;
    if (LostLetters(*chosen))
        return platform.dialogs.messageBox(desk.form1, LostLettersMessage(*chosen), kDeskCaption,
                                           MessageBoxKind::OkExclamation);
    box.setText(*chosen);
    box.refresh();
    if (chosen->empty()) return;
    std::string installDir = LocateInstallDir(platform.files);
    Voice(platform, installDir, ReadCoreSettings(platform.files, installDir).value).PlayVoice(clips::kStartingProgram);
    WaitSeconds(platform.clock, 1.5);
    if (!StartReported(platform.processes, platform.dialogs, desk.form1, '"' + *chosen + '"', ShowCommand::Normal,
                       installDir, *chosen))
        return;
    box.setText("");
    box.refresh();
}

std::string DocumentDirectory(const std::string& filename, const std::string& found) {
    if (found.size() > filename.size()) return {};
    return filename.substr(0, filename.size() - found.size());
}

void OpenDocument(Files& files, Shell& shell, const ui::Form& frm, const std::string& filename) {
    size_t first = filename.find_first_not_of(' ');
    size_t last = filename.find_last_not_of(' ');
    std::string name = first == std::string::npos ? std::string() : filename.substr(first, last - first + 1);
    shell.shellOpen(frm, name, DocumentDirectory(name, files.findFileName(name)));
}

}  // namespace quarvel
