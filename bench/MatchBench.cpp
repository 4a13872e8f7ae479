// What the application search's matcher costs. A listing of 100,000 .exe
// paths from made-up drives, about 1 % of them programs of the Application
// Library, is read whole and split into lines the way the search does it,
// three times over the same file: touching each line only (the bare read),
// matching each line with the matcher, and comparing each line with every
// tail (the naive loop). The figure is a ratio of those passes in this run:
// matcher / bare read, goal 1.2 or less, so that matching adds at most a
// fifth to reading the list, which is the limit any matcher has. Naive /
// matcher is printed for information: it can never pass naive / bare read.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/Matcher.h"
#include "store/DataFiles.h"
#include "store/Library.h"

namespace {

using quarvel::Library;
using quarvel::Matcher;

constexpr size_t kListedPaths = 100000;
constexpr uint32_t kSeed = 20070415;

std::string listFile;  // the temporary list, once written

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "match_bench: %s\n", why.c_str());
    if (!listFile.empty()) std::remove(listFile.c_str());
    std::abort();
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The same listing on every machine: mt19937's sequence is fixed, the
// standard distributions are not, so picks are taken modulo.
class Dice {
public:
    explicit Dice(uint32_t seed) : gen_(seed) {}
    size_t below(size_t n) { return gen_() % n; }
    bool chance(size_t percent) { return below(100) < percent; }
    template <size_t N>
    const char* pick(const char* const (&items)[N]) { return items[below(N)]; }
    std::string number(size_t lo, size_t hi) { return std::to_string(lo + below(hi - lo + 1)); }
    std::string hex(int digits) {
        std::string s;
        for (int i = 0; i < digits; ++i) s += "0123456789ABCDEF"[below(16)];
        return s;
    }

private:
    std::mt19937 gen_;
};

// ---- Names ----

const char* const kSyllables[] = {
    "AR", "BEL", "COR", "DA", "DEX", "EL", "FEN", "GAL", "HOL", "IN", "JAS", "KEL", "KOR",
    "LOR", "LUX", "MAR", "MAX", "NE", "NOV", "OR", "PAX", "PRI", "QUA", "RAD", "RO", "SOL",
    "TA", "TEK", "TRI", "UL", "VA", "VEX", "VOR", "WEN", "XEN", "YL", "ZEN", "ZO"};
const char* const kVendorEndings[] = {
    "", "", "", " SOFTWARE", " SYSTEMS", " LABS", " TECHNOLOGIES", " INTERACTIVE", " MEDIA",
    " CORPORATION", " INC", " GMBH", " GAMES"};
const char* const kProductEndings[] = {
    "", "", "", " PRO", " STUDIO", " 2010", " SUITE", " PLAYER", " EDITOR", " MANAGER", " 3",
    " XP", " LITE", " DELUXE", " CONVERTER", " BACKUP"};
const char* const kExeEndings[] = {"", "", "", "", "32", "64", "W", "APP", "CMD", "SVC", "TRAY", "MON", "CFG"};
const char* const kHelpers[] = {
    "UNINS000.EXE", "UNINS001.EXE", "UNINSTALL.EXE", "UNINST.EXE", "UPDATE.EXE", "UPDATER.EXE",
    "SETUP.EXE", "CRASHREPORTER.EXE", "HELPER.EXE", "LAUNCHER.EXE", "REGISTER.EXE", "CONFIG.EXE",
    "SERVICE.EXE", "AGENT.EXE", "REPAIR.EXE", "INSTALL.EXE", "AUTORUN.EXE", "WERFAULT.EXE"};
const char* const kSystem[] = {
    "SVCHOST", "CONHOST", "RUNDLL32", "REGSVR32", "TASKHOST", "DLLHOST", "MSIEXEC", "WERFAULT",
    "CMD", "NOTEPAD", "CALC", "MSPAINT", "CSRSS", "LSASS", "SPOOLSV", "SERVICES", "WINLOGON",
    "DWM", "TASKMGR", "MMC", "REGEDT32", "CHKDSK", "DEFRAG", "SFC", "NETSH", "PING", "IPCONFIG",
    "ROBOCOPY", "XCOPY", "WSCRIPT", "CSCRIPT", "SETHC", "MSTSC", "WUAUCLT", "SEARCHINDEXER",
    "SEARCHPROTOCOLHOST", "AUDIODG", "CONSENT", "CTFMON", "DXDIAG", "EVENTVWR", "FONTVIEW",
    "MAGNIFY", "NARRATOR", "OSK", "PRINTUI", "SNIPPINGTOOL", "SOUNDRECORDER", "WINVER", "WRITE",
    "ATTRIB", "CACLS", "CERTUTIL", "CLIP", "COMP", "DISKPART", "DOSKEY", "DRIVERQUERY", "FC",
    "FINDSTR", "FORMAT", "GPUPDATE", "LABEL", "MORE", "MOUNTVOL", "NSLOOKUP", "PATHPING",
    "RECOVER", "REPLACE", "SCHTASKS", "SHUTDOWN", "SORT", "SUBST", "SYSTEMINFO", "TASKKILL",
    "TASKLIST", "TRACERT", "TREE", "VERIFIER", "WHERE", "WHOAMI", "WINSAT", "WMPNSCFG",
    "PRESENTATIONHOST", "BACKGROUNDTASKHOST", "SMARTSCREEN", "SIHOST", "FONTDRVHOST"};
