// Names beyond the ANSI code page, seen from outside: a program dropped, a
// shortcut that leads to one, a path the search lists, a shortcut in the
// Start menu, a program moved into such a folder and one chosen in the
// open-file dialog. Each is taken by its
// short name or refused by name, and never as the look-alike folder
// ("Laka" for "Łąka") that anyone can make beside it.

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

const std::string kBeyond = "has letters that this system's code page cannot hold, and no short name to go by";

const std::wstring kMeadow = L"\u0141\u0105ka";     // "Łąka": no letter of it but the "k" and "a" is in 1252
const std::wstring kVersion = L"\u0412\u0435\u0440\u0441\u0438\u044f 2";  // "Версия 2"
const std::wstring kEditor = L"\u0420\u0435\u0434\u0430\u043a\u0442\u043e\u0440";  // "Редактор"
const std::wstring kUtilities = L"\u0423\u0442\u0438\u043b\u0438\u0442\u044b";    // "Утилиты"

// A text in the ANSI code page, when it holds every letter of it.
std::optional<std::string> Ansi(const std::wstring& text) {
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, out.data(), n, nullptr, &lossy);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The short name the file system gives the last part of a path.
std::string ShortNameOf(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW(path.c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return {};
    FindClose(found);
    return Ansi(entry.cAlternateFileName).value_or("");
}

// The file a path names, by its long name in capitals; empty when none.
std::wstring LongUpper(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2] = L"";
    DWORD n = GetLongPathNameW(path.c_str(), full, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return {};
    CharUpperBuffW(full, n);
    return std::wstring(full, n);
}

std::wstring WideUpper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

class CodePages : public SlotTablesStory {
protected:
    CodePages() : SlotTablesStory("probe-codepages.log") {}

    // What the stories lay out, on C:, which keeps short names in a Wine
    // prefix, and on D:, a folder of the host's.
    const std::wstring onC = L"C:\\CodePages";
    const std::wstring onD = L"D:\\CodePages";
    std::vector<std::wstring> shortcuts;

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(GetACP(), 1252u) << "the stories' names are chosen for code page 1252";
    }
    void TearDown() override {
        SlotTablesStory::TearDown();
        // A probe started from here holds its file, and one that has not
        // yet shown its window is not ended with the story.
        EXPECT_TRUE(WaitUntil(
            [&] {
                EndProbes();
                return RemoveTree(onC) && RemoveTree(onD);
            },
            10s, 200ms))
            << "the stories' folders stay behind";
        for (const std::wstring& s : shortcuts)
            if (!DeleteFileW(s.c_str())) RemoveDirectoryW(s.c_str());
        for (const char* f : {R"(C:\0_hd.txt)", R"(C:\0_hd.bat)"}) DeleteIfThere(f);
        CoUninitialize();
    }

    void PlaceProbe(const std::wstring& path) {
        ASSERT_TRUE(MakeFolders(FolderOf(path)));
        ASSERT_TRUE(CopyFileW(Wide(probe).c_str(), path.c_str(), FALSE)) << Narrow(path.c_str()) << ": "
                                                                          << GetLastError();
    }
    void Shortcut(const std::wstring& path, const std::wstring& target) {
        ASSERT_TRUE(MakeShortcut(path, target)) << Narrow(path.c_str());
        shortcuts.push_back(path);
    }

    // A first run's search, from its window to its end; the total and the
    // texts it showed, then the tables it stored.
    struct Searched {
        std::string total, leftOut;
        std::vector<std::string> paths, names;
        // The slot (1 on) named `name` in the table that holds the desk's
        // copy of a shortcut named `fullName`, reached by whatever path the
        // code page allows; -1 when there is none.
        int slotOf(const std::string& name, const std::wstring& fullName) const {
            const std::wstring end = WideUpper(L"\\links\\" + fullName + L".lnk");
            for (size_t i = 0; i < paths.size(); ++i) {
                std::wstring file = LongUpper(Wide(paths[i]));
                if (names[i] == name && paths[i].find('?') == std::string::npos && file.size() > end.size() &&
                    file.compare(file.size() - end.size(), end.size(), end) == 0)
                    return static_cast<int>(i + 1);
            }
            return -1;
        }
    };
    // The user's own Start menu programs folder.
    static std::wstring UserStartMenu() {
        wchar_t path[MAX_PATH] = L"";
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
        return path;
    }
    void Search(Searched& searched) {
        HWND search = nullptr;
        ASSERT_EQ(StartFirstRun(*this, desk, form, search), "");
        ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
        HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 180s);
        ASSERT_NE(box, nullptr) << "the search does not end";
        searched.total = Text(Child(search, LabelId(4)));
        searched.leftOut = Text(Child(search, LabelId(5)));
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(desk.waitForExit(10s));
        std::optional<std::string> pathBytes = Stored("ipath.dat"), nameBytes = Stored("iprog.dat");
        ASSERT_TRUE(pathBytes && nameBytes);
        searched.paths = CrlfLines(*pathBytes);
        searched.names = CrlfLines(*nameBytes);
        ASSERT_EQ(searched.paths.size(), static_cast<size_t>(kSlots));
    }

    std::string StoredLine(const char* table, int n) {
        std::vector<std::string> lines = CrlfLines(Stored(table).value_or(""));
        return static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : std::string();
    }
};

