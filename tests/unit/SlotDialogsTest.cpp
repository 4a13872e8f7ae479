// "Add an Icon" and "Edit an Icon", step by step, with the slot tables checked
// byte for byte.

#include "DeskFixture.h"

namespace quarvel {
namespace {

class AddAnIcon : public DeskFixture {
protected:
    Form2& dialog() { return desk->form2; }
};

TEST_F(AddAnIcon, BrowseStoresThePathAndCloseNamesTheSlot) {
    start();
    std::string names = os.contents(kIprog);
    click(20);
    os.fileChoices = {"C:\\Tools\\Edit\\edit.exe"};
    press(dialog().Command1);
    ASSERT_EQ(os.fileDialogs.size(), 1u);
    EXPECT_EQ(os.fileDialogs[0].filterName, "Applications (*.exe)");
    EXPECT_EQ(os.fileDialogs[0].pattern, "*.exe");
    // The icon shows at once and the path is stored; the name waits for Close.
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::shellIcon(os.shellIcon("C:\\Tools\\Edit\\edit.exe")));
    EXPECT_EQ(dialog().Text2.text(), "C:\\Tools\\Edit\\edit.exe");
    EXPECT_EQ(line(kIpath, 20), "C:\\Tools\\Edit\\edit.exe");
    EXPECT_EQ(line(kIpath, 12), "C:\\Program Files\\Two Words\\two.exe");
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(form1().slot(20).tooltip(), "Empty");

    dialog().Text3.userTyped("My own name");
    os.sounds.clear();
    press(dialog().Command2);
    EXPECT_EQ(line(kIprog, 20), "edit.exe");  // derived from the file, whatever was typed
    EXPECT_EQ(form1().slot(20).tooltip(), "edit.exe");
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_01.wav"});
    EXPECT_FALSE(dialog().loaded());
    std::string expected = Table({{7, "Editor"}, {12, "two.exe"}, {20, "edit.exe"}, {40, "Gone"}});
    EXPECT_EQ(os.contents(kIprog), expected);
}

TEST_F(AddAnIcon, CloseNamesOnlyWhatItsBrowseChoseAndKeepsTheNameOfAProgramFromElsewhere) {
    constexpr const char* kShortcut = "C:\\Users\\Ann\\Desktop\\My Editor.lnk";
    // The desk's own copy of the shortcut, which the slot holds.
    constexpr const char* kCopy = "C:\\Quarvel\\links\\My Editor.lnk";
    auto browse = [&](const char* file) {
        os.fileChoices = {file};
        press(dialog().Command1);
    };
    auto dropShortcut = [&] { form1().slot(20).onFilesDropped({kShortcut}); };
    struct Case {
        const char* what;
        std::function<void()> whileOpen;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"a shortcut dropped onto its slot", dropShortcut, kCopy, "My Editor"},
        {"Browse, then a shortcut dropped (Yes to replace)",
         [&] {
             browse(kTwo);
             os.answers = {true};
             dropShortcut();
         },
         kCopy, "My Editor"},
        {"a shortcut dropped, then Browse", [&] { dropShortcut(); browse(kTwo); }, kTwo, "two.exe"},
        {"a slot moved onto it in edit mode",
         [&] {
             press(form1().Command15);
             form1().slot(7).onDragDrop(&form1().slot(20));
         },
         kEdit, "Editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        os.deleteFile(kCopy);
        os.putShortcut(kShortcut, kEdit);
        start();
        click(20);
        c.whileOpen();
        press(dialog().Command2);
        EXPECT_EQ(line(kIpath, 20), c.path);
        EXPECT_EQ(line(kIprog, 20), c.name);
        EXPECT_EQ(form1().slot(20).tooltip(), c.name);
        EXPECT_FALSE(dialog().loaded());
        desk.reset();
    }
}

TEST_F(AddAnIcon, CancellingChangesNothing) {
    start();
    click(20);
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    os.fileChoices = {std::nullopt};
    press(dialog().Command1);
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::resource("DESK"));
    EXPECT_EQ(dialog().Text2.text(), "");
    EXPECT_EQ(os.currentDirectory(), "C:\\Quarvel");
}

