// A 32-bit desk on 64-bit Windows, where the system shows it SysWOW64 as
// System32 and WOW6432Node as HKLM\SOFTWARE: what it starts and reads is what
// the user's 64-bit Windows has.

#include "DeskFixture.h"
#include "about/frmAbout.h"
#include "launch/Accessories.h"
#include "platform/Shell.h"
#include "search/ShortcutFile.h"

namespace quarvel {
namespace {

// Checks how a 32-bit desk finds programs, shortcuts and registry values on 64-bit Windows, where
// file redirection turns its System32 into SysWOW64 and the alias Sysnative leads to the real
// folder. Tables of cases try the path, variable and shortcut functions on plain strings first.
// Then a fake platform holding chosen files tries the search for the interpreter and the
// accessories, and last a whole desk starts slots and the system information tool. Files are put
// into the fake under their real 64-bit names, while the expected results are spelled as the
// 32-bit desk must ask for them.
const char* kSystem = "C:\\WINDOWS\\system32";
const char* kWow64 = "C:\\WINDOWS\\SysWOW64";

TEST(Wow64, SystemPathsOfThe64BitSystemGoThroughSysnative) {
    struct Case {
        const char* path;
        bool wow64;
        const char* seen;
    };
    // The folder is matched without regard to case and only as a whole name on the Windows drive,
    // so system32x and D: stay as they are. What follows the folder keeps its spelling. Without
    // WOW64 there is no Sysnative, and the path must not change.
    const Case cases[] = {
        {"C:\\WINDOWS\\system32\\dfrgui.exe", true, "C:\\WINDOWS\\Sysnative\\dfrgui.exe"},
        {"c:\\windows\\System32\\Drivers\\x.sys", true, "C:\\WINDOWS\\Sysnative\\Drivers\\x.sys"},
        {"C:\\WINDOWS\\system32", true, "C:\\WINDOWS\\Sysnative"},
        {"C:\\WINDOWS\\system32\\dfrgui.exe", false, "C:\\WINDOWS\\system32\\dfrgui.exe"},
        {"C:\\WINDOWS\\system32x\\a.exe", true, "C:\\WINDOWS\\system32x\\a.exe"},
        {"C:\\WINDOWS\\SysWOW64\\calc.exe", true, "C:\\WINDOWS\\SysWOW64\\calc.exe"},
        {"D:\\WINDOWS\\system32\\a.exe", true, "D:\\WINDOWS\\system32\\a.exe"},
        {"C:\\Program Files\\App\\app.exe", true, "C:\\Program Files\\App\\app.exe"},
        {"", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NativeSystemPath(c.path, "C:\\WINDOWS", c.wow64), c.seen) << c.path;
}

TEST(Wow64, AShortcutsProgramFoldersAreThe64BitOnes) {
    struct Case {
        const char* stored;
        const char* ready;
    };
    // In a 32-bit process %ProgramFiles% expands to the x86 folder, and %ProgramW6432% names the
    // 64-bit one. The closing percent sign is part of the match: the (x86) variables and a name
    // left open stay as stored, while two variables side by side are both replaced.
    const Case cases[] = {
        {"%ProgramFiles%\\App\\app.exe", "%ProgramW6432%\\App\\app.exe"},
        {"%PROGRAMFILES%\\App\\app.exe", "%ProgramW6432%\\App\\app.exe"},
        {"%CommonProgramFiles%\\Shared\\tool.exe", "%CommonProgramW6432%\\Shared\\tool.exe"},
        {"%ProgramFiles(x86)%\\Old\\old.exe", "%ProgramFiles(x86)%\\Old\\old.exe"},
        {"%CommonProgramFiles(x86)%\\x.exe", "%CommonProgramFiles(x86)%\\x.exe"},
        {"%windir%\\System32\\cmd.exe", "%windir%\\System32\\cmd.exe"},
        {"%LOCALAPPDATA%\\Programs\\a.exe", "%LOCALAPPDATA%\\Programs\\a.exe"},
        {"C:\\Tools\\%ProgramFiles", "C:\\Tools\\%ProgramFiles"},
        {"%ProgramFiles%%CommonProgramFiles%", "%ProgramW6432%%CommonProgramW6432%"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithNativeVariables(c.stored), c.ready) << c.stored;
}

// A shortcut file as the shell link format lays it out: the header, the
// sections its flags name, then its extra blocks and the closing zero.
std::string LinkFile(uint32_t flags, const std::string& sections, const std::u16string& unicode,
                     const std::string& ansi = "") {
    // Writes a number low byte first in the given width: 0x314 in 4 bytes is 14 03 00 00.
    auto number = [](uint32_t n, int width) {
        std::string out;
        for (int i = 0; i < width; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
        return out;
    };
    // The header is 0x4C bytes and begins with its own size. The flags stand at offset 20, after
    // 16 bytes of filler where the format has its class identifier; the rest is zero.
    std::string header = number(0x4C, 4) + std::string(16, '\x01') + number(flags, 4);
    header.resize(0x4C, '\0');
    // The block's size counts the whole block: 4 for the size, 4 for the signature, 260 for the
    // ANSI field and 520 for the wide one make 788, or 0x314.
    std::string block = number(0x314, 4) + number(0xA0000001, 4);
    std::string ansiField = ansi;
    ansiField.resize(260, '\0');
    std::string wideField;
    // Each UTF-16 unit takes two bytes, so the 520 bytes hold 260 units, zeros at the end
    // included.
    for (char16_t c : unicode) wideField += number(c, 2);
    wideField.resize(520, '\0');
    return header + sections + block + ansiField + wideField + number(0, 4);
}

TEST(Wow64, AShortcutsStoredPathIsReadFromItsFile) {
    // The header flags for a stored variable path and for Unicode strings. With the second one
    // set, the counts before the name and the arguments are in characters, so a count of 2 is
    // followed by 4 bytes.
    const uint32_t kExp = 0x200, kUnicode = 0x80;
    // An item list of 3 bytes, a link info of 8, and a name and arguments.
    const std::string before = std::string("\x03\0abc", 5) + std::string("\x08\0\0\0xxxx", 8) +
                               std::string("\x02\0N\0a\0", 6) + std::string("\x01\0-\0", 4);
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> stored;
    };
    // The flags decide which sections are stepped over to reach the block, and whether it is
    // looked for at all. The wide field comes back as UTF-8, and the ANSI one serves when the wide
    // one is empty. The file cut at 0x4C + 100 bytes ends inside the ANSI field and must give
    // nothing, not half a path.
    const Case cases[] = {
        {"the block alone", LinkFile(kExp | kUnicode, "", u"%ProgramFiles%\\App\\app.exe"),
         "%ProgramFiles%\\App\\app.exe"},
        {"after every section", LinkFile(kExp | kUnicode | 0x1 | 0x2 | 0x4 | 0x20, before, u"%windir%\\x.exe"),
         "%windir%\\x.exe"},
        {"a name beyond ASCII, in UTF-8", LinkFile(kExp | kUnicode, "", u"%ProgramFiles%\\Łąka\\ł.exe"),
         "%ProgramFiles%\\\xC5\x81\xC4\x85ka\\\xC5\x82.exe"},
        {"the ANSI field alone", LinkFile(kExp, "", u"", "%ProgramFiles%\\Old\\old.exe"),
         "%ProgramFiles%\\Old\\old.exe"},
        {"without the flag", LinkFile(kUnicode, "", u"%ProgramFiles%\\App\\app.exe"), std::nullopt},
        {"cut short", LinkFile(kExp | kUnicode, "", u"%ProgramFiles%\\App\\app.exe").substr(0, 0x4C + 100),
         std::nullopt},
        {"no shortcut", "MZ this is a program", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredVariableTarget(c.bytes), c.stored) << c.what;
}

TEST(Wow64, TheInterpreterIsTheSystemsOwnKind) {
    struct Case {
        bool wow64;
        std::vector<std::string> files;
        const char* found;
    };
    // The 64-bit interpreter comes first under WOW64. When only SysWOW64 has one, the answer still
    // says system32, because that is the name under which a 32-bit program sees that folder.
    // Nothing found gives an empty string.
    const Case cases[] = {
        {true, {"C:\\WINDOWS\\system32\\cmd.exe", "C:\\WINDOWS\\SysWOW64\\cmd.exe"}, "C:\\WINDOWS\\Sysnative\\cmd.exe"},
        {true, {"C:\\WINDOWS\\SysWOW64\\cmd.exe"}, "C:\\WINDOWS\\system32\\cmd.exe"},
        {false, {"C:\\WINDOWS\\system32\\cmd.exe"}, "C:\\WINDOWS\\system32\\cmd.exe"},
        {false, {}, ""},
    };
    for (const Case& c : cases) {
        fake::FakePlatform os;
        os.wow64 = c.wow64;
        for (const std::string& f : c.files) os.put(f, "MZ");
        EXPECT_EQ(NativeSystemProgram(os, "cmd.exe"), c.found) << c.wow64 << ' ' << c.files.size();
    }
}

TEST(Wow64, AnAccessoryThe32BitFolderLacksStartsThroughSysnative) {
    struct Case {
        const char* what;
        int accessory;  // in kAccessories
        bool wow64;
        std::vector<std::string> files;
        // The whole command line, or nullopt where the accessory is not to be found.
        std::optional<std::string> command;
    };
    const std::string chkdsk64 = std::string(kSystem) + "\\chkdsk.exe";
    // Here the 32-bit folder comes first, unlike for the interpreter: a calculator in both starts
    // from system32, and Sysnative is used only for what that folder lacks. For chkdsk the
    // interpreter comes from the same folder as the tool. Its command has a second pair of quotes
    // around it because cmd strips the outer pair after /k and must still find the path quoted.
    const Case cases[] = {
        {"the defragmenter only 64-bit", 4, true, {std::string(kSystem) + "\\dfrgui.exe"},
         "\"C:\\WINDOWS\\Sysnative\\dfrgui.exe\""},
        {"the calculator in both", 3, true, {std::string(kSystem) + "\\calc.exe", std::string(kWow64) + "\\calc.exe"},
         "\"C:\\WINDOWS\\system32\\calc.exe\""},
        {"Paint only 64-bit", 2, true, {std::string(kSystem) + "\\mspaint.exe"},
         "\"C:\\WINDOWS\\Sysnative\\mspaint.exe\""},
        {"chkdsk only 64-bit, in the interpreter beside it", 5, true,
         {chkdsk64, std::string(kSystem) + "\\cmd.exe", std::string(kWow64) + "\\cmd.exe"},
         "\"C:\\WINDOWS\\Sysnative\\cmd.exe\" /k \"\"C:\\WINDOWS\\Sysnative\\chkdsk.exe\" C:\""},
        {"a 32-bit Windows", 4, false, {std::string(kSystem) + "\\dfrgui.exe"},
         "\"C:\\WINDOWS\\system32\\dfrgui.exe\""},
        {"the defragmenter nowhere", 4, true, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakePlatform os;
        os.wow64 = c.wow64;
        for (const std::string& f : c.files) os.put(f, "MZ");
        // The one fake stands in for both of the first two parameters.
        std::optional<AccessoryStart> found = FindAccessory(os, os, kAccessories[c.accessory]);
        // Stops the case on a mismatch, so the expected command below is read only where there is
        // one.
        ASSERT_EQ(found.has_value(), c.command.has_value());
        if (found) {
            EXPECT_EQ(found->commandLine, *c.command);
        }
    }
}

class SlotUnderWow64 : public DeskFixture {};

TEST_F(SlotUnderWow64, ASlotOfThe64BitSystemFolderShowsAndStartsItThroughSysnative) {
    const std::string only64 = std::string(kSystem) + "\\charmap.exe", both = std::string(kSystem) + "\\write.exe";
    // The system kind, the files and the slot table are all in place before start(), which fills
    // the slots from them.
    os.wow64 = true;
    os.put(only64, "MZ");
    os.put(both, "MZ64");
    os.put(std::string(kWow64) + "\\write.exe", "MZ32");
    os.put(kIpath, Table({{7, only64}, {12, both}}));
    start();
    EXPECT_EQ(form1().slot(7).picture().kind, ui::Picture::Kind::ShellIcon);
    // A picture of the right kind could still have been made from an empty path, which would show
    // no icon.
    EXPECT_NE(form1().slot(7).picture(), ui::Picture::shellIcon({})) << "the slot shows no icon";
    click(7);
    click(12);
    // Stops here if a start failed, as the lines below index both entries, and prints the first
    // message box to tell why.
    ASSERT_EQ(os.started.size(), 2u) << (os.messages.empty() ? "" : os.messages[0].text);
    EXPECT_EQ(os.started[0].commandLine, "\"C:\\WINDOWS\\Sysnative\\charmap.exe\"");
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\WINDOWS\\Sysnative");
    // One the 32-bit folder has too starts as the slot names it.
    EXPECT_EQ(os.started[1].commandLine, "\"C:\\WINDOWS\\system32\\write.exe\"");
    // Sysnative is used only at the moment of showing or starting. Written into the table, it
    // would name a folder that 64-bit programs cannot see.
    EXPECT_EQ(os.contents(kIpath), Table({{7, only64}, {12, both}})) << "the slot table changed";
}

class SystemInfoUnderWow64 : public DeskFixture {
protected:
    // Type 1 is REG_SZ, whose data carries its closing zero.
    static RegistryValue Text(const std::string& s) { return {1, s + '\0'}; }
    static std::tuple<RegistryRoot, std::string, std::string> Path() {
        return {RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH"};
    }
};

TEST_F(SystemInfoUnderWow64, TheSystemsKeysAreReadFromThe64BitView) {
    os.put("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe", "MZ");
    os.put(std::string(kSystem) + "\\msinfo32.exe", "MZ");
    struct Case {
        const char* what;
        bool wow64;
        std::optional<std::string> native, own;  // the PATH value in each view
        const char* started;
    };
    // Under WOW64 the 64-bit view is asked first, then the desk's own, then the system folder's
    // tool. A path in System32 is turned to Sysnative as for slots. On a 32-bit Windows only the
    // desk's own view counts, even with a value in the other.
    const Case cases[] = {
        {"only the 64-bit view has it", true, "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe",
         std::nullopt, "\"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe\""},
        {"the 64-bit view names System32", true, "C:\\WINDOWS\\System32\\msinfo32.exe", "C:\\Old\\msinfo32.exe",
         "\"C:\\WINDOWS\\Sysnative\\msinfo32.exe\""},
        {"only WOW6432Node has it", true, std::nullopt, "C:\\Old\\msinfo32.exe", "\"C:\\Old\\msinfo32.exe\""},
        {"neither: the 64-bit system folder's tool", true, std::nullopt, std::nullopt,
         "\"C:\\WINDOWS\\Sysnative\\msinfo32.exe\""},
        {"a 32-bit Windows reads its one view", false, "C:\\Elsewhere\\msinfo32.exe", "C:\\Old\\msinfo32.exe",
         "\"C:\\Old\\msinfo32.exe\""},
    };
    // One desk and one about box serve all the cases, so the system kind and the registry must be
    // read at each press, not kept from the start.
    start();
    press(form1().Command10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os.wow64 = c.wow64;
        // Both views and the list of starts are emptied, or an earlier case's value would answer
        // for one that sets none.
        os.registryValues.clear();
        os.nativeRegistryValues.clear();
        if (c.native) os.nativeRegistryValues[Path()] = Text(*c.native);
        if (c.own) os.registryValues[Path()] = Text(*c.own);
        os.started.clear();
        press(desk->about.cmdSysInfo);
        ASSERT_EQ(os.started.size(), 1u);
        EXPECT_EQ(os.started[0].commandLine, c.started);
        EXPECT_TRUE(os.messages.empty());
    }
}

}  // namespace
}  // namespace quarvel