std::string NotTaken(const std::string& file, const std::string& why) {
    return "Only programs (.exe, .com) and shortcuts to programs can go into a slot. This was not taken, and "
           "nothing was changed for it:\r\n" +
           file + ": " + why + ".";
}

TEST_F(CodePages, ADropBeyondTheCodePageGoesByItsShortNameOrIsRefusedByNameNeverAsALookAlike) {
    // A program anyone could have put where the look-alike letters lead.
    const std::wstring there = onD + L"\\" + kMeadow + L"\\tool.exe";
    const std::wstring gone = onD + L"\\" + kMeadow + L"\\gone.exe";
    const std::wstring lookAlike = onD + L"\\Laka\\gone.exe";
    const std::wstring meadow = onC + L"\\Meadow.lnk";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(there));
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(lookAlike));
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(gone));
    ASSERT_NO_FATAL_FAILURE(Shortcut(meadow, gone));
    ASSERT_TRUE(DeleteFileW(gone.c_str()));
    ASSERT_FALSE(ShortNameOf(onD + L"\\" + kMeadow).empty()) << "D: gives the folder no short name";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());

    {
        SCOPED_TRACE("a program that is there: by its short name");
        PostedDrop drop(form, SlotInForm(20), {there});
        ASSERT_TRUE(drop.posted());
        std::string taken;
        EXPECT_TRUE(WaitUntil([&] { return !(taken = StoredLine("ipath.dat", 20)).empty(); }, 5s));
        EXPECT_EQ(taken.find('?'), std::string::npos) << taken;
        EXPECT_EQ(LongUpper(Wide(taken)), WideUpper(there)) << taken;
        paths[20] = taken;
        names[20] = "tool.exe";
        EXPECT_TRUE(TablesAre()) << StoredLine("iprog.dat", 20);
    }
    struct Case {
        const char* what;
        std::wstring file;
        std::string said;
    };
    const Case cases[] = {
        {"a program that has gone, beside its look-alike", gone, NotTaken("D:\\CodePages\\??ka\\gone.exe", "its name " + kBeyond)},
        {"a shortcut to it", meadow,
         NotTaken("C:\\CodePages\\Meadow.lnk", "it leads to D:\\CodePages\\??ka\\gone.exe, whose name " + kBeyond)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostedDrop drop(form, SlotInForm(30), {c.file});
        ASSERT_TRUE(drop.posted());
        HWND box = AwaitMessageBox(5s);
        EXPECT_TRUE(TablesAre()) << "slot 30 took " << StoredLine("ipath.dat", 30);
        ASSERT_NE(box, nullptr) << "the drop was not refused";
        EXPECT_EQ(MessageBoxText(box), c.said);
        ASSERT_TRUE(Answer(box, IDOK));
    }
}