TEST_F(AddAnIcon, AFileChosenByANameTheCodePageCannotHoldIsRefusedByName) {
    // What the dialog hands on of "D:\Łąka\tool.exe" on a volume without short names.
    const std::string lost = "D:\\??ka\\tool.exe";
    const std::string told = lost + " cannot be used: its name has letters that this system's code page cannot "
                                    "hold, and no short name to go by.";
    // The refusal is the latest of `count` messages, shown over the window `owner`.
    auto refusedOver = [&](size_t count, const char* owner) {
        ASSERT_EQ(os.messages.size(), count);
        EXPECT_EQ(os.messages[count - 1].text, told);
        EXPECT_EQ(os.messages[count - 1].owner, owner);
    };
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    click(20);
    os.fileChoices = {lost};
    press(dialog().Command1);
    ASSERT_NO_FATAL_FAILURE(refusedOver(1, "Form2"));
    EXPECT_EQ(dialog().Text2.text(), "");
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::resource("DESK"));
    dialog().unload();

    // "Browse" beside "Open Program:" starts nothing.
    os.fileChoices = {lost};
    press(form1().Command1);
    ASSERT_NO_FATAL_FAILURE(refusedOver(2, "Form1"));
    EXPECT_EQ(form1().Text1.text(), "");
    EXPECT_TRUE(os.started.empty());
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
}

TEST_F(AddAnIcon, CloseWithoutBrowseStoresAnEmptyNameSilently) {
    start();
    click(20);
    os.sounds.clear();
    press(dialog().Command2);
    EXPECT_TRUE(os.sounds.empty());
    EXPECT_EQ(form1().slot(20).tooltip(), "");  // "Empty" again after the next start
    EXPECT_EQ(line(kIprog, 20), "");
}

TEST_F(AddAnIcon, ActsOnTheSlotClickedLastWhateverItsFirstBoxShows) {
    start();
    click(20);
    desk->form2.Text1.userTyped("5");
    click(21);
    os.fileChoices = {"C:\\Tools\\Edit\\edit.exe"};
    press(dialog().Command1);
    EXPECT_EQ(line(kIpath, 21), "C:\\Tools\\Edit\\edit.exe");
    EXPECT_EQ(line(kIpath, 20), "");
    EXPECT_EQ(line(kIpath, 5), "");
}

TEST_F(AddAnIcon, AShortTableGrowsToEightyTwoLinesKeepingItsSlots) {
    os.put(kIpath, "C:\\Tools\\Edit\\edit.exe\r\n\r\nC:\\A\\a.exe\r\n");
    start();
    click(20);
    os.fileChoices = {"C:\\Program Files\\Two Words\\two.exe"};
    press(dialog().Command1);
    EXPECT_EQ(os.contents(kIpath), Table({{1, "C:\\Tools\\Edit\\edit.exe"}, {3, "C:\\A\\a.exe"},
                                          {20, "C:\\Program Files\\Two Words\\two.exe"}}));
}

TEST_F(AddAnIcon, ATableThatFailsToReadIsNeverOverwritten) {
    start();
    click(20);
    std::string paths = os.contents(kIpath);
    os.failReads(kIpath);
    os.fileChoices = {"C:\\Tools\\Edit\\edit.exe"};
    press(dialog().Command1);
    EXPECT_EQ(os.contents(kIpath), paths);
    // Nothing is shown that is not kept.
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::resource("DESK"));
}

class EditAnIcon : public DeskFixture {
protected:
    void open(int slot) {
        press(form1().Command15);
        click(slot);
        os.sounds.clear();
    }
    Form3& dialog() { return desk->form3; }
};

