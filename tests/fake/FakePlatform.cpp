/*
 * Plays a Windows machine for the tests: drives are folders under a temporary directory, time is a
 * number that waits move on, and starts, sounds, messages and the like are recorded for the test
 * to read. A file name goes through resolve, which gives the full Windows path that the hidden,
 * unreadable and unwritable marks are kept by, and then through hostPath to the host's file.
 * Dialogs, batch runs, file looks and shortcut readings wait in handleMessagesUntil, so the test's
 * events can run in the middle of those calls and change the machine under them.
 */
#include "FakePlatform.h"

#include "ui/Twips.h"
#include "ui/Ui.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quarvel::fake {

namespace {

// Drive letters are kept in upper case as keys, so letters from outside pass through here first.
// The cast matters because toupper is undefined for a negative char.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// True for "C:name" as well as "C:\name"; resolve tells the two apart.
bool HasDrive(const std::string& s) {
    return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// Joins and folds "." and ".." the way Windows does for a full path.
std::string Normalise(char drive, const std::string& rest) {
    // "\a\.\b\..\c" on drive C ends as "C:\a\c"; empty parts from doubled backslashes are dropped,
    // which lets callers join paths without care for them.
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(rest);
    while (std::getline(in, part, '\\')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to go up from, so ".." is ignored there.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out{drive, ':'};
    // The root alone ends in a backslash. Code that appends a name to a folder has to look for it.
    if (parts.empty()) return out + "\\";
    for (const auto& p : parts) out += "\\" + p;
    return out;
}

}  // namespace

FakePlatform::FakePlatform() {
    // The process number and this counter keep the folders of several machines apart, within one
    // test program and between programs running at once.
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("quarvel-fake-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same number may have left behind.
    fs::remove_all(root_);
    addDrive('C');
}

FakePlatform::~FakePlatform() {
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// A drive without a medium is still a known drive with a remembered directory, but isDirectory
// refuses it. Adding a drive sets its remembered directory to the root.
void FakePlatform::addDrive(char drive, bool medium) {
    drive = Upper(drive);
    if (!medium) noMedium_.insert(drive);
    fs::create_directories(root_ / std::string(1, drive));
    dirs_[drive] = std::string{drive, ':', '\\'};
}

// Makes a full path of a name as Windows does. With C current and standing in C:\desk, "a.txt"
// becomes C:\desk\a.txt, "\a.txt" becomes C:\a.txt, and "D:a.txt" starts from the directory
// remembered for D. The drive letter is raised; the case of the rest is kept.
std::string FakePlatform::resolve(const std::string& name) const {
    std::string n = name;
    for (char& c : n)
        if (c == '/') c = '\\';
    if (HasDrive(n)) {
        char d = Upper(n[0]);
        std::string rest = n.substr(2);
        if (!rest.empty() && rest[0] == '\\') return Normalise(d, rest);
        auto it = dirs_.find(d);
        // An unknown drive counts as standing at its root, so a path comes out for it too; the
        // file calls look in dirs_ themselves to refuse such a drive.
        std::string base = it == dirs_.end() ? std::string{d, ':', '\\'} : it->second;
        // substr(2) cuts the drive and colon off the remembered directory, as Normalise puts them
        // back.
        return Normalise(d, base.substr(2) + "\\" + rest);
    }
    if (!n.empty() && n[0] == '\\') return Normalise(drive_, n);
    return Normalise(drive_, dirs_.at(drive_).substr(2) + "\\" + n);
}

// Needs a full path from resolve: the first character names the drive's folder and the two first
// are cut off. "C:\a\b" becomes C/a/b under the root.
fs::path FakePlatform::hostPath(const std::string& full) const {
    fs::path p = root_ / std::string(1, full[0]);
    std::istringstream in(full.substr(2));
    std::string part;
    while (std::getline(in, part, '\\'))
        if (!part.empty()) p /= part;
    return p;
}

// Takes a resolved path; the drive must be known and hold a medium before the host is asked.
bool FakePlatform::isDirectory(const std::string& full) const {
    return dirs_.count(full[0]) && !noMedium_.count(full[0]) && fs::is_directory(hostPath(full));
}

// Lays a file out for the test, with its parent folders. It goes round writeFile, so a full disk,
// a write limit or an unwritable mark does not hinder it.
void FakePlatform::put(const std::string& windowsPath, const std::string& bytes) {
    fs::path p = hostPath(resolve(windowsPath));
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void FakePlatform::makeDir(const std::string& windowsPath) {
    fs::create_directories(hostPath(resolve(windowsPath)));
}

// A missing file, or a folder, gives the text "<missing>", which keeps it apart from an empty file
// in a comparison.
std::string FakePlatform::contents(const std::string& windowsPath) const {
    fs::path p = hostPath(resolve(windowsPath));
    if (!fs::is_regular_file(p)) return "<missing>";
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FakePlatform::exists(const std::string& windowsPath) const {
    return fs::exists(hostPath(resolve(windowsPath)));
}

// The time is one of the virtual clock. An event set for a moment already past is delivered at the
// next wait, without turning the clock back.
void FakePlatform::at(double time, std::function<void()> event) { events_.emplace(time, std::move(event)); }

std::vector<std::string> FakePlatform::clipNames() const {
    std::vector<std::string> names;
    // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken.
    for (const auto& s : sounds) names.push_back(s.path.substr(s.path.rfind('\\') + 1));
    return names;
}

FileRead FakePlatform::readFile(const std::string& name) {
    std::string full = resolve(name);
    // The mark is looked at before the file, so a marked name fails even where no file is. A
    // folder fails too, while an unknown drive or an absent file is missing.
    if (unreadable_.count(full)) return {FileRead::Failed, {}};
    if (!dirs_.count(full[0])) return {FileRead::Missing, {}};
    fs::path p = hostPath(full);
    if (fs::is_directory(p)) return {FileRead::Failed, {}};
    if (!fs::is_regular_file(p)) return {FileRead::Missing, {}};
    std::ifstream in(p, std::ios::binary);
    return {FileRead::Ok, std::string(std::istreambuf_iterator<char>(in), {})};
}

bool FakePlatform::writeFile(const std::string& name, const std::string& bytes) {
    std::string full = resolve(name);
    if (unwritable_.count(full) || !dirs_.count(full[0])) return false;
    // Zero refuses, a positive count goes down by one, and a negative one sets no limit. The count
    // goes down before the folder is checked, so a write that fails for its folder uses one up.
    if (writesLeft == 0) return false;
    if (writesLeft > 0) --writesLeft;
    fs::path p = hostPath(full);
    if (!fs::is_directory(p.parent_path()) || fs::is_directory(p)) return false;
    // The bytes go to a temporary beside the target and are renamed at the end, so a write that
    // fails leaves the old contents whole.
    fs::path tmp = hostPath(UnfinishedWriteName(full));
    {
        std::ofstream out(tmp, std::ios::binary);
        // A full disk takes the first half of the bytes, then refuses the rest;
        // the writer gives its temporary back, as the real one does.
        out << (diskFull ? bytes.substr(0, bytes.size() / 2) : bytes);
        if (!out || diskFull) {
            out.close();
            fs::remove(tmp);
            return false;
        }
    }
    // The stream's block has ended here, so the temporary is flushed and closed before it takes
    // the target's name.
    fs::rename(tmp, p);
    return true;
}

bool FakePlatform::isOrdinaryFile(const std::string& name) {
    // A pattern names no single file. Callers such as findFileName and shellIcon get their refusal
    // of wildcards from here.
    if (name.find_first_of("*?") != std::string::npos) return false;
    std::string full = resolve(name);
    if (!dirs_.count(full[0]) || hidden_.count(full)) return false;
    return fs::is_regular_file(hostPath(full));
}

bool FakePlatform::deleteFile(const std::string& name) {
    std::string full = resolve(name);
    if (!dirs_.count(full[0])) return false;
    std::error_code ec;
    // The error code turns a failed removal into false instead of an exception; a file that is not
    // there gives false as well.
    return fs::remove(hostPath(full), ec);
}

bool FakePlatform::setCurrentDirectory(const std::string& path) {
    std::string full = resolve(path);
    if (!isDirectory(full)) return false;
    // The current drive and that drive's directory change together, and both stay as they were
    // when the folder is refused above.
    drive_ = full[0];
    dirs_[drive_] = full;
    return true;
}

// Changes what a drive remembers without making it the current one, and does not ask whether the
// folder exists. runBatch uses this directory when a batch changes to that drive.
bool FakePlatform::setDriveDirectory(char drive, const std::string& path) {
    drive = Upper(drive);
    if (!dirs_.count(drive)) return false;
    dirs_[drive] = resolve(path);
    return true;
}

// Nothing is run: a start that succeeds is recorded with its folder and time, and 0 is returned.
// An error set by the test comes before the folder check, and neither kind of failure leaves a
// record.
unsigned long FakePlatform::startProcess(const std::string& commandLine, ShowCommand show,
                                        const std::string& workingDirectory) {
    if (startError_ != 0) return startError_;
    std::string folder = workingDirectory.empty() ? currentDirectory() : resolve(workingDirectory);
    if (!isDirectory(folder)) return 267;  // the directory name is invalid
    started.push_back({commandLine, show, folder, now_});
    return 0;
}

std::string FakePlatform::describeError(unsigned long code) { return "error " + std::to_string(code); }

namespace {

// The upper halves of OEM code page 437 and ANSI code page 1252 in each
// other's terms; a character with no counterpart becomes "?". (Windows makes
// best-fit guesses for some of those, such as "+" for a box corner; which
// guess it makes matters to no rule of the desk.)
constexpr unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, 0x3F, 0xB2, 0x3F, 0xA0,
};
// Indexed by the byte less 0x80: 0xFC (ü) is entry 0x7C and gives 0x81, which entry 0x01 of the
// other table takes back to 0xFC.
constexpr unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x3F, 0x9F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xFF, 0xAD, 0x9B, 0x9C, 0x3F, 0x9D, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xAE, 0xAA, 0x3F, 0x3F, 0x3F,
    0xF8, 0xF1, 0xFD, 0x3F, 0x3F, 0xE6, 0x3F, 0xFA, 0x3F, 0x3F, 0xA7, 0xAF, 0xAC, 0xAB, 0x3F, 0xA8,
    0x3F, 0x3F, 0x3F, 0x3F, 0x8E, 0x8F, 0x92, 0x80, 0x3F, 0x90, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xA5, 0x3F, 0x3F, 0x3F, 0x3F, 0x99, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x9A, 0x3F, 0x3F, 0xE1,
    0x85, 0xA0, 0x83, 0x3F, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x3F, 0xA4, 0x95, 0xA2, 0x93, 0x3F, 0x94, 0xF6, 0x3F, 0x97, 0xA3, 0x96, 0x81, 0x3F, 0x3F, 0x98,
};

// The text keeps its length, which the comparison by index in ansiToOem depends on.
std::string Translate(const std::string& text, const unsigned char (&upperHalf)[128]) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) c = static_cast<char>(upperHalf[u - 0x80]);
    }
    return out;
}

// Serves the sorting and the test for ".exe"; the listed names themselves keep their case.
std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

namespace {

// Code page 1252 where it is not Latin-1: the letters and signs it keeps at
// 0x80 to 0x9F (the five it leaves undefined map to themselves).
constexpr char16_t kAnsiUpper[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The table is needed for 0x80 to 0x9F alone; other bytes are their own Unicode numbers.
char16_t AnsiToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kAnsiUpper[c - 0x80] : c; }

// Tries the direct range first, then searches the table: U+0160 is entry 10 and gives 0x8A. A unit
// found in neither becomes "?".
char UnicodeToAnsi(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kAnsiUpper[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string FakePlatform::OemToAnsi(const std::string& text) { return Translate(text, kOemToAnsi); }

// Two bytes a character, low byte first, with no byte order mark: "A" becomes 41 00. runBatch
// writes its listing in this form.
std::string FakePlatform::AnsiToUtf16(const std::string& text) {
    std::string out;
    for (char c : text) {
        char16_t u = AnsiToUnicode(static_cast<unsigned char>(c));
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// Undoes AnsiToUtf16. The loop's bound skips an odd last byte, and an empty list gives an empty
// text.
std::string FakePlatform::listToAnsi(const std::string& list) {
    std::string out;
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        out += UnicodeToAnsi(static_cast<char16_t>(static_cast<unsigned char>(list[i]) |
                                                   static_cast<unsigned char>(list[i + 1]) << 8));
    return out;
}

std::string FakePlatform::AnsiToOem(const std::string& text) { return Translate(text, kAnsiToOem); }

// Nothing is returned if a character would be lost; a "?" that was already in the text is no loss.
std::optional<std::string> FakePlatform::ansiToOem(const std::string& text) {
    std::string oem = AnsiToOem(text);
    for (size_t i = 0; i < text.size(); ++i)
        if (oem[i] == '?' && text[i] != '?') return std::nullopt;
    return oem;
}

// Works on code page 1252 bytes and keeps the length. lookForFiles raises both the wanted name and
// the found one with it, so its match ignores case.
std::string FakePlatform::upperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 0x20);
        else if (u == 0x9A || u == 0x9C || u == 0x9E)  // š œ ž, as code page 1252 raises them
            c = static_cast<char>(u - 0x10);
        else if (u == 0xFF)  // ÿ
            c = static_cast<char>(0x9F);
    }
    return out;
}

// Needs a resolved folder that exists, since the host's iterator throws otherwise; runBatch asks
// isDirectory first.
std::vector<std::string> FakePlatform::listExecutables(const std::string& fullDir) const {
    // As "dir /b /s" lists: the folder's own matches by name, then each
    // subfolder in turn; hidden files are left out.
    std::vector<std::pair<std::string, bool>> entries;
    for (const auto& e : fs::directory_iterator(hostPath(fullDir)))
        entries.emplace_back(e.path().filename().string(), e.is_directory());
    // The host gives entries in no set order, so they are sorted without regard to case to make
    // the listing the same on each run.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return LowerAscii(a.first) < LowerAscii(b.first); });
    std::string base = fullDir.back() == '\\' ? fullDir : fullDir + "\\";
    std::vector<std::string> out;
    for (const auto& [name, dir] : entries) {
        std::string full = base + name;
        // The length test leaves out a file called just ".exe" and keeps the subtraction from
        // going below zero.
        if (!dir && !hidden_.count(full) && LowerAscii(name).size() > 4 &&
            LowerAscii(name).substr(name.size() - 4) == ".exe")
            out.push_back(full);
    }
    for (const auto& [name, dir] : entries)
        if (dir)
            for (auto& inner : listExecutables(base + name)) out.push_back(std::move(inner));
    return out;
}

// Acts out a two-line batch: the first line names a drive, the second lists its programs into a
// file. The batch is read and taken apart before the clock moves; the listing itself is made after
// the wait. The record holds the time of the start, though it is added at the end.
BatchRun FakePlatform::runBatch(const std::string& batchFile, const std::string& startDirectory,
                               double boundSeconds) {
    FileRead batch = readFile(batchFile);
    if (interpreterDenied || batch.status != FileRead::Ok) {
        batches.push_back({resolve(batchFile), startDirectory, now_, BatchRun::NotStarted});
        return BatchRun::NotStarted;
    }
    // The batch file is in the OEM code page, so its text is taken back to the ANSI one before the
    // target's name is used.
    std::istringstream in(OemToAnsi(batch.bytes));
    std::string driveLine, dirLine;
    std::getline(in, driveLine);
    std::getline(in, dirLine);
    for (std::string* l : {&driveLine, &dirLine})
        if (!l->empty() && l->back() == '\r') l->pop_back();
    // The interpreter starts in its own directory; a drive line naming that
    // drive keeps it, one naming another drive goes to what that drive
    // remembers, which is its root unless the program set another.
    char startDrive = startDirectory.empty() ? drive_ : Upper(startDirectory[0]);
    char drive = driveLine.empty() ? startDrive : Upper(driveLine[0]);
    std::string startDir = drive == startDrive && !startDirectory.empty() ? startDirectory
                           : dirs_.count(drive)                           ? dirs_.at(drive)
                                                                          : std::string{drive, ':', '\\'};
    BatchRunRecord record{resolve(batchFile), startDirectory, now_, BatchRun::Ended};

    // A hanging drive uses up the whole bound, writes no list and is reported as overrun.
    if (hangingListings.count(drive)) {
        handleMessagesUntil(now_ + boundSeconds);
        record.outcome = BatchRun::Overran;
        batches.push_back(record);
        return BatchRun::Overran;
    }
    // The wait comes before the listing, so a file that an event adds meanwhile is listed.
    handleMessagesUntil(now_ + listingSeconds);

    const std::string command = "dir /b /s *.exe >> ";
    // A second line of another form, or a start folder that is not there, writes nothing, yet the
    // run still counts as ended.
    if (dirLine.rfind(command, 0) == 0 && isDirectory(startDir)) {
        std::string target = dirLine.substr(command.size());
        if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
            target = target.substr(1, target.size() - 2);
        std::string unescaped;
        // In a batch file "%%" stands for one "%", so "100%%.txt" names 100%.txt; a single "%" is
        // kept.
        for (size_t i = 0; i < target.size(); ++i) {
            unescaped += target[i];
            if (target[i] == '%' && i + 1 < target.size() && target[i + 1] == '%') ++i;
        }
        std::string listing;
        for (const auto& path : listExecutables(startDir)) listing += AnsiToUtf16(path + "\r\n");
        // The redirection opens the list before the listing runs; a list
        // in a folder that does not exist is never made.
        FileRead old = readFile(unescaped);
        // The ">>" appends, so what the list held stays in front. A refused write does not change
        // the outcome.
        writeFile(unescaped, (old.status == FileRead::Ok ? old.bytes : std::string()) + listing);
    }
    batches.push_back(record);
    return BatchRun::Ended;
}

ShellIcon FakePlatform::shellIcon(const std::string& path) {
    if (!isOrdinaryFile(path)) return {};
    // The number comes from the full path, so the same file gets the same icon throughout a run,
    // and adding 1 keeps it between 1 and 1000. Two files may share one.
    return {0x5150, static_cast<int>(std::hash<std::string>{}(resolve(path)) % 1000) + 1};
}

// The index tells the receiver which path an icon belongs to. Icons are looked up at the call even
// when held back, and without holding they are delivered before this returns.
void FakePlatform::shellIconsInBackground(std::vector<std::string> paths,
                                          std::function<void(std::size_t, ShellIcon)> deliver) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ShellIcon icon = shellIcon(paths[i]);
        if (holdShellIcons)
            heldIcons_.push_back([deliver, i, icon] { deliver(i, icon); });
        else
            deliver(i, icon);
    }
}

void FakePlatform::deliverShellIcons() {
    // The list is taken out first, so a receiver that asks for more icons adds to a fresh list and
    // not to the one being walked.
    auto held = std::move(heldIcons_);
    heldIcons_.clear();
    for (auto& deliver : held) deliver();
}

void FakePlatform::shellOpen(const ui::Form& owner, const std::string& file, const std::string& directory) {
    // The current directory is recorded beside the one passed, so a test can check both.
    shellOpens.push_back({owner.name(), file, directory, currentDirectory()});
}

std::string FakePlatform::findFileName(const std::string& pattern) {
    // A pattern, a hidden file or a missing one gives an empty name.
    if (!isOrdinaryFile(pattern)) return {};
    return hostPath(resolve(pattern)).filename().string();
}

// Data of more than 1024 bytes is treated as absent. The values come from registryValues, which
// the test fills; what setRegistryString writes goes to another map and is not read back here.
std::optional<RegistryValue> FakePlatform::queryRegistryValue(RegistryRoot root, const std::string& key,
                                                             const std::string& name) {
    auto it = registryValues.find({root, key, name});
    if (it == registryValues.end() || it->second.bytes.size() > 1024) return std::nullopt;
    return it->second;
}

namespace {
// The first bytes of a shell link, then the fake's own mark and the target.
const std::string kShortcutMark = std::string("L\0\0\0", 4) + "fake shortcut\n";
}  // namespace

void FakePlatform::putShortcut(const std::string& windowsPath, const std::string& target) {
    put(windowsPath, kShortcutMark + target);
}

// Nothing comes back for a file that cannot be read or does not begin with the mark. A link made
// with an empty target gives an empty text instead, which readShortcuts checks for.
std::optional<std::string> FakePlatform::shortcutTarget(const std::string& shortcut) {
    FileRead file = readFile(shortcut);
    if (file.status != FileRead::Ok || file.bytes.rfind(kShortcutMark, 0) != 0) return std::nullopt;
    return file.bytes.substr(kShortcutMark.size());
}

std::string FakePlatform::shellFolder(ShellFolder folder) {
    auto it = shellFolders.find(folder);
    return it == shellFolders.end() ? std::string() : it->second;
}

// Searches the folders and up to `depth` levels below them, so 0 looks in the given folders alone.
// A folder costs folderLookSeconds of virtual time, and the request is recorded before the search
// starts.
FileLook FakePlatform::lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                    double boundSeconds) {
    looks.push_back({folders, name, depth, boundSeconds, now_});
    double deadline = now_ + boundSeconds;
    std::string wanted = upperCase(name);
    // "*.exe" is matched by its ending: the name must be longer than the four characters of ".EXE"
    // and end with them. Other names must match whole.
    bool byExtension = wanted.rfind("*.", 0) == 0;
    auto matches = [&](const std::string& file) {
        std::string upper = upperCase(file);
        return byExtension ? upper.size() > wanted.size() - 1 && upper.ends_with(wanted.substr(1)) : upper == wanted;
    };
    FileLook look;
    // Level by level, as the real look goes: nearer folders first.
    std::vector<std::string> level;
    for (const std::string& f : folders) level.push_back(resolve(f));
    for (int d = 0; d <= depth && !level.empty(); ++d) {
        std::vector<std::string> below;
        for (const std::string& folder : level) {
            // When time is up, what was found so far is returned and marked incomplete; with a
            // bound of zero that happens at the first folder.
            if (now_ >= deadline) {
                look.complete = false;
                return look;
            }
            // Events may run here and change the disk, so the folder is examined after the wait.
            // The lesser of the two times keeps the wait within the bound.
            handleMessagesUntil(std::min(deadline, now_ + folderLookSeconds));
            if (!isDirectory(folder)) continue;
            std::vector<std::pair<std::string, bool>> entries;
            for (const auto& e : fs::directory_iterator(hostPath(folder)))
                entries.emplace_back(e.path().filename().string(), e.is_directory());
            std::sort(entries.begin(), entries.end());
            std::string base = folder.back() == '\\' ? folder : folder + "\\";
            for (const auto& [entry, isDir] : entries) {
                std::string full = base + entry;
                if (!isDir && !hidden_.count(full) && matches(entry)) look.found.push_back(full);
                // Links to folders are not entered, so a link that leads back up does not make the
                // search go round.
                if (isDir && !folderLinks.count(full)) below.push_back(full);
            }
        }
        level = std::move(below);
    }
    return look;
}

// Results stand in the order of the shortcuts, so the index links the two lists; a reading cut
// short gives a shorter list.
ShortcutsRead FakePlatform::readShortcuts(const std::vector<std::string>& shortcuts,
                                          std::function<bool(const std::string&)> check, double boundSeconds) {
    shortcutReadings.push_back({shortcuts.size(), boundSeconds, now_});
    double deadline = now_ + boundSeconds;
    ShortcutsRead got;
    for (const std::string& shortcut : shortcuts) {
        double done = now_ + shortcutReadSeconds;
        // A shortcut that could not be finished in time is not begun, and the rest of the bound
        // passes. With 0.4 seconds each and a bound of 1, two are read and the clock stops at 1.
        if (done > deadline) {
            handleMessagesUntil(deadline);
            got.complete = false;
            break;
        }
        handleMessagesUntil(done);
        ShortcutRead one;
        one.target = shortcutTarget(shortcut);
        // The caller's check comes before the target is looked for, so a target it turns down is
        // not touched on the disk.
        if (one.target && !one.target->empty() && check(*one.target)) one.targetIsFile = isOrdinaryFile(*one.target);
        got.read.push_back(std::move(one));
    }
    return got;
}

void FakePlatform::playSound(const std::string& path) { sounds.push_back({path, now_}); }

void FakePlatform::handleMessagesUntil(double deadline) {
    // Deliver every event that falls due before the deadline, each at its own
    // moment; an event may itself wait, and then delivers later events.
    while (!events_.empty() && events_.begin()->first <= deadline) {
        auto it = events_.begin();
        double t = it->first;
        auto event = std::move(it->second);
        // The event is taken out before it is called, since it may wait or add events itself and
        // would otherwise be delivered again.
        events_.erase(it);
        // An event due at 5 but reached at 7 runs at 7; the clock does not go back.
        if (t > now_) now_ = t;
        event();
    }
    // An event may have waited past this deadline: in a wait until 10, one that itself waits until
    // 12 leaves the clock at 12.
    if (deadline > now_) now_ = deadline;
}

void FakePlatform::messageBox(const ui::Form& owner, const std::string& text, const std::string& caption,
                              MessageBoxKind) {
    messages.push_back({text, caption, now_, owner.name()});
    if (answerSeconds > 0) handleMessagesUntil(now_ + answerSeconds);
    // Moved out and cleared first, so a further box opened by the action does not start it again.
    if (auto meanwhile = std::move(whileNextBoxIsOpen)) {
        whileNextBoxIsOpen = nullptr;
        meanwhile();
    }
}

bool FakePlatform::askYesNo(const ui::Form& owner, const std::string& text, const std::string& caption) {
    messages.push_back({text, caption, now_, owner.name(), true});
    if (answerSeconds > 0) handleMessagesUntil(now_ + answerSeconds);
    // No queued answer means no. Answers are used up in the order they were queued, one for each
    // question.
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
}

// Worked out at the call, so a test may change the pixels or the dpi between two calls.
int FakePlatform::screenWidthTwips() { return ui::PixelsToTwips(screenWidthPixels, dpi); }
int FakePlatform::screenHeightTwips() { return ui::PixelsToTwips(screenHeightPixels, dpi); }

std::optional<std::string> FakePlatform::openFileDialog(const std::string& filterName,
                                                        const std::string& pattern) {
    fileDialogs.push_back({filterName, pattern});
    if (answerSeconds > 0) handleMessagesUntil(now_ + answerSeconds);
    // An empty queue stands for a user who cancels.
    if (fileChoices.empty()) return std::nullopt;
    auto choice = fileChoices.front();
    fileChoices.erase(fileChoices.begin());
    return choice;
}

long FakePlatform::setRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                     const std::string& data) {
    // Counted before the failures below, so attempts that raise or are denied count too. Raising
    // comes before denial, and neither stores the data.
    ++registryWrites;
    if (registryRaises) throw *registryRaises;
    if (registryDenied.count(root)) return 5;  // access denied
    registry[{root, key, name}] = data;
    return 0;
}