const char* const kUsers[] = {"ADMINISTRATOR", "OWNER", "JOHN", "MARIA", "DAD", "KIDS", "USER", "PC", "ANNA", "TOM"};

std::string Word(Dice& d) {
    std::string w = d.pick(kSyllables);
    w += d.pick(kSyllables);
    if (d.chance(40)) w += d.pick(kSyllables);
    return w;
}
std::string Vendor(Dice& d) { return Word(d) + d.pick(kVendorEndings); }
std::string Product(Dice& d) { return Word(d) + d.pick(kProductEndings); }
std::string Version(Dice& d) {
    std::string v = d.number(1, 12) + "." + d.number(0, 9);
    if (d.chance(60)) v += "." + d.number(0, 2600);
    return v;
}
std::string Guid(Dice& d) {
    return "{" + d.hex(8) + "-" + d.hex(4) + "-" + d.hex(4) + "-" + d.hex(4) + "-" + d.hex(12) + "}";
}
std::string Compact(const std::string& s) {
    std::string out;
    std::copy_if(s.begin(), s.end(), std::back_inserter(out), [](char c) { return c != ' '; });
    return out;
}
// A program's own file: its name whole, its first word, or its initials.
std::string ExeOf(Dice& d, const std::string& product) {
    std::string base;
    switch (d.below(3)) {
        case 0: base = Compact(product); break;
        case 1: base = product.substr(0, product.find(' ')); break;
        default:
            base = product.substr(0, 2);
            for (size_t i = product.find(' '); i != std::string::npos; i = product.find(' ', i + 1))
                if (i + 1 < product.size()) base += product[i + 1];
    }
    return base + d.pick(kExeEndings) + ".EXE";
}
std::string UserHome(Dice& d) {
    return (d.chance(75) ? "C:\\USERS\\" : "C:\\DOCUMENTS AND SETTINGS\\") + std::string(d.pick(kUsers));
}

// ---- The listed drives, one family of folders at a time ----

std::string SystemPath(Dice& d) {
    std::string sys = std::string(d.pick(kSystem)) + ".EXE";
    switch (d.below(12)) {
        case 0: case 1: case 2: return "C:\\WINDOWS\\SYSTEM32\\" + sys;
        case 3: return "C:\\WINDOWS\\SYSWOW64\\" + sys;
        case 4: {
            const char* const kRoot[] = {"EXPLORER", "REGEDIT", "NOTEPAD", "HH", "WINHLP32", "SPLWOW64", "BFSVC", "WRITE", "TWUNK_32"};
            return "C:\\WINDOWS\\" + std::string(d.pick(kRoot)) + ".EXE";
        }
        case 5: case 6: {
            const char* const kArch[] = {"X86", "AMD64", "WOW64", "MSIL"};
            const char* const kPart[] = {
                "NOTEPAD", "CALC", "MSPAINT", "SHELL32", "EXPLORER", "WORDPAD", "TASKMGR",
                "IE-IEXPLORE", "MEDIAPLAYER-CORE", "CONSOLE-HOST", "SNIPPINGTOOL-APP", "REGEDIT",
                "DEFRAG-CORE", "SERVICES-SVCHOST", "WINLOGON", "UI-RIBBON", "WCF-M_SVCUTIL"};
            return "C:\\WINDOWS\\WINSXS\\" + std::string(d.pick(kArch)) + "_MICROSOFT-WINDOWS-" +
                   d.pick(kPart) + "_31BF3856AD364E35_6.1.7601." + d.number(17514, 24545) + "_NONE_" +
                   d.hex(16) + "\\" + sys;
        }
        case 7: {
            const char* const kFramework[] = {"V2.0.50727", "V3.5", "V4.0.30319"};
            const char* const kTool[] = {"CSC", "VBC", "MSBUILD", "NGEN", "REGASM", "INSTALLUTIL", "ASPNET_REGIIS", "JSC", "ILASM", "CASPOL", "MSCORSVW"};
            return std::string("C:\\WINDOWS\\MICROSOFT.NET\\FRAMEWORK") + (d.chance(50) ? "64" : "") + "\\" +
                   d.pick(kFramework) + "\\" + d.pick(kTool) + ".EXE";
        }
        case 8: {
            const char* const kInf[] = {"NV_DISPI.INF", "HDXRT.INF", "IGDLH64.INF", "PRNMS003.INF", "NETRTWLANU.INF", "U0361474.INF"};
            const char* const kExe[] = {"NVDISPLAY.CONTAINER.EXE", "RTKAUDUSERVICE64.EXE", "IGFXEM.EXE", "DPINST.EXE", "SETUP.EXE", "NVCPLUI.EXE"};
            return "C:\\WINDOWS\\SYSTEM32\\DRIVERSTORE\\FILEREPOSITORY\\" + std::string(d.pick(kInf)) + "_AMD64_" +
                   d.hex(16) + "\\" + d.pick(kExe);
        }
        case 9: {
            const char* const kExe[] = {"ARPPRODUCTICON.EXE", "INSTALLER.EXE", "CONTROLPANELICON.EXE"};
            return "C:\\WINDOWS\\INSTALLER\\" + Guid(d) + "\\" + (d.chance(50) ? "NEWSHORTCUT" + d.number(1, 9) + "_" + d.hex(32) + ".EXE" : d.pick(kExe));
        }
        case 10: {
            const char* const kExe[] = {"UPDATE\\UPDATE.EXE", "MPAS-FE.EXE", "AM_DELTA.EXE", "AM_DELTA_PATCH_1.403.1425.0.EXE"};
            return "C:\\WINDOWS\\SOFTWAREDISTRIBUTION\\DOWNLOAD\\" + d.hex(32) + "\\" +
                   (d.chance(40) ? "WINDOWS6.1-KB" + d.number(2400000, 4600000) + "-X64.EXE" : d.pick(kExe));
        }
        default: {
            const char* const kXp[] = {"C:\\WINDOWS\\SYSTEM32\\DLLCACHE\\", "C:\\WINDOWS\\SYSTEM32\\WBEM\\", "C:\\WINDOWS\\SERVICEPACKFILES\\I386\\"};
            if (d.chance(30)) return "C:\\WINDOWS\\$NTUNINSTALLKB" + d.number(800000, 990000) + "$\\" + sys;
            return d.pick(kXp) + sys;
        }
    }
}

