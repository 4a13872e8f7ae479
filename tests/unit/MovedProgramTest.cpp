// A slot whose program has gone: the bounded look for where it went, and the
// click that finds it and, after Yes, starts it from there.

#include "DeskFixture.h"
#include "slots/MovedProgram.h"
#include "store/Library.h"

namespace quarvel {
namespace {

constexpr const char* kLibrary = "C:\\Quarvel\\softrcgn.txt";

Library WithTails(std::initializer_list<const char*> tails) {
    Library library;
    int n = 1;
    for (const char* t : tails) library[n++] = {t, "A program"};
    return library;
}

TEST(MovedProgram, WhereTheLookFindsItAsATable) {
    struct Case {
        const char* what;
        const char* old;
        std::vector<std::string> present;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a version folder that changed", "C:\\Program Files\\Zyloph\\3.29\\zyloph.exe",
         {"C:\\Program Files\\Zyloph\\3.30\\zyloph.exe"}, {"C:\\Program Files\\Zyloph\\3.30\\zyloph.exe"}},
        {"any case", "C:\\Apps\\Tool\\1.0\\tool.exe", {"C:\\Apps\\Tool\\1.1\\TOOL.EXE"}, {"C:\\Apps\\Tool\\1.1\\TOOL.EXE"}},
        {"three levels below the folder above", "C:\\Apps\\Tool\\1.0\\tool.exe", {"C:\\Apps\\Tool\\2.0\\bin\\x86\\tool.exe"},
         {"C:\\Apps\\Tool\\2.0\\bin\\x86\\tool.exe"}},
        {"but not four", "C:\\Apps\\Tool\\1.0\\tool.exe", {"C:\\Apps\\Tool\\2.0\\bin\\x86\\deep\\tool.exe"}, {}},
        {"the folder above itself", "C:\\Apps\\Tool\\1.0\\tool.exe", {"C:\\Apps\\Tool\\tool.exe"}, {"C:\\Apps\\Tool\\tool.exe"}},
        {"two places, nearer first", "C:\\Apps\\Tool\\1.0\\tool.exe",
         {"C:\\Apps\\Tool\\2.0\\bin\\tool.exe", "C:\\Apps\\Tool\\1.1\\tool.exe"},
         {"C:\\Apps\\Tool\\1.1\\tool.exe", "C:\\Apps\\Tool\\2.0\\bin\\tool.exe"}},
        {"another name is no match", "C:\\Apps\\Tool\\1.0\\tool.exe", {"C:\\Apps\\Tool\\1.1\\tool2.exe"}, {}},
        {"a record's tail under the other program folder", "C:\\Program Files\\Zyloph Pro\\zyloph.exe",
         {"C:\\Program Files (x86)\\Zyloph Pro\\zyloph.exe"}, {"C:\\Program Files (x86)\\Zyloph Pro\\zyloph.exe"}},
        {"or under the user's own programs", "C:\\Program Files\\Zyloph Pro\\zyloph.exe",
         {"C:\\Users\\Ann\\AppData\\Local\\Programs\\Zyloph Pro\\zyloph.exe"},
         {"C:\\Users\\Ann\\AppData\\Local\\Programs\\Zyloph Pro\\zyloph.exe"}},
        {"a path the tail does not end", "C:\\Program Files\\Zyloph Pro\\zyloph.exe",
         {"C:\\Program Files (x86)\\Other\\zyloph.exe"}, {}},
        {"the program folders of the same drive only", "C:\\Program Files\\Zyloph Pro\\zyloph.exe",
         {"D:\\Program Files\\Zyloph Pro\\zyloph.exe"}, {}},
        {"the tail is looked for only when the folder above has nothing", "C:\\Program Files\\Zyloph Pro\\zyloph.exe",
         {"C:\\Program Files\\Zyloph Pro 4\\zyloph.exe", "C:\\Program Files (x86)\\Zyloph Pro\\zyloph.exe"},
         {"C:\\Program Files\\Zyloph Pro 4\\zyloph.exe"}},
        {"a program at a drive's root has no folder above", "C:\\zyloph.exe", {"C:\\Zyloph\\zyloph.exe"}, {}},
    };
    const Library library = WithTails({"\\ZYLOPH PRO\\ZYLOPH.EXE"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakePlatform os;
        os.addDrive('D');
        for (const std::string& p : c.present) os.put(p, "MZ");
        EXPECT_EQ(MovedProgramCandidates(os, c.old, &library, kMovedProgramLookSeconds), c.expected);
    }
}

TEST(MovedProgram, HiddenFilesAndFoldersThroughLinksAreNotFound) {
    fake::FakePlatform os;
    os.put("C:\\Apps\\Tool\\1.1\\tool.exe", "MZ");
    os.setHidden("C:\\Apps\\Tool\\1.1\\tool.exe");
    os.makeFolderLink("C:\\Apps\\Tool\\Current");
    os.put("C:\\Apps\\Tool\\Current\\tool.exe", "MZ");
    EXPECT_EQ(MovedProgramCandidates(os, "C:\\Apps\\Tool\\1.0\\tool.exe", nullptr, 2), std::vector<std::string>{});
}

TEST(MovedProgram, TheLookIsBoundedAndHandlesMessagesMeanwhile) {
    fake::FakePlatform os;
    // Forty folders at a quarter of a second each, the program in the last.
    for (int i = 10; i < 50; ++i) os.makeDir("C:\\Apps\\Tool\\v" + std::to_string(i));
    os.put("C:\\Apps\\Tool\\v49\\tool.exe", "MZ");
    os.folderLookSeconds = 0.25;
    double t0 = os.clock();
    bool clicked = false;
    os.at(t0 + 1, [&] { clicked = true; });
    EXPECT_EQ(MovedProgramCandidates(os, "C:\\Apps\\Tool\\1.0\\tool.exe", nullptr, kMovedProgramLookSeconds),
              std::vector<std::string>{});
    EXPECT_TRUE(clicked) << "a click during the look waited for its end";
    EXPECT_LE(os.clock() - t0, kMovedProgramLookSeconds + 1e-9);

    // The record's look gets only what the first left of the two seconds.
    fake::FakePlatform slow;
    for (int i = 1; i <= 4; ++i) slow.makeDir("C:\\Apps\\Tool\\v" + std::to_string(i));
    slow.folderLookSeconds = 0.25;
    Library library = WithTails({"\\TOOL\\1.0\\TOOL.EXE"});
    MovedProgramCandidates(slow, "C:\\Apps\\Tool\\1.0\\tool.exe", &library, kMovedProgramLookSeconds);
    ASSERT_EQ(slow.looks.size(), 2u);
    EXPECT_EQ(slow.looks[0].folders, std::vector<std::string>{"C:\\Apps\\Tool"});
    EXPECT_EQ(slow.looks[0].depth, 3);
    EXPECT_GT(slow.looks[1].at, slow.looks[0].at);
    EXPECT_DOUBLE_EQ(slow.looks[1].bound, kMovedProgramLookSeconds - (slow.looks[1].at - slow.looks[0].at));
    EXPECT_EQ(slow.looks[1].folders, (std::vector<std::string>{"C:\\Program Files", "C:\\Program Files (x86)",
                                                               "C:\\Users\\Ann\\AppData\\Local\\Programs"}));
}

class FoundAgain : public DeskFixture {
protected:
    static constexpr const char* kOld = "C:\\Program Files\\Zyloph\\3.29\\zyloph.exe";
    static constexpr const char* kNew = "C:\\Program Files\\Zyloph\\3.30\\zyloph.exe";
    void SetUp() override {
        DeskFixture::SetUp();
        os.put(kIpath, Table({{7, "C:\\Tools\\Edit\\edit.exe"}, {33, kOld}}));
        os.put(kIprog, Table({{7, "Editor"}, {33, "Zyloph"}}));
        os.put(kNew, "MZ");
    }
};

TEST_F(FoundAgain, YesStoresTheNewPathKeepsTheNameAndStartsIt) {
    start();
    os.answers = {true};
    click(33);
    // The crash sound and the error clip come first, then the question.
    EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", "er_f08.wav", "s_f06.wav"}));
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_TRUE(os.messages[0].question);
    EXPECT_EQ(os.messages[0].text, std::string("Zyloph was not found at ") + kOld + ". Use " + kNew + " instead?");
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
    EXPECT_EQ(os.contents(kIpath), Table({{7, "C:\\Tools\\Edit\\edit.exe"}, {33, kNew}}));
    EXPECT_EQ(os.contents(kIprog), Table({{7, "Editor"}, {33, "Zyloph"}}));
    EXPECT_EQ(form1().slot(33).picture(), ui::Picture::shellIcon(os.shellIcon(kNew)));
    EXPECT_EQ(form1().slot(33).tooltip(), "Zyloph");
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(os.started[0].commandLine, std::string("\"") + kNew + "\"");
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\Program Files\\Zyloph\\3.30");
    EXPECT_EQ(state().currentSlot(), 33);
}

TEST_F(FoundAgain, NoOrNothingOrTwoPlacesGiveTheOldMessageAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool asked;
    };
    const Case cases[] = {
        {"No", [] {}, true},
        {"nothing found", [&] { os.deleteFile(kNew); }, false},
        {"two places", [&] { os.put("C:\\Program Files\\Zyloph\\3.31\\zyloph.exe", "MZ"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange();
        std::string paths = os.contents(kIpath), settings = os.contents(kSettings);
        os.messages.clear();
        os.answers = {false};
        start();
        click(33);
        ASSERT_EQ(os.messages.size(), c.asked ? 2u : 1u);
        EXPECT_EQ(os.messages.back().text, "This Program no longer exists.");
        EXPECT_FALSE(os.messages.back().question);
        EXPECT_EQ(os.contents(kIpath), paths);
        EXPECT_TRUE(os.started.empty());
        EXPECT_EQ(os.contents(kSettings), settings);
        desk.reset();
        os.deleteFile("C:\\Program Files\\Zyloph\\3.31\\zyloph.exe");
        os.put(kNew, "MZ");
    }
}

TEST_F(FoundAgain, InEditModeTheFoundProgramIsEditedNotStarted) {
    start();
    press(form1().Command15);
    os.answers = {true};
    click(33);
    EXPECT_EQ(line(kIpath, 33), kNew);
    EXPECT_TRUE(desk->form3.loaded());
    EXPECT_EQ(desk->form3.Text2.text(), kNew);
    EXPECT_TRUE(os.started.empty());
}

TEST_F(FoundAgain, ARecordOfTheLibraryFindsAProgramMovedToTheOtherProgramFolder) {
    os.put(kLibrary, WithTails({"\\ZYLOPH\\3.29\\ZYLOPH.EXE", "\\ZYLOPH.EXE"}).Serialize());
    os.deleteFile(kNew);
    os.put("C:\\Program Files (x86)\\Zyloph\\3.29\\zyloph.exe", "MZ");
    start();
    os.answers = {true};
    click(33);
    EXPECT_EQ(line(kIpath, 33), "C:\\Program Files (x86)\\Zyloph\\3.29\\zyloph.exe");
    EXPECT_EQ(os.started.size(), 1u);
}

// A slot holding the desk's copy of a shortcut whose program has gone.
class ShortcutFoundAgain : public FoundAgain {
protected:
    static constexpr const char* kCopy = "C:\\Quarvel\\links\\Zyloph.lnk";
    void SetUp() override {
        FoundAgain::SetUp();
        os.putShortcut(kCopy, kOld);
        os.put(kIpath, Table({{7, "C:\\Tools\\Edit\\edit.exe"}, {33, kCopy}}));
    }
};

TEST_F(ShortcutFoundAgain, TheShellsResolveComesFirstThenTheLookByName) {
    const std::string question = std::string("? Zyloph was not found at ") + kOld + ". Use " + kNew + " instead?";
    const std::string gone = "This Program no longer exists.";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool yes;
        std::vector<std::string> said;
        std::string leadsTo;
    };
    const Case cases[] = {
        {"resolved, Yes", [&] { os.shortcutResolves[kCopy] = kNew; }, true, {question}, kNew},
        {"resolved, No", [&] { os.shortcutResolves[kCopy] = kNew; }, false, {question, gone}, kOld},
        {"resolved to no program: the look by name",
         [&] {
             os.put("C:\\Docs\\zyloph.txt", "text");
             os.shortcutResolves[kCopy] = "C:\\Docs\\zyloph.txt";
         },
         true, {question}, kNew},
        {"nothing resolved: the look by name, Yes", [] {}, true, {question}, kNew},
        {"nothing anywhere", [&] { os.deleteFile(kNew); }, true, {gone}, kOld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange();
        std::string paths = os.contents(kIpath);
        os.answers = {c.yes};
        start();
        click(33);
        EXPECT_EQ(os.clipNames().front(), "crash.wav");
        EXPECT_EQ(said(), c.said);
        ASSERT_EQ(os.resolves.size(), 1u);
        EXPECT_EQ(os.resolves[0].shortcut, kCopy);
        EXPECT_DOUBLE_EQ(os.resolves[0].bound, kMovedProgramLookSeconds);
        EXPECT_EQ(os.shortcutTarget(kCopy), c.leadsTo);
        EXPECT_EQ(os.contents(kIpath), paths) << "the slot keeps its copy";
        if (c.leadsTo == kNew) {
            ASSERT_EQ(os.started.size(), 1u);
            EXPECT_TRUE(os.started[0].throughShell);
            EXPECT_EQ(os.started[0].commandLine, kCopy);
            EXPECT_EQ(os.clipNames().back(), "s_f06.wav");
            EXPECT_EQ(state().currentSlot(), 33);
        } else {
            EXPECT_TRUE(os.started.empty());
        }
        desk.reset();
        os.resolves.clear();
        os.shortcutResolves.clear();
        os.sounds.clear();
        os.messages.clear();
        os.started.clear();
        os.put(kNew, "MZ");
    }
}

TEST_F(ShortcutFoundAgain, ACopyThatHasGoneIsNotResolvedAndOneThatCannotBeSavedStartsNothing) {
    os.deleteFile(kCopy);
    start();
    click(33);
    EXPECT_EQ(said(), std::vector<std::string>{"This Program no longer exists."});
    EXPECT_TRUE(os.resolves.empty());

    os.messages.clear();
    os.putShortcut(kCopy, kOld);
    os.failWrites(kCopy);
    os.answers = {true};
    click(33);
    ASSERT_EQ(os.messages.size(), 2u);
    EXPECT_TRUE(os.messages[0].question);
    EXPECT_EQ(os.messages[1].text, std::string(kCopy) + " cannot be written; the slot was not changed.");
    EXPECT_EQ(os.shortcutTarget(kCopy), kOld);
    EXPECT_TRUE(os.started.empty());
}

}  // namespace
}  // namespace quarvel
