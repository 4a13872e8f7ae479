// What the application search costs beyond the listing of the drives, under
// Wine, with a drive of 150,000 files among the drives C to M. Three parts, in
// one run:
//
// 1. The listing started each way it could be: the batch the search writes
//    (the drive's line, then "dir /b /s *.exe >> " and the list), run by the
//    interpreter as the desk runs it, once for every way the interpreter can
//    be given a console or none. Each is timed from its start to its end,
//    and its list is read for the code page it came in: the desk reads
//    UTF-16 (a folder named with an "é" on the big drive tells).
//
// 2. The search itself, driven from outside as a user's tools see it: a desk
//    on its first run, "Begin Search" clicked in its "Application Search"
//    window, timed to the moment the restart message shows. The desk is the
//    real program in a process of its own, its listing in its own job, its
//    waits its own: nothing of the handler is imitated here. The reference
//    is what the search cannot do without: the same drives' "cmd /c dir /b
//    /s *.exe" run from this program's console, plus the designed pauses of
//    2 s before and after each drive's listing. Search and reference take
//    turns, and the figure is the ratio of their medians.
//
// 3. The desk's answers while the search reads a Start menu of 3,000
//    shortcuts: one more search, its window asked for its text as the story
//    asks it (WM_GETTEXT with SendMessageTimeout), every 5 ms; the longest
//    that a message waited inside the Start menu's step, against the longest
//    answer of the same desk idle before "Begin Search".
//
// Times are read from the performance counter (nanoseconds under Wine).
//
//   search_bench INSTALL_DIR BIG_DRIVE [RUNS [WAY_RUNS]]

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BigMenu.h"
#include "Runs.h"
#include "search/Form4.h"

