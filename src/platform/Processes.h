#pragma once
// Processes: the programs the desk starts, and the listing batch it waits for.

#include <string>

namespace quarvel {

enum class ShowCommand { Hidden = 0, Normal = 1, Maximized = 3 };

// How a batch file run to its end went.
enum class BatchRun { Ended, Overran, NotStarted };

class Processes {
public:
    virtual ~Processes() = default;

    // Starts a command line in the working folder given, never the desk's own
    // current directory by default, and with the system's default error mode,
    // so that the started program reports its own missing DLLs. Returns 0
    // when the program started, else the system's error code.
    virtual unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                                       const std::string& workingDirectory) = 0;
    // Starts a console program as startProcess does, in a console window of
    // its own: a desk started from a console (as Wine starts it from a
    // terminal) would otherwise hand the program that console, and its
    // window would never show.
    virtual unsigned long startInOwnConsole(const std::string& commandLine, ShowCommand show,
                                            const std::string& workingDirectory) = 0;
    // Starts a shortcut (.lnk) as the shell starts it, so that its own
    // arguments, working folder, window state and "Run as administrator"
    // apply; `directory` stands in where the shortcut names no working
    // folder. The shell shows nothing of its own on failure: returns 0 when
    // it started, else the system's error code, for the caller to report as
    // any start. Here rather than with the shell's document opening, since
    // a slot's start is reported by its code as startProcess's is.
    virtual unsigned long startShortcut(const std::string& shortcut, const std::string& directory) = 0;
    virtual std::string describeError(unsigned long code) = 0;
    // Runs a batch file by the system's own command interpreter (the 64-bit
    // one on 64-bit Windows, whichever program asks) in a hidden
    // window, started in `startDirectory`, and waits for its end while window
    // messages are handled. One still running after the bound is ended, and
    // so is one still running when the desk ends. The program's own current
    // directory is left alone: a handler run inside the wait may change it,
    // and the listing must not follow.
    virtual BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                              double boundSeconds) = 0;
};

}  // namespace quarvel
