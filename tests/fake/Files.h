/*
 * Implements the platform's Files interface over a FakeMachine. Drives, remembered directories and
 * the program folder live in the machine, not here, so services built on the same machine see one
 * set of files. The short getters read the machine at each call, so a change a test makes midway
 * shows at once.
 */
#pragma once
// Files on the fake machine's drives, resolved as Windows resolves names.

#include <optional>
#include <string>
#include <vector>

#include "CodePages.h"
#include "Machine.h"
#include "platform/Files.h"

namespace quarvel::fake {

class FakeFiles : public Files {
public:
    explicit FakeFiles(FakeMachine& machine) : machine_(machine), codePages_(machine) {}

    FileRead readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::string& bytes) override;
    bool isOrdinaryFile(const std::string& name) override;
    bool finishWrite(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    bool makeDirectory(const std::string& name) override;
    std::string programDirectory() override { return machine_.programDir_; }
    std::string systemDirectory() override { return "C:\\WINDOWS\\system32"; }
    std::string windowsDirectory() override { return "C:\\WINDOWS"; }
    bool runsUnderWow64() override { return machine_.wow64; }
    // at() throws for a drive that addDrive never set up; the machine starts on C, which its
    // constructor adds.
    std::string currentDirectory() override { return machine_.dirs_.at(machine_.drive_); }
    bool setCurrentDirectory(const std::string& path) override;
    bool setDriveDirectory(char drive, const std::string& path) override;
    std::string findFileName(const std::string& pattern) override;
    FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                          double boundSeconds) override;
    std::string fullFileName(const std::string& path) override;
    NamedFile findByFullName(const std::string& folder, const std::string& fullName) override;
    std::optional<std::string> writeNewFile(const std::string& folder, const std::string& fullName,
                                            const std::string& bytes) override;

private:
    // Held by reference, so the machine must outlive this object.
    FakeMachine& machine_;
    // A look matches names in the ANSI code page's upper case.
    FakeCodePages codePages_;
};

}  // namespace quarvel::fake
