// A first run over the Start menu of a home, office and developer machine:
// shortcuts with arguments and working folders of their own, updater stubs,
// web apps and browser profiles, developer prompts, Java and Python
// programs, management consoles, names beyond the ANSI code page, and the
// uninstallers, setup programs, help viewers and repeated shortcuts that a
// desk has no use for. Every slot the search fills from it is clicked, and
// what started is held against what its shortcut starts. The story prints
// the figure: how many of the programs a user wants are served as their
// shortcut serves them.

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BigMenu.h"
#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

enum class Menu { User, Common };
enum class Want { Wanted, LeftOut };

// One shortcut of the rig's Start menu. Paths are below the story's own tree
// (`{R}` in the arguments stands for it); a program target is a copy of the
// probe, which records how it was started.
struct Entry {
    Menu menu;
    std::wstring place;     // below the Start menu, without ".lnk"
    std::string target;     // below the tree
    std::string arguments;  // as the shortcut holds them
    std::string folder;     // its "Start in", below the tree; empty for the target's own folder
    Want want;
};

constexpr Menu U = Menu::User, A = Menu::Common;
constexpr Want W = Want::Wanted, X = Want::LeftOut;

// Where the tree's stand-ins for the system's programs lie: not in a
// "System32" of its own, whose programs the Application Library would
// recognise by their tails and take before the Start menu is read.
#define SYS "Windows\\Tools\\"
#define LOCAL "Users\\Pat\\AppData\\Local\\"
#define PF "Program Files\\"
#define VS PF "Visual Studio\\2022\\Community\\"
#define PY PF "Python312\\"
#define JAVAW PF "Java\\jre-21\\bin\\javaw.exe"
#define VIREO PF "Vireo\\Application\\"
#define LARK PF "Larkspur\\Application\\"