namespace {

using bench::Median;
using e2e::Now;
using e2e::Ping;
using e2e::Pinger;

std::string Range(const std::vector<double>& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f-%.2f s", *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

[[noreturn]] void Fail(const std::string& why) {
    std::printf("search bench: %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
}

std::string Interpreter() {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    return std::string(directory, length) + "\\cmd.exe";
}

std::string Root(char drive) { return std::string{drive, ':', '\\'}; }

// The drives from C to M that can be made current, as the search finds them.
std::string DrivesFound() {
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    std::string found;
    for (char d = 'C'; d <= 'M'; ++d)
        if (SetCurrentDirectoryA(Root(d).c_str())) found += d;
    SetCurrentDirectoryA(before);
    return found;
}

size_t Lines(const std::string& bytes, bool wide) {
    if (!wide) return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    size_t n = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) n += bytes[i] == '\n' && bytes[i + 1] == 0;
    return n;
}

// The folder on the big drive whose name tells the list's code page.
constexpr const wchar_t* kMarkFolder = L"\\Jeux \u00E9\\";

std::string InCodePage(UINT codePage, const wchar_t* text) {
    char bytes[64];
    int n = WideCharToMultiByte(codePage, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes, n - 1) : std::string();
}

std::string CodePageOf(const std::string& list) {
    std::wstring name = kMarkFolder;
    std::string wide(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
    if (list.find(wide) != std::string::npos) return "UTF-16";
    bool oem = list.find(InCodePage(CP_OEMCP, kMarkFolder)) != std::string::npos;
    bool ansi = list.find(InCodePage(CP_ACP, kMarkFolder)) != std::string::npos;
    if (oem && ansi) return "OEM = ANSI";
    if (oem) return "OEM";
    if (ansi) return "ANSI";
    return "no mark";
}

// ---------------------------------------------------------------------------
// The first figure: the ways of starting the listing.

using CreatePseudoConsoleFn = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, HANDLE*);
using ClosePseudoConsoleFn = void(WINAPI*)(HANDLE);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;  // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE

struct Way {
    const char* name;
    DWORD flags;
    bool unicode;  // "cmd /u": the internal commands write UTF-16 to files
    bool pseudo;   // a pseudo console, its output drained here
    const char* onWindows;
};

const Way kWays[] = {
    {"hidden console (CREATE_NO_WINDOW)", CREATE_NO_WINDOW, false, false,
     "a console without a window"},
    {"no console (DETACHED_PROCESS)", DETACHED_PROCESS, false, false, "no console, so no window"},
    {"new console, its window hidden (CREATE_NEW_CONSOLE)", CREATE_NEW_CONSOLE, false, false,
     "a console window, made hidden"},
    {"pseudo console", 0, false, true, "no window; Windows 10 1809 and later"},
    {"hidden console, Unicode list (CREATE_NO_WINDOW, cmd /u): the desk's", CREATE_NO_WINDOW, true, false,
     "a console without a window"},
    {"no console, Unicode list (DETACHED_PROCESS, cmd /u)", DETACHED_PROCESS, true, false,
     "no console, so no window"},
    {"this bench's console, inherited: the reference", 0, false, false,
     "the desk, a windowed program, has none to pass on"},
};

struct Listed {
    double seconds;
    std::string bytes;
};

// One listing of `drive` by the designed batch, started `way`.
Listed ListOnce(const Way& way, char drive, const std::string& batch, const std::string& list) {
    DeleteFileA(list.c_str());
    if (!WriteBytes(batch, quarvel::ListingBatch(drive, list))) Fail("cannot write " + batch);
    const std::string interpreter = Interpreter();
    // The desk's command line, /u added where the way asks for it.
    std::string commandLine =
        '"' + interpreter + '"' + (way.unicode ? " /u" : "") + " /s /c \"\"" + batch + "\" < nul\"";
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    DWORD flags = way.flags | CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE;

    HANDLE pseudo = nullptr, inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    std::vector<char> attributes;
    auto closePseudo = reinterpret_cast<ClosePseudoConsoleFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "ClosePseudoConsole")));
    std::thread drain;
    if (way.pseudo) {
        auto create = reinterpret_cast<CreatePseudoConsoleFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreatePseudoConsole")));
        if (!create || !closePseudo) return {-1, {}};
        CreatePipe(&inputRead, &inputWrite, nullptr, 0);
        CreatePipe(&outputRead, &outputWrite, nullptr, 0);
        if (FAILED(create(COORD{80, 25}, inputRead, outputWrite, 0, &pseudo))) {
            for (HANDLE h : {inputRead, inputWrite, outputRead, outputWrite}) CloseHandle(h);
            return {-1, {}};
        }
        // The console's own output (the batch's echo) must be read, or it blocks.
        drain = std::thread([outputRead] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got) {
            }
        });
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
        UpdateProcThreadAttribute(startup.lpAttributeList, 0, kPseudoConsoleAttribute, pseudo, sizeof pseudo, nullptr,
                                  nullptr);
        startup.StartupInfo.cb = sizeof startup;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    // Without a console of its own the interpreter would echo the batch
    // among these lines: its output goes nowhere, as the desk's would, which
    // has no standard handles to give.
    const bool inherits = !way.pseudo && !(way.flags & (CREATE_NO_WINDOW | CREATE_NEW_CONSOLE));
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (inherits) {
        nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          OPEN_EXISTING, 0, nullptr);
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = startup.StartupInfo.hStdOutput = startup.StartupInfo.hStdError = nul;
    }

    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    PROCESS_INFORMATION started{};
    double t0 = Now();
    if (!CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, inherits, flags, nullptr,
                        Root(drive).c_str(), &startup.StartupInfo, &started))
        Fail(std::string("cannot start the interpreter ") + way.name);
    ResumeThread(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    double seconds = Now() - t0;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (way.pseudo) {
        DeleteProcThreadAttributeList(startup.lpAttributeList);
        closePseudo(pseudo);
        CloseHandle(outputWrite);
        drain.join();
        for (HANDLE h : {inputRead, inputWrite, outputRead}) CloseHandle(h);
    }
    return {seconds, ReadBytes(list).value_or("")};
}

