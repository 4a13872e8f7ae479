#pragma once
// Files, drives and directories on the real system calls.

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "win32/services/Clock.h"

namespace quarvel::win32 {

// Whether this process is a 32-bit one on 64-bit Windows, as the system
// says; false where the system has no such question (before XP SP2).
bool ProcessRunsUnderWow64();

class Win32Files final : public Files {
public:
    // The look for files waits for its worker on the clock, messages handled.
    explicit Win32Files(Win32Clock& clock) : clock_(clock) {}

    FileRead readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::string& bytes) override;
    bool isOrdinaryFile(const std::string& name) override;
    bool finishWrite(const std::string& name) override;
    bool deleteFile(const std::string& name) override;
    bool makeDirectory(const std::string& name) override;
    std::string programDirectory() override;
    std::string systemDirectory() override;
    std::string windowsDirectory() override;
    bool runsUnderWow64() override { return ProcessRunsUnderWow64(); }
    std::string currentDirectory() override;
    bool setCurrentDirectory(const std::string& path) override;
    bool setDriveDirectory(char drive, const std::string& path) override;
    std::string findFileName(const std::string& pattern) override;
    // On a worker thread that touches no window (LookFiles.cpp).
    FileLook lookForFiles(const std::vector<std::string>& folders, const std::string& name, int depth,
                          double boundSeconds) override;
    std::string fullFileName(const std::string& path) override;
    NamedFile findByFullName(const std::string& folder, const std::string& fullName) override;
    std::optional<std::string> writeNewFile(const std::string& folder, const std::string& fullName,
                                            const std::string& bytes) override;

private:
    Win32Clock& clock_;
};

}  // namespace quarvel::win32