const std::vector<Entry> kMenu = {
    // Chat and desktop apps that an updater stub starts.
    {U, L"Chatterly\\Chatterly", LOCAL "Chatterly\\Update.exe", "--processStart Chatterly.exe", LOCAL "Chatterly\\app-1.0.9", W},
    {U, L"Huddle Inc\\Huddle", LOCAL "Huddle\\Update.exe", "--processStart Huddle.exe", LOCAL "Huddle\\app-4.33.1", W},
    {U, L"Notewise", LOCAL "Notewise\\Update.exe", "--processStart \"Notewise.exe\" --process-start-args \"--hidden\"", LOCAL "Notewise", W},
    {U, L"Beacon Desktop", LOCAL "BeaconDesktop\\Update.exe", "--processStart BeaconDesktop.exe", LOCAL "BeaconDesktop\\app-2.1.0", W},
    {U, L"Pixel Forge\\Pixel Forge", LOCAL "PixelForge\\Update.exe", "--processStart PixelForge.exe", "", W},
    {U, L"Chatterly\\Remove Chatterly", LOCAL "Chatterly\\Update.exe", "--uninstall", LOCAL "Chatterly", X},
    // Web apps installed from two browsers, the browsers themselves, and
    // their profiles.
    {U, L"Vireo Apps\\Tasks", VIREO "chrome_proxy.exe", "--profile-directory=Default --app-id=kmhopmchchfpfdcdjodmpfaaphdclmlj", VIREO, W},
    {U, L"Vireo Apps\\Mail", VIREO "chrome_proxy.exe", "--profile-directory=Default --app-id=fmgjjmmmlfnkbppncabfkddbjimcfncm", VIREO, W},
    {U, L"Vireo Apps\\Photos", VIREO "chrome_proxy.exe", "--profile-directory=\"Profile 1\" --app-id=ncmjhecbjeaamljdfahankockkkdmedg", VIREO, W},
    {U, L"Larkspur Apps\\Music", LARK "larkspur_proxy.exe", "--profile-directory=Default --app-id=cinhimbnkkaeohfgghhklpknlkffjgod", LARK, W},
    {A, L"Vireo", VIREO "vireo.exe", "", "", W},
    {U, L"Vireo (Work)", VIREO "vireo.exe", "--profile-directory=\"Profile 1\"", "", W},
    {U, L"Vireo (Family)", VIREO "vireo.exe", "--profile-directory=\"Profile 2\"", "", W},
    {A, L"Larkspur", LARK "larkspur.exe", "", "", W},
    // Developer prompts, and the plain interpreters beside them.
    {A, L"Visual Studio 2022\\Visual Studio Tools\\Developer Command Prompt for VS 2022", SYS "cmd.exe",
     "/k \"{R}\\" VS "Common7\\Tools\\VsDevCmd.bat\"", VS, W},
    {A, L"Visual Studio 2022\\Visual Studio Tools\\x64 Native Tools Command Prompt for VS 2022", SYS "cmd.exe",
     "/k \"{R}\\" VS "VC\\Auxiliary\\Build\\vcvars64.bat\"", VS, W},
    {A, L"Visual Studio 2022\\Visual Studio Tools\\Developer PowerShell for VS 2022", SYS "WindowsPowerShell\\v1.0\\powershell.exe",
     "-NoExit -Command \"&{Import-Module '{R}\\" VS "Common7\\Tools\\Microsoft.VisualStudio.DevShell.dll'; Enter-VsDevShell 5f8a2b1c}\"", VS, W},
    {A, L"Node.js\\Node.js command prompt", SYS "cmd.exe", "/k \"{R}\\" PF "nodejs\\nodevars.bat\"", "Users\\Pat", W},
    {U, L"Serpent3\\Serpent Prompt", SYS "cmd.exe", "\"/K\" {R}\\Users\\Pat\\serpent3\\Scripts\\activate.bat {R}\\Users\\Pat\\serpent3", "Users\\Pat", W},
    {U, L"Serpent3\\Serpent PowerShell Prompt", SYS "WindowsPowerShell\\v1.0\\powershell.exe",
     "-ExecutionPolicy ByPass -NoExit -Command \"& '{R}\\Users\\Pat\\serpent3\\shell\\condabin\\conda-hook.ps1'\"", "Users\\Pat", W},
    {A, L"Windows System\\Command Prompt", SYS "cmd.exe", "", "Users\\Pat", W},
    {A, L"Windows PowerShell\\Windows PowerShell", SYS "WindowsPowerShell\\v1.0\\powershell.exe", "", "Users\\Pat", W},
    // Java and Python programs.
    {A, L"Ledger Pro\\Ledger Pro", JAVAW, "-jar \"{R}\\" PF "Ledger Pro\\ledger.jar\"", PF "Ledger Pro", W},
    {A, L"Mapmaker", JAVAW, "-Xmx2g -jar mapmaker.jar", PF "Mapmaker", W},
    {A, L"Python 3.12\\IDLE (Python 3.12 64-bit)", PY "pythonw.exe", "\"{R}\\" PY "Lib\\idlelib\\idle.pyw\"", PY, W},
    {A, L"Python 3.12\\Python 3.12 (64-bit)", PY "python.exe", "", "", W},
    {A, L"Python 3.12\\Python 3.12 Module Docs (64-bit)", PY "python.exe", "-m pydoc -b", "", W},
    // One program, two meanings; and two consoles of the management console.
    {A, L"Administrative Tools\\Performance Monitor", SYS "perfmon.exe", "", "", W},
    {A, L"Administrative Tools\\Resource Monitor", SYS "perfmon.exe", "/res", "", W},
    {A, L"Administrative Tools\\Computer Management", SYS "compmgmt.msc", "/s", "Users\\Pat", W},
    {A, L"Administrative Tools\\Event Viewer", SYS "eventvwr.msc", "/s", "Users\\Pat", W},
    // Programs that find their tables in a "Start in" folder of their own.
    {A, L"Stock Keeper\\Stock Keeper", PF "Stock Keeper\\stock.exe", "", "Users\\Pat\\Documents\\Stock Keeper Data", W},
    {U, L"Field Notes", PF "Field Notes\\fnotes.exe", "", "Users\\Pat\\Documents\\Field Notes", W},
    {A, L"Old Accounts\\Accounts 98", PF "OldAcc\\ACC98.EXE", "", "Data\\Accounts", W},
    {A, L"Surveyor\\Surveyor", PF "Surveyor\\bin\\surveyor.exe", "-config surveyor.ini", PF "Surveyor\\config", W},
    // Names that the ANSI code page cannot hold.
    {U, L"\u5fae\u4fe1", PF "Chat Cn\\chatcn.exe", "", "", W},  // "微信"
    {A, L"1\u0421 \u041f\u0440\u0435\u0434\u043f\u0440\u0438\u044f\u0442\u0438\u0435 8\\1\u0421 \u041f\u0440\u0435\u0434\u043f\u0440\u0438\u044f\u0442\u0438\u0435",
     PF "Enterprise 8\\bin\\ent8start.exe", "", "", W},  // "1С Предприятие"
    // Plain programs, in vendors' folders a level or two down.
    {A, L"Atlas Maps\\Atlas Maps", PF "Atlas Maps\\atlas.exe", "", "", W},
    {A, L"Beanstalk", PF "Beanstalk\\beanstalk.exe", "", "", W},
    {A, L"Cinder Paint\\Cinder Paint", PF "Cinder\\cinder.exe", "", "", W},
    {A, L"Driftwood\\Tools\\Driftwood Editor", PF "Driftwood\\editor.exe", "", "", W},
    {A, L"Ember Mail", PF "Ember\\embermail.exe", "", "", W},
    {U, L"Fathom Reader", LOCAL "Programs\\Fathom\\fathom.exe", "", "", W},
    {A, L"Gridline Office\\Gridline Sheets", PF "Gridline\\sheets.exe", "", "", W},
    {A, L"Gridline Office\\Gridline Words", PF "Gridline\\words.exe", "", "", W},
    {A, L"Gridline Office\\Gridline Slides", PF "Gridline\\slides.exe", "", "", W},
    {A, L"Harbor VPN\\Harbor VPN", PF "Harbor\\harborvpn.exe", "", "", W},
    {A, L"Juniper Backup\\Juniper Backup", PF "Juniper Backup\\jbackup.exe", "", "", W},
    {A, L"Kestrel Video\\Kestrel Player", PF "Kestrel\\kplayer.exe", "", "", W},
    {A, L"Lumen Photo", PF "Lumen\\lumen.exe", "", "", W},
    {A, L"Marlin Zip\\Marlin Zip", PF "Marlin\\marlin.exe", "", "", W},
    {A, L"Marlin Zip\\Marlin Zip Command Line", SYS "cmd.exe", "/k cd /d \"{R}\\" PF "Marlin\"", "", W},
    {U, L"Orbit Notes", LOCAL "Programs\\Orbit\\orbit.exe", "", "", W},
    {A, L"Quill Code\\Quill Code", PF "Quill Code\\quill.exe", "", "", W},
    {A, L"Game Launchers\\Rook Games", "Program Files (x86)\\Rook\\rook.exe", "", "", W},
    // The same meaning twice: installed for all users and for the user, and
    // once more under another name, the case of the paths aside.
    {U, L"Stock Keeper", PF "STOCK KEEPER\\STOCK.EXE", "", "Users\\Pat\\Documents\\stock keeper data", W},
    {U, L"Gridline Office\\Gridline Sheets", PF "Gridline\\sheets.exe", "", "", W},
    {U, L"Atlas", PF "atlas maps\\atlas.exe", "", PF "Atlas Maps", W},
    // Uninstallers by their names, by their programs' names and by their
    // arguments; setup programs; the help viewers.
    {A, L"Atlas Maps\\Uninstall Atlas Maps", PF "Atlas Maps\\unins000.exe", "", "", X},
    {A, L"Cinder Paint\\Uninstall", PF "Cinder\\uninst.exe", "", "", X},
    {A, L"Driftwood\\Driftwood Uninstaller", PF "Driftwood\\driftwood-uninstaller.exe", "", "", X},
    {A, L"Juniper Backup\\Uninstall Juniper Backup", PF "Juniper Backup\\uninstall.exe", "", "", X},
    {A, L"Nimbus Sync Uninstall", PF "Nimbus\\NimbusUninst.exe", "", "", X},
    {A, L"Quill Code\\Uninstall Quill Code", PF "Quill Code\\unins001.exe", "", "", X},
    {U, L"Uninstall Fathom Reader", LOCAL "Programs\\Fathom\\Uninstall Fathom Reader.exe", "", "", X},
    {U, L"Orbit Notes\\Uninstall Orbit Notes", LOCAL "Programs\\Orbit\\Uninstall Orbit Notes.exe", "", "", X},
    {A, L"Driftwood\\Driftwood Setup", PF "Driftwood\\dwsetup.exe", "", "", X},
    {A, L"Harbor VPN\\Repair Harbor VPN", PF "Harbor\\setup_x64.exe", "--repair", "", X},
    {A, L"Gridline Office\\Gridline Tools\\Remove Gridline", SYS "msiexec.exe", "/x {8A3F2C1D-4B5E-4F60-9A7B-1C2D3E4F5A6B}", "", X},
    {A, L"Node.js\\Remove Node.js", SYS "msiexec.exe", "/x {5C1E9A7B-2D3F-4A6B-8C9D-0E1F2A3B4C5D} /qb", "", X},
    {A, L"Harbor VPN\\Remove Harbor VPN", PF "Harbor\\harborvpn.exe", "--uninstall", "", X},
    {A, L"Kestrel Video\\Remove Kestrel", PF "Kestrel\\kplayer.exe", "/uninstall", "", X},
    {A, L"Ember Mail\\Repair Ember Mail", PF "Ember\\setup.exe", "/repair", "", X},
    {A, L"Lumen Photo\\Get Lumen Add-ons", PF "Lumen\\lumensetup.exe", "", "", X},
    {A, L"Visual Studio Installer", "Program Files (x86)\\Visual Studio\\Installer\\setup.exe", "", "", X},
    {A, L"Game Launchers\\Rook Setup", "Program Files (x86)\\Rook\\RookSetup.exe", "", "", X},
    {A, L"Marlin Zip\\Marlin Zip Help", SYS "hh.exe", "\"{R}\\" PF "Marlin\\marlin.chm\"", "", X},
    {A, L"Surveyor\\Surveyor Manual", SYS "hh.exe", "\"{R}\\" PF "Surveyor\\manual.chm\"", "", X},
    {A, L"Old Accounts\\Accounts 98 Help", SYS "winhlp32.exe", "{R}\\" PF "OldAcc\\ACC98.HLP", "", X},
    {A, L"Gridline Office\\Gridline Tools\\Gridline Help", SYS "hh.exe", "\"{R}\\" PF "Gridline\\help.chm\"", "", X},
    {A, L"Kestrel Video\\Kestrel Player Help", SYS "winhlp32.exe", "{R}\\" PF "Kestrel\\KPLAYER.HLP", "", X},
    {A, L"Python 3.12\\Python 3.12 Manuals (64-bit)", SYS "hh.exe", "\"{R}\\" PY "Doc\\python3120.chm\"", "", X},
};

