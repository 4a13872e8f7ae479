#pragma once
// Processes on the real system: the programs the desk starts, and the
// listing batch that it waits for in a job of its own.

#include <string>

#include "platform/Files.h"
#include "platform/Processes.h"
#include "win32/Handle.h"
#include "win32/services/Clock.h"

namespace quarvel::win32 {

class Win32Processes final : public Processes {
public:
    // The batch's interpreter is found in the system's folder, and its end is
    // waited for on the clock.
    Win32Processes(Win32Clock& clock, Files& files) : clock_(clock), files_(files) {}

    unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                               const std::string& workingDirectory) override;
    unsigned long startInOwnConsole(const std::string& commandLine, ShowCommand show,
                                    const std::string& workingDirectory) override;
    unsigned long startShortcut(const std::string& shortcut, const std::string& directory) override;
    std::string describeError(unsigned long code) override;
    // A quit message met while waiting cuts the wait short like the bound:
    // the batch is ended and the message is left for the main loop.
    BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                      double boundSeconds) override;

private:
    unsigned long start(const std::string& commandLine, ShowCommand show, DWORD flags,
                        const std::string& workingDirectory);

    // The job that every listing runs in: closed with the desk, it ends them.
    HANDLE listingJob();

    Win32Clock& clock_;
    Files& files_;
    KernelHandle listingJob_;
};

}  // namespace quarvel::win32
