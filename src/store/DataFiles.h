#pragma once
// The desk's state on disk: the pointer file at the root of the current drive
// and the four data files of the install directory. Every handler reads what it
// needs afresh and writes whole files back; nothing is kept between events.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "store/ValueLines.h"

namespace quarvel {

inline constexpr int kSlotCount = 82;

inline constexpr const char* kPointerFile = "\\_ap.dat";
inline constexpr const char* kCoreFile = "ecore.dat";
inline constexpr const char* kSettingsFile = "settings.dat";
inline constexpr const char* kNamesFile = "iprog.dat";
inline constexpr const char* kPathsFile = "ipath.dat";
inline constexpr const char* kProgramFile = "quarvel.exe";

// ecore.dat: the user's settings.
struct CoreSettings {
    double FirstRunDone = 0;
    std::string WebPageI = "http://";
    std::string WebPageII = "http://";
    double FemaleVoice = 1;
    double MaleVoice = 0;
    double VoiceOn = 1;
    double CrashSound = 1;

    // What the application search resets every value to when it begins.
    static CoreSettings SearchDefaults();
    // What an installation ships: a first run with the voice defaults.
    static CoreSettings InstallDefaults();

    static CoreSettings Parse(std::string_view bytes);
    std::string Serialize() const;
};

// settings.dat: the state of the slot grid.
struct SlotState {
    double CurrentSlot = 1;
    double EditMode = 0;
    double Spare3 = 0;
    double Spare4 = 0;
    double Spare5 = 0;
    double Spare6 = 0;

    static SlotState Parse(std::string_view bytes);
    std::string Serialize() const;
    // The current slot as a slot number, or 0 when the file holds none.
    int currentSlot() const;
};

// iprog.dat or ipath.dat: line N belongs to slot N.
class SlotTable {
public:
    static SlotTable Parse(std::string_view bytes);
    std::string Serialize() const;

    const std::string& operator[](int slot) const { return lines_.at(slot - 1); }
    std::string& operator[](int slot) { return lines_.at(slot - 1); }

private:
    std::array<std::string, kSlotCount> lines_{};
};

// Takes the line that starts at `pos`, whole, and moves `pos` past its end:
// CR LF, a lone CR or a lone LF. False when no line is left.
bool NextLine(std::string_view bytes, size_t& pos, std::string_view& line);

// The first line of a file, whole, without its line end.
std::string FirstLine(std::string_view bytes);

// Makes a directory current the way the desk always has: on the current
// drive it becomes the current directory; on another drive it only becomes
// that drive's remembered directory, so "\_ap.dat" keeps naming the root of
// the drive that was current at start-up. A bare drive ("C:") changes nothing.
void ChangeDirectory(Files& files, const std::string& dir);

// The program's own directory followed by a backslash.
std::string ProgramInstallDir(Files& files);

// Writes the pointer file from the running program's directory and makes
// that directory current. Returns the install directory.
std::string WritePointer(Files& files);

// Finds the install directory and makes it current, leaving the current drive
// as it is.
std::string LocateInstallDir(Files& files);

// Removes the pointer file when it is there.
void DeletePointer(Files& files);

// Completes what writes cut off by a crash or a kill left beside the data
// files and the library (Files::finishWrite), so that each is whole.
void FinishCutOffWrites(Files& files, const std::string& installDir);

// Whole-file access to the data files of an install directory. A file that
// is missing reads as the defaults; Status tells the caller whether writing
// it back could overwrite something that failed to read.
enum class ReadStatus { Ok, Missing, Failed };

template <typename T>
struct Loaded {
    T value;
    ReadStatus status;
    bool writable() const { return status != ReadStatus::Failed; }
};

// One data file read whole and parsed; a file that is missing, or cannot be
// read, stands as the defaults.
template <typename T, typename ParseFn>
Loaded<T> ReadDataFile(Files& files, const std::string& name, T defaults, ParseFn parse) {
    FileRead r = files.readFile(name);
    if (r.status == FileRead::Ok) return {parse(r.bytes), ReadStatus::Ok};
    return {std::move(defaults), r.status == FileRead::Missing ? ReadStatus::Missing : ReadStatus::Failed};
}

Loaded<CoreSettings> ReadCoreSettings(Files& files, const std::string& installDir);
Loaded<SlotState> ReadSlotState(Files& files, const std::string& installDir);
Loaded<SlotTable> ReadSlotTable(Files& files, const std::string& installDir, const char* file);

// What the user is told of a data file the desk cannot read, or save.
std::string CannotReadMessage(const std::string& path);
std::string CannotSaveMessage(const std::string& path);

bool WriteCoreSettings(Files& files, const std::string& installDir, const CoreSettings& settings);
bool WriteSlotState(Files& files, const std::string& installDir, const SlotState& state);
bool WriteSlotTable(Files& files, const std::string& installDir, const char* file, const SlotTable& table);

// The file-name part of a path: the text after its last backslash, the whole
// path when it has none.
std::string FileNamePart(const std::string& path);
// The folder of a program path: up to, not including, its last backslash.
// Empty when the path has none.
std::string FolderPart(const std::string& path);

}  // namespace quarvel