#undef SYS
#undef LOCAL
#undef PF
#undef VS
#undef PY
#undef JAVAW
#undef VIREO
#undef LARK

std::string ShellFolder(int id) {
    char path[MAX_PATH] = "";
    return SUCCEEDED(SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : "";
}

std::string Replaced(std::string text, const std::string& mark, const std::string& with) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
    return text;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && Upper(text.substr(text.size() - tail.size())) == Upper(tail);
}

// A name as the slot table holds it: in the ANSI code page, "?" for each
// letter it has not, never a look-alike.
std::string TableName(const std::wstring& name) {
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, "?", nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out.data(), n, "?", nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The file a path names, by its long name; the path itself when there is none.
std::string LongPath(const std::string& path) {
    char full[MAX_PATH * 2] = "";
    DWORD n = GetLongPathNameA(path.c_str(), full, sizeof full);
    std::string out = n > 0 && n < sizeof full ? std::string(full, n) : path;
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

// A shortcut written out as ShortcutBytes makes one, named beyond the code
// page where the story wants it.
bool WriteShortcut(const std::wstring& file, const std::string& target, const std::string& arguments,
                   const std::string& folder) {
    std::string bytes = ShortcutBytes(target, arguments, folder);
    if (bytes.empty()) return false;
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool whole = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    return CloseHandle(out) && whole;
}

// The names of the files in a folder.
std::set<std::wstring> FilesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(entry.cFileName);
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    return names;
}

// How a program was started: its file, its arguments and its folder.
struct Start {
    std::string program, arguments, folder;
    bool operator==(const Start&) const = default;
};

// A start as the probe logged it: the program as the command line names it
// first, quoted or not, and the rest.
Start Started(const ProbeStart& record, const std::string& expectedProgram) {
    const std::string& line = record.cmdline;
    std::string program, rest;
    if (!line.empty() && line[0] == '"') {
        size_t close = line.find('"', 1);
        program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? "" : line.substr(close + 1);
    } else if (Upper(line.substr(0, expectedProgram.size())) == Upper(expectedProgram) &&
               (line.size() == expectedProgram.size() || line[expectedProgram.size()] == ' ')) {
        program = expectedProgram;
        rest = line.substr(expectedProgram.size());
    } else {
        size_t blank = line.find(' ');
        program = line.substr(0, blank);
        rest = blank == std::string::npos ? "" : line.substr(blank);
    }
    rest.erase(0, rest.find_first_not_of(' '));
    return {Upper(LongPath(program)), rest, Upper(LongPath(record.cwd))};
}

std::string Describe(const Start& s) {
    return s.program + (s.arguments.empty() ? "" : " " + s.arguments) + " in " + s.folder;
}

class ShortcutMeaning : public DeskStory {
protected:
    ShortcutMeaning() : DeskStory("probe-meaning.log") {}

    const std::string tree = R"(C:\Meaning Rig)";
    const std::string userMenu = ShellFolder(CSIDL_PROGRAMS);
    const std::string commonMenu = ShellFolder(CSIDL_COMMON_PROGRAMS);
    const std::wstring links = Wide(InInstall("links"));
    // The management consoles' program, as the shell finds it by the
    // association of ".msc".
    const std::string consoles = tree + R"(\Windows\Tools\mmc.exe)";

    std::vector<std::wstring> shortcutsMade, foldersMade;
    std::set<std::wstring> linksBefore;
    bool extensionWasThere = true, classWasThere = true;

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_FALSE(userMenu.empty());
        ASSERT_FALSE(commonMenu.empty());
        linksBefore = FilesIn(links);
    }
    void TearDown() override {
        DeskStory::TearDown();
        for (auto it = shortcutsMade.rbegin(); it != shortcutsMade.rend(); ++it) DeleteFileW(it->c_str());
        for (auto it = foldersMade.rbegin(); it != foldersMade.rend(); ++it) RemoveDirectoryW(it->c_str());
        for (const std::wstring& name : FilesIn(links))
            if (!linksBefore.count(name)) DeleteFileW((links + L"\\" + name).c_str());
        // A probe that has not yet shown its window still holds its file.
        EXPECT_TRUE(WaitUntil(
            [&] {
                EndProbes();
                return RemoveTree(Wide(tree));
            },
            10s, 200ms))
            << "the story's tree stays behind";
        if (!extensionWasThere) RegDeleteTreeA(HKEY_CLASSES_ROOT, ".msc");
        if (!classWasThere) RegDeleteTreeA(HKEY_CLASSES_ROOT, "MSCFile");
        for (const char* f : {R"(C:\0_hd.txt)", R"(C:\0_hd.bat)"}) DeleteIfThere(f);
        CoUninitialize();
    }

    std::string InTree(const std::string& below) const { return below.empty() ? "" : tree + "\\" + below; }
    std::string Target(const Entry& e) const { return InTree(e.target); }
    std::string Arguments(const Entry& e) const { return Replaced(e.arguments, "{R}", tree); }
    std::string Folder(const Entry& e) const { return e.folder.empty() ? FolderOf(Target(e)) : InTree(e.folder); }
    // The folder as a started program finds itself in it: no backslash at
    // its end, as the shortcuts of some vendors give one.
    std::string BareFolder(const Entry& e) const {
        std::string folder = Folder(e);
        while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
        return Upper(folder);
    }
    std::wstring ShortcutFile(const Entry& e) const {
        return Wide(e.menu == Menu::User ? userMenu : commonMenu) + L"\\" + e.place + L".lnk";
    }
    static std::wstring Name(const Entry& e) {
        size_t slash = e.place.find_last_of(L'\\');
        return slash == std::wstring::npos ? e.place : e.place.substr(slash + 1);
    }
    static bool Console(const Entry& e) { return EndsWithNoCase(e.target, ".msc"); }
    // Two shortcuts mean one program when they start the same program with
    // the same arguments in the same folder, the case of paths aside.
    std::string Meaning(const Entry& e) const {
        return Upper(Target(e)) + "|" + Arguments(e) + "|" + BareFolder(e);
    }
    // What the shell starts for the shortcut: its program, or for a
    // console the console's program with the console's file first.
    Start Expected(const Entry& e) const {
        if (Console(e))
            return {Upper(consoles), '"' + Target(e) + '"' + (e.arguments.empty() ? "" : " " + Arguments(e)),
                    BareFolder(e)};
        return {Upper(Target(e)), Arguments(e), BareFolder(e)};
    }

    // What a shortcut file starts, as Meaning puts it; empty when the file
    // cannot be read as a shortcut.
    static std::string HeldMeaning(const std::string& file) {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return {};
        std::string meaning;
        IPersistFile* persist = nullptr;
        wchar_t target[MAX_PATH * 2] = L"", arguments[4096] = L"", folder[MAX_PATH * 2] = L"";
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
            SUCCEEDED(persist->Load(Wide(file).c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetArguments(arguments, 4096)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH * 2)))
            meaning = Upper(LongPath(Narrow(target))) + "|" + Narrow(arguments) + "|" + Upper(LongPath(Narrow(folder)));
        if (persist) persist->Release();
        link->Release();
        return meaning;
    }

    void MakeFolder(const std::wstring& folder) {
        if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        MakeFolder(FolderOf(folder));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(folder.c_str());
        foldersMade.push_back(folder);
    }
    // Each target where its shortcut says: the probe for a program, a
    // console file for a console, and the working folders.
    void PlaceTargets() {
        std::set<std::string> placed;
        std::vector<std::string> programs{consoles};
        for (const Entry& e : kMenu)
            if (!Console(e)) programs.push_back(Target(e));
        for (const std::string& program : programs) {
            if (!placed.insert(Upper(program)).second) continue;
            ASSERT_TRUE(MakeFolders(FolderOf(program))) << program;
            ASSERT_TRUE(CopyFileA(probe.c_str(), program.c_str(), FALSE)) << program << ": " << GetLastError();
        }
        for (const Entry& e : kMenu) {
            if (Console(e)) {
                ASSERT_TRUE(MakeFolders(FolderOf(Target(e))) && WriteFileBytes(Target(e), "<?xml?>\r\n"));
            }
            ASSERT_TRUE(MakeFolders(Folder(e))) << Folder(e);
        }
    }
    void MakeMenu() {
        for (const Entry& e : kMenu) {
            const std::wstring file = ShortcutFile(e);
            ASSERT_NO_FATAL_FAILURE(MakeFolder(FolderOf(file)));
            ASSERT_TRUE(WriteShortcut(file, Target(e), Arguments(e), Folder(e))) << Narrow(file.c_str());
            shortcutsMade.push_back(file);
        }
    }
    // ".msc" opens in the console program, as Windows has it. In the
    // machine's classes: Wine looks for no association among the user's.
    void AssociateConsoles() {
        auto set = [&](const char* sub, const std::string& value, bool& wasThere) {
            HKEY key = nullptr;
            wasThere = RegOpenKeyExA(HKEY_CLASSES_ROOT, sub, 0, KEY_READ, &key) == ERROR_SUCCESS;
            if (wasThere) RegCloseKey(key);
            if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
                ERROR_SUCCESS)
                return false;
            bool ok = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
            RegCloseKey(key);
            return ok;
        };
        bool commandWasThere = false;
        EXPECT_TRUE(set(".msc", "MSCFile", extensionWasThere));
        EXPECT_TRUE(set("MSCFile", "Microsoft Common Console Document", classWasThere));
        EXPECT_TRUE(set(R"(MSCFile\shell\open\command)", '"' + consoles + "\" \"%1\" %*", commandWasThere));
    }

    // A first run's search to its end; then the tables it stored.
    void Search(std::vector<std::string>& paths, std::vector<std::string>& names) {
        HWND search = nullptr;
        ASSERT_EQ(StartFirstRun(*this, desk, form, search), "");
        ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
        HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 180s);
        ASSERT_NE(box, nullptr) << "the search does not end";
        const std::string leftOut = Text(Child(search, LabelId(5)));
        EXPECT_EQ(leftOut, "");
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(desk.waitForExit(10s));
        std::optional<std::string> pathBytes = Stored("ipath.dat"), nameBytes = Stored("iprog.dat");
        ASSERT_TRUE(pathBytes && nameBytes);
        paths = CrlfLines(*pathBytes);
        names = CrlfLines(*nameBytes);
        ASSERT_EQ(paths.size(), static_cast<size_t>(kSlots));
        ASSERT_EQ(names.size(), static_cast<size_t>(kSlots));
    }

    // Slot n clicked: how the probe was started, or what went wrong.
    std::optional<Start> Click(int n, const std::string& expectedProgram, std::string& wrong) {
        const size_t before = ReadProbeLog(probeLog).size();
        if (!PostSlotClick(form, n)) {
            wrong = "the slot cannot be clicked";
            return std::nullopt;
        }
        std::vector<ProbeStart> starts;
        bool boxShown = false;
        WaitUntil(
            [&] {
                if ((starts = ReadProbeLog(probeLog)).size() > before) return true;
                boxShown = AwaitMessageBox(0ms) != nullptr;
                return boxShown;
            },
            8s, 20ms);
        if (starts.size() > before) {
            EndProbes();
            return Started(starts[before], expectedProgram);
        }
        wrong = boxShown ? "the desk said \"" + AnswerMessage(2s) + "\"" : "nothing started";
        return std::nullopt;
    }
};