std::string ProgramFilesPath(Dice& d) {
    std::string root = d.chance(55) ? "C:\\PROGRAM FILES" : "C:\\PROGRAM FILES (X86)";
    if (d.chance(25)) {
        // The trees every Windows has.
        const char* const kTree[] = {
            "\\COMMON FILES\\MICROSOFT SHARED\\CLICKTORUN\\OFFICECLICKTORUN.EXE",
            "\\COMMON FILES\\MICROSOFT SHARED\\INK\\TABTIP.EXE",
            "\\COMMON FILES\\MICROSOFT SHARED\\DW\\DW20.EXE",
            "\\COMMON FILES\\JAVA\\JAVA UPDATE\\JUSCHED.EXE",
            "\\WINDOWS DEFENDER\\MSASCUI.EXE", "\\WINDOWS DEFENDER\\MPCMDRUN.EXE",
            "\\INTERNET EXPLORER\\IELOWUTIL.EXE", "\\INTERNET EXPLORER\\IEDIAGCMD.EXE",
            "\\WINDOWS MAIL\\WABMIG.EXE", "\\WINDOWS PHOTO VIEWER\\IMAGINGDEVICES.EXE",
            "\\WINDOWS SIDEBAR\\SIDEBAR.EXE", "\\WINDOWS JOURNAL\\JOURNAL.EXE",
            "\\JAVA\\JRE1.8.0_281\\BIN\\JAVA.EXE", "\\JAVA\\JRE1.8.0_281\\BIN\\JAVAW.EXE",
            "\\JAVA\\JRE1.8.0_281\\BIN\\KEYTOOL.EXE", "\\JAVA\\JRE6\\BIN\\JAVAWS.EXE",
            "\\NVIDIA CORPORATION\\DISPLAY.NVCONTAINER\\NVDISPLAY.CONTAINER.EXE",
            "\\NVIDIA CORPORATION\\NVIDIA GEFORCE EXPERIENCE\\NVIDIA SHARE.EXE",
            "\\REALTEK\\AUDIO\\HDA\\RTKNGUI64.EXE", "\\REALTEK\\AUDIO\\HDA\\RAVCPL64.EXE",
            "\\MICROSOFT OFFICE\\ROOT\\OFFICE16\\MSOSYNC.EXE",
            "\\MICROSOFT OFFICE\\ROOT\\OFFICE16\\OFFICEC2RCLIENT.EXE",
            "\\MICROSOFT.NET\\BIN\\NETFX\\RESGEN.EXE", "\\MSBUILD\\14.0\\BIN\\MSBUILD.EXE",
            "\\WINDOWS KITS\\10\\BIN\\X64\\SIGNTOOL.EXE", "\\GIT\\BIN\\GIT.EXE", "\\GIT\\GIT-BASH.EXE",
            "\\GIT\\MINGW64\\LIBEXEC\\GIT-CORE\\GIT-REMOTE-HTTPS.EXE",
            "\\GIT\\MINGW64\\LIBEXEC\\GIT-CORE\\GIT-CREDENTIAL-MANAGER.EXE"};
        return root + d.pick(kTree);
    }
    std::string vendor = Vendor(d), product = Product(d);
    std::string path = root + "\\" + vendor;
    if (d.chance(70)) path += "\\" + product;
    const char* const kFolder[] = {"", "", "", "\\BIN", "\\PROGRAM", "\\APP", "\\X86", "\\X64", "\\TOOLS", "\\UTILS", "\\REDIST", "\\UPDATE", "\\PLUGINS", "\\RUNTIME\\BIN"};
    if (d.chance(15)) path += "\\" + Version(d);
    path += d.pick(kFolder);
    return path + "\\" + (d.chance(65) ? ExeOf(d, product) : std::string(d.pick(kHelpers)));
}

