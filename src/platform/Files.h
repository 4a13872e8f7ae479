#pragma once
// Files, with Windows drive semantics. Names may be full ("C:\x\y.dat"),
// rooted on the current drive ("\_ap.dat") or relative to the current
// directory; the system resolves them as Windows does.

#include <cctype>
#include <optional>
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
    // Each found file's own name in full, in UTF-8, without its folder: the
    // path in `found` goes by the short name where the ANSI code page cannot
    // hold the file's name, and this is the name the user gave it.
    std::vector<std::string> fullNames;
    bool complete = true;
};

// A file of a folder sought by its full name (UTF-8): Missing when no file
// has it; Ok with the ANSI path that opens it; Failed when one is there that
// cannot be reached by such a path, or the folder could not be looked at.
struct NamedFile {
    FileRead::Status status = FileRead::Missing;
    std::string path;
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
    // Whether the desk runs as a 32-bit program on 64-bit Windows. There the
    // system shows it a 32-bit world: systemDirectory() is SysWOW64 in truth,
    // "Program Files" is "Program Files (x86)", and the system's own 64-bit
    // folder is reached only as "Sysnative" in the Windows folder. False on
    // 32-bit Windows and for the 64-bit program, which see the system as is.
    virtual bool runsUnderWow64() = 0;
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

    // --- names beyond the ANSI code page, in UTF-8 ---
    // The own name of the file a path names, in full ("微信.lnk" for
    // "C:\x\D0E6~1.LNK"), without its folder; empty when there is no such file.
    virtual std::string fullFileName(const std::string& path) = 0;
    // The file of a folder by its full name, as writeNewFile would have
    // made it: a name the code page cannot hold, on a volume that keeps no
    // short names, is sought by the name writeNewFile gives it there.
    virtual NamedFile findByFullName(const std::string& folder, const std::string& fullName) = 0;
    // Writes a new file under its full name in a folder, never over one that
    // is there, and gives the ANSI path that opens it: its short path where
    // the code page cannot hold the name. A volume that keeps no short names
    // gets the file under what the code page holds of the name, "_" for each
    // lost letter: a name that opens it, though not the user's, is better
    // than a file the desk cannot reach. Nothing when it cannot be written.
    virtual std::optional<std::string> writeNewFile(const std::string& folder, const std::string& fullName,
                                                    const std::string& bytes) = 0;
};

// A path as the 64-bit system means it, put so that a program of `wow64`
// reaches the same file: under WOW64 a path into "<windows>\System32" goes
// through "<windows>\Sysnative", which the system does not redirect. Any
// other path, and every path where there is no redirection, stays as it is.
inline std::string NativeSystemPath(const std::string& path, const std::string& windows, bool wow64) {
    if (!wow64 || windows.empty()) return path;
    const std::string system = windows + "\\System32";
    if (path.size() < system.size()) return path;
    for (size_t i = 0; i < system.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(system[i])))
            return path;
    if (path.size() > system.size() && path[system.size()] != '\\') return path;
    return windows + "\\Sysnative" + path.substr(system.size());
}

inline std::string NativeSystemPath(Files& files, const std::string& path) {
    return NativeSystemPath(path, files.windowsDirectory(), files.runsUnderWow64());
}

// The system's own folder as the user's Windows has it, by a name this
// program can open: "Sysnative" for a 32-bit desk on 64-bit Windows, where
// the name of System32 leads to SysWOW64; the system folder elsewhere.
inline std::string NativeSystemDirectory(Files& files) {
    std::string windows = files.windowsDirectory();
    if (files.runsUnderWow64() && !windows.empty()) return windows + "\\Sysnative";
    return files.systemDirectory();
}

// A path the user's Windows has a file at, by a name this program reaches
// that file by: under WOW64 a path into System32 that the 32-bit view lacks
// (a 64-bit system program that a listing by the 64-bit interpreter found)
// goes through "Sysnative". Any other path stays as it is, unlooked at.
inline std::string ReachablePath(Files& files, const std::string& path) {
    std::string native = NativeSystemPath(files, path);
    if (native == path || files.isOrdinaryFile(path) || !files.isOrdinaryFile(native)) return path;
    return native;
}

// A program of the system's own folder, by a path that opens it: in the
// system folder this program is shown first; then, for a 32-bit desk on
// 64-bit Windows, in the real one through "Sysnative", which alone has the
// 64-bit system's own tools (its defragmenter's window, dfrgui.exe). Empty
// when neither has it.
inline std::string SystemProgram(Files& files, const std::string& name) {
    std::string shown = files.systemDirectory();
    if (!shown.empty() && files.isOrdinaryFile(shown + '\\' + name)) return shown + '\\' + name;
    std::string native = NativeSystemDirectory(files);
    if (native != shown && !native.empty() && files.isOrdinaryFile(native + '\\' + name))
        return native + '\\' + name;
    return {};
}

// The same the other way round, for a program that must be the system's own
// kind: the 64-bit one where there is one (through "Sysnative" from a 32-bit
// desk), else the one of the system folder this program is shown.
inline std::string NativeSystemProgram(Files& files, const std::string& name) {
    std::string native = NativeSystemDirectory(files), shown = files.systemDirectory();
    for (const std::string& folder : {native, shown})
        if (!folder.empty() && files.isOrdinaryFile(folder + '\\' + name)) return folder + '\\' + name;
    return {};
}

}  // namespace quarvel