TEST_F(CodePages, ASearchTakesAListedPathBeyondTheCodePageByItsShortNameNeverAsALookAlike) {
    // Three programs the library knows as "\PUTTY\PUTTY.EXE" besides the one
    // run.sh put on F:, one of them in the look-alike folder.
    const std::vector<std::wstring> placed = {onC + L"\\" + kMeadow + L"\\PuTTY\\putty.exe",
                                              onD + L"\\" + kMeadow + L"\\PuTTY\\putty.exe",
                                              onD + L"\\Laka\\PuTTY\\putty.exe"};
    for (const std::wstring& p : placed) ASSERT_NO_FATAL_FAILURE(PlaceProbe(p));
    Searched searched;
    ASSERT_NO_FATAL_FAILURE(Search(searched));

    std::vector<std::wstring> expected, taken;
    for (const std::wstring& p : placed) expected.push_back(WideUpper(p));
    for (const std::string& p : searched.paths) {
        if (p.find("\\PUTTY\\PUTTY.EXE") == std::string::npos || p.rfind("F:", 0) == 0) continue;
        EXPECT_EQ(p.find('?'), std::string::npos) << p;
        std::wstring file = LongUpper(Wide(p));
        EXPECT_FALSE(file.empty()) << p << " names no file";
        taken.push_back(file.empty() ? Wide(p) : file);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(taken.begin(), taken.end());
    std::string takenText;
    for (const std::wstring& t : taken) takenText += Narrow(t.c_str()) + "; ";
    EXPECT_EQ(taken, expected) << "each program once, by a path to itself; taken: " << takenText;
    EXPECT_EQ(searched.leftOut, "") << "every folder here has a short name";
}

TEST_F(CodePages, TheStartMenuIsWalkedThroughNamesBeyondTheCodePage) {
    const std::wstring user = UserStartMenu();
    ASSERT_FALSE(user.empty());
    const std::wstring editor = onC + L"\\editor.exe", utility = onC + L"\\utility.exe";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(editor));
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(utility));
    const std::wstring folder = user + L"\\" + kUtilities;
    ASSERT_NO_FATAL_FAILURE(Shortcut(user + L"\\" + kEditor + L".lnk", editor));
    ASSERT_NO_FATAL_FAILURE(Shortcut(folder + L"\\Utility Probe.lnk", utility));
    shortcuts.push_back(folder);  // removed after the shortcut in it

    Searched searched;
    ASSERT_NO_FATAL_FAILURE(Search(searched));
    EXPECT_GE(searched.slotOf("????????", kEditor), 0)
        << "the shortcut named beyond the code page was not read, or not by what the code page holds of its name";
    EXPECT_GE(searched.slotOf("Utility Probe", L"Utility Probe"), 0)
        << "the folder named beyond the code page was not entered";
}

TEST_F(CodePages, AStartMenuNameBeyondTheCodePageIsStoredWithoutLookAlikesAndShownInFull) {
    const std::wstring user = UserStartMenu();
    ASSERT_FALSE(user.empty());
    struct Named {
        std::wstring fullName, program;
        const char* stored;  // in code page 1252, which holds the "1" and the space only
        int slot = -1;
    };
    Named named[] = {
        {L"\u5fae\u4fe1", onC + L"\\chat.exe", "??"},  // "微信"
        {L"1\u0421 \u041f\u0440\u0435\u0434\u043f\u0440\u0438\u044f\u0442\u0438\u0435", onC + L"\\ledger.exe",
         "1? ???????????"},  // "1С Предприятие"
    };
    for (const Named& n : named) {
        ASSERT_NO_FATAL_FAILURE(PlaceProbe(n.program));
        ASSERT_NO_FATAL_FAILURE(Shortcut(user + L"\\" + n.fullName + L".lnk", n.program));
    }
    Searched searched;
    ASSERT_NO_FATAL_FAILURE(Search(searched));
    for (Named& n : named) {
        n.slot = searched.slotOf(n.stored, n.fullName);
        EXPECT_GE(n.slot, 1) << n.stored << ": no slot holds its copy under this name";
    }

    // Started again on what the search left, copies and all: the tooltip
    // and the screen reader give each slot its shortcut's name in full.
    ASSERT_NO_FATAL_FAILURE(StartShown());
    for (const Named& n : named) {
        if (n.slot < 1) continue;
        SCOPED_TRACE(n.stored);
        const std::string full = Utf8(n.fullName.c_str());
        EXPECT_EQ(SlotTooltipInFull(form, n.slot), full);
        EXPECT_EQ(SlotNameInFull(form, n.slot), full);
        EXPECT_EQ(SlotTooltip(form, n.slot), n.stored) << "as an ANSI reader of the tooltip gets it";
    }
}