std::string UserPath(Dice& d) {
    std::string home = UserHome(d), product = Product(d);
    switch (d.below(7)) {
        case 0: return home + "\\APPDATA\\LOCAL\\TEMP\\" + Guid(d) + "\\" + d.pick(kHelpers);
        case 1: return home + "\\APPDATA\\LOCAL\\" + Vendor(d) + "\\" + product + "\\APP-" + Version(d) + "\\" + ExeOf(d, product);
        case 2: return home + "\\APPDATA\\ROAMING\\" + Vendor(d) + "\\" + ExeOf(d, product);
        case 3: {
            const char* const kTail[] = {"_SETUP_", "-SETUP-", "_INSTALLER_", "-WIN32-", "_V"};
            return home + "\\DOWNLOADS\\" + Compact(product) + d.pick(kTail) + Version(d) + (d.chance(20) ? " (1)" : "") + ".EXE";
        }
        case 4: return home + "\\DESKTOP\\" + (d.chance(50) ? "NEW FOLDER\\" : "") + ExeOf(d, product);
        case 5: return home + "\\LOCAL SETTINGS\\TEMPORARY INTERNET FILES\\CONTENT.IE5\\" + d.hex(8) + "\\" + Compact(product) + "[1].EXE";
        default: {
            const char* const kExe[] = {"FILESYNCHELPER.EXE", "FILECOAUTH.EXE", "ONEDRIVESTANDALONEUPDATER.EXE"};
            return home + "\\APPDATA\\LOCAL\\MICROSOFT\\ONEDRIVE\\" + Version(d) + "\\" + d.pick(kExe);
        }
    }
}

std::string GamePath(Dice& d) {
    const char* const kBase[] = {
        "C:\\PROGRAM FILES (X86)\\STEAM\\STEAMAPPS\\COMMON", "D:\\STEAM\\STEAMAPPS\\COMMON", "D:\\GAMES",
        "E:\\GAMES", "C:\\GOG GAMES", "D:\\ORIGIN GAMES", "C:\\SIERRA", "C:\\WESTWOOD"};
    const char* const kEdition[] = {"", "", "", " II", " 3", " GOLD EDITION", " REMASTERED", " ONLINE", " DELUXE", " - THE LOST CITY"};
    std::string game = Word(d) + d.pick(kEdition);
    std::string dir = std::string(d.pick(kBase)) + "\\" + game;
    switch (d.below(6)) {
        case 0: return dir + "\\" + ExeOf(d, game);
        case 1: return dir + "\\BIN\\WIN64\\" + ExeOf(d, game);
        case 2: return dir + "\\_COMMONREDIST\\DIRECTX\\JUN2010\\DXSETUP.EXE";
        case 3: return dir + "\\_COMMONREDIST\\VCREDIST\\" + d.number(2008, 2019) + "\\VC_REDIST.X" + (d.chance(50) ? "64" : "86") + ".EXE";
        case 4: return dir + "\\ENGINE\\BINARIES\\WIN64\\CRASHREPORTCLIENT.EXE";
        default: return dir + "\\" + d.pick(kHelpers);
    }
}

std::string ToolPath(Dice& d) {
    switch (d.below(6)) {
        case 0: {
            const char* const kUnix[] = {"LS", "GREP", "SED", "AWK", "BASH", "TAR", "GZIP", "FIND", "SORT", "CAT", "DIFF", "MAKE", "PERL", "SSH", "CURL", "CYGPATH"};
            return std::string(d.chance(50) ? "C:\\MSYS64\\USR\\BIN\\" : "C:\\CYGWIN\\BIN\\") + d.pick(kUnix) + ".EXE";
        }
        case 1: {
            const char* const kGnu[] = {"GCC", "G++", "GDB", "LD", "AR", "OBJDUMP", "STRIP", "WINDRES", "CMAKE", "NINJA", "PKG-CONFIG", "MINGW32-MAKE"};
            return std::string(d.chance(50) ? "C:\\MSYS64\\MINGW64\\BIN\\" : "C:\\MINGW\\BIN\\") + d.pick(kGnu) + ".EXE";
        }
        case 2: {
            const char* const kPy[] = {"27", "36", "38", "39", "311"};
            const char* const kExe[] = {"PYTHON", "PYTHONW", "PIP", "PIP3", "EASY_INSTALL", "WHEEL", "PYINSTALLER"};
            return "C:\\PYTHON" + std::string(d.pick(kPy)) + (d.chance(60) ? "\\SCRIPTS\\" : "\\") + d.pick(kExe) + ".EXE";
        }
        case 3: {
            const char* const kSys[] = {"PROCEXP", "PROCEXP64", "AUTORUNS", "TCPVIEW", "PROCMON", "PSEXEC", "SIGCHECK", "DU", "HANDLE", "ZOOMIT"};
            return "C:\\TOOLS\\SYSINTERNALS\\" + std::string(d.pick(kSys)) + ".EXE";
        }
        case 4: {
            std::string product = Product(d);
            const char* const kBuild[] = {"DEBUG", "RELEASE"};
            return UserHome(d) + "\\SOURCE\\REPOS\\" + product + "\\" + product + (d.chance(50) ? "\\OBJ\\" : "\\BIN\\") +
                   d.pick(kBuild) + (d.chance(40) ? "\\NET6.0\\" : "\\") + ExeOf(d, product);
        }
        default: {
            const char* const kModule[] = {"ELECTRON\\DIST\\ELECTRON.EXE", "ESBUILD-WINDOWS-64\\ESBUILD.EXE", "7ZIP-BIN\\WIN\\X64\\7ZA.EXE", "NODE-GYP\\GYP\\GYP.EXE"};
            return "D:\\DEV\\" + Word(d) + "\\NODE_MODULES\\" + d.pick(kModule);
        }
    }
}