void CompareWays(char drive, const std::string& workDir, int runs) {
    const std::string batch = workDir + "\\" + quarvel::kBatchFile;
    const std::string list = workDir + "\\" + quarvel::kListFile;
    constexpr size_t kCount = std::size(kWays);
    std::vector<std::vector<double>> times(kCount);
    std::vector<std::string> pages(kCount);
    std::vector<size_t> lines(kCount);
    // One listing first: the drive's folders come into the system's caches
    // for every way alike.
    ListOnce(kWays[kCount - 1], drive, batch, list);
    for (int r = 0; r < runs; ++r)
        for (size_t w = 0; w < kCount; ++w) {
            Listed listed = ListOnce(kWays[w], drive, batch, list);
            if (listed.seconds < 0) continue;
            times[w].push_back(listed.seconds);
            pages[w] = CodePageOf(listed.bytes);
            lines[w] = Lines(listed.bytes, pages[w] == "UTF-16");
        }
    DeleteFileA(batch.c_str());
    DeleteFileA(list.c_str());

    std::printf("the listing of %c: by the search's batch, started each way, %d runs each, medians:\n", drive, runs);
    std::printf("  %-58s %8s  %-13s %-10s %8s  %s\n", "way", "median", "range", "list in", "programs", "on Windows");
    const double reference = times[kCount - 1].empty() ? 0 : Median(times[kCount - 1]);
    for (size_t w = 0; w < kCount; ++w) {
        if (times[w].empty()) {
            std::printf("  %-58s %8s\n", kWays[w].name, "not here");
            continue;
        }
        double m = Median(times[w]);
        std::printf("  %-58s %6.2f s  %-13s %-10s %8zu  %s\n", kWays[w].name, m, Range(times[w]).c_str(),
                    pages[w].c_str(), lines[w], kWays[w].onWindows);
    }
    if (reference > 0) {
        std::printf("  against the reference:");
        for (size_t w = 0; w + 1 < kCount; ++w)
            if (!times[w].empty()) std::printf(" %.2f", Median(times[w]) / reference);
        std::printf(" (in the order above)\n");
    }
    std::printf("  the desk reads the list in UTF-16\n\n");
}

// ---------------------------------------------------------------------------
// The second figure: the search, driven from outside.

constexpr int kBeginSearchId = 2001;  // Command1 of the search window
constexpr const char* kRestart =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just click to "
    "maximize.";

HWND VisibleWindow(DWORD pid, const std::string& cls, const std::string& title) {
    return bench::TopWindowOf(pid, [&](HWND hwnd, const std::string& c, const std::string& t) {
        return IsWindowVisible(hwnd) && c == cls && t == title;
    });
}

// The message box of `pid`: a dialog with the desk's caption, found by name
// alone, which asks the window manager once and not the desk at all.
HWND MessageBoxOf(DWORD pid) {
    for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", "Quar-vel"); box;
         box = FindWindowExA(nullptr, box, "#32770", "Quar-vel")) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner == pid && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

std::string Text(HWND window) {
    char text[1024] = "";
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
    return text;
}

// What the desk's answers were, for the third figure.
struct Answers {
    double idleLongest = 0;          // before "Begin Search", seconds
    double stepLongest = 0;          // the longest wait inside the Start menu's step
    double stepSeconds = 0;
    size_t stepMessages = 0;
};

struct Search {
    double seconds;  // from the click on "Begin Search" to the restart message
    // The search's own steps as the desk marks them: the listing of every
    // drive with its pauses, the matching, and the clean-up with the tables.
    double listing, matching, storing;
};

