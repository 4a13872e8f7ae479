#pragma once
// Processes on the fake machine: starts are recorded, and a listing batch is
// run by a command interpreter of the fake's own.

#include <string>
#include <vector>

#include "Files.h"
#include "Machine.h"
#include "platform/Processes.h"

namespace quarvel::fake {

class FakeProcesses : public Processes {
public:
    explicit FakeProcesses(FakeMachine& machine) : machine_(machine), files_(machine) {}

    unsigned long startProcess(const std::string& commandLine, ShowCommand show,
                               const std::string& workingDirectory) override;
    // Recorded as started in a console of its own.
    unsigned long startInOwnConsole(const std::string& commandLine, ShowCommand show,
                                    const std::string& workingDirectory) override;
    // Recorded as started through the shell, the shortcut's full path as
    // its command line.
    unsigned long startShortcut(const std::string& shortcut, const std::string& directory) override;
    std::string describeError(unsigned long code) override;
    // The command interpreter of a listing batch, read in the OEM code page
    // as the real one reads it: the drive line, then "dir /b /s *.exe >>
    // list", which makes the list (empty when nothing is found) and writes
    // it in UTF-16, as the desk starts the real one.
    BatchRun runBatch(const std::string& batchFile, const std::string& startDirectory,
                      double boundSeconds) override;

private:
    std::vector<std::string> listExecutables(const std::string& fullDir) const;

    FakeMachine& machine_;
    // The interpreter reads its batch and writes its list on the same drives.
    FakeFiles files_;
};

}  // namespace quarvel::fake
