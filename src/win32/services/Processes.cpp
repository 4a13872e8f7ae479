#include "win32/services/Processes.h"

#include <optional>
#include <vector>

#include <shellapi.h>

#include "win32/AnsiText.h"

namespace quarvel::win32 {

namespace {

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// Starts a command line with its window shown as asked. Returns 0 when the
// process started, else the system's error code.
DWORD StartCommandLine(const char* program, const std::string& commandLine, WORD show, DWORD flags,
                       const char* directory, PROCESS_INFORMATION& started) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');  // CreateProcessA may write into the command line
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    if (CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, flags, nullptr, directory, &startup, &started))
        return 0;
    DWORD error = GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

}  // namespace

unsigned long Win32Processes::startProcess(const std::string& commandLine, ShowCommand show,
                                           const std::string& workingDirectory) {
    return start(commandLine, show, 0, workingDirectory);
}

unsigned long Win32Processes::startInOwnConsole(const std::string& commandLine, ShowCommand show,
                                                const std::string& workingDirectory) {
    return start(commandLine, show, CREATE_NEW_CONSOLE, workingDirectory);
}

unsigned long Win32Processes::start(const std::string& commandLine, ShowCommand show, DWORD flags,
                                    const std::string& workingDirectory) {
    PROCESS_INFORMATION started{};
    // The desk's own error mode keeps an empty drive quiet; a started program
    // gets the system's, so that a DLL it lacks is reported, not fatal in silence.
    DWORD error = StartCommandLine(nullptr, commandLine, static_cast<WORD>(show), flags | CREATE_DEFAULT_ERROR_MODE,
                                   workingDirectory.empty() ? nullptr : workingDirectory.c_str(), started);
    if (error != 0) return error;
    // Never waited for.
    KernelHandle process(started.hProcess), thread(started.hThread);
    return 0;
}

unsigned long Win32Processes::startShortcut(const std::string& shortcut, const std::string& directory) {
    std::optional<std::wstring> file = Widened(shortcut, CP_ACP), folder = Widened(directory, CP_ACP);
    if (!file || !folder) return ERROR_INVALID_NAME;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;
    info.lpFile = file->c_str();
    info.lpDirectory = folder->empty() ? nullptr : folder->c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return 0;
    DWORD error = GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

std::string Win32Processes::describeError(unsigned long code) {
    char buffer[1024];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "Error " + std::to_string(code);
    return text;
}

BatchRun Win32Processes::runBatch(const std::string& batchFile, const std::string& startDirectory,
                                  double boundSeconds) {
    // The interpreter by its full path: a bare name is looked for in the
    // current directory first, and that is the root of the drive being
    // listed, a stick's perhaps. On 64-bit Windows the 64-bit one: the
    // 32-bit one's dir would list SysWOW64 as System32.
    std::string interpreter = NativeSystemProgram(files_, "cmd.exe");
    if (interpreter.empty()) return BatchRun::NotStarted;
    // With /s the interpreter takes off the outer pair of quotes and runs the
    // rest as it stands, the quoted batch path included. Input comes from
    // nul, so a batch that asks for input cannot hang. With /u what dir
    // writes to the list is UTF-16: no code page stands between the paths
    // and the search, and the interpreter need not ask its console for one.
    std::string commandLine = Quoted(interpreter) + " /u /s /c \"" + Quoted(batchFile) + " < nul\"";
    PROCESS_INFORMATION started{};
    // Started suspended and put into the desk's job before it runs, so that
    // a desk that ends in mid-search takes its listing with it.
    //
    // CREATE_NO_WINDOW gives the interpreter a console of its own that is
    // made without a window, so on Windows none can flash; and dir, a
    // command of the interpreter's own, starts no program that could make
    // one. Writing in a code page, Wine's interpreter would ask that console
    // for it at every write to the list, a round trip to the console host
    // each time (about 5 s for a drive of 12,000 programs); in UTF-16 it
    // asks nothing.
    if (StartCommandLine(interpreter.c_str(), commandLine, SW_HIDE,
                         CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE, startDirectory.c_str(),
                         started) != 0)
        return BatchRun::NotStarted;
    KernelHandle process(started.hProcess), thread(started.hThread);
    if (HANDLE job = listingJob()) AssignProcessToJobObject(job, process.get());
    ResumeThread(thread.get());

    if (clock_.awaitHandlingMessages(process.get(), clock_.now() + boundSeconds)) return BatchRun::Ended;
    // A listing left running would go on appending to the list file.
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
    return BatchRun::Overran;
}

HANDLE Win32Processes::listingJob() {
    if (!listingJob_) {
        listingJob_.reset(CreateJobObjectA(nullptr, nullptr));
        if (!listingJob_) return nullptr;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(listingJob_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
            listingJob_.reset();
    }
    return listingJob_.get();
}

}  // namespace quarvel::win32
