#pragma once
// Files, with Windows drive semantics. Names may be full ("C:\x\y.dat"),
// rooted on the current drive ("\_ap.dat") or relative to the current
// directory; the system resolves them as Windows does.

#include <string>
#include <vector>

namespace quarvel {

struct FileRead {
    enum Status { Ok, Missing, Failed } status = Missing;
    std::string bytes;
};

// The temporary a whole-file write goes through. A write cut off by a crash
// or a kill leaves it behind, the file itself whole.
inline std::string UnfinishedWriteName(const std::string& name) { return name + ".new"; }
// The temporary once it is whole, for a file that is written in place: one
// with other names, as a package manager keeps a program's state, which a
// new file moved over the name would cut off. While it is there the file
// itself may be half written, and finishWrite completes it.
inline std::string JournalName(const std::string& name) { return name + ".journal"; }

// What a bounded look for files found: full paths in the order found, and
// whether every folder was looked through before the bound.
struct FileLook {
    std::vector<std::string> found;
    bool complete = true;
};

class Files {
public:
    virtual ~Files() = default;

    virtual FileRead readFile(const std::string& name) = 0;
    // Writes the whole file so that a crash leaves either the old or the new
    // bytes: through a temporary beside it (UnfinishedWriteName), moved over
    // it; where the file has other names (hard links) or is reached through a
    // link, kept whole as its journal (JournalName) and written in place, so
    // that every name sees the new bytes.
    virtual bool writeFile(const std::string& name, const std::string& bytes) = 0;
    // Completes what a write of `name` cut off by a crash or a kill left: a
    // journal is written into the file and removed, a temporary that never
    // became one is removed. False when a journal is left that could not be
    // written.
    virtual bool finishWrite(const std::string& name) = 0;
    // True for an ordinary file: not a folder, not hidden, not a system file.
    virtual bool isOrdinaryFile(const std::string& name) = 0;
    virtual bool deleteFile(const std::string& name) = 0;
    // Makes a directory whose parent exists; true too when it is there already.
    virtual bool makeDirectory(const std::string& name) = 0;
    // The directory that holds the running program file, without a trailing
    // backslash, in the ANSI code page: its short name where its own name
    // holds letters outside that code page, and empty when it has none.
    virtual std::string programDirectory() = 0;
    // The system's own folder ("C:\WINDOWS\system32"), where its tools lie.
    virtual std::string systemDirectory() = 0;
    // The Windows folder itself ("C:\WINDOWS"), where the system keeps the
    // programs of its own that every version has had there.
    virtual std::string windowsDirectory() = 0;
    // The current directory of the current drive, as a full path ("C:\x").
    virtual std::string currentDirectory() = 0;
    // Makes a directory current and its drive the current drive.
    virtual bool setCurrentDirectory(const std::string& path) = 0;
    // Sets the current directory that a drive other than the current one
    // remembers, leaving the current drive as it is.
    virtual bool setDriveDirectory(char drive, const std::string& path) = 0;
    // The name the system's file search returns for a path, wildcards
    // allowed (the bare file name of the first match), empty when nothing
    // matches.
    virtual std::string findFileName(const std::string& pattern) = 0;
    // Looks in each folder and its subfolders, down to `depth` levels below
    // it, for ordinary files named `name` (any case) or, for a name "*.ext",
    // ending in that extension. Folders reached through links are not
    // entered. Takes at most `boundSeconds` while window messages are
    // handled, and returns what it found by then.
    virtual FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                                  double boundSeconds) = 0;
};

}  // namespace quarvel
