// The quick launchers: the six accessories, the "Open Program:" box with its
// "Browse", the help file and the maker's pages.

#include "DeskFixture.h"
#include "launch/Accessories.h"
#include "launch/OpenProgram.h"

namespace quarvel {
namespace {

class Launchers : public DeskFixture {
protected:
    // Types into the desk's box as the keyboard would: each key through
    // KeyPress, which may change it, and Enter never into the text.
    void type(const std::string& keys) {
        ui::TextBox& box = form1().Text1;
        for (char k : keys) {
            char key = k;
            box.onKeyPress(key);
            if (key != '\r') box.userTyped(box.text() + key);
        }
    }
};

// The desk on D:, so that the accessories' fixed paths on its drive are not
// the places of the Windows on C:.
class AccessoriesOnD : public Launchers {
protected:
    void SetUp() override {
        Launchers::SetUp();
        os.addDrive('D');
        os.setProgramDirectory("D:\\Quarvel");
        os.put("D:\\Quarvel\\ecore.dat", kVoiceCore);
    }
};

TEST_F(AccessoriesOnD, EachStartsFromTheFirstPlaceItIsInOrSaysAtOnceThatWindowsHasItNot) {
    struct Case {
        ui::CommandButton Form1::*button;
        const char* menu;
        const char* clip;
        double startsAfter;
        const char* fixed;  // on the desk's drive
        std::vector<std::string> later;  // where Windows since XP keeps it, in turn
        const char* laterCommand;  // when it is not the later place quoted
        const char* missing;
    };
    const Case cases[] = {
        {&Form1::Command3, "mnuNotePad", "s_f07.wav", 2.5, "D:\\WINDOWS\\NOTEPAD.EXE",
         {"C:\\WINDOWS\\notepad.exe"}, nullptr, "Note Pad is not part of this version of Windows."},
        {&Form1::Command4, "mnuWordPad", "s_f08.wav", 3.5, "D:\\Program Files\\Accessories\\WORDPAD.EXE",
         {"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe"}, nullptr,
         "Word Pad is not part of this version of Windows."},
        {&Form1::Command5, "mnuPaint", "s_f09.wav", 3.5, "D:\\Program Files\\Accessories\\MSPAINT.EXE",
         {"C:\\WINDOWS\\system32\\mspaint.exe", "C:\\Users\\Ann\\AppData\\Local\\Microsoft\\WindowsApps\\mspaint.exe"},
         nullptr, "MS Paint is not part of this version of Windows."},
        {&Form1::Command6, "mnuCalculator", "s_f10.wav", 3.5, "D:\\WINDOWS\\CALC.EXE",
         {"C:\\WINDOWS\\system32\\calc.exe"}, nullptr, "Calculator is not part of this version of Windows."},
        {&Form1::Command7, "mnuDefrag", "s_f11.wav", 3.5, "D:\\WINDOWS\\DEFRAG.EXE",
         {"C:\\WINDOWS\\system32\\dfrgui.exe"}, nullptr, "Defragmenter is not part of this version of Windows."},
        {&Form1::Command8, "mnuScandisk", "s_f12.wav", 3.5, "D:\\WINDOWS\\SCANDSKW.EXE",
         {"C:\\WINDOWS\\system32\\chkdsk.exe"},
         "\"C:\\WINDOWS\\system32\\cmd.exe\" /k \"\"C:\\WINDOWS\\system32\\chkdsk.exe\" D:\"",
         "Scandisk is not part of this version of Windows."},
    };
    start();
    for (const auto& c : cases) {
        // Which of its places hold the accessory, and what a click starts.
        struct Layout {
            std::string what;
            std::vector<std::string> files;
            std::string started;  // empty: the message
            bool ownConsole = false;
        };
        std::vector<Layout> layouts{{"the fixed path", {c.fixed}, '"' + std::string(c.fixed) + '"'}};
        for (size_t i = 0; i < c.later.size(); ++i) {
            std::string command = c.laterCommand ? c.laterCommand : '"' + c.later[i] + '"';
            layouts.push_back({"later place " + std::to_string(i + 1), {c.later[i]}, command, c.laterCommand != nullptr});
        }
        std::vector<std::string> all = c.later;
        all.insert(all.begin(), c.fixed);
        layouts.push_back({"every place", all, '"' + std::string(c.fixed) + '"'});
        layouts.push_back({"no place", {}, ""});
        // The first of the later places that holds it is the one started.
        if (c.later.size() > 1)
            layouts.push_back({"both later places", c.later, c.laterCommand ? c.laterCommand : '"' + c.later[0] + '"'});

        for (const Layout& layout : layouts) {
            for (const std::string& f : all) os.deleteFile(f);
            for (const std::string& f : layout.files) os.put(f, "MZ");
            for (bool fromMenu : {false, true}) {
                SCOPED_TRACE(std::string(c.menu) + ", " + layout.what + (fromMenu ? ", from the menu" : ""));
                os.sounds.clear();
                os.started.clear();
                os.messages.clear();
                double t = os.clock();
                if (fromMenu) form1().findMenu(c.menu)->onClick();
                else press(form1().*c.button);
                if (layout.started.empty()) {
                    EXPECT_TRUE(os.started.empty());
                    ASSERT_EQ(os.messages.size(), 1u);
                    EXPECT_EQ(os.messages[0].text, c.missing);
                    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
                    EXPECT_EQ(os.messages[0].owner, "Form1");
                    EXPECT_EQ(os.messages[0].at, t) << "the message waited for a blink or a pause";
                    EXPECT_EQ(os.clock(), t);
                    EXPECT_TRUE(os.sounds.empty());
                    continue;
                }
                EXPECT_TRUE(os.messages.empty());
                ASSERT_EQ(os.started.size(), 1u);
                EXPECT_EQ(os.started[0].commandLine, layout.started);
                EXPECT_EQ(os.started[0].show, ShowCommand::Maximized);
                EXPECT_EQ(os.started[0].ownConsole, layout.ownConsole);
                EXPECT_EQ(os.started[0].currentDirectory, "D:\\Quarvel");
                EXPECT_NEAR(os.started[0].at - t, c.startsAfter, 1e-9);
                EXPECT_EQ(os.clipNames(), std::vector<std::string>{c.clip});
                EXPECT_EQ(form1().icon(), ui::Picture::iconFile("D:\\Quarvel\\icone.ico"));
            }
        }
    }
}

TEST(FindAccessory, LooksInNoFolderTheSystemDoesNotNameAndChecksWindowsDriveForADeskOnAShare) {
    fake::FakePlatform os;
    const Accessory& wordPad = kAccessories[1];
    const Accessory& scandisk = kAccessories[5];
    // Without a Program Files folder the name would be rooted on the current drive.
    os.put("C:\\Windows NT\\Accessories\\wordpad.exe", "MZ");
    os.shellFolders[ShellFolder::ProgramFiles] = "";
    EXPECT_EQ(FindAccessory(os, os, wordPad), std::nullopt);

    os.put("C:\\WINDOWS\\system32\\chkdsk.exe", "MZ");
    os.setProgramDirectory("\\\\server\\tools\\Quarvel");
    std::optional<AccessoryStart> found = FindAccessory(os, os, scandisk);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->commandLine,
              "\"C:\\WINDOWS\\system32\\cmd.exe\" /k \"\"C:\\WINDOWS\\system32\\chkdsk.exe\" C:\"");
    EXPECT_EQ(found->program, "C:\\WINDOWS\\system32\\cmd.exe");
}

TEST_F(AccessoriesOnD, AFailedStartIsSaid) {
    os.put("D:\\WINDOWS\\CALC.EXE", "MZ");
    os.put("C:\\WINDOWS\\system32\\chkdsk.exe", "MZ");
    os.setStartError(2);
    start();
    press(form1().Command6);
    press(form1().Command8);
    EXPECT_EQ(said(), (std::vector<std::string>{"Cannot start D:\\WINDOWS\\CALC.EXE\r\nerror 2",
                                                "Cannot start C:\\WINDOWS\\system32\\cmd.exe\r\nerror 2"}));
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
}

TEST_F(Launchers, TheBoxRaisesWhatIsTypedAndStartsItOnEnter) {
    start();
    type("notepad c:\\t\xe9.txt");
    EXPECT_EQ(form1().Text1.text(), "NOTEPAD C:\\T\xc9.TXT");
    form1().Text1.userTyped(form1().Text1.text() + " pasted");  // pasted text keeps its case
    type("\r");
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(os.started[0].commandLine, "NOTEPAD C:\\T\xc9.TXT pasted");
    EXPECT_EQ(os.started[0].show, ShowCommand::Normal);
    EXPECT_EQ(form1().Text1.text(), "");

    type("\r");  // an empty box starts nothing
    EXPECT_EQ(os.started.size(), 1u);
    EXPECT_TRUE(os.messages.empty());

    os.setStartError(2);
    type("nosuch");
    type("\r");
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, "Cannot start NOSUCH\r\nerror 2");
    EXPECT_EQ(form1().Text1.text(), "NOSUCH");
}