TEST_F(ShortcutMeaning, EveryProgramWithAFreeSlotIsServedAsItsShortcutServesIt) {
    ASSERT_GE(kMenu.size(), 80u);
    std::optional<std::string> library = Stored("softrcgn.txt");
    ASSERT_TRUE(library.has_value());
    const std::vector<std::string> tails = Tails(*library);
    for (const Entry& e : kMenu) ASSERT_FALSE(EndsLikeARecord(Target(e), tails)) << "the library knows " << e.target;

    ASSERT_NO_FATAL_FAILURE(PlaceTargets());
    ASSERT_NO_FATAL_FAILURE(MakeMenu());
    ASSERT_NO_FATAL_FAILURE(AssociateConsoles());

    // The programs a user wants, by meaning, under every name they go by in
    // the slot table; and the names of what must stay out.
    std::map<std::string, std::vector<const Entry*>> wanted;
    std::map<std::string, std::string> meaningOf;  // by table name
    std::set<std::string> leftOut;
    for (const Entry& e : kMenu) {
        const std::string name = TableName(Name(e));
        if (e.want == Want::Wanted) {
            wanted[Meaning(e)].push_back(&e);
            ASSERT_TRUE(meaningOf.emplace(name, Meaning(e)).first->second == Meaning(e)) << name << " means two things";
        } else {
            leftOut.insert(name);
        }
    }

    ASSERT_TRUE(DeleteIfThere(probeLog));
    SetEnvironmentVariableA("QUARVEL_PROBE_LOG", probeLog.c_str());
    std::vector<std::string> paths, names;
    ASSERT_NO_FATAL_FAILURE(Search(paths, names));

    // The library's matches keep slots 1 onward; the Start menus' come after.
    size_t matched = 0;
    while (matched < paths.size() && !paths[matched].empty() && EndsLikeARecord(paths[matched], tails)) ++matched;
    // A slot is the story's by its name, or else by what it starts: by the
    // shortcut it holds, or by its program when that program has one
    // meaning only.
    std::map<std::string, std::set<std::string>> meaningsOfTarget;
    for (const Entry& e : kMenu)
        if (e.want == Want::Wanted) meaningsOfTarget[Upper(Target(e))].insert(Meaning(e));
    auto Misnamed = [&](const std::string& path) -> std::string {
        if (EndsWithNoCase(path, ".lnk")) {
            std::string held = HeldMeaning(path);
            return wanted.count(held) ? held : "";
        }
        auto t = meaningsOfTarget.find(Upper(path));
        return t != meaningsOfTarget.end() && t->second.size() == 1 ? *t->second.begin() : "";
    };
    struct Slot {
        int n;
        std::string meaning;  // empty for what stays out
    };
    std::vector<Slot> ours;
    std::vector<std::string> strangers;
    for (size_t i = matched; i < paths.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        if (paths[i].empty()) continue;
        if (leftOut.count(names[i])) {
            ADD_FAILURE() << "slot " << n << " holds " << names[i] << ", which stays out";
        } else if (meaningOf.count(names[i])) {
            ours.push_back({n, meaningOf[names[i]]});
        } else if (std::string held = Misnamed(paths[i]); !held.empty()) {
            ADD_FAILURE() << "slot " << n << " is named " << names[i] << " in the table instead of "
                          << TableName(Name(*wanted[held].front()));
            ours.push_back({n, held});
        } else {
            strangers.push_back(names[i] + " (" + paths[i] + ")");
        }
    }
    for (const std::string& s : strangers) std::printf("a slot not of the story's menu: %s\n", s.c_str());
    const size_t freeSlots = kSlots - matched - strangers.size();
    const size_t withSlot = std::min(wanted.size(), freeSlots);

    ASSERT_NO_FATAL_FAILURE(StartShown());
    std::map<std::string, std::vector<int>> slotsOf;  // by meaning
    std::set<std::string> served;
    std::vector<std::string> faults;
    for (const auto& [n, meaning] : ours) {
        const std::string& name = names[static_cast<size_t>(n - 1)];
        slotsOf[meaning].push_back(n);
        const Start expected = Expected(*wanted[meaning].front());
        std::string wrong;
        std::optional<Start> started = Click(n, expected.program, wrong);
        if (started == expected)
            served.insert(meaning);
        else
            faults.push_back(name + " (slot " + std::to_string(n) + "): " +
                             (started ? "started " + Describe(*started) : wrong) + "; its shortcut starts " +
                             Describe(expected));
    }
    for (const auto& [meaning, entries] : wanted) {
        const std::string name = TableName(Name(*entries.front()));
        auto slots = slotsOf.find(meaning);
        if (slots == slotsOf.end()) {
            if (wanted.size() <= freeSlots) faults.push_back(name + ": no slot");
        } else if (slots->second.size() > 1) {
            ADD_FAILURE() << name << " has " << slots->second.size() << " slots";
        }
    }
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    std::printf("%zu of %zu programs served as their shortcut serves them (%zu wanted, %zu with a free slot)\n",
                served.size(), wanted.size(), wanted.size(), withSlot);
    EXPECT_EQ(served.size(), withSlot);
}

}  // namespace