std::string OtherDrivePath(Dice& d) {
    switch (d.below(4)) {
        case 0: {
            std::string product = Product(d);
            return "E:\\BACKUP\\" + d.number(1998, 2012) + "\\OLD PC\\PROGRAM FILES\\" + Vendor(d) + "\\" + ExeOf(d, product);
        }
        case 1: return "F:\\SETUP\\" + Vendor(d) + "\\" + Product(d) + "\\" + d.pick(kHelpers);
        case 2: {
            const char* const kMaker[] = {"NVIDIA", "REALTEK", "INTEL", "AMD", "LOGITECH", "HP", "EPSON", "CANON"};
            const char* const kExe[] = {"SETUP.EXE", "DPINST.EXE", "INSTALL.EXE", "ASETUP.EXE", "DRVINST.EXE"};
            return "D:\\DRIVERS\\" + std::string(d.pick(kMaker)) + "\\" + Version(d) + "\\" + d.pick(kExe);
        }
        default: {
            const char* const kCd[] = {"G:\\SETUP.EXE", "G:\\AUTORUN.EXE", "H:\\SETUP.EXE", "G:\\INSTALL\\SETUP.EXE"};
            return d.pick(kCd);
        }
    }
}

std::string AnyPath(Dice& d) {
    size_t roll = d.below(100);
    if (roll < 32) return SystemPath(d);
    if (roll < 62) return ProgramFilesPath(d);
    if (roll < 77) return UserPath(d);
    if (roll < 87) return GamePath(d);
    if (roll < 95) return ToolPath(d);
    return OtherDrivePath(d);
}

// A program of the library installed somewhere: the search finds it below
// any folders, on any drive.
std::string InstalledAt(Dice& d, const std::string& tail) {
    const char* const kHome[] = {
        "C:\\PROGRAM FILES", "C:\\PROGRAM FILES", "C:\\PROGRAM FILES (X86)", "C:", "D:",
        "D:\\APPS", "E:\\PROGRAMS", "C:\\PROGRAM FILES\\COMMON FILES"};
    std::string home = d.chance(15) ? UserHome(d) + "\\APPDATA\\LOCAL\\PROGRAMS" : d.pick(kHome);
    // A tail typed without its backslash ends a file name in a folder of its own.
    if (tail.front() != '\\') home.append("\\").append(Word(d)).append("\\");
    return home + tail;
}

// ---- The library ----

struct Shelf {
    Library library;
    std::string origin;  // said in the output
};

int Filled(const Library& library) {
    int n = 0;
    for (int r = 1; r <= quarvel::kLibraryRecords; ++r) n += library[r].free() ? 0 : 1;
    return n;
}