TEST_F(Launchers, TheBoxNeverRaisesHalfOfATwoByteCharacter) {
    // Code page 932: a katakana letter whose trail byte is the byte of "a".
    os.leadBytes = {0x83};
    start();
    type("dir \x83\x61" "b");
    EXPECT_EQ(form1().Text1.text(), "DIR \x83\x61" "B");
}

TEST_F(Launchers, ATypedCommandStartsFromTheInstallDirectoryWhateverASlotStarted) {
    // A bare name is looked for in the current directory before the
    // system's: were it a slot program's folder, a notepad.exe lying there
    // would start instead of the system's.
    os.put("C:\\Tools\\Edit\\notepad.exe", "MZ");
    start();
    click(7);
    type("notepad\r");
    ASSERT_EQ(os.started.size(), 2u);
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\Tools\\Edit");
    EXPECT_EQ(os.started[1].commandLine, "NOTEPAD");
    EXPECT_EQ(os.started[1].currentDirectory, "C:\\Quarvel");
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
}

TEST_F(Launchers, BrowseShowsThePathThroughThePauseThenStartsItQuoted) {
    start();
    form1().Text1.setText("KEPT");
    os.fileChoices = {std::nullopt};
    press(form1().Command1);
    EXPECT_EQ(form1().Text1.text(), "KEPT");
    EXPECT_TRUE(os.sounds.empty());
    EXPECT_TRUE(os.started.empty());

    const std::string program = "C:\\Program Files\\Two Words\\two.exe";
    os.fileChoices = {program};
    double t = os.clock();
    std::string during;
    os.at(t + 1, [&] { during = form1().Text1.text(); });
    press(form1().Command1);
    EXPECT_EQ(os.fileDialogs.back().filterName, "Applications (*.exe)");
    EXPECT_EQ(during, program);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f06.wav"});
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(os.started[0].commandLine, '"' + program + '"');
    EXPECT_NEAR(os.started[0].at - t, 1.5, 1e-9);
    EXPECT_EQ(form1().Text1.text(), "");
}