TEST_F(EditAnIcon, CloseKeepsATypedNameAndDerivesOneForAnEmptyBox) {
    start();
    open(7);
    dialog().Text3.userTyped("Text Editor, v2");
    press(dialog().Command3);
    EXPECT_EQ(line(kIprog, 7), "Text Editor, v2");
    EXPECT_EQ(form1().slot(7).tooltip(), "Text Editor, v2");
    EXPECT_FALSE(dialog().loaded());
    EXPECT_TRUE(os.sounds.empty());

    open(12);
    dialog().Text3.userTyped("");
    press(dialog().Command3);
    EXPECT_EQ(line(kIprog, 12), "two.exe");
    EXPECT_EQ(form1().slot(12).tooltip(), "two.exe");
    EXPECT_EQ(state().EditMode, 0);
    EXPECT_EQ(form1().Label2.caption(), "NORM");
}

TEST_F(EditAnIcon, BrowseReplacesTheProgramAndKeepsTheNameUntilClose) {
    start();
    open(7);
    press(form1().Command15);  // edit mode on again while the dialog is open
    os.fileChoices = {"C:\\Program Files\\Two Words\\two.exe"};
    press(dialog().Command1);
    EXPECT_EQ(line(kIpath, 7), "C:\\Program Files\\Two Words\\two.exe");
    EXPECT_EQ(line(kIprog, 7), "Editor");
    EXPECT_EQ(form1().slot(7).picture().shell, os.shellIcon("C:\\Program Files\\Two Words\\two.exe"));
    EXPECT_EQ(state().EditMode, 0);
    EXPECT_EQ(form1().Label2.caption(), "NORM");
    EXPECT_TRUE(os.sounds.empty());
}

TEST_F(EditAnIcon, DeleteEmptiesTheSlotAndCloseAfterItStoresNoName) {
    start();
    open(7);
    press(dialog().Command2);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_f05.wav"});
    EXPECT_EQ(os.contents(kIpath), Table({{12, "C:\\Program Files\\Two Words\\two.exe"}, {40, "C:\\Apps\\gone.exe"}}));
    EXPECT_EQ(os.contents(kIprog), Table({{12, "two.exe"}, {40, "Gone"}}));
    EXPECT_EQ(form1().slot(7).picture(), ui::Picture::iconFile("C:\\Quarvel\\icone.ico"));
    EXPECT_EQ(form1().slot(7).tooltip(), "Empty");
    EXPECT_EQ(dialog().Text2.text(), "");
    EXPECT_EQ(dialog().Text3.text(), "");
    EXPECT_TRUE(dialog().loaded());  // stays open

    press(dialog().Command3);
    EXPECT_EQ(line(kIprog, 7), "");
    EXPECT_EQ(form1().slot(7).tooltip(), "");
    // The slot is empty now: a click offers to add a program.
    click(7);
    EXPECT_TRUE(desk->form2.visible());
}

TEST_F(EditAnIcon, ClosingByTheCloseBoxKeepsWhatBrowseStored) {
    start();
    open(7);
    os.fileChoices = {"C:\\Program Files\\Two Words\\two.exe"};
    press(dialog().Command1);
    dialog().Text3.userTyped("lost");
    dialog().hostClosed();
    EXPECT_FALSE(dialog().loaded());
    EXPECT_EQ(line(kIpath, 7), "C:\\Program Files\\Two Words\\two.exe");
    EXPECT_EQ(line(kIprog, 7), "Editor");
    // The next opening loads afresh.
    open(7);
    EXPECT_EQ(dialog().Text3.text(), "Editor");
}