// What the shipped library looks like, for when its file is not there:
// well-known programs, made-up ones up to the usual fill, a few records a
// user typed in (mixed case, one without its backslash, one naming a
// folder, two that a path of an earlier record ends in too), free records,
// and the last two as shipped.
Library GeneratedLibrary() {
    static const std::pair<const char*, const char*> kKnown[] = {
        {"\\MOZILLA FIREFOX\\FIREFOX.EXE", "Mozilla Firefox"},
        {"\\GOOGLE\\CHROME\\APPLICATION\\CHROME.EXE", "Google Chrome"},
        {"\\MICROSOFT OFFICE\\OFFICE12\\WINWORD.EXE", "Microsoft Word 2007"},
        {"\\MICROSOFT OFFICE\\OFFICE12\\EXCEL.EXE", "Microsoft Excel 2007"},
        {"\\MICROSOFT OFFICE\\OFFICE12\\POWERPNT.EXE", "Microsoft PowerPoint 2007"},
        {"\\MICROSOFT OFFICE\\OFFICE12\\OUTLOOK.EXE", "Microsoft Outlook 2007"},
        {"\\MICROSOFT OFFICE\\OFFICE11\\WINWORD.EXE", "Microsoft Word 2003"},
        {"\\MICROSOFT OFFICE\\OFFICE11\\EXCEL.EXE", "Microsoft Excel 2003"},
        {"\\WINAMP\\WINAMP.EXE", "Winamp"},
        {"\\VIDEOLAN\\VLC\\VLC.EXE", "VLC Media Player"},
        {"\\ADOBE\\READER 9.0\\READER\\ACRORD32.EXE", "Adobe Reader 9"},
        {"\\ADOBE\\ACROBAT 7.0\\ACROBAT\\ACROBAT.EXE", "Adobe Acrobat 7"},
        {"\\ADOBE\\PHOTOSHOP 7.0\\PHOTOSHOP.EXE", "Adobe Photoshop 7"},
        {"\\WINRAR\\WINRAR.EXE", "WinRAR"},
        {"\\WINZIP\\WINZIP32.EXE", "WinZip"},
        {"\\7-ZIP\\7ZFM.EXE", "7-Zip"},
        {"\\NOTEPAD++\\NOTEPAD++.EXE", "Notepad++"},
        {"\\OPENOFFICE.ORG 3\\PROGRAM\\SOFFICE.EXE", "OpenOffice.org 3"},
        {"\\SKYPE\\PHONE\\SKYPE.EXE", "Skype"},
        {"\\ITUNES\\ITUNES.EXE", "iTunes"},
        {"\\QUICKTIME\\QUICKTIMEPLAYER.EXE", "QuickTime Player"},
        {"\\REAL\\REALPLAYER\\REALPLAY.EXE", "RealPlayer"},
        {"\\AUDACITY\\AUDACITY.EXE", "Audacity"},
        {"\\GIMP-2.0\\BIN\\GIMP-2.6.EXE", "GIMP 2.6"},
        {"\\IRFANVIEW\\I_VIEW32.EXE", "IrfanView"},
        {"\\PAINT.NET\\PAINTDOTNET.EXE", "Paint.NET"},
        {"\\FILEZILLA FTP CLIENT\\FILEZILLA.EXE", "FileZilla"},
        {"\\PUTTY\\PUTTY.EXE", "PuTTY"},
        {"\\MIRC\\MIRC.EXE", "mIRC"},
        {"\\MOZILLA THUNDERBIRD\\THUNDERBIRD.EXE", "Mozilla Thunderbird"},
        {"\\OPERA\\OPERA.EXE", "Opera"},
        {"\\UTORRENT\\UTORRENT.EXE", "uTorrent"},
        {"\\K-LITE CODEC PACK\\MEDIA PLAYER CLASSIC\\MPLAYERC.EXE", "Media Player Classic"},
        {"\\NERO\\NERO 7\\CORE\\NERO.EXE", "Nero 7"},
        {"\\CCLEANER\\CCLEANER.EXE", "CCleaner"},
        {"\\SPYBOT - SEARCH & DESTROY\\SPYBOTSD.EXE", "Spybot - Search & Destroy"},
        {"\\AVG\\AVG8\\AVGUI.EXE", "AVG Anti-Virus 8"},
        {"\\STEAM\\STEAM.EXE", "Steam"},
        {"\\DAEMON TOOLS LITE\\DAEMON.EXE", "DAEMON Tools Lite"},
        {"\\YAHOO!\\MESSENGER\\YAHOOMESSENGER.EXE", "Yahoo! Messenger"},
        {"\\MSN MESSENGER\\MSNMSGR.EXE", "MSN Messenger"},
        {"\\WINDOWS MEDIA PLAYER\\WMPLAYER.EXE", "Windows Media Player"},
        {"\\INTERNET EXPLORER\\IEXPLORE.EXE", "Internet Explorer"},
        {"\\OUTLOOK EXPRESS\\MSIMN.EXE", "Outlook Express"},
        {"\\WINDOWS NT\\ACCESSORIES\\WORDPAD.EXE", "WordPad"},
        {"\\WINDOWS\\NOTEPAD.EXE", "Notepad"},
        {"\\WINDOWS\\SYSTEM32\\CALC.EXE", "Calculator"},
        {"\\WINDOWS\\SYSTEM32\\MSPAINT.EXE", "Paint"},
        {"\\DOSBOX-0.74\\DOSBOX.EXE", "DOSBox 0.74"},
        {"\\ZSNES\\ZSNESW.EXE", "ZSNES"},
        {"\\EPSXE\\EPSXE.EXE", "ePSXe"},
        {"\\MAME\\MAME.EXE", "MAME"},
        {"\\WORLD OF WARCRAFT\\WOW.EXE", "World of Warcraft"},
        {"\\STARCRAFT\\STARCRAFT.EXE", "StarCraft"},
        {"\\DIABLO II\\DIABLO II.EXE", "Diablo II"},
        {"\\HALF-LIFE\\HL.EXE", "Half-Life"},
        {"\\DOOM 3\\DOOM3.EXE", "Doom 3"},
        {"\\THE SIMS 2\\TSBIN\\SIMS2.EXE", "The Sims 2"},
        {"\\MACROMEDIA\\DREAMWEAVER 8\\DREAMWEAVER.EXE", "Dreamweaver 8"},
        {"\\MACROMEDIA\\FLASH 8\\FLASH.EXE", "Flash 8"},
        {"\\AUTOCAD 2008\\ACAD.EXE", "AutoCAD 2008"},
        {"\\MICROSOFT VISUAL STUDIO 9.0\\COMMON7\\IDE\\DEVENV.EXE", "Visual Studio 2008"},
        {"\\PYTHON26\\PYTHONW.EXE", "Python 2.6"},
        {"\\ZYLOPH PRO\\ZYLOPH.EXE", "Zyloph Pro v3.30"},
    };
    static const std::pair<const char*, const char*> kTyped[] = {
        {"\\Firefox.exe", "Firefox"},
        {"\\winamp\\winamp.exe", "Winamp again"},
        {"winzip32.exe", "WinZip 9"},
        {"\\Games\\", "My games"},
        {"\\Zyloph Pro\\Zyloph.exe", "Zyloph"},
    };
    Library library;
    int r = 1;
    for (const auto& [tail, name] : kKnown) library[r++] = {tail, name};
    Dice d(kSeed + 1);
    while (r <= 185) {
        std::string product = Product(d);
        std::string tail;
        if (d.chance(35)) tail.append("\\").append(Vendor(d));
        tail.append("\\").append(product).append("\\").append(ExeOf(d, product));
        library[r++] = {tail, product + " v" + Version(d)};
    }
    for (const auto& [tail, name] : kTyped) library[r++] = {tail, name};
    library[199] = {"\\WINDOWS\\SYSTEM32\\SOL.EXE", "Solitaire"};
    library[200] = {"\\WINDOWS\\SYSTEM32\\WINMINE.EXE", "Minesweeper"};
    return library;
}