TEST_F(Launchers, OpenDocumentWorksFromTheDocumentsFolder) {
    start();
    os.put("C:\\Quarvel\\quarvel.hlp", "help");
    os.put("C:\\Docs\\Read Me.txt", "text");
    struct Case {
        const char* filename;
        const char* file;
        const char* directory;
    };
    const Case cases[] = {
        {"quarvel.hlp", "quarvel.hlp", ""},
        {"  C:\\Docs\\Read Me.txt ", "C:\\Docs\\Read Me.txt", "C:\\Docs\\"},
        {"C:\\Docs\\gone.txt", "C:\\Docs\\gone.txt", "C:\\Docs\\gone.txt"},
    };
    for (const auto& c : cases) {
        os.shellOpens.clear();
        OpenDocument(os, os, form1(), c.filename);
        ASSERT_EQ(os.shellOpens.size(), 1u);
        EXPECT_EQ(os.shellOpens[0].owner, "Form1");
        EXPECT_EQ(os.shellOpens[0].file, c.file);
        EXPECT_EQ(os.shellOpens[0].directory, c.directory) << c.filename;
    }
    EXPECT_TRUE(os.messages.empty());
}

TEST_F(Launchers, HelpOpensTheInstalledHelpFileByItsFullName) {
    // Installed on D: and started with C: current: a bare "quarvel.hlp"
    // would be looked for in C:'s current directory, where anything may lie.
    os.addDrive('D');
    os.setProgramDirectory("D:\\Quarvel");
    for (const char* file : {"quarvel.exe", "ecore.dat", "settings.dat", "ipath.dat", "iprog.dat"})
        os.put(std::string("D:\\Quarvel\\") + file, os.contents(std::string("C:\\Quarvel\\") + file));
    os.put("D:\\Quarvel\\quarvel.hlp", "help");
    os.put("C:\\quarvel.hlp", "planted");
    start();
    ASSERT_EQ(os.currentDirectory(), "C:\\");
    press(form1().Command13);
    form1().mnuQuarvelHelp.onClick();
    ASSERT_EQ(os.shellOpens.size(), 2u);
    for (const auto& open : os.shellOpens) {
        EXPECT_EQ(open.file, "D:\\Quarvel\\quarvel.hlp");
        EXPECT_EQ(open.directory, "D:\\Quarvel\\");
    }
    EXPECT_TRUE(os.sounds.empty());
}