// Slot 1 holds a program with a name of its own, slot 2 is empty: the
// cases where a stand-in for slot 1's lines used to turn up.
class NoSlotItDoesNotShow : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        os.put(kIpath, Table({{1, "C:\\Tools\\Edit\\edit.exe"}, {12, "C:\\Program Files\\Two Words\\two.exe"}}));
        os.put(kIprog, Table({{1, "Notepad"}, {12, "two.exe"}}));
        start();
        paths = os.contents(kIpath);
        names = os.contents(kIprog);
    }
    void expectTablesAsTheyWere() {
        EXPECT_EQ(os.contents(kIpath), paths);
        EXPECT_EQ(os.contents(kIprog), names);
    }
    std::string paths, names;
};

TEST_F(NoSlotItDoesNotShow, AFileTheClickCannotReadIsNamedAndNothingOpens) {
    for (const char* file : {kSettings, kIpath, kCore}) {
        SCOPED_TRACE(file);
        os.failReads(file);
        os.messages.clear();
        for (int slot : {1, 2}) click(slot);
        ASSERT_EQ(os.messages.size(), 2u);
        EXPECT_EQ(os.messages[0].text, std::string(file) + " cannot be read; the slot was not opened.");
        EXPECT_FALSE(desk->form2.loaded());
        EXPECT_FALSE(desk->form3.loaded());
        EXPECT_TRUE(os.started.empty());
        expectTablesAsTheyWere();
        os.allowReads(file);
    }
}

TEST_F(NoSlotItDoesNotShow, ADialogShowsNoLinesOfATableItCannotRead) {
    os.failReads(kIprog);
    press(form1().Command15);
    click(1);
    ASSERT_TRUE(desk->form3.loaded());
    EXPECT_EQ(desk->form3.Text2.text(), "C:\\Tools\\Edit\\edit.exe");
    EXPECT_EQ(desk->form3.Text3.text(), "");  // not a name made up for it
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, std::string(kIprog) + " cannot be read; the slot was not changed.");
    press(desk->form3.Command3);
    EXPECT_EQ(os.messages.size(), 2u);
    expectTablesAsTheyWere();
}

TEST_F(NoSlotItDoesNotShow, AddAnIconKeepsToItsSlotWhileAnotherStarts) {
    click(2);
    click(1);  // slot 1's program starts, and is recorded as the current slot
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(state().CurrentSlot, 1);
    EXPECT_EQ(desk->form2.Text1.text(), "2");
    press(desk->form2.Command2);
    expectTablesAsTheyWere();
    EXPECT_EQ(form1().slot(1).tooltip(), "Notepad");
}

TEST_F(NoSlotItDoesNotShow, EditAnIconDeletesAndBrowsesOnlyTheSlotItShows) {
    press(form1().Command15);
    click(12);  // "Edit an Icon" for slot 12; edit mode ends with its opening
    click(1);   // slot 1 starts
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(state().CurrentSlot, 1);
    os.fileChoices = {"C:\\Tools\\Edit\\edit.exe"};
    press(desk->form3.Command1);
    EXPECT_EQ(os.contents(kIpath), Table({{1, "C:\\Tools\\Edit\\edit.exe"}, {12, "C:\\Tools\\Edit\\edit.exe"}}));
    press(desk->form3.Command2);
    EXPECT_EQ(os.contents(kIpath), Table({{1, "C:\\Tools\\Edit\\edit.exe"}}));
    EXPECT_EQ(os.contents(kIprog), Table({{1, "Notepad"}}));
    EXPECT_EQ(form1().slot(1).tooltip(), "Notepad");
}

TEST_F(NoSlotItDoesNotShow, EditAnIconBroughtForwardForAnotherSlotShowsThatSlot) {
    press(form1().Command15);
    click(12);
    press(form1().Command15);
    click(1);
    EXPECT_EQ(desk->form3.Text1.text(), "1");
    EXPECT_EQ(desk->form3.Text3.text(), "Notepad");
    desk->form3.Text3.userTyped("My editor");
    press(desk->form3.Command3);
    EXPECT_EQ(os.contents(kIprog), Table({{1, "My editor"}, {12, "two.exe"}}));
}

}  // namespace
}  // namespace quarvel
