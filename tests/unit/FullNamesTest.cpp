// Names the ANSI code page cannot hold: the Start menu's shortcuts named in
// other scripts, the desk's copies of them, and the names their slots show.

#include "DeskFixture.h"

#include "search/Matcher.h"
#include "search/StartMenu.h"
#include "slots/ProgramFiles.h"

namespace quarvel {
namespace {

constexpr const char* kInstall = "C:\\Quarvel\\";
constexpr const char* kLinks = "C:\\Quarvel\\links";

TEST(FullNamesCodePage, AUtf8TextTakesAMarkForEachLetterCodePage1252HasNot) {
    fake::FakePlatform os;
    struct Case {
        const char* text;
        std::string ansi;
    };
    const Case cases[] = {
        {"Notepad", "Notepad"},
        {"Łąka", "??ka"},  // never "Laka", a best-fit look-alike
        {"Café Crème", "Caf\xE9 Cr\xE8me"},
        {"€ and Œuvre", "\x80 and \x8Cuvre"},  // 1252's own letters beyond Latin-1
        {"微信", "??"},
        {"1С Предприятие", "1? ???????????"},  // the Cyrillic Es is no Latin C
        {"\xF0\x9F\x98\x80 x", "?? x"},  // beyond the first plane: two UTF-16 units, two marks
        {"bad\xFF byte", "bad? byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(os.utf8ToAnsi(c.text), c.ansi) << c.text;
}

class FullNames : public DeskFixture {
protected:
    // A shortcut to `target` under its full name in a folder; the path that opens it.
    std::string shortcutNamed(const std::string& folder, const std::string& fullName, const std::string& target) {
        const std::string scratch = "C:\\scratch.lnk";
        os.putShortcut(scratch, target);
        std::string bytes = os.contents(scratch);
        os.deleteFile(scratch);
        return os.putFullNamed(folder, fullName, bytes);
    }
    // The Start menu's programs in slots, their shortcuts kept, as a search leaves them.
    SearchSlots searchStartMenu() {
        SearchSlots slots;
        slots.addOthers(StartMenuPrograms(os).programs);
        KeepStartMenuShortcuts(os, kInstall, slots);
        return slots;
    }
};

TEST_F(FullNames, AStartMenuNameBeyondTheCodePageIsMarkedInTheTableAndKeptInFullInTheCopy) {
    const std::string menu = os.shellFolder(ShellFolder::StartMenu);
    os.put("C:\\Apps\\weixin.exe", "MZ");
    os.put("C:\\Apps\\1cv8.exe", "MZ");
    std::string chat = shortcutNamed(menu, "微信.lnk", "C:\\Apps\\weixin.exe");
    std::string ledger = shortcutNamed(menu + "\\Ledger", "1С Предприятие.lnk", "C:\\Apps\\1cv8.exe");

    SearchSlots slots = searchStartMenu();
    struct Expected {
        int slot;
        const char* name;
        const char* fullName;
        std::string original;
    };
    // In the order of their names in the code page: "1?..." before "??".
    const Expected expected[] = {{1, "1? ???????????", "1С Предприятие.lnk", ledger},
                                 {2, "??", "微信.lnk", chat}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.fullName);
        EXPECT_EQ(slots.names[e.slot], e.name) << "what the code page holds of the name, no look-alike";
        const std::string& copy = slots.paths[e.slot];
        EXPECT_EQ(copy.rfind(std::string(kLinks) + "\\", 0), 0u) << copy;
        EXPECT_EQ(os.fullNameOf(copy), e.fullName) << "the copy is named in full";
        EXPECT_TRUE(os.isOrdinaryFile(copy)) << "and opened by its short path " << copy;
        EXPECT_EQ(os.contents(copy), os.contents(e.original));
    }

    // A second search finds the same shortcuts: their copies serve again.
    SearchSlots again = searchStartMenu();
    EXPECT_EQ(again.paths[1], slots.paths[1]);
    EXPECT_EQ(again.paths[2], slots.paths[2]);
    EXPECT_EQ(os.findByFullName(kLinks, "微信 (2).lnk").status, FileRead::Missing) << "no pile of copies";
}

TEST_F(FullNames, ACopyIsReusedOnlyWhenItIsTheSameShortcut) {
    os.put("C:\\Apps\\weixin.exe", "MZ");
    std::string chat = shortcutNamed("C:\\Menu", "微信.lnk", "C:\\Apps\\weixin.exe");
    std::string other = shortcutNamed("C:\\Other", "微信.lnk", "C:\\Apps\\other.exe");
    std::string plain = "C:\\Menu\\Editor.lnk";
    os.putShortcut(plain, kEdit);

    KeptShortcut first = KeepShortcut(os, kInstall, chat, "微信.lnk");
    KeptShortcut same = KeepShortcut(os, kInstall, chat, "微信.lnk");
    KeptShortcut another = KeepShortcut(os, kInstall, other, "微信.lnk");
    ASSERT_TRUE(first.copy && same.copy && another.copy);
    EXPECT_EQ(*same.copy, *first.copy);
    EXPECT_NE(*another.copy, *first.copy);
    EXPECT_EQ(os.fullNameOf(*another.copy), "微信 (2).lnk");
    EXPECT_EQ(os.contents(*another.copy), os.contents(other));

    // A name the code page holds, kept by the path it is read from.
    KeptShortcut editor = KeepShortcut(os, kInstall, plain);
    KeptShortcut editorAgain = KeepShortcut(os, kInstall, plain);
    ASSERT_TRUE(editor.copy && editorAgain.copy);
    EXPECT_EQ(*editor.copy, "C:\\Quarvel\\links\\Editor.lnk");
    EXPECT_EQ(*editorAgain.copy, *editor.copy);

    // One that is there and cannot be read is somebody's: passed by, not reused.
    os.failReads(*first.copy);
    KeptShortcut past = KeepShortcut(os, kInstall, chat, "微信.lnk");
    ASSERT_TRUE(past.copy);
    EXPECT_EQ(os.fullNameOf(*past.copy), "微信 (3).lnk");
}

TEST_F(FullNames, OnAVolumeWithoutShortNamesTheCopyGoesByWhatTheCodePageHolds) {
    os.noShortNames = true;
    os.put("C:\\Apps\\weixin.exe", "MZ");
    os.putShortcut("C:\\Menu\\Chat.lnk", "C:\\Apps\\weixin.exe");
    KeptShortcut first = KeepShortcut(os, kInstall, "C:\\Menu\\Chat.lnk", "微信.lnk");
    KeptShortcut again = KeepShortcut(os, kInstall, "C:\\Menu\\Chat.lnk", "微信.lnk");
    ASSERT_TRUE(first.copy && again.copy);
    EXPECT_EQ(*first.copy, "C:\\Quarvel\\links\\__.lnk");
    EXPECT_EQ(os.contents(*first.copy), os.contents("C:\\Menu\\Chat.lnk"));
    EXPECT_EQ(*again.copy, *first.copy);
}

TEST_F(FullNames, AShortcutDroppedByItsShortPathIsNamedAndKeptByItsFullName) {
    os.put("C:\\Apps\\weixin.exe", "MZ");
    std::string chat = shortcutNamed("C:\\Users\\Ann\\Desktop", "微信.lnk", "C:\\Apps\\weixin.exe");
    start();
    form1().slot(30).onFilesDropped({chat});
    EXPECT_EQ(line(kIprog, 30), "??");
    EXPECT_EQ(os.fullNameOf(line(kIpath, 30)), "微信.lnk");
    EXPECT_EQ(form1().slot(30).fullTooltip(), "微信");
}

TEST_F(FullNames, ASlotShowsItsShortcutsFullNameUntilTheUserRenamesIt) {
    std::string copy = shortcutNamed(kLinks, "微信.lnk", kEdit);
    os.put(kIpath, Table({{7, kEdit}, {20, copy}, {21, copy}, {22, copy}}));
    os.put(kIprog, Table({{7, "Editor"}, {20, "??"}, {21, "Chat"}, {22, "?? 2"}}));
    start();
    struct Case {
        int slot;
        const char* tooltip;
        const char* full;
    };
    const Case cases[] = {
        {20, "??", "微信"},   // the table's name is what the code page holds of the copy's
        {21, "Chat", ""},     // renamed by the user
        {22, "?? 2", ""},     // renamed too, though it lost letters
        {7, "Editor", ""},    // no shortcut
        {30, "Empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form1().slot(c.slot).tooltip(), c.tooltip) << c.slot;
        EXPECT_EQ(form1().slot(c.slot).fullTooltip(), c.full) << c.slot;
    }
}

}  // namespace
}  // namespace quarvel