TEST_F(Launchers, WithoutWinHelpBothHelpCommandsShowTheHtmlHelpInTheSystemsViewer) {
    // Windows Vista and later have no viewer for quarvel.hlp; the same help
    // lies beside it as quarvel.chm. Installed on D: with C: current, as above.
    os.winHelpViewer = false;
    os.addDrive('D');
    os.setProgramDirectory("D:\\Quarvel");
    for (const char* file : {"quarvel.exe", "ecore.dat", "settings.dat", "ipath.dat", "iprog.dat"})
        os.put(std::string("D:\\Quarvel\\") + file, os.contents(std::string("C:\\Quarvel\\") + file));
    os.put("D:\\Quarvel\\quarvel.hlp", "help");
    os.put("D:\\Quarvel\\quarvel.chm", "html help");
    os.put("C:\\quarvel.chm", "planted");
    start();
    press(form1().Command13);
    form1().mnuQuarvelHelp.onClick();
    ASSERT_EQ(os.started.size(), 2u);
    for (const auto& viewer : os.started) {
        EXPECT_EQ(viewer.commandLine, "\"C:\\WINDOWS\\hh.exe\" \"D:\\Quarvel\\quarvel.chm\"");
        EXPECT_EQ(viewer.show, ShowCommand::Normal);
        EXPECT_EQ(viewer.currentDirectory, "D:\\Quarvel");
    }
    EXPECT_TRUE(os.shellOpens.empty());
    EXPECT_TRUE(os.sounds.empty());
    EXPECT_TRUE(os.messages.empty());
}

TEST_F(Launchers, AMissingHtmlHelpFileShowsNothingAndAViewerThatWillNotStartIsSaid) {
    os.winHelpViewer = false;
    os.put("C:\\Quarvel\\quarvel.hlp", "help");
    start();
    // The viewer would only say it cannot open the file: nothing starts.
    press(form1().Command13);
    EXPECT_TRUE(os.started.empty());
    EXPECT_TRUE(os.shellOpens.empty());
    EXPECT_TRUE(os.messages.empty());

    os.put("C:\\Quarvel\\quarvel.chm", "html help");
    os.setStartError(2);
    form1().mnuQuarvelHelp.onClick();
    EXPECT_EQ(said(), std::vector<std::string>{"Cannot start C:\\WINDOWS\\hh.exe\r\nerror 2"});
    EXPECT_EQ(os.messages.at(0).owner, "Form1");
}

TEST_F(Launchers, TheWebCommandsOpenTheMakersPages) {
    start();
    const std::string home = std::string("http://") + QUARVEL_MAKER_HOST;
    const std::pair<const char*, std::string> menus[] = {
        {"mnuintquarvelhlp", home + "/quarvel/"}, {"mnuinthelp", home + "/quarvel/"},
        {"mnuOstrevan", home},                   {"mnuMall", home + "/mall/"},
        {"mnuSearch", home},
    };
    for (const auto& [menu, address] : menus) {
        os.started.clear();
        form1().findMenu(menu)->onClick();
        ASSERT_EQ(os.started.size(), 1u) << menu;
        EXPECT_EQ(openedAddress(os.started[0]), address);
        EXPECT_EQ(os.started[0].show, ShowCommand::Normal);
    }
    os.started.clear();
    press(form1().Command14);
    EXPECT_EQ(openedAddress(os.started.at(0)), home + "/quarvel/");
}

}  // namespace
}  // namespace quarvel