Shelf LoadLibrary() {
    const std::string file = QUARVEL_SHIPPED_LIBRARY;
    std::ifstream in(file, std::ios::binary);
    std::string why = "is not there";
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Library shipped = Library::Parse(bytes.str());
        int filled = Filled(shipped);
        if (filled >= 100) {
            // Full, as a library is once its users have added their programs:
            // the free records take made-up programs of the generated one.
            Library generated = GeneratedLibrary();
            Dice d(kSeed + 2);
            int added = 0;
            for (int r = 1; r <= quarvel::kLibraryRecords; ++r) {
                if (!shipped[r].free()) continue;
                if (generated[r].free()) {
                    std::string product = Product(d);
                    generated[r] = {"\\" + product + "\\" + ExeOf(d, product), product};
                }
                shipped[r] = generated[r];
                ++added;
            }
            return {shipped, "shipped, " + file + ", its " + std::to_string(added) +
                                 " free records filled with made-up programs"};
        }
        why = "holds " + std::to_string(filled) + " records";
    }
    return {GeneratedLibrary(), "generated in memory, because " + file + " " + why};
}

// ---- The passes ----

// The reference: every line against every tail, in record order.
struct NaiveLoop {
    std::vector<Matcher::Tail> tails;
    template <typename Found>
    void match(std::string_view line, Found&& found) const {
        for (const Matcher::Tail& t : tails)
            if (line.ends_with(t.text)) found(t.record);
    }
};

// The listing, CR LF lines: about one in a hundred is a program of the
// library, and a sixth of those a path that two records match, when the
// library has tails that end others (`ambiguous` says so). No other line
// ends in a tail, so the share stays what it says.
std::string Listing(const NaiveLoop& naive, bool& ambiguous) {
    std::vector<std::string> ends, twice;
    for (const Matcher::Tail& t : naive.tails) {
        if (t.text.back() == '\\') continue;  // names a folder: ends no listed file
        ends.push_back(t.text);
        size_t n = 0;
        naive.match(t.text, [&n](int) { ++n; });
        if (n >= 2) twice.push_back(t.text);
    }
    ambiguous = !twice.empty();
    auto matchesAny = [&naive](std::string_view line) {
        bool any = false;
        naive.match(line, [&any](int) { any = true; });
        return any;
    };
    Dice d(kSeed);
    std::string listing;
    for (size_t i = 0; i < kListedPaths; ++i) {
        std::string line;
        if (!ends.empty() && d.below(100) == 0) {
            bool two = ambiguous && d.below(6) == 0;
            line = InstalledAt(d, two ? twice[d.below(twice.size())] : ends[d.below(ends.size())]);
        } else {
            do line = AnyPath(d);
            while (matchesAny(line));
        }
        listing += line;
        listing += "\r\n";
    }
    return listing;
}

struct Tally {
    size_t lines = 0, chars = 0, matches = 0;
    uint64_t order = 0;  // the records found, in the order found
    bool operator==(const Tally&) const = default;
};

// The list is read whole into a buffer kept from pass to pass, so that each
// pass pays for the read and not for the allocator.
void ReadWhole(const std::string& file, std::string& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) Fail("cannot open " + file);
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size()) Fail("short read of " + file);
}

template <typename Each>
Tally Pass(const std::string& file, std::string& bytes, Each&& each) {
    ReadWhole(file, bytes);
    Tally tally;
    size_t pos = 0;
    std::string_view line;
    while (quarvel::NextLine(bytes, pos, line)) {
        ++tally.lines;
        each(line, tally);
    }
    return tally;
}

void Touch(std::string_view line, Tally& tally) { tally.chars += line.size(); }

