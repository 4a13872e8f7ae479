/*
 * Stands in for process creation and for the command interpreter. Starts are only recorded in the
 * machine, with zero for success and a Windows error code for failure. A listing batch is really
 * carried out: runBatch reads its lines, lets virtual time pass, collects the matching files and
 * appends them to the list the batch names. Events due during that time run before the files are
 * collected, so the list shows what they changed.
 */
#include "Processes.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

#include "CodePages.h"

namespace quarvel::fake {

namespace {

// The cast keeps tolower defined for bytes above 127.
std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

unsigned long FakeProcesses::startProcess(const std::string& commandLine, ShowCommand show,
                                          const std::string& workingDirectory) {
    // An error set by the test comes before the folder check, and a failed start leaves no record.
    if (machine_.startError_ != 0) return machine_.startError_;
    std::string folder = workingDirectory.empty() ? files_.currentDirectory() : machine_.resolve(workingDirectory);
    // The check follows the WOW64 redirection, while the record keeps the folder as the program
    // named it.
    if (!machine_.isDirectory(machine_.seenByDesk(folder))) return 267;  // the directory name is invalid
    machine_.started.push_back({commandLine, show, folder, machine_.now_});
    return 0;
}

unsigned long FakeProcesses::startInOwnConsole(const std::string& commandLine, ShowCommand show,
                                               const std::string& workingDirectory) {
    size_t before = machine_.started.size();
    unsigned long error = startProcess(commandLine, show, workingDirectory);
    // The flag is set only if the call added a record; after a failed start, back() would be an
    // earlier process or nothing at all.
    if (machine_.started.size() > before) machine_.started.back().ownConsole = true;
    return error;
}

unsigned long FakeProcesses::startShortcut(const std::string& shortcut, const std::string& directory) {
    if (machine_.startError_ != 0) return machine_.startError_;
    std::string full = machine_.resolve(shortcut);
    if (!files_.isOrdinaryFile(full)) return 2;  // the file cannot be found
    // The folder is resolved but not checked, unlike in startProcess; an empty one resolves to the
    // current directory.
    machine_.started.push_back({full, ShowCommand::Normal, machine_.resolve(directory), machine_.now_});
    machine_.started.back().throughShell = true;
    return 0;
}

std::string FakeProcesses::describeError(unsigned long code) { return "error " + std::to_string(code); }

// Calls itself for each subfolder. The folder must exist, and its name must be spelled as resolve
// gives it, because hidden files are looked up by exact full name.
std::vector<std::string> FakeProcesses::listExecutables(const std::string& fullDir) const {
    // As "dir /b /s" lists: the folder's own matches by name, then each
    // subfolder in turn; hidden files are left out.
    std::vector<std::pair<std::string, bool>> entries = machine_.folderEntries(fullDir);
    // The host gives entries in no fixed order; sorting without regard to case makes the list the
    // same on each run.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return LowerAscii(a.first) < LowerAscii(b.first); });
    std::string base = fullDir.back() == '\\' ? fullDir : fullDir + "\\";
    std::vector<std::string> out;
    for (const auto& [name, dir] : entries) {
        std::string full = base + name;
        // The length test comes first so that the subtraction below cannot wrap round; it also
        // leaves out a file called just ".exe".
        if (!dir && !machine_.hidden_.count(full) && LowerAscii(name).size() > 4 &&
            LowerAscii(name).substr(name.size() - 4) == ".exe")
            out.push_back(full);
    }
    // A second pass, so that the folder's own files come before anything from below. Hidden
    // folders are entered as well.
    for (const auto& [name, dir] : entries)
        if (dir)
            for (auto& inner : listExecutables(base + name)) out.push_back(std::move(inner));
    return out;
}

BatchRun FakeProcesses::runBatch(const std::string& batchFile, const std::string& startDirectory,
                                 double boundSeconds) {
    FakeMachine& m = machine_;
    FileRead batch = files_.readFile(batchFile);
    if (m.interpreterDenied || batch.status != FileRead::Ok) {
        m.batches.push_back({m.resolve(batchFile), startDirectory, m.now_, BatchRun::NotStarted});
        return BatchRun::NotStarted;
    }
    std::istringstream in(FakeCodePages::OemToAnsi(batch.bytes));
    std::string driveLine, dirLine;
    std::getline(in, driveLine);
    std::getline(in, dirLine);
    // getline stops at the line feed and leaves the carriage return, which would hide the closing
    // quote of the target further down.
    for (std::string* l : {&driveLine, &dirLine})
        if (!l->empty() && l->back() == '\r') l->pop_back();
    // The interpreter starts in its own directory; a drive line naming that
    // drive keeps it, one naming another drive goes to what that drive
    // remembers, which is its root unless the program set another.
    char startDrive = startDirectory.empty() ? m.drive_ : FakeMachine::Upper(startDirectory[0]);
    // Started in "D:\Games", a drive line of "D:" or an empty one lists "D:\Games"; "E:" lists the
    // directory E remembers, or its root if E was never added.
    char drive = driveLine.empty() ? startDrive : FakeMachine::Upper(driveLine[0]);
    std::string startDir = drive == startDrive && !startDirectory.empty() ? startDirectory
                           : m.dirs_.count(drive)                         ? m.dirs_.at(drive)
                                                                          : std::string{drive, ':', '\\'};
    // Made before the clock moves, so the record holds the time the batch started.
    BatchRunRecord record{m.resolve(batchFile), startDirectory, m.now_, BatchRun::Ended};

    if (m.hangingListings.count(drive)) {
        // A hanging listing uses up the whole bound and leaves the list file untouched.
        m.runUntil(m.now_ + boundSeconds);
        record.outcome = BatchRun::Overran;
        m.batches.push_back(record);
        return BatchRun::Overran;
    }
    m.runUntil(m.now_ + m.listingSeconds);

    const std::string command = "dir /b /s *.exe >> ";
    // Searching from position 0 only makes this a test of how the line begins. With another
    // command, or a folder that is not there, the batch still ends normally but writes nothing.
    if (dirLine.rfind(command, 0) == 0 && m.isDirectory(startDir)) {
        std::string target = dirLine.substr(command.size());
        if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
            target = target.substr(1, target.size() - 2);
        std::string unescaped;
        // In a batch file a doubled percent sign stands for one: "a%%b" names the file "a%b". A
        // single one is kept as it is.
        for (size_t i = 0; i < target.size(); ++i) {
            unescaped += target[i];
            if (target[i] == '%' && i + 1 < target.size() && target[i + 1] == '%') ++i;
        }
        std::string listing;
        for (const auto& path : listExecutables(startDir)) listing += FakeCodePages::AnsiToUtf16(path + "\r\n");
        // The redirection opens the list before the listing runs; a list
        // in a folder that does not exist is never made.
        FileRead old = files_.readFile(unescaped);
        // Appends as ">>" does, by writing the old bytes again with the new ones after them. With
        // no match the file is still written, so an empty list can be told from none.
        files_.writeFile(unescaped, (old.status == FileRead::Ok ? old.bytes : std::string()) + listing);
    }
    m.batches.push_back(record);
    return BatchRun::Ended;
}

}  // namespace quarvel::fake
