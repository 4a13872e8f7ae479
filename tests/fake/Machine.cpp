/*
 * Keeps the fake machine's drives as host folders and runs its virtual clock. A Windows name goes
 * through two steps: resolve makes it full, folding dots and filling in the drive and directory,
 * and hostPath turns that full name into a path under root_. Only the drive letter has its case
 * changed on the way, so the host's file system decides whether the case of the rest matters.
 * Events wait in a queue ordered by time, which runUntil drains while it moves now_ forward.
 */
#include "Machine.h"

#include "CodePages.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quarvel::fake {

namespace {

// The cast matters: isalpha is undefined for a negative char, which an accented letter can be.
bool HasDrive(const std::string& s) {
    return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// Joins and folds "." and ".." the way Windows does for a full path.
std::string Normalise(char drive, const std::string& rest) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(rest);
    while (std::getline(in, part, '\\')) {
        if (part.empty() || part == ".") continue;
        // At the root ".." has nothing to take away and is dropped. "\A\.\B\..\C" on drive C
        // leaves A and C, giving "C:\A\C"; "\..\A" gives "C:\A".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out{drive, ':'};
    // Only a root ends in a backslash, so code that appends a name to a full path has to test for
    // one first.
    if (parts.empty()) return out + "\\";
    for (const auto& p : parts) out += "\\" + p;
    return out;
}

}  // namespace

// The length is given because the literal holds NUL characters, at the first of which the string
// would otherwise end.
const std::string FakeMachine::kShortcutMark = std::string("L\0\0\0", 4) + "fake shortcut\n";

char FakeMachine::Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

FakeMachine::FakeMachine() {
    // Process id and counter together give each machine living at the same time a root of its own,
    // also when tests run in parallel processes.
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("quarvel-fake-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(root_);
    addDrive('C');
}

FakeMachine::~FakeMachine() {
    std::error_code ec;
    // The overload with an error code reports a failed removal instead of throwing out of the
    // destructor.
    fs::remove_all(root_, ec);
}

void FakeMachine::addDrive(char drive, bool medium) {
    drive = Upper(drive);
    if (!medium) noMedium_.insert(drive);
    fs::create_directories(root_ / std::string(1, drive));
    // A drive without a medium gets a directory too, so names on it still resolve; isDirectory is
    // what refuses it.
    dirs_[drive] = std::string{drive, ':', '\\'};
}

std::string FakeMachine::resolve(const std::string& name) const {
    std::string n = name;
    for (char& c : n)
        if (c == '/') c = '\\';
    if (HasDrive(n)) {
        char d = Upper(n[0]);
        std::string rest = n.substr(2);
        if (!rest.empty() && rest[0] == '\\') return Normalise(d, rest);
        // A name such as "D:a.exe" is relative to what D remembers: with "D:\Games" it becomes
        // "D:\Games\a.exe". A drive that was never added counts from its root.
        auto it = dirs_.find(d);
        std::string base = it == dirs_.end() ? std::string{d, ':', '\\'} : it->second;
        return Normalise(d, base.substr(2) + "\\" + rest);
    }
    if (!n.empty() && n[0] == '\\') return Normalise(drive_, n);
    return Normalise(drive_, dirs_.at(drive_).substr(2) + "\\" + n);
}

std::string FakeMachine::seenByDesk(const std::string& full) const {
    if (!wow64) return full;
    auto under = [&](const std::string& folder) {
        if (full.size() < folder.size()) return false;
        for (size_t i = 0; i < folder.size(); ++i)
            if (Upper(full[i]) != Upper(folder[i])) return false;
        // The match must end at a folder boundary, or "C:\WINDOWS\system32x" would be redirected
        // as well.
        return full.size() == folder.size() || full[folder.size()] == '\\';
    };
    const std::string system = "C:\\WINDOWS\\system32", native = "C:\\WINDOWS\\Sysnative";
    if (under(system)) return "C:\\WINDOWS\\SysWOW64" + full.substr(system.size());
    // Each name is mapped once: the system32 produced here is not sent on to SysWOW64, which is
    // how Sysnative reaches the real folder.
    if (under(native)) return system + full.substr(native.size());
    return full;
}

// Expects a name from resolve: the first character is taken as the drive's folder and the second
// skipped as the colon.
fs::path FakeMachine::hostPath(const std::string& full) const {
    fs::path p = root_ / std::string(1, full[0]);
    std::istringstream in(full.substr(2));
    std::string part;
    while (std::getline(in, part, '\\'))
        if (!part.empty()) p /= part;
    return p;
}

bool FakeMachine::isDirectory(const std::string& full) const {
    // The drive is checked before the disk, because the host folder of a drive without a medium
    // does exist.
    return dirs_.count(full[0]) && !noMedium_.count(full[0]) && fs::is_directory(hostPath(full));
}

std::vector<std::pair<std::string, bool>> FakeMachine::folderEntries(const std::string& full) const {
    std::vector<std::pair<std::string, bool>> entries;
    // The iterator throws when the folder is not there, so it must be known to exist before the
    // call.
    for (const auto& e : fs::directory_iterator(hostPath(full)))
        entries.emplace_back(e.path().filename().string(), e.is_directory());
    return entries;
}

void FakeMachine::put(const std::string& windowsPath, const std::string& bytes) {
    // Goes straight to the host file, so failWrites, diskFull and writesLeft do not hold back a
    // test's own set-up.
    fs::path p = hostPath(resolve(windowsPath));
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void FakeMachine::makeDir(const std::string& windowsPath) {
    fs::create_directories(hostPath(resolve(windowsPath)));
}

std::string FakeMachine::contents(const std::string& windowsPath) const {
    fs::path p = hostPath(resolve(windowsPath));
    // A folder reads as missing too.
    if (!fs::is_regular_file(p)) return "<missing>";
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FakeMachine::exists(const std::string& windowsPath) const {
    return fs::exists(hostPath(resolve(windowsPath)));
}

// Arguments and working folder are written both or not at all; if only one is given, the other
// leaves an empty line, so each keeps its place.
void FakeMachine::putShortcut(const std::string& windowsPath, const std::string& target,
                              const std::string& arguments, const std::string& workingFolder) {
    // Line by line after the mark: target, arguments, working folder.
    put(windowsPath, kShortcutMark + target + (arguments.empty() && workingFolder.empty() ? "" : "\n" + arguments + "\n" + workingFolder));
}

// Builds a name in the 8.3 manner: up to six letters or digits of the stem in upper case, a tilde
// and a number, then at most three characters of extension. "My notes.text" becomes
// "MYNOTE~1.TEX".
std::string FakeMachine::fullNamedPath(const std::string& folder, const std::string& fullName) const {
    std::string base = folder.back() == '\\' ? folder : folder + "\\";
    std::string ansi = FakeCodePages::Utf8ToAnsi(fullName);
    // "?" is in no name that a path opens.
    if (noShortNames) return base + ansi;
    size_t dot = ansi.rfind('.');
    std::string stem = ansi.substr(0, dot), extension = dot == std::string::npos ? "" : ansi.substr(dot + 1, 3);
    std::string kept;
    for (char c : stem)
        if (std::isalnum(static_cast<unsigned char>(c)) && kept.size() < 6) kept += Upper(c);
    // Too little of the name left, NTFS makes the short name of a hash of it.
    if (kept.size() < 2) {
        unsigned hash = 0;
        // The hash runs over the UTF-8 name, since characters lost in the ANSI form would make
        // different names look alike. Its low 16 bits become four hex digits.
        for (char c : fullName) hash = hash * 31 + static_cast<unsigned char>(c);
        const char* hex = "0123456789ABCDEF";
        kept = "_";
        for (int shift = 12; shift >= 0; shift -= 4) kept += hex[(hash >> shift) & 0xF];
    }
    for (char& c : extension) c = Upper(c);
    // The number rises until no file has the name. A path is taken only once its file is written,
    // so asking twice without writing gives the same path.
    for (int n = 1;; ++n) {
        std::string name = base + kept + "~" + std::to_string(n) + (extension.empty() ? "" : "." + extension);
        if (!fs::exists(hostPath(name))) return name;
    }
}

std::string FakeMachine::putFullNamed(const std::string& folder, const std::string& fullName,
                                      const std::string& bytes) {
    std::string path = fullNamedPath(resolve(folder), fullName);
    put(path, bytes);
    // The key is the resolved path, the same form fullNameOf looks up.
    fullNames_[path] = fullName;
    return path;
}

std::string FakeMachine::fullNameOf(const std::string& windowsPath) const {
    std::string full = resolve(windowsPath);
    auto named = fullNames_.find(full);
    if (named != fullNames_.end()) return named->second;
    return FakeCodePages::AnsiToUtf8(full.substr(full.rfind('\\') + 1));
}

void FakeMachine::deliverShellIcons() {
    // The list is emptied before the calls, so an icon that gets held during a delivery waits for
    // the next call and does not disturb this loop.
    auto held = std::move(heldIcons_);
    heldIcons_.clear();
    for (auto& deliver : held) deliver();
}

// Events set for the same time are delivered in the order they were added.
void FakeMachine::at(double time, std::function<void()> event) { events_.emplace(time, std::move(event)); }

void FakeMachine::runUntil(double deadline) {
    // Deliver every event that falls due before the deadline, each at its own
    // moment; an event may itself wait, and then delivers later events.
    while (!events_.empty() && events_.begin()->first <= deadline) {
        // The event leaves the queue before it runs. It may call runUntil itself, which would
        // otherwise deliver it a second time, or drop the queue and leave the iterator dangling.
        auto it = events_.begin();
        double t = it->first;
        auto event = std::move(it->second);
        events_.erase(it);
        // An event set for a moment already past is delivered without turning the clock back.
        if (t > now_) now_ = t;
        event();
    }
    // A nested wait may have gone further: with a deadline of 1005, an event at 1002 that waits 8
    // seconds leaves the clock at 1010, and there it stays.
    if (deadline > now_) now_ = deadline;
}

std::vector<std::string> FakeMachine::clipNames() const {
    std::vector<std::string> names;
    // A path without a backslash is kept whole, as npos plus one is zero.
    for (const auto& s : sounds) names.push_back(s.path.substr(s.path.rfind('\\') + 1));
    return names;
}

}  // namespace quarvel::fake
