// The first run: the desk made to start at every logon, the "Application
// Search" window over a desk that waits in the tray, every drive listed in
// turn, the programs the library knows stored as the slots, and the program
// ended for a restart; then that restart, which shows the slots filled and
// leaves the logon entry alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr const char* kIntroText =
    "During this initial run of Quarvel, your system will be searched for recognized programs "
    "compaired against our Application Library.";
constexpr const char* kAddYoursText =
    "To company or programmer: if your program doesn't appear, find out how you can add it to our "
    "Application Library in our About Box.";
constexpr const char* kDrivesText =
    "Quarvel will search for permanent drives on your system. All logical drives from C to M will be "
    "checked. If you have any tape or zip drives present, make sure their media has been removed. "
    "Press 'Begin Search' when ready.";
constexpr const char* kScanningAcross = "SCANNING ACROSS DRIVES SELECTED...PLEASE WAIT.";
constexpr const char* kScanningApps = "Scanning for Applications...";
constexpr const char* kTotalFound = "Total Applications Found: ";
constexpr const char* kRestart =
    "You must restart Quarvel for changes to take effect. Quarvel appears in your system tray. Just "
    "click to maximize.";

constexpr COLORREF kGrey = RGB(192, 192, 192);  // the bar's background
constexpr COLORREF kBlue = RGB(0, 0, 255);      // its fore colour
constexpr COLORREF kBar = RGB(63, 63, 192);     // NOT (blue XOR grey)
constexpr COLORREF kWhite = RGB(255, 255, 255);  // NOT (blue XOR blue): the label under the bar
constexpr UINT kTrayId = 1;
constexpr const char* kRunKey = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
constexpr const char* kRunValue = "Quarvel";

// What `reg query` reports of the desk's logon entry under `root` ("HKLM" or
// "HKCU"): the registry as a user's tools see it.
std::optional<ConsoleRun> QueryRunEntry(const char* root) {
    return RunConsole(std::string("reg.exe query \"") + root + "\\" + kRunKey + "\" /v " + kRunValue, 30s);
}

// The line `reg query` shows for the entry, when it shows one.
std::optional<std::string> RunEntryLine(const ConsoleRun& query) {
    const std::string name = std::string("    ") + kRunValue + "    ";
    for (const std::string& line : TextLines(query.output))
        if (line.rfind(name, 0) == 0) return line;
    return std::nullopt;
}

struct RegistryValue {
    DWORD type = 0;
    std::string bytes;  // as stored, a text's terminating zero included
};

// The entry as the registry holds it, read directly.
std::optional<RegistryValue> ReadRunEntry(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, kRunValue, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        status = RegQueryValueExA(key, kRunValue, nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()),
                                  &size);
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

struct Record {
    std::string tail;  // upper-cased
    std::string name;
};

// The used records of the library, in record order.
std::vector<Record> UsedRecords(const std::string& library) {
    std::vector<std::string> lines = CrlfLines(library);
    lines.resize(400);
    std::vector<Record> used;
    for (size_t i = 0; i < lines.size(); i += 2)
        if (!lines[i].empty()) used.push_back({Upper(lines[i]), lines[i + 1]});
    return used;
}

// The records whose tail ends the upper-cased path, in record order.
std::vector<const Record*> Matches(const std::string& path, const std::vector<Record>& records) {
    std::vector<const Record*> found;
    for (const Record& r : records)
        if (path.size() >= r.tail.size() && path.compare(path.size() - r.tail.size(), r.tail.size(), r.tail) == 0)
            found.push_back(&r);
    return found;
}

