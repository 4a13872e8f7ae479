/*
 * Carries out file requests on the fake machine: a name is resolved to a full path whose first
 * letter picks the drive, then mapped to a host path where the standard library does the work.
 * Sets and counters in the shared machine decide which requests are refused. A write goes through
 * a temporary file, and through a journal where the target has other names; finishWrite settles
 * what a broken write left behind. Names outside the code page are kept in a map that writeNewFile
 * fills, findByFullName searches and deleteFile clears.
 */
#include "Files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <utility>

namespace fs = std::filesystem;

namespace quarvel::fake {

FileRead FakeFiles::readFile(const std::string& name) {
    std::string full = machine_.seenByDesk(machine_.resolve(name));
    // Tested before the drive and the disk, so a name marked unreadable gives Failed even where no
    // file exists.
    if (machine_.unreadable_.count(full)) return {FileRead::Failed, {}};
    if (!machine_.dirs_.count(full[0])) return {FileRead::Missing, {}};
    fs::path p = machine_.hostPath(full);
    // A folder of that name is present but has no bytes to give, hence Failed and not Missing.
    if (fs::is_directory(p)) return {FileRead::Failed, {}};
    if (!fs::is_regular_file(p)) return {FileRead::Missing, {}};
    std::ifstream in(p, std::ios::binary);
    return {FileRead::Ok, std::string(std::istreambuf_iterator<char>(in), {})};
}

bool FakeFiles::writeFile(const std::string& name, const std::string& bytes) {
    std::string full = machine_.resolve(name);
    if (machine_.unwritable_.count(full) || !machine_.dirs_.count(full[0])) return false;
    if (machine_.writesLeft == 0) return false;
    // Zero refuses, and a negative count never runs down, so it sets no limit. With 1, one attempt
    // passes and the next is refused; an attempt that fails further down has still used its turn.
    if (machine_.writesLeft > 0) --machine_.writesLeft;
    fs::path p = machine_.hostPath(full);
    if (!fs::is_directory(p.parent_path()) || fs::is_directory(p)) return false;
    fs::path tmp = machine_.hostPath(UnfinishedWriteName(full));
    {
        // The block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary);
        // A full disk takes the first half of the bytes, then refuses the rest;
        // the writer gives its temporary back, as the real one does.
        out << (machine_.diskFull ? bytes.substr(0, bytes.size() / 2) : bytes);
        // With a full disk even an empty write fails. Five bytes would leave two in the temporary,
        // which is closed first because Windows won't remove an open file.
        if (!out || machine_.diskFull) {
            out.close();
            fs::remove(tmp);
            return false;
        }
    }
    // As on Windows, a file moved over the name is cut off from the
    // file's other names; such a file is written in place.
    std::error_code ec;
    if (!fs::is_symlink(p, ec) && !(fs::is_regular_file(p, ec) && fs::hard_link_count(p, ec) > 1)) {
        fs::rename(tmp, p);
        return true;
    }
    // The whole new content takes the journal name before the target is touched. If the write in
    // place then fails, the journal stays for finishWrite.
    fs::rename(tmp, machine_.hostPath(JournalName(full)));
    if (!(std::ofstream(p, std::ios::binary) << bytes)) return false;
    fs::remove(machine_.hostPath(JournalName(full)), ec);
    return true;
}

bool FakeFiles::finishWrite(const std::string& name) {
    std::string full = machine_.resolve(name);
    if (!machine_.dirs_.count(full[0])) return false;
    std::error_code ec;
    // A temporary may hold only part of the bytes, so it is dropped. A journal got its name by a
    // rename after the writing, so it can be used.
    fs::remove(machine_.hostPath(UnfinishedWriteName(full)), ec);
    fs::path journal = machine_.hostPath(JournalName(full)), p = machine_.hostPath(full);
    if (!fs::is_regular_file(journal, ec)) return true;
    // With no target left there are no other names to keep, and a rename is enough.
    if (!fs::exists(p, ec)) {
        fs::rename(journal, p, ec);
        return !ec;
    }
    std::ifstream in(journal, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Written in place to keep the file's other names. On failure the journal remains, so a later
    // call can try again.
    if (!(std::ofstream(p, std::ios::binary) << bytes)) return false;
    fs::remove(journal, ec);
    return true;
}

bool FakeFiles::isOrdinaryFile(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return false;
    std::string full = machine_.seenByDesk(machine_.resolve(name));
    if (!machine_.dirs_.count(full[0]) || machine_.hidden_.count(full)) return false;
    return fs::is_regular_file(machine_.hostPath(full));
}

bool FakeFiles::deleteFile(const std::string& name) {
    std::string full = machine_.resolve(name);
    if (!machine_.dirs_.count(full[0])) return false;
    std::error_code ec;
    // findByFullName answers from this map without looking at the disk, so an entry left here
    // would still report the file.
    machine_.fullNames_.erase(full);
    return fs::remove(machine_.hostPath(full), ec);
}

bool FakeFiles::makeDirectory(const std::string& name) {
    std::string full = machine_.resolve(name);
    if (!machine_.dirs_.count(full[0]) || machine_.unwritable_.count(full)) return false;
    fs::path p = machine_.hostPath(full);
    std::error_code ec;
    if (!fs::is_directory(p.parent_path())) return false;
    fs::create_directory(p, ec);
    // The result is judged by what exists afterwards, so a folder that was already there counts as
    // success.
    return fs::is_directory(p);
}

bool FakeFiles::setCurrentDirectory(const std::string& path) {
    std::string full = machine_.resolve(path);
    if (!machine_.isDirectory(full)) return false;
    machine_.drive_ = full[0];
    machine_.dirs_[machine_.drive_] = full;
    return true;
}

// Unlike setCurrentDirectory, this neither checks that the folder exists nor changes the current
// drive.
bool FakeFiles::setDriveDirectory(char drive, const std::string& path) {
    drive = FakeMachine::Upper(drive);
    if (!machine_.dirs_.count(drive)) return false;
    machine_.dirs_[drive] = machine_.resolve(path);
    return true;
}

std::string FakeFiles::findFileName(const std::string& pattern) {
    if (!isOrdinaryFile(pattern)) return {};
    return machine_.hostPath(machine_.resolve(pattern)).filename().string();
}

FileLook FakeFiles::lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                 double boundSeconds) {
    machine_.looks.push_back({folders, name, depth, boundSeconds, machine_.now_});
    double deadline = machine_.now_ + boundSeconds;
    std::string wanted = codePages_.upperCase(name);
    bool byExtension = wanted.rfind("*.", 0) == 0;
    auto matches = [&](const std::string& file) {
        std::string upper = codePages_.upperCase(file);
        // For "*.txt" the ending compared is ".TXT", and the name must be longer than it: "a.txt"
        // matches, ".txt" alone does not. Any other pattern is compared as a plain name.
        return byExtension ? upper.size() > wanted.size() - 1 && upper.ends_with(wanted.substr(1)) : upper == wanted;
    };
    FileLook look;
    // Level by level, as the real look goes: nearer folders first.
    std::vector<std::string> level;
    for (const std::string& f : folders) level.push_back(machine_.resolve(f));
    // Depth 0 looks only in the folders given.
    for (int d = 0; d <= depth && !level.empty(); ++d) {
        std::vector<std::string> below;
        for (const std::string& folder : level) {
            // Checked before each folder, and what was found so far is kept. With a bound of 1
            // second and 0.4 per folder, looks start at 0, 0.4 and 0.8; a fourth folder makes the
            // result incomplete.
            if (machine_.now_ >= deadline) {
                look.complete = false;
                return look;
            }
            machine_.runUntil(std::min(deadline, machine_.now_ + machine_.folderLookSeconds));
            if (!machine_.isDirectory(folder)) continue;
            std::vector<std::pair<std::string, bool>> entries = machine_.folderEntries(folder);
            // Sorting makes the order of results independent of the order in which entries are
            // listed.
            std::sort(entries.begin(), entries.end());
            std::string base = folder.back() == '\\' ? folder : folder + "\\";
            for (const auto& [entry, isDir] : entries) {
                std::string full = base + entry;
                if (!isDir && !machine_.hidden_.count(full) && matches(entry)) {
                    look.found.push_back(full);
                    look.fullNames.push_back(machine_.fullNameOf(full));
                }
                // Links are not followed, so a link to a parent folder can't make the look go
                // round.
                if (isDir && !machine_.folderLinks.count(full)) below.push_back(full);
            }
        }
        level = std::move(below);
    }
    return look;
}

std::string FakeFiles::fullFileName(const std::string& path) {
    std::string full = machine_.resolve(path);
    if (!machine_.dirs_.count(full[0]) || !fs::exists(machine_.hostPath(full))) return {};
    return machine_.fullNameOf(full);
}

namespace {

// Names match in any case; only the ASCII letters are folded here.
bool SameName(const std::string& a, const std::string& b) {
    // The sizes must agree first, since equal reads as many characters from b as a has. The casts
    // keep letters above 127 from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

NamedFile FakeFiles::findByFullName(const std::string& folder, const std::string& fullName) {
    std::string resolved = machine_.resolve(folder);
    // Two spellings of the folder: the resolved one is compared with the map's keys, the caller's
    // own begins the returned path. The folder must not be empty, as back() needs a character.
    std::string base = folder.back() == '\\' ? folder : folder + "\\";
    std::string resolvedBase = resolved.back() == '\\' ? resolved : resolved + "\\";
    for (const auto& [path, name] : machine_.fullNames_)
        if (path.size() > resolvedBase.size() && SameName(path.substr(0, resolvedBase.size()), resolvedBase) &&
            path.find('\\', resolvedBase.size()) == std::string::npos && SameName(name, fullName)) {
            // A path with a question mark can't be opened by that name, so the file is reported as
            // present but out of reach.
            if (path.find('?') != std::string::npos) return {FileRead::Failed, {}};
            return {FileRead::Ok, base + path.substr(resolvedBase.size())};
        }
    std::string ansi = FakeCodePages::Utf8ToAnsi(fullName);
    // A name the code page holds is the file's own; one it cannot hold that
    // has no short name lies under its stand-in, where writeNewFile puts it
    // on a volume that keeps none.
    std::string own = base + (ansi.find('?') == std::string::npos ? ansi : FakeCodePages::Utf8ToAnsi(fullName, '_'));
    if (fs::exists(machine_.hostPath(machine_.resolve(own)))) return {FileRead::Ok, own};
    return {FileRead::Missing, {}};
}

std::optional<std::string> FakeFiles::writeNewFile(const std::string& folder, const std::string& fullName,
                                                   const std::string& bytes) {
    // Only Missing lets the write go on, so an existing file is never replaced, nor one that was
    // found but can't be reached.
    if (findByFullName(folder, fullName).status != FileRead::Missing) return std::nullopt;
    std::string base = folder.back() == '\\' ? folder : folder + "\\";
    std::string ansi = FakeCodePages::Utf8ToAnsi(fullName);
    if (ansi.find('?') == std::string::npos) {
        if (!writeFile(base + ansi, bytes)) return std::nullopt;
        return base + ansi;
    }
    if (machine_.noShortNames) {
        std::string standIn = base + FakeCodePages::Utf8ToAnsi(fullName, '_');
        if (!writeFile(standIn, bytes)) return std::nullopt;
        return standIn;
    }
    std::string path = machine_.fullNamedPath(machine_.resolve(folder), fullName);
    if (!writeFile(path, bytes)) return std::nullopt;
    // Recorded only after the write succeeded; otherwise findByFullName would report a file that
    // was never made.
    machine_.fullNames_[path] = fullName;
    return base + path.substr(path.rfind('\\') + 1);
}

}  // namespace quarvel::fake