bool FakePlatform::addTrayIcon(ui::Form&) {
    // Failed attempts are counted as well, and a failure leaves trayIcon as it was.
    ++trayAdds;
    if (trayAddFails) return false;
    trayIcon = true;
    return true;
}

void FakePlatform::deleteTrayIcon(ui::Form&) { trayIcon = false; }

// Another running desk outweighs one that is ending. With endingDeskStays at 2, two claims are
// told that the ending desk stays and the third succeeds.
DeskClaim FakePlatform::claimDesk() {
    ++deskClaims;
    if (anotherDesk) return DeskClaim::AnotherRuns;
    if (endingDeskStays > 0) {
        --endingDeskStays;
        return DeskClaim::EndingDeskStays;
    }
    return DeskClaim::Claimed;
}

void FakePlatform::giveUpDesk(std::function<void()> onNextStart) {
    // The first call fixes the time and the numbers of messages and sounds so far. A later call
    // can still supply the action if none was given, but does not replace one.
    if (!deskGivenUp) deskGivenUp = GivenUp{now_, messages.size(), sounds.size(), {}};
    if (!deskGivenUp->onNextStart) deskGivenUp->onNextStart = std::move(onNextStart);
}

void FakePlatform::endProgram() {
    // Set before the throw, so a test that catches ProgramEnded sees it. The exception unwinds the
    // caller, whose following code does not run, as after a real exit.
    ended = true;
    throw ProgramEnded{};
}

}  // namespace quarvel::fake