// One search on a desk at its first run; with `answers`, its window is
// asked for its text throughout.
Search SearchOnce(const std::string& installDir, const std::string& startLog, Answers* answers = nullptr) {
    const std::string firstRun = " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
    if (!WriteBytes(installDir + "\\ecore.dat", firstRun)) Fail("cannot write the desk's settings");
    // A first run has no slots yet; the slots the run before filled would
    // have the search ask before it replaces them.
    for (const char* table : {"\\ipath.dat", "\\iprog.dat"}) DeleteFileA((installDir + table).c_str());
    const std::string scanList = installDir.substr(0, 3) + quarvel::kListFile;
    DeleteFileA(scanList.c_str());
    DeleteFileA(startLog.c_str());
    SetEnvironmentVariableA("QUARVEL_STARTUP_LOG", startLog.c_str());
    std::string exe = installDir + "\\quarvel.exe";
    std::string command = '"' + exe + '"';
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION desk{};
    if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, installDir.c_str(), &si,
                        &desk))
        Fail("cannot start " + exe);
    CloseHandle(desk.hThread);
    FILETIME created{}, exited, kernel, user;
    auto end = [&] {
        GetProcessTimes(desk.hProcess, &created, &exited, &kernel, &user);
        if (WaitForSingleObject(desk.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(desk.hProcess, 1);
        CloseHandle(desk.hProcess);
    };

    // The start is over once the desk has marked its message loop; the
    // search window is up by then.
    HWND search = nullptr;
    for (double limit = Now() + 60; Now() < limit; Sleep(20)) {
        std::optional<std::string> marks = ReadBytes(startLog);
        if (marks && marks->find("ready ") != std::string::npos &&
            (search = VisibleWindow(desk.dwProcessId, "QuarvelForm", "Application Search")))
            break;
        if (WaitForSingleObject(desk.hProcess, 0) == WAIT_OBJECT_0) Fail("the desk ended during its start");
    }
    if (!search) Fail("no \"Application Search\" window within a minute of the start");
    HWND begin = GetDlgItem(search, kBeginSearchId);
    if (!begin || Text(begin) != "Begin Search") Fail("no \"Begin Search\" button in the search window");
    Sleep(500);
    std::optional<Pinger> pinger;
    if (answers) {
        // The idle desk's answers, the reference.
        Pinger idler({search});
        Sleep(1000);
        for (const Ping& p : idler.stop()) answers->idleLongest = std::max(answers->idleLongest, p.seconds);
        pinger.emplace(std::vector<HWND>{search});
    }

    // Posted as the button tells its window of a click. The restart message
    // comes just after the search deletes its list: until then only the
    // list is looked at, which Wine answers without its server, so that the
    // watching costs the desk's listing nothing; then the box is looked for
    // every millisecond.
    auto exists = [](const std::string& file) { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; };
    double t0 = Now();
    PostMessageA(search, WM_COMMAND, MAKEWPARAM(kBeginSearchId, BN_CLICKED), reinterpret_cast<LPARAM>(begin));
    HWND box = nullptr;
    double t1 = 0;
    bool listed = false, fine = false;
    for (double limit = t0 + 1200, lastLook = 0; !box && Now() < limit;) {
        if (!fine) {
            bool there = exists(scanList);
            listed = listed || there;
            fine = listed && !there;
        }
        double now = Now();
        if (fine || now - lastLook >= 0.25) {
            lastLook = now;
            box = MessageBoxOf(desk.dwProcessId);
            t1 = Now();
        }
        if (!box && WaitForSingleObject(desk.hProcess, 0) == WAIT_OBJECT_0) Fail("the desk ended without a message");
        if (!box) Sleep(fine ? 1 : 20);
    }
    if (!box) Fail("the search did not end within 20 minutes");
    std::vector<Ping> pings = pinger ? pinger->stop() : std::vector<Ping>{};
    std::string said = Text(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    end();
    if (said != kRestart) Fail("the search ended with: " + said);
    if (!fine) std::printf("  (the list in %s was not seen go: the end is known to a quarter of a second)\n",
                           scanList.c_str());
    std::map<std::string, double> marks = bench::ReadMarks(startLog);
    auto between = [&](const char* from, const char* to) {
        return marks.count(from) && marks.count(to) ? (marks[to] - marks[from]) / 1000 : -1;
    };
    if (answers) {
        if (!marks.count("search start menu") || !marks.count("search matched"))
            Fail("the desk marked no Start menu step");
        // In milliseconds since the desk's creation, as the marks are.
        const double from = marks["search start menu"], to = marks["search matched"];
        const unsigned long long origin = e2e::Ticks(created);
        for (const Ping& p : pings) {
            double sent = static_cast<double>(p.sent - origin) / 1e4, answered = sent + p.seconds * 1000;
            if (sent > to || answered < from) continue;
            ++answers->stepMessages;
            answers->stepLongest = std::max(answers->stepLongest, (answered - std::max(sent, from)) / 1000);
        }
        answers->stepSeconds = (to - from) / 1000;
    }
    return {t1 - t0, between("search begun", "search listed"), between("search listed", "search matched"),
            between("search matched", "search stored")};
}

// The reference of one search: every drive listed by the interpreter from
// this program's console, into one list, one drive after the other.
double ReferenceOnce(const std::string& drives, const std::string& list) {
    DeleteFileA(list.c_str());
    const std::string interpreter = Interpreter();
    double total = 0;
    for (char drive : drives) {
        std::string command = '"' + interpreter + "\" /c dir /b /s *.exe >> \"" + list + '"';
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION started{};
        double t0 = Now();
        if (!CreateProcessA(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            Root(drive).c_str(), &si, &started))
            Fail("cannot start the interpreter for the reference");
        WaitForSingleObject(started.hProcess, INFINITE);
        total += Now() - t0;
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    return total;
}

// ---------------------------------------------------------------------------
// The third figure: the desk's answers while the search reads a big Start menu.

void StartMenuAnswers(const std::string& installDir, const std::string& startLog) {
    constexpr int kShortcuts = 3000;
    char common[MAX_PATH] = "";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ||
        FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, common)))
        Fail("no Start menu to fill");
    const std::string menu = std::string(common) + "\\Bench Programs", programs = installDir + "\\bench programs";
    const std::string failed = e2e::MakeBigMenu(menu, programs, kShortcuts);
    if (!failed.empty()) Fail("cannot make the Start menu's " + failed);
    Answers answers;
    SearchOnce(installDir, startLog, &answers);
    e2e::RemoveBigMenu(menu, programs, kShortcuts);
    CoUninitialize();

    std::printf("\nthe search over a Start menu of %d shortcuts, its window asked every 5 ms: the Start menu's step\n"
                "  took %.2f s; of the %zu messages it saw, the longest waited %.1f ms (the story's bound: 100 ms);\n"
                "  the idle desk's longest answer, the reference: %.1f ms; step / reference: %.1f\n",
                kShortcuts, answers.stepSeconds, answers.stepMessages, answers.stepLongest * 1000,
                answers.idleLongest * 1000, answers.idleLongest > 0 ? answers.stepLongest / answers.idleLongest : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_bench INSTALL_DIR BIG_DRIVE [RUNS [WAY_RUNS]]\n");
        return 2;
    }
    const std::string installDir = argv[1];
    const char bigDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(argv[2][0])));
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int wayRuns = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    setvbuf(stdout, nullptr, _IONBF, 0);

    const std::string drives = DrivesFound();
    if (drives.find(bigDrive) == std::string::npos) Fail(std::string("drive ") + bigDrive + ": is not there");
    std::printf("drives C to M: %s; this bench's console writes files in code page %u (0: none, so ANSI)\n\n",
                drives.c_str(), GetConsoleOutputCP());

    CompareWays(bigDrive, installDir, wayRuns);

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string startLog = std::string(temp) + "quarvel-search-bench.log";
    const std::string referenceList = std::string(temp) + "quarvel-search-bench.txt";
    std::vector<double> searches, references, listings, matchings, storings;
    for (int r = 0; r < runs; ++r) {
        references.push_back(ReferenceOnce(drives, referenceList));
        Search one = SearchOnce(installDir, startLog);
        searches.push_back(one.seconds);
        listings.push_back(one.listing);
        matchings.push_back(one.matching);
        storings.push_back(one.storing);
        std::printf("  run %d: search %.2f s, listings from the console %.2f s\n", r + 1, searches.back(),
                    references.back());
    }
    const std::string listed = ReadBytes(referenceList).value_or("");
    DeleteFileA(referenceList.c_str());

    const double pauses = 4.0 * static_cast<double>(drives.size());
    const double search = Median(searches), listing = Median(references);
    const double reference = listing + pauses;
    const double ratio = search / reference;
    std::printf("\nthe search of %s, \"Begin Search\" to the restart message, %d runs: median %.2f s (%s)\n",
                drives.c_str(), runs, search, Range(searches).c_str());
    std::printf("the reference: \"cmd /c dir /b /s *.exe\" of %s from this bench's console, median %.2f s (%s,\n"
                "  %zu programs, list in %s), plus the designed pauses, 2 s before and after each drive's listing:\n"
                "  %.1f s; in all %.2f s\n",
                drives.c_str(), listing, Range(references).c_str(), Lines(listed, false), CodePageOf(listed).c_str(),
                pauses, reference);
    std::printf("search / reference: %.2f (goal 1.1 or less): %s\n", ratio, ratio <= 1.1 ? "met" : "not met");
    std::printf("  the search took %.2f s more than its reference\n", search - reference);
    if (*std::min_element(listings.begin(), listings.end()) >= 0)
        std::printf("  its steps as the desk marks them, medians: the drives listed with their pauses %.2f s (%.2f s\n"
                    "  more than the reference), the list matched %.3f s, cleaned up and the tables stored %.3f s\n",
                    Median(listings), Median(listings) - reference, Median(matchings), Median(storings));

    StartMenuAnswers(installDir, startLog);
    DeleteFileA(startLog.c_str());
    return 0;
}
