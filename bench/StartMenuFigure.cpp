// How many of a typical machine's Start-menu programs a first run finds: the
// Application Library alone, against the library and the Start menus. The
// machine is made on the fake platform: a Windows 10 desk with the programs
// people install most, each file where its installer puts it and each
// shortcut where its installer leaves it, uninstallers, manuals and web
// links included. The search is the desk's own, run to its end twice over
// the same disk, once without Start menus to read.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "HeadlessHost.h"
#include "app/Desk.h"
#include "search/StartMenu.h"
#include "slots/ProgramFiles.h"
#include "store/DataFiles.h"

namespace {

using namespace quarvel;

struct Shortcut {
    char where;          // 'U' the user's Start menu, 'A' all users'
    const char* name;    // under the menu's folder, without ".lnk"
    std::string target;  // "" for a web address or a shell item
};

constexpr const char* kPf = "C:\\Program Files\\";
constexpr const char* kPf86 = "C:\\Program Files (x86)\\";
constexpr const char* kSys = "C:\\Windows\\System32\\";
constexpr const char* kLocal = "C:\\Users\\Ann\\AppData\\Local\\";
constexpr const char* kRoaming = "C:\\Users\\Ann\\AppData\\Roaming\\";

std::string path(const char* root, const char* rest) { return std::string(root) + rest; }

std::vector<Shortcut> TypicalStartMenu() {
    return {
        // Browsers, mail, office.
        {'A', "Firefox", path(kPf, "Mozilla Firefox\\firefox.exe")},
        {'A', "Google Chrome", path(kPf, "Google\\Chrome\\Application\\chrome.exe")},
        {'A', "Microsoft Edge", path(kPf86, "Microsoft\\Edge\\Application\\msedge.exe")},
        {'A', "Thunderbird", path(kPf, "Mozilla Thunderbird\\thunderbird.exe")},
        {'A', "Word", path(kPf, "Microsoft Office\\root\\Office16\\WINWORD.EXE")},
        {'A', "Excel", path(kPf, "Microsoft Office\\root\\Office16\\EXCEL.EXE")},
        {'A', "PowerPoint", path(kPf, "Microsoft Office\\root\\Office16\\POWERPNT.EXE")},
        {'A', "Outlook", path(kPf, "Microsoft Office\\root\\Office16\\OUTLOOK.EXE")},
        {'A', "OneNote", path(kPf, "Microsoft Office\\root\\Office16\\ONENOTE.EXE")},
        {'A', "Microsoft Office Tools\\Office Language Preferences", path(kPf, "Microsoft Office\\root\\Office16\\SETLANG.EXE")},
        {'A', "Adobe Acrobat", path(kPf, "Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice", path(kPf, "LibreOffice\\program\\soffice.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice (Safe Mode)", path(kPf, "LibreOffice\\program\\soffice.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Writer", path(kPf, "LibreOffice\\program\\swriter.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Calc", path(kPf, "LibreOffice\\program\\scalc.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Impress", path(kPf, "LibreOffice\\program\\simpress.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Draw", path(kPf, "LibreOffice\\program\\sdraw.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Base", path(kPf, "LibreOffice\\program\\sbase.exe")},
        {'A', "LibreOffice 7.6\\LibreOffice Math", path(kPf, "LibreOffice\\program\\smath.exe")},
        // Media, pictures, tools.
        {'A', "VideoLAN\\VLC media player", path(kPf, "VideoLAN\\VLC\\vlc.exe")},
        {'A', "VideoLAN\\VLC media player skinned", path(kPf, "VideoLAN\\VLC\\vlc.exe")},
        {'A', "VideoLAN\\Documentation", path(kPf, "VideoLAN\\VLC\\Documentation.url")},
        {'A', "VideoLAN\\Release Notes", path(kPf, "VideoLAN\\VLC\\NEWS.txt")},
        {'A', "Audacity", path(kPf, "Audacity\\Audacity.exe")},
        {'U', "Spotify", path(kRoaming, "Spotify\\Spotify.exe")},
        {'A', "GIMP 2.10.34", path(kPf, "GIMP 2\\bin\\gimp-2.10.exe")},
        {'A', "Paint.NET", path(kPf, "paint.net\\paintdotnet.exe")},
        {'A', "7-Zip\\7-Zip File Manager", path(kPf, "7-Zip\\7zFM.exe")},
        {'A', "7-Zip\\7-Zip Help", path(kPf, "7-Zip\\7-zip.chm")},
        {'A', "WinRAR\\WinRAR", path(kPf, "WinRAR\\WinRAR.exe")},
        {'A', "WinRAR\\WinRAR help", path(kPf, "WinRAR\\WinRAR.chm")},
        {'A', "WinRAR\\What is new in the latest version", path(kPf, "WinRAR\\WhatsNew.txt")},
        {'A', "Notepad++", path(kPf, "Notepad++\\notepad++.exe")},
        {'U', "Visual Studio Code\\Visual Studio Code", path(kLocal, "Programs\\Microsoft VS Code\\Code.exe")},
        {'A', "PuTTY (64-bit)\\PuTTY", path(kPf, "PuTTY\\putty.exe")},
        {'A', "PuTTY (64-bit)\\PuTTYgen", path(kPf, "PuTTY\\puttygen.exe")},
        {'A', "PuTTY (64-bit)\\PSFTP", path(kPf, "PuTTY\\psftp.exe")},
        {'A', "PuTTY (64-bit)\\Pageant", path(kPf, "PuTTY\\pageant.exe")},
        {'A', "PuTTY (64-bit)\\PuTTY Manual", path(kPf, "PuTTY\\putty.chm")},
        {'A', "PuTTY (64-bit)\\PuTTY Web Site", ""},
        {'U', "Python 3.11\\Python 3.11 (64-bit)", path(kLocal, "Programs\\Python\\Python311\\python.exe")},
        {'U', "Python 3.11\\IDLE (Python 3.11 64-bit)", path(kLocal, "Programs\\Python\\Python311\\pythonw.exe")},
        {'U', "Python 3.11\\Python 3.11 Module Docs (64-bit)", path(kLocal, "Programs\\Python\\Python311\\python.exe")},
        {'U', "Python 3.11\\Python 3.11 Manuals (64-bit)", path(kLocal, "Programs\\Python\\Python311\\Doc\\python3119.chm")},
        {'A', "Java\\Check For Updates", path(kPf86, "Common Files\\Java\\Java Update\\jucheck.exe")},
        {'A', "Java\\Configure Java", path(kPf86, "Java\\jre1.8.0_381\\bin\\javacpl.exe")},
        {'A', "Java\\About Java", path(kPf86, "Java\\jre1.8.0_381\\bin\\javacpl.exe")},
        {'A', "Java\\Get Help", ""},
        // Talking, games, keeping the machine.
        {'A', "Zoom\\Zoom", path(kPf, "Zoom\\bin\\Zoom.exe")},
        {'A', "Zoom\\Uninstall Zoom", path(kPf, "Zoom\\uninstall\\Installer.exe")},
        {'U', "Discord Inc\\Discord", path(kLocal, "Discord\\Update.exe")},
        {'U', "Microsoft Teams (work or school)", path(kLocal, "Microsoft\\Teams\\Update.exe")},
        {'A', "TeamViewer", path(kPf, "TeamViewer\\TeamViewer.exe")},
        {'A', "Steam\\Steam", path(kPf86, "Steam\\steam.exe")},
        {'A', "Steam\\Uninstall Steam", path(kPf86, "Steam\\uninstall.exe")},
        {'A', "CCleaner\\CCleaner", path(kPf, "CCleaner\\CCleaner64.exe")},
        {'A', "CCleaner\\Uninstall CCleaner", path(kPf, "CCleaner\\uninst.exe")},
        {'A', "Malwarebytes", path(kPf, "Malwarebytes\\Anti-Malware\\mbam.exe")},
        {'A', "KeePass 2", path(kPf, "KeePass Password Safe 2\\KeePass.exe")},
        {'A', "HP\\HP Support Assistant", path(kPf86, "Hewlett-Packard\\HP Support Framework\\HPSF.exe")},
        {'A', "Realtek Audio Console", path(kPf, "Realtek\\Audio\\HDA\\RtkUWP.exe")},
        // Windows' own.
        {'U', "File Explorer", "C:\\Windows\\explorer.exe"},
        {'U', "Run", ""},
        {'A', "Accessories\\Notepad", path(kSys, "notepad.exe")},
        {'A', "Accessories\\Paint", path(kSys, "mspaint.exe")},
        {'A', "Accessories\\WordPad", path(kPf, "Windows NT\\Accessories\\wordpad.exe")},
        {'A', "Accessories\\Snipping Tool", path(kSys, "SnippingTool.exe")},
        {'A', "Accessories\\Character Map", path(kSys, "charmap.exe")},
        {'A', "Accessories\\Remote Desktop Connection", path(kSys, "mstsc.exe")},
        {'A', "Accessories\\Steps Recorder", path(kSys, "psr.exe")},
        {'A', "Accessories\\Windows Media Player", path(kPf86, "Windows Media Player\\wmplayer.exe")},
        {'A', "Accessories\\Math Input Panel", path(kPf, "Common Files\\Microsoft Shared\\Ink\\mip.exe")},
        {'A', "Accessibility\\Magnifier", path(kSys, "magnify.exe")},
        {'A', "Accessibility\\On-Screen Keyboard", path(kSys, "osk.exe")},
        {'A', "Accessibility\\Narrator", path(kSys, "narrator.exe")},
        {'U', "System Tools\\Command Prompt", path(kSys, "cmd.exe")},
        {'A', "System Tools\\Control Panel", path(kSys, "control.exe")},
        {'A', "System Tools\\Task Manager", path(kSys, "Taskmgr.exe")},
        {'U', "Windows PowerShell\\Windows PowerShell", path(kSys, "WindowsPowerShell\\v1.0\\powershell.exe")},
        {'A', "Administrative Tools\\Disk Cleanup", path(kSys, "cleanmgr.exe")},
        {'A', "Administrative Tools\\System Information", path(kSys, "msinfo32.exe")},
        {'A', "Administrative Tools\\System Configuration", path(kSys, "msconfig.exe")},
        {'A', "Administrative Tools\\Registry Editor", "C:\\Windows\\regedit.exe"},
        {'A', "Administrative Tools\\Resource Monitor", path(kSys, "perfmon.exe")},
        {'A', "Administrative Tools\\Windows Memory Diagnostic", path(kSys, "MdSched.exe")},
        {'A', "Administrative Tools\\Services", path(kSys, "services.msc")},
        {'A', "Administrative Tools\\Event Viewer", path(kSys, "eventvwr.msc")},
        {'A', "Administrative Tools\\Computer Management", path(kSys, "compmgmt.msc")},
    };
}

struct Run {
    int slots = 0;                // slots filled
    std::set<std::string> found;  // the Start menu's programs among them, upper-cased
};

// A first run on the machine, with or without its Start menus.
Run FirstRun(const std::string& library, const std::vector<Shortcut>& menu, bool withStartMenus) {
    fake::FakePlatform os;
    fake::HeadlessHost host;
    os.put("C:\\Quarvel\\quarvel.exe", "MZ");
    os.put("C:\\Quarvel\\softrcgn.txt", library);
    os.put("C:\\Quarvel\\ecore.dat", CoreSettings::InstallDefaults().Serialize());
    os.put("C:\\Quarvel\\settings.dat", SlotState{}.Serialize());
    for (const Shortcut& s : menu) {
        const std::string& target = s.target;
        if (!target.empty() && !os.exists(target)) os.put(target, IsProgramName(target) ? "MZ" : "a document");
        std::string folder = os.shellFolder(s.where == 'U' ? ShellFolder::StartMenu : ShellFolder::CommonStartMenu);
        os.putShortcut(folder + "\\" + s.name + ".lnk", target);
    }
    if (!withStartMenus) {
        os.shellFolders[ShellFolder::StartMenu] = "";
        os.shellFolders[ShellFolder::CommonStartMenu] = "";
    }
    Desk desk(os, host);
    try {
        desk.start();
        desk.form4.Command1.onClick();
    } catch (const fake::ProgramEnded&) {
    }
    Run run;
    SlotTable paths = SlotTable::Parse(os.contents("C:\\Quarvel\\ipath.dat"));
    std::set<std::string> stored;
    for (int n = 1; n <= kSlotCount; ++n)
        if (!paths[n].empty()) {
            ++run.slots;
            // A Start-menu program's slot holds the desk's copy of its shortcut.
            std::string program = IsShortcutName(paths[n]) ? os.shortcutTarget(paths[n]).value_or("") : paths[n];
            stored.insert(os.upperCase(program));
        }
    for (const Shortcut& s : menu)
        if (stored.count(os.upperCase(s.target))) run.found.insert(os.upperCase(s.target));
    return run;
}

}  // namespace

int main() {
    std::ifstream in(QUARVEL_SHIPPED_LIBRARY, std::ios::binary);
    std::string library((std::istreambuf_iterator<char>(in)), {});
    if (library.empty()) {
        std::fprintf(stderr, "startmenu_figure: cannot read %s\n", QUARVEL_SHIPPED_LIBRARY);
        return 1;
    }
    std::vector<Shortcut> menu = TypicalStartMenu();
    // The machine's programs: the distinct program files its shortcuts lead
    // to, less the uninstallers and setup programs among them.
    fake::FakePlatform os;
    std::set<std::string> programs, leftOut;
    size_t consoles = 0;
    for (const Shortcut& s : menu) {
        if (!IsShortcutProgramName(s.target)) continue;
        if (!IsProgramName(s.target)) ++consoles;
        bool out = LeftOutOfSearch(os, s.name) || LeftOutOfSearch(os, FileNamePart(s.name)) ||
                   LeftOutOfSearch(os, FileNamePart(s.target));
        (out ? leftOut : programs).insert(os.upperCase(s.target));
    }

    Run alone = FirstRun(library, menu, false), now = FirstRun(library, menu, true);
    auto share = [&](const Run& r) { return r.found.size() * 100 / programs.size(); };
    std::printf("A typical Start menu: %zu shortcuts, to %zu programs (%zu of them management consoles) and %zu\n"
                "uninstallers; the rest lead to documents, web addresses, or a program a second time.\n",
                menu.size(), programs.size(), consoles, leftOut.size());
    std::printf("The library alone:          %2zu of the %zu programs (%zu %%), %d slots filled.\n", alone.found.size(),
                programs.size(), share(alone), alone.slots);
    std::printf("With the Start menus:       %2zu of the %zu programs (%zu %%), %d slots filled.\n", now.found.size(),
                programs.size(), share(now), now.slots);
    for (const std::string& p : programs)
        if (!now.found.count(p)) std::printf("  not found: %s\n", p.c_str());
    for (const std::string& p : leftOut)
        if (now.found.count(p)) std::printf("  an uninstaller in a slot: %s\n", p.c_str());
    return 0;
}