template <typename M>
auto Matching(const M& matcher) {
    return [&matcher](std::string_view line, Tally& tally) {
        matcher.match(line, [&tally](int record) {
            ++tally.matches;
            tally.order = tally.order * 1000003 + static_cast<uint64_t>(record);
        });
    };
}

// Times one kind of pass; every pass must count what the untimed one did.
template <typename Each>
void Timed(benchmark::State& state, const char* pass, const std::string& file, const Tally& expected,
           Each each) {
    std::string bytes;
    for (auto _ : state) {
        Tally tally = Pass(file, bytes, each);
        benchmark::DoNotOptimize(tally);
        if (!(tally == expected)) Fail(std::string(pass) + " counted differently from its first pass");
    }
}

// Prints the table and keeps each pass's best processor time, so the
// figures come from the quietest moment of a machine that may be busy.
class Summary : public benchmark::ConsoleReporter {
public:
    Summary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool sample = run.run_type == Run::RT_Iteration || run.aggregate_name == "min";
            if (run.error_occurred || !sample) continue;
            double& best = best_[run.run_name.function_name];
            double t = run.GetAdjustedCPUTime();
            if (best == 0 || t < best) best = t;
        }
    }
    double best(const std::string& pass) const {
        auto it = best_.find(pass);
        return it == best_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> best_;
};

void Figure(const char* what, double top, double bottom, double goal) {
    if (top <= 0 || bottom <= 0) {
        std::printf("%-22s not measured in this run\n", what);
        return;
    }
    double ratio = top / bottom;
    std::printf("%-22s %7.2f   (goal: %g or less)  %s\n", what, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Shelf shelf = LoadLibrary();
    std::vector<Matcher::Tail> tails;
    for (int r = 1; r <= quarvel::kLibraryRecords; ++r)
        if (!shelf.library[r].free()) tails.push_back({r, Upper(shelf.library[r].tail)});
    const NaiveLoop naive{tails};
    const Matcher matcher(tails);

    bool ambiguous = false;
    const std::string listing = Listing(naive, ambiguous);

    std::string file = (std::filesystem::temp_directory_path() / "quarvel-match.XXXXXX").string();
    int fd = mkstemp(file.data());
    if (fd < 0) Fail("cannot make a temporary file");
    close(fd);
    listFile = file;
    {
        std::ofstream out(file, std::ios::binary);
        out << listing;
        if (!out.flush()) Fail("cannot write " + file);
    }

    // The untimed passes: what every timed pass must count again.
    std::string bytes;
    const Tally bare = Pass(file, bytes, Touch);
    const Tally matched = Pass(file, bytes, Matching(matcher));
    const Tally compared = Pass(file, bytes, Matching(naive));
    if (bare.lines != kListedPaths) Fail("the list file does not read back as written");
    if (!(matched == compared))
        Fail("the matcher found " + std::to_string(matched.matches) + " matches, the naive loop " +
             std::to_string(compared.matches) + (matched.matches == compared.matches ? ", in another order" : ""));
    size_t matchingLines = 0, twiceLines = 0;
    {
        size_t pos = 0;
        std::string_view line;
        while (quarvel::NextLine(bytes, pos, line)) {
            size_t n = 0;
            naive.match(line, [&n](int) { ++n; });
            matchingLines += n > 0;
            twiceLines += n > 1;
        }
    }

    std::printf("library: %zu records with a tail, %s\n", tails.size(), shelf.origin.c_str());
    std::printf("list: %zu lines, %.1f MB, %zu ending in a tail (%.2f %%), %zu of them in two or more; %zu matches\n",
                bare.lines, static_cast<double>(bare.chars + 2 * bare.lines) / 1e6, matchingLines,
                100.0 * static_cast<double>(matchingLines) / static_cast<double>(bare.lines), twiceLines,
                matched.matches);
    if (!ambiguous) std::printf("list: no tail of the library ends another, so no line matches two records\n");
    std::fflush(stdout);

    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto add = [&](const char* name, auto each, const Tally& expected) {
        benchmark::RegisterBenchmark(name, [=, &file](benchmark::State& state) { Timed(state, name, file, expected, each); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", fastest);
    };
    add("bare_read", Touch, bare);
    add("matcher", Matching(matcher), matched);
    add("naive_loop", Matching(naive), compared);

    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    std::filesystem::remove(file);

    const double naiveTime = summary.best("naive_loop"), matcherTime = summary.best("matcher"),
                 bareTime = summary.best("bare_read");
    std::printf("\nbest processor time per pass over the list, this run:\n");
    Figure("matcher / bare read:", matcherTime, bareTime, 1.2);
    // For information: the matcher's pass reads and splits the list too, so
    // this figure can never pass naive / bare read.
    if (naiveTime > 0 && matcherTime > 0 && bareTime > 0) {
        std::printf("%-22s %7.2f   (for information)\n", "naive / matcher:", naiveTime / matcherTime);
        std::printf("%-22s %7.2f   (the most naive / matcher can be)\n", "naive / bare read:", naiveTime / bareTime);
    }
    return 0;
}