// What "dir /b /s *.exe" lists below `dir` (ending in a backslash), in some
// order: in every folder, hidden ones too, the names that match the pattern
// and are neither hidden nor system files.
void ListExecutables(const std::string& dir, std::vector<std::string>& out, int depth = 0) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "*.exe").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
                out.push_back(dir + entry.cFileName);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    if (depth > 32) return;
    find = FindFirstFileA((dir + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
            ListExecutables(dir + name + "\\", out, depth + 1);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

// The list as the interpreter writes it for the desk: UTF-16, no mark.
std::string FromList(const std::string& bytes) {
    std::wstring wide(bytes.size() / 2, L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, "?", nullptr);
    return text;
}

std::string BatchFor(char drive) { return std::string{drive, ':'} + "\r\ndir /b /s *.exe >> C:\\0_hd.txt\r\n"; }

// The three texts of the search window at one moment.
struct Phase {
    std::string label3, label4, label5;
    Clock::time_point since;
    bool operator==(const Phase& o) const { return label3 == o.label3 && label4 == o.label4 && label5 == o.label5; }
};

class SearchFirstRun : public ::testing::Test, protected RunPlaces {
protected:
    const std::string drives = Env("QUARVEL_E2E_DRIVES", "CDF");
    const std::vector<std::string> found = Split(Env("QUARVEL_E2E_FOUND"), ';');
    const std::vector<std::string> decoys = Split(Env("QUARVEL_E2E_DECOYS"), ';');
    const std::string listFile = R"(C:\0_hd.txt)";
    const std::string batchFile = R"(C:\0_hd.bat)";

    Process desk;

    std::string InRoot(char drive, const char* name) const { return std::string{drive, ':', '\\'} + name; }

    // The logon entry gone, as a user's `reg delete` leaves it.
    static void DeleteRunEntry(const char* root) {
        RunConsole(std::string("reg.exe delete \"") + root + "\\" + kRunKey + "\" /v " + kRunValue + " /f", 30s);
        ExpectNoRunEntry(root);
    }

    static void ExpectNoRunEntry(const char* root) {
        std::optional<ConsoleRun> query = QueryRunEntry(root);
        ASSERT_TRUE(query.has_value()) << "reg.exe does not run";
        EXPECT_NE(query->exitCode, 0u) << query->output;
        EXPECT_EQ(RunEntryLine(*query), std::nullopt) << root;
    }

    void TearDown() override {
        desk.terminate();
        DeleteIfThere(listFile);
        DeleteIfThere(batchFile);
    }

    // A desk started from its install directory, once its start-up is over.
    HWND StartDesk() {
        HWND form = nullptr;
        std::string trouble = StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir);
        EXPECT_EQ(trouble, "");
        return form;
    }
};

TEST_F(SearchFirstRun, ListsEveryDriveStoresWhatTheLibraryKnowsAndEndsForARestart) {
    ASSERT_FALSE(found.empty()) << "QUARVEL_E2E_FOUND names no program on the test drives";
    ASSERT_GE(drives.size(), 2u) << "the story needs a second drive";
    ASSERT_EQ(drives[0], 'C');
    std::optional<std::string> library = Stored("softrcgn.txt");
    ASSERT_TRUE(library.has_value()) << "no library in " << installDir;
    const std::vector<Record> records = UsedRecords(*library);
    for (const std::string& p : found) {
        ASSERT_TRUE(FileExists(p)) << p;
        ASSERT_FALSE(Matches(Upper(p), records).empty()) << p << " matches no record of the library";
    }
    for (const std::string& p : decoys) {
        ASSERT_TRUE(FileExists(p)) << p;
        ASSERT_TRUE(Matches(Upper(p), records).empty()) << p << " is no decoy: a record matches it";
    }

    // A desk that has never searched, with slot paths from earlier and no
    // names file at all; the list of a search that was cut short, whose line
    // the library would know; lists left in the roots of the test drives.
    SlotLines earlierPaths;
    earlierPaths[2] = R"(C:\windows\notepad.exe)";
    earlierPaths[7] = R"(C:\Tools\Probe Dir\probe.exe)";
    const std::string earlier = TableFile(earlierPaths);
    const std::string ecore = " 0 \r\nhttp://www.example.org/\r\nhttp://\r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n";
    const std::string staleLine = R"(K:\CUT SHORT)" + Matches(Upper(found[0]), records).front()->tail;
    ASSERT_TRUE(WriteFileBytes(InInstall("ecore.dat"), ecore));
    ASSERT_TRUE(WriteFileBytes(InInstall("settings.dat"), " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"));
    ASSERT_TRUE(WriteFileBytes(InInstall("ipath.dat"), earlier));
    ASSERT_TRUE(DeleteIfThere(InInstall("iprog.dat")));
    ASSERT_TRUE(DeleteIfThere(pointer));
    ASSERT_TRUE(DeleteIfThere(batchFile));
    ASSERT_TRUE(WriteFileBytes(listFile, staleLine + "\r\n"));
    for (char d : drives) {
        if (d != 'C') {
            ASSERT_TRUE(WriteFileBytes(InRoot(d, "0_hd.txt"), "left behind\r\n")) << d;
        }
    }

    // No logon entry from an earlier run can stand in for this one's.
    for (const char* root : {"HKLM", "HKCU"}) {
        SCOPED_TRACE(root);
        ASSERT_NO_FATAL_FAILURE(DeleteRunEntry(root));
    }

    std::vector<HWND> iconsBefore = WineTrayIcons();
    HWND deskForm = StartDesk();
    ASSERT_NE(deskForm, nullptr);
    HWND search = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Application Search", 10s);
    ASSERT_NE(search, nullptr) << "a first run shows no search window";
    HWND trayIcon = AwaitNewTrayIcon(iconsBefore, 5s);
    EXPECT_TRUE(TrayIconExists(deskForm, kTrayId)) << "the desk is not in the tray";
    EXPECT_NE(trayIcon, nullptr) << "Wine's tray shows no icon for the desk";

    {
        SCOPED_TRACE("the logon entry");
        // Quoted: the path holds a blank.
        const std::string program = '"' + InInstall("quarvel.exe") + '"';
        std::optional<ConsoleRun> query = QueryRunEntry("HKCU");
        ASSERT_TRUE(query.has_value()) << "reg.exe does not run";
        EXPECT_EQ(query->exitCode, 0u) << query->output;
        EXPECT_EQ(RunEntryLine(*query), std::string("    ") + kRunValue + "    REG_SZ    " + program) << query->output;
        std::optional<RegistryValue> stored = ReadRunEntry(HKEY_CURRENT_USER);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored->bytes, program + '\0') << "the text is stored with its terminating zero";
        // The desk starts at the logon of the user who ran it, and of nobody else.
        EXPECT_FALSE(ReadRunEntry(HKEY_LOCAL_MACHINE).has_value()) << "the entry is in HKLM as well";
    }

    auto label = [&](int n) { return Text(Child(search, LabelId(n))); };
    {
        SCOPED_TRACE("the search window, waiting");
        EXPECT_EQ(label(1), "Welcome to Quarvel");
        EXPECT_EQ(label(2), "Ostrevan\r\n" QUARVEL_MAKER_HOST);
        EXPECT_EQ(label(3), kIntroText);
        EXPECT_EQ(label(4), kAddYoursText);
        EXPECT_EQ(label(5), kDrivesText);
        EXPECT_EQ(Text(Child(search, CommandId(1))), "Begin Search");
        // Opening the window keeps the slot tables; the missing one is made empty.
        EXPECT_EQ(Stored("ipath.dat"), earlier);
        EXPECT_EQ(Stored("iprog.dat"), TableFile(SlotLines{}));
        EXPECT_EQ(Stored("ecore.dat"), ecore);
    }

    // The search, followed from outside: every change of the three texts,
    // and what the files hold while a drive is listed.
    const std::string drivesFound = "Drives Found = " + drives;
    std::vector<Phase> phases;
    std::string batchSeen;  // the letters whose batch file was seen while their drive was listed
    std::optional<std::string> listWhenSecondDrive, pathsWhileListing, ecoreWhileListing;
    HWND box = nullptr;
    ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
    {
        SCOPED_TRACE("the question before two slots are replaced");
        HWND question = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 10s);
        ASSERT_NE(question, nullptr) << "the search replaces two filled slots without asking";
        EXPECT_EQ(MessageBoxText(question), "2 slots hold a program. The search replaces them with the programs it "
                                            "finds. Yes begins the search; No leaves every slot as it is.");
        ASSERT_TRUE(PostButtonClick(Child(question, IDYES)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question); }, 5s)) << "Yes leaves the question";
    }
    const bool ended = WaitUntil(
        [&] {
            box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 0ms);
            // Each text is its own message, and the search changes two texts in
            // one go: only a reading that a second one repeats is one moment.
            Phase now{label(3), label(4), label(5), Clock::now()};
            const Phase again{label(3), label(4), label(5), now.since};
            // An empty third or fourth text is an answer that did not come.
            if (now == again && !now.label3.empty() && !now.label4.empty() &&
                (phases.empty() || !(phases.back() == now)))
                phases.push_back(now);
            const std::string& l3 = phases.empty() ? std::string() : phases.back().label3;
            for (char d : drives) {
                if (l3 != std::string("Searching Drive ") + d) continue;
                if (batchSeen.find(d) == std::string::npos && ReadFileBytes(batchFile) == BatchFor(d)) batchSeen += d;
                if (d == drives[1] && !listWhenSecondDrive) {
                    listWhenSecondDrive = ReadFileBytes(listFile);
                    pathsWhileListing = Stored("ipath.dat");
                    ecoreWhileListing = Stored("ecore.dat");
                }
            }
            return box != nullptr || !desk.running();
        },
        180s, 40ms);
    ASSERT_TRUE(ended) << "the search does not end; the window reads: " << label(3) << " / " << label(4);
    ASSERT_NE(box, nullptr) << "the program ended without its message";
    EXPECT_EQ(MessageBoxText(box), kRestart);

    {
        SCOPED_TRACE("the phases");
        std::vector<std::string> thirds;
        for (const Phase& p : phases)
            if (thirds.empty() || thirds.back() != p.label3) thirds.push_back(p.label3);
        if (!thirds.empty() && thirds.front() == kIntroText) thirds.erase(thirds.begin());
        std::vector<std::string> expected;
        for (char d : drives) expected.push_back(std::string("Searching Drive ") + d);
        expected.push_back(kScanningApps);
        EXPECT_EQ(thirds, expected);
        for (size_t i = 0; i < phases.size(); ++i) {
            const Phase& p = phases[i];
            if (p.label3.rfind("Searching Drive ", 0) == 0) {
                EXPECT_EQ(p.label4, drivesFound) << p.label3;
                EXPECT_EQ(p.label5, kScanningAcross) << p.label3;
                // Two pauses of 2 s around each listing.
                auto next = std::find_if(phases.begin() + i, phases.end(),
                                         [&](const Phase& q) { return q.label3 != p.label3; });
                if (next != phases.end() && (i == 0 || phases[i - 1].label3 != p.label3)) {
                    auto lasted = std::chrono::duration_cast<Millis>(next->since - p.since).count();
                    EXPECT_GE(lasted, 3800) << p.label3 << " is cut short";
                }
            }
            if (p.label3 == kScanningApps) {
                EXPECT_EQ(p.label5, "");
                EXPECT_TRUE(p.label4 == drivesFound || p.label4.rfind(kTotalFound, 0) == 0) << p.label4;
            }
        }
        EXPECT_EQ(batchSeen, drives) << "each drive's batch: its letter, then the listing into " << listFile;
        // What the listings wrote is not the slots' business until the end,
        // nor are the settings reset before every drive has been listed: a
        // listing that fails leaves both as they were.
        EXPECT_EQ(pathsWhileListing, earlier) << "the slot tables changed before the search wrote its results";
        EXPECT_EQ(ecoreWhileListing, ecore) << "the settings were reset before every drive was listed";
    }

    // What the user sees now: the search window at 100 % behind the message.
    RECT window{}, boxRect{}, overlap{};
    GetWindowRect(search, &window);
    GetWindowRect(box, &boxRect);
    if (IntersectRect(&overlap, &window, &boxRect))
        SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(500);
    EXPECT_TRUE(SaveWindowShot(search, outDir + "\\search.bmp")) << outDir;
    {
        SCOPED_TRACE("the progress bar at 100 %");
        HWND bar = Child(search, PictureId(1));
        ASSERT_NE(bar, nullptr);
        std::optional<Image> shot = CaptureScreen(ClientOnScreen(bar));
        ASSERT_TRUE(shot.has_value());
        size_t barPixels = 0, white = 0, grey = 0, blue = 0;
        for (COLORREF c : shot->pixels) {
            barPixels += c == kBar;
            white += c == kWhite;
            grey += c == kGrey;
            blue += c == kBlue;
        }
        size_t all = shot->pixels.size();
        EXPECT_EQ(grey, 0u) << "the bar leaves background uncovered";
        EXPECT_EQ(blue, 0u) << "part of the label is not under the bar";
        EXPECT_GT(white, 8u) << "the label under the bar is not inverted";
        EXPECT_GE(barPixels * 10, all * 8) << barPixels << " of " << all << " pixels in the bar's colour";
    }
    {
        SCOPED_TRACE("the texts at the end");
        EXPECT_EQ(label(3), kScanningApps);
        EXPECT_EQ(label(5), "");
    }
    const std::string total = label(4);

    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    ASSERT_TRUE(desk.waitForExit(5s)) << "the program goes on after the message";
    if (trayIcon) {
        EXPECT_FALSE(IsWindow(trayIcon)) << "the program ended without removing its tray icon";
    }
    EXPECT_FALSE(TrayIconExists(deskForm, kTrayId));

    // The oracle: every executable on C: as the listing names it, in upper
    // case, and those of them that end in a tail of the library.
    std::vector<std::string> onC;
    ListExecutables("C:\\", onC);
    for (std::string& p : onC) p = Upper(p);
    std::vector<std::string> matchedOnC;
    size_t matches = 0;
    for (const std::string& p : onC)
        if (size_t n = Matches(p, records).size()) {
            matchedOnC.push_back(p);
            matches += n;
        }
    for (const std::string& p : found) matches += Matches(Upper(p), records).size();
    ASSERT_LE(matches, static_cast<size_t>(kSlots)) << "the prefix holds more matches than there are slots";

    {
        SCOPED_TRACE("the listing of C: was complete before the next drive was listed");
        ASSERT_TRUE(listWhenSecondDrive.has_value()) << "no list while " << drives[1] << ": was listed";
        std::vector<std::string> listed = CrlfLines(FromList(*listWhenSecondDrive));
        for (std::string& p : listed) p = Upper(p);
        EXPECT_EQ(Sorted(listed), Sorted(onC));
        EXPECT_FALSE(Has(listed, staleLine)) << "the list of the search cut short was read again";
    }

    EXPECT_EQ(Stored("ecore.dat"), kSearchDefaults);
    EXPECT_EQ(total, kTotalFound + std::to_string(matches));
    std::optional<std::string> pathBytes = Stored("ipath.dat");
    std::optional<std::string> nameBytes = Stored("iprog.dat");
    ASSERT_TRUE(pathBytes && nameBytes);
    std::vector<std::string> pathLines = CrlfLines(*pathBytes), nameLines = CrlfLines(*nameBytes);
    ASSERT_EQ(pathLines.size(), static_cast<size_t>(kSlots));
    ASSERT_EQ(nameLines.size(), static_cast<size_t>(kSlots));
    ASSERT_EQ(pathBytes->substr(pathBytes->size() - 2), "\r\n");
    ASSERT_EQ(nameBytes->substr(nameBytes->size() - 2), "\r\n");

    // The slots as the stored paths say they must be: each path once for
    // every record it matches, in record order, named by that record.
    std::vector<std::string> stored;
    for (const std::string& p : pathLines)
        if (!p.empty() && (stored.empty() || stored.back() != p)) stored.push_back(p);
    SlotLines paths, names;
    int slot = 0;
    for (const std::string& p : stored)
        for (const Record* r : Matches(p, records))
            if (++slot <= kSlots) {
                paths[slot] = p;
                names[slot] = r->name;
            }
    EXPECT_EQ(slot, static_cast<int>(matches));
    EXPECT_EQ(*pathBytes, TableFile(paths));
    EXPECT_EQ(*nameBytes, TableFile(names));

    {
        SCOPED_TRACE("drive by drive");
        std::string order;
        for (const std::string& p : stored)
            if (order.empty() || order.back() != p[0]) order += p[0];
        EXPECT_EQ(order, drives) << "the drives' programs are not in drive order";
        for (char d : drives) {
            std::vector<std::string> onDrive, expected;
            for (const std::string& p : stored)
                if (p[0] == d) onDrive.push_back(p);
            if (d == 'C')
                expected = matchedOnC;
            else
                for (const std::string& p : found)
                    if (p[0] == d) expected.push_back(Upper(p));
            EXPECT_EQ(Sorted(onDrive), Sorted(expected)) << d << ":";
        }
        EXPECT_NE(pathBytes->find("D:\\JEUX \xC9\\"), std::string::npos) << "the folder beyond ASCII, upper-cased";
        for (const std::string& p : decoys) EXPECT_FALSE(Has(stored, Upper(p))) << p;
        EXPECT_FALSE(Has(stored, staleLine)) << "the list of the search cut short was read";
    }
    {
        SCOPED_TRACE("what the search leaves behind");
        EXPECT_FALSE(FileExists(batchFile));
        EXPECT_FALSE(FileExists(listFile));
        for (char d : drives) EXPECT_FALSE(FileExists(InRoot(d, "0_hd.txt"))) << d << ":";
    }

    // The restart: the desk alone, in the tray, with the found programs; the
    // logon entry, deleted by hand meanwhile, stays deleted.
    {
        SCOPED_TRACE("the logon entry deleted by hand");
        ASSERT_NO_FATAL_FAILURE(DeleteRunEntry("HKCU"));
    }
    HWND form = StartDesk();
    ASSERT_NE(form, nullptr);
    {
        SCOPED_TRACE("the logon entry after a normal start");
        ExpectNoRunEntry("HKLM");
        ExpectNoRunEntry("HKCU");
    }
    EXPECT_EQ(WaitForWindow(desk.id(), "QuarvelForm", "Application Search", 0ms), nullptr)
        << "the search window comes up again";
    EXPECT_TRUE(TrayIconExists(form, kTrayId));
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_NE(SlotGroup(form), nullptr);
    for (int n = 1; n <= kSlots; ++n)
        EXPECT_EQ(SlotTooltip(form, n), names[n].empty() ? "Empty" : names[n]) << "slot " << n;
    Sleep(1500);
    GetWindowRect(form, &window);
    std::optional<Image> shot = CaptureScreen(window);
    ASSERT_TRUE(shot.has_value());
    for (int n = 1; n <= kSlots; ++n) {
        SCOPED_TRACE("pixels of slot " + std::to_string(n));
        RECT client = SlotPictureOnScreen(form, n);
        bool drawn = true;
        Image expected = SlotPicture(client, paths[n], InInstall("icone.ico"), drawn);
        ASSERT_TRUE(drawn) << "the expected look cannot be drawn";
        EXPECT_EQ(Difference(*shot, client.left, client.top, expected), "");
    }
    desk.terminate();
}

}  // namespace
