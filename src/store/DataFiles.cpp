#include "store/DataFiles.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/Files.h"
#include "store/Library.h"

namespace quarvel {

namespace {

char DriveOf(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return 0;
}

}  // namespace

CoreSettings CoreSettings::SearchDefaults() {
    CoreSettings s;
    s.FirstRunDone = 1;
    return s;
}

CoreSettings CoreSettings::InstallDefaults() { return CoreSettings{}; }

CoreSettings CoreSettings::Parse(std::string_view bytes) {
    ValueReader r(bytes);
    CoreSettings s;
    s.FirstRunDone = r.number();
    s.WebPageI = r.any().asText();
    s.WebPageII = r.any().asText();
    s.FemaleVoice = r.number();
    s.MaleVoice = r.number();
    s.VoiceOn = r.number();
    s.CrashSound = r.number();
    return s;
}

std::string CoreSettings::Serialize() const {
    ValueWriter w;
    w.number(FirstRunDone);
    w.text(WebPageI);
    w.text(WebPageII);
    w.number(FemaleVoice);
    w.number(MaleVoice);
    w.number(VoiceOn);
    w.number(CrashSound);
    return w.bytes();
}

SlotState SlotState::Parse(std::string_view bytes) {
    ValueReader r(bytes);
    SlotState s;
    s.CurrentSlot = r.number();
    s.EditMode = r.number();
    s.Spare3 = r.number();
    s.Spare4 = r.number();
    s.Spare5 = r.number();
    s.Spare6 = r.number();
    return s;
}

std::string SlotState::Serialize() const {
    ValueWriter w;
    for (double v : {CurrentSlot, EditMode, Spare3, Spare4, Spare5, Spare6}) w.number(v);
    return w.bytes();
}

int SlotState::currentSlot() const {
    if (!(CurrentSlot >= 1 && CurrentSlot <= kSlotCount) || CurrentSlot != std::floor(CurrentSlot))
        return 0;
    return static_cast<int>(CurrentSlot);
}

bool NextLine(std::string_view bytes, size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    // Two memchr scans beat one search for either byte by ten times: a
    // drive's listing is read this way, line by line.
    const char* start = bytes.data() + pos;
    size_t left = bytes.size() - pos;
    const void* lf = std::memchr(start, '\n', left);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : left;
    if (const void* cr = std::memchr(start, '\r', end)) end = static_cast<size_t>(static_cast<const char*>(cr) - start);
    line = bytes.substr(pos, end);
    end += pos;
    pos = end;
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    return true;
}

SlotTable SlotTable::Parse(std::string_view bytes) {
    SlotTable t;
    size_t pos = 0;
    std::string_view line;
    for (int slot = 1; slot <= kSlotCount && NextLine(bytes, pos, line); ++slot) t[slot] = std::string(line);
    return t;
}

std::string SlotTable::Serialize() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string FirstLine(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find_first_of("\r\n")));
}

void ChangeDirectory(Files& files, const std::string& dir) {
    char drive = DriveOf(dir);
    if (drive == 0) return;
    std::string rest = dir.substr(2);
    if (rest.empty()) return;
    if (rest.size() > 1 && rest.back() == '\\') rest.pop_back();
    std::string target = dir.substr(0, 2) + rest;
    if (drive == DriveOf(files.currentDirectory()))
        files.setCurrentDirectory(target);
    else
        files.setDriveDirectory(drive, target);
}

std::string ProgramInstallDir(Files& files) {
    std::string dir = files.programDirectory();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

std::string WritePointer(Files& files) {
    std::string installDir = ProgramInstallDir(files);
    // A root that cannot be written costs nothing: every reader falls back
    // to the program's own directory.
    files.writeFile(kPointerFile, installDir + "\r\n");
    ChangeDirectory(files, installDir);
    return installDir;
}

std::string LocateInstallDir(Files& files) {
    // Every handler runs inside the desk program, whose own directory is the
    // install directory, so the pointer is only ever a copy of it. It is not
    // followed: a missing one (a root the user may not write to) must not stop
    // the desk, and one planted in a root any user may write to must not steer
    // it to somebody else's files.
    std::string installDir = ProgramInstallDir(files);
    ChangeDirectory(files, installDir);
    return installDir;
}

void DeletePointer(Files& files) {
    if (files.isOrdinaryFile(kPointerFile)) files.deleteFile(kPointerFile);
}

void FinishCutOffWrites(Files& files, const std::string& installDir) {
    // One that cannot be finished now is tried again at the next start; its
    // read meanwhile finds what it finds, as with any damaged file.
    for (const char* file : {kCoreFile, kSettingsFile, kNamesFile, kPathsFile, kLibraryFile})
        files.finishWrite(installDir + file);
}

Loaded<CoreSettings> ReadCoreSettings(Files& files, const std::string& installDir) {
    return ReadDataFile(files, installDir + kCoreFile, CoreSettings::InstallDefaults(), CoreSettings::Parse);
}

Loaded<SlotState> ReadSlotState(Files& files, const std::string& installDir) {
    return ReadDataFile(files, installDir + kSettingsFile, SlotState{}, SlotState::Parse);
}

Loaded<SlotTable> ReadSlotTable(Files& files, const std::string& installDir, const char* file) {
    return ReadDataFile(files, installDir + file, SlotTable{}, SlotTable::Parse);
}

std::string CannotReadMessage(const std::string& path) {
    return path + " cannot be read. Quarvel goes on without what it holds and will not write over it.";
}

std::string CannotSaveMessage(const std::string& path) {
    return path + " cannot be saved. Quarvel goes on with what it has, but changes to it are not kept.";
}

bool WriteCoreSettings(Files& files, const std::string& installDir, const CoreSettings& settings) {
    return files.writeFile(installDir + kCoreFile, settings.Serialize());
}

bool WriteSlotState(Files& files, const std::string& installDir, const SlotState& state) {
    return files.writeFile(installDir + kSettingsFile, state.Serialize());
}

bool WriteSlotTable(Files& files, const std::string& installDir, const char* file, const SlotTable& table) {
    return files.writeFile(installDir + file, table.Serialize());
}

std::string FileNamePart(const std::string& path) {
    size_t p = path.rfind('\\');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string FolderPart(const std::string& path) {
    size_t p = path.rfind('\\');
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

}  // namespace quarvel