TEST_F(CodePages, AProgramMovedIntoAFolderBeyondTheCodePageIsFoundByItsShortName) {
    const std::string oldPath = R"(C:\CodePages\Zyloph\3.29\zyloph.exe)";
    const std::wstring moved = onC + L"\\Zyloph\\" + kVersion + L"\\zyloph.exe";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(moved));
    const std::string shortVersion = ShortNameOf(FolderOf(moved));
    ASSERT_FALSE(shortVersion.empty()) << "C: gives the folder no short name";
    const std::string newPath = R"(C:\CodePages\Zyloph\)" + shortVersion + R"(\zyloph.exe)";
    paths[10] = oldPath;
    names[10] = "Zyloph";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());

    std::vector<ProbeStart> starts;
    ASSERT_NO_FATAL_FAILURE(TakeMovedProgram(10, newPath, starts));
    EXPECT_EQ(starts[0].cmdline, '"' + newPath + '"');
}

TEST_F(CodePages, AProgramMovedBesideALookAlikeFolderIsNeverTakenForTheProgramThere) {
    // Moved into "Łąka\", beside a "Laka\" that holds another program of the
    // same name: two places it may have gone, so neither is offered.
    const std::string oldPath = R"(C:\CodePages\Meadow\1.0\meadow.exe)";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(onC + L"\\Meadow\\" + kMeadow + L"\\meadow.exe"));
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(onC + L"\\Meadow\\Laka\\meadow.exe"));
    paths[11] = oldPath;
    names[11] = "Meadow";
    ASSERT_NO_FATAL_FAILURE(StartWithTables());

    ASSERT_TRUE(PostSlotClick(form, 11));
    HWND box = AwaitMessageBox();
    ASSERT_NE(box, nullptr) << "the click says nothing";
    EXPECT_EQ(MessageBoxText(box), "This Program no longer exists.");
    ASSERT_TRUE(Answer(box, IDOK));
    EXPECT_TRUE(TablesAre()) << StoredLine("ipath.dat", 11);
    EXPECT_TRUE(ReadProbeLog(probeLog).empty()) << "a program was started";
}

TEST_F(CodePages, AProgramChosenInTheOpenDialogBeyondTheCodePageGoesByItsShortName) {
    const std::wstring chosen = onC + L"\\" + kMeadow + L"\\tool.exe";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(chosen));
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(onC + L"\\Laka\\tool.exe"));
    ASSERT_NO_FATAL_FAILURE(StartWithTables());

    ASSERT_TRUE(PostSlotClick(form, 20));
    HWND add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add an Icon", 10s);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(PostButtonClick(Child(add, CommandId(1))));
    HWND open = WaitForVisibleWindow(desk.id(), "#32770", nullptr, 10s);
    ASSERT_NE(open, nullptr) << "no open-file dialog";
    // Typed as the user types it, in UTF-16 (cmb13, the file name box).
    HWND name = Child(open, 0x47C);
    ASSERT_NE(name, nullptr);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()), SMTO_ABORTIFHUNG,
                                    5000, &result));
    ASSERT_TRUE(PostMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Child(open, IDOK))));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(open); }, 10s)) << "the open-file dialog stays";

    std::string taken;
    EXPECT_TRUE(WaitUntil([&] { return !(taken = StoredLine("ipath.dat", 20)).empty(); }, 5s)) << "nothing stored";
    EXPECT_EQ(taken.find('?'), std::string::npos) << taken;
    EXPECT_EQ(LongUpper(Wide(taken)), WideUpper(chosen)) << "slot 20 holds " << taken;
    ASSERT_TRUE(PostButtonClick(Child(add, CommandId(2))));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(add); }, 5s));
}

}  // namespace
