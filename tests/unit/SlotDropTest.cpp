// Programs dropped onto the desk's slots, and slots moved in edit mode: what
// the tables hold afterwards, what the desk shows and what the user is asked
// and told.

#include <functional>

#include "DeskFixture.h"
#include "slots/SlotDrop.h"

namespace quarvel {
namespace {

constexpr const char* kCalc = "C:\\Tools\\calc.com";
constexpr const char* kDesktop = "C:\\Users\\Ann\\Desktop\\";
// The desk's own copy of "My Editor.lnk", which a slot it is dropped onto holds.
constexpr const char* kEditorCopy = "C:\\Quarvel\\links\\My Editor.lnk";
constexpr const char* kLostLetters = "D:\\??ka\\tool.exe";

class SlotDrop : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        os.put(kCalc, "MZ");
        os.put("C:\\Docs\\readme.txt", "text");
        os.makeDir("C:\\Docs\\Folder");
        os.put("C:\\Tools\\hidden.exe", "MZ");
        os.setHidden("C:\\Tools\\hidden.exe");
        os.putShortcut(std::string(kDesktop) + "My Editor.lnk", kEdit);
        os.putShortcut(std::string(kDesktop) + "Web.lnk", "");
        os.putShortcut(std::string(kDesktop) + "Notes.lnk", "C:\\Docs\\readme.txt");
        os.putShortcut(std::string(kDesktop) + "Old.lnk", "C:\\Apps\\gone.exe");
        os.put(std::string(kDesktop) + "Broken.lnk", "not a shortcut");
        // What the code page could not hold of "D:\\Łąka\\tool.exe" on a
        // volume without short names.
        os.putShortcut(std::string(kDesktop) + "Meadow.lnk", kLostLetters);
    }
    void drop(int slot, const std::vector<std::string>& files) { form1().slot(slot).onFilesDropped(files); }
};

std::string Desktop(const char* name) { return std::string(kDesktop) + name; }

std::string NotTaken(std::initializer_list<std::pair<std::string, std::string>> files) {
    std::vector<NotAProgram> refused;
    for (const auto& [file, why] : files) refused.push_back({file, why});
    return NotTakenMessage(refused);
}

TEST_F(SlotDrop, TheRulesAsATable) {
    struct Slot {
        int n;
        std::string path, name;
    };
    struct Case {
        const char* what;
        int slot;
        std::vector<std::string> files;
        std::vector<bool> answers;
        std::vector<Slot> after;  // the slots that change, as stored
        std::vector<std::string> said;
    };
    const std::string twoPrograms = NotTaken({{"C:\\Docs\\readme.txt", "it is neither a program nor a shortcut to one"}});
    const Case cases[] = {
        {"a program file onto an empty slot, named by its file", 20, {kCalc}, {}, {{20, kCalc, "calc.com"}}, {}},
        {"a shortcut: its program, under its own name", 20, {Desktop("My Editor.lnk")}, {}, {{20, kEditorCopy, "My Editor"}}, {}},
        {"a filled slot asks first; Yes replaces", 7, {kTwo}, {true}, {{7, kTwo, "two.exe"}}, {"? Replace Editor with two.exe?"}},
        {"No keeps it", 7, {Desktop("My Editor.lnk")}, {false}, {}, {"? Replace Editor with My Editor?"}},
        {"several fill the empty slots from the drop on, in slot order", 6,
         {kCalc, Desktop("My Editor.lnk"), kTwo}, {},
         {{6, kCalc, "calc.com"}, {8, kEditorCopy, "My Editor"}, {9, kTwo, "two.exe"}}, {}},
        {"those without an empty slot are named in one message", 81, {kCalc, kTwo, Desktop("My Editor.lnk")}, {},
         {{81, kCalc, "calc.com"}, {82, kTwo, "two.exe"}},
         {NoEmptySlotMessage(81, {{kEdit, "My Editor"}})}},
        {"several onto a filled slot ask nothing and pass it by", 7, {kCalc, kTwo}, {},
         {{8, kCalc, "calc.com"}, {9, kTwo, "two.exe"}}, {}},
        {"a document", 20, {"C:\\Docs\\readme.txt"}, {}, {}, {twoPrograms}},
        {"a folder", 20, {"C:\\Docs\\Folder"}, {}, {},
         {NotTaken({{"C:\\Docs\\Folder", "it is neither a program nor a shortcut to one"}})}},
        {"a shortcut to a web address", 20, {Desktop("Web.lnk")}, {}, {},
         {NotTaken({{Desktop("Web.lnk"), "it leads to no file, such as a web address"}})}},
        {"a shortcut to a document", 20, {Desktop("Notes.lnk")}, {}, {},
         {NotTaken({{Desktop("Notes.lnk"), "it leads to C:\\Docs\\readme.txt, which is not a program"}})}},
        {"a shortcut whose program has gone", 20, {Desktop("Old.lnk")}, {}, {},
         {NotTaken({{Desktop("Old.lnk"), "it leads to C:\\Apps\\gone.exe, which is not there"}})}},
        {"a .lnk that is no shortcut", 20, {Desktop("Broken.lnk")}, {}, {},
         {NotTaken({{Desktop("Broken.lnk"), "it is not a shortcut that can be read"}})}},
        {"a program the click would not find", 20, {"C:\\Tools\\hidden.exe"}, {}, {},
         {NotTaken({{"C:\\Tools\\hidden.exe", "it is not there"}})}},
        {"a program whose name lost letters to the code page", 20, {kLostLetters}, {}, {},
         {NotTaken({{kLostLetters,
                     "its name has letters that this system's code page cannot hold, and no short name to go by"}})}},
        {"a shortcut to one", 20, {Desktop("Meadow.lnk")}, {}, {},
         {NotTaken({{Desktop("Meadow.lnk"), std::string("it leads to ") + kLostLetters +
                                                ", whose name has letters that this system's code page cannot "
                                                "hold, and no short name to go by"}})}},
        {"what is no program is named, the program still goes in", 20, {"C:\\Docs\\readme.txt", kCalc}, {},
         {{20, kCalc, "calc.com"}}, {twoPrograms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        os.deleteFile(kEditorCopy);
        os.messages.clear();
        os.answers = c.answers;
        start();
        SlotTable paths = SlotTable::Parse(os.contents(kIpath)), names = SlotTable::Parse(os.contents(kIprog));
        std::vector<std::string> tooltips;
        for (int n = 1; n <= kSlotCount; ++n) tooltips.push_back(form1().slot(n).tooltip());
        drop(c.slot, c.files);

        for (const Slot& s : c.after) {
            paths[s.n] = s.path;
            names[s.n] = s.name;
            tooltips[s.n - 1] = s.name;
            EXPECT_EQ(form1().slot(s.n).picture(), ui::Picture::shellIcon(os.shellIcon(s.path))) << s.n;
        }
        EXPECT_EQ(os.contents(kIpath), paths.Serialize());
        EXPECT_EQ(os.contents(kIprog), names.Serialize());
        for (int n = 1; n <= kSlotCount; ++n) EXPECT_EQ(form1().slot(n).tooltip(), tooltips[n - 1]) << n;
        EXPECT_EQ(said(), c.said);
        EXPECT_EQ(os.clipNames(), c.after.empty() ? std::vector<std::string>{} : std::vector<std::string>{"s_01.wav"});
        EXPECT_EQ(os.contents(kSettings), " 1 \r\n 0 \r\n 3 \r\n 4 \r\n 5 \r\n 0 \r\n") << "a drop is no click";
        desk.reset();
    }
}

TEST_F(SlotDrop, AShortcutIsKeptAsACopyOfItsOwnThatOutlivesTheOriginal) {
    os.putShortcut("C:\\Users\\Ann\\Documents\\My Editor.lnk", kTwo);
    start();
    std::string original = os.contents(Desktop("My Editor.lnk"));
    drop(20, {Desktop("My Editor.lnk")});
    drop(21, {Desktop("My Editor.lnk")});
    drop(22, {"C:\\Users\\Ann\\Documents\\My Editor.lnk"});
    const std::string second = "C:\\Quarvel\\links\\My Editor (2).lnk";
    EXPECT_EQ(os.contents(kEditorCopy), original);
    EXPECT_EQ(line(kIpath, 20), kEditorCopy);
    EXPECT_EQ(line(kIpath, 21), kEditorCopy) << "the same shortcut again takes the copy it has";
    EXPECT_EQ(line(kIpath, 22), second) << "two copies of one name never collide";
    EXPECT_EQ(os.contents(second), os.contents("C:\\Users\\Ann\\Documents\\My Editor.lnk"));
    EXPECT_EQ(line(kIprog, 22), "My Editor");
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::shellIcon(os.shellIcon(kEdit))) << "the program's own icon";

    os.deleteFile(Desktop("My Editor.lnk"));
    click(20);
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_TRUE(os.started[0].throughShell);
    EXPECT_EQ(os.started[0].commandLine, kEditorCopy);
    EXPECT_EQ(os.started[0].currentDirectory, "C:\\Quarvel\\links");
    EXPECT_TRUE(os.messages.empty());
}

TEST_F(SlotDrop, ACopyThatCannotBeMadeLeavesTheSlotAsItWasAndSaysWhy) {
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    os.failWrites(kEditorCopy);
    drop(20, {Desktop("My Editor.lnk")});
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(said(), std::vector<std::string>{std::string(kEditorCopy) + " cannot be written; the slot was not changed."});
    EXPECT_TRUE(os.sounds.empty());

    // Of several, the others still go in, each into the next empty slot.
    os.messages.clear();
    drop(20, {Desktop("My Editor.lnk"), kCalc});
    EXPECT_EQ(line(kIpath, 20), kCalc);
    EXPECT_EQ(line(kIpath, 21), "");
    EXPECT_EQ(said().size(), 1u);
}

TEST_F(SlotDrop, TakesDropsInEditModeAndLeavesTheModeAlone) {
    start();
    press(form1().Command15);
    drop(20, {kCalc});
    EXPECT_EQ(line(kIpath, 20), kCalc);
    EXPECT_EQ(state().EditMode, 1);
    EXPECT_EQ(form1().Label2.caption(), "EDIT");
}

TEST_F(SlotDrop, TheDialogThatShowsTheSlotShowsTheDrop) {
    start();
    press(form1().Command15);
    click(7);
    ASSERT_TRUE(desk->form3.loaded());
    desk->form3.Text3.userTyped("A name for the old program");
    os.answers = {true};
    drop(7, {Desktop("My Editor.lnk")});
    EXPECT_EQ(desk->form3.Text2.text(), kEditorCopy);
    EXPECT_EQ(desk->form3.Text3.text(), "My Editor");
    // Its Close keeps what the drop stored.
    press(desk->form3.Command3);
    EXPECT_EQ(line(kIprog, 7), "My Editor");
    EXPECT_EQ(form1().slot(7).tooltip(), "My Editor");

    click(20);
    ASSERT_TRUE(desk->form2.loaded());
    drop(21, {kCalc});
    EXPECT_EQ(desk->form2.Text2.text(), "") << "another slot's drop shows nowhere";
    drop(20, {kCalc});
    EXPECT_EQ(desk->form2.Text2.text(), kCalc);
    EXPECT_EQ(desk->form2.Text3.text(), "calc.com");
}

TEST_F(SlotDrop, NamesThatCannotBeStoredPutThePathsBack) {
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    os.failWrites(kIprog);
    drop(20, {Desktop("My Editor.lnk")});
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(form1().slot(20).tooltip(), "Empty");
    EXPECT_EQ(form1().slot(20).picture(), ui::Picture::resource("DESK"));
    EXPECT_EQ(said(), std::vector<std::string>{std::string(kIprog) + " cannot be written; the slot was not changed."});
    EXPECT_TRUE(os.sounds.empty());

    os.messages.clear();
    os.failReads(kIprog);
    drop(20, {kCalc});
    EXPECT_EQ(os.contents(kIpath), paths) << "a names table that cannot be read is no reason to write the paths";
    EXPECT_EQ(said(), std::vector<std::string>{std::string(kIprog) + " cannot be read; the slot was not changed."});
}

TEST_F(SlotDrop, TheUserIsToldOnlyOnceThePathsArePutBack) {
    start();
    os.failWrites(kIprog);
    // While the message is up the desk goes on; a click on the slot then
    // must not find the dropped program under the old name.
    os.answerSeconds = 1;
    os.answers = {true};
    std::string pathsDuringTheMessage;
    os.at(os.now() + 1.5, [&] { pathsDuringTheMessage = line(kIpath, 7); });
    drop(7, {kCalc});
    ASSERT_EQ(os.messages.size(), 2u);
    EXPECT_EQ(os.messages[1].text, std::string(kIprog) + " cannot be written; the slot was not changed.");
    EXPECT_EQ(pathsDuringTheMessage, kEdit);
}

TEST_F(SlotDrop, PathsThatCannotBePutBackAreToldAsTheyAreAndShown) {
    start();
    std::string names = os.contents(kIprog);
    // The disk takes the paths, then refuses every write.
    os.writesLeft = 1;
    os.answers = {true};
    drop(7, {kCalc});
    EXPECT_EQ(line(kIpath, 7), kCalc);
    EXPECT_EQ(os.contents(kIprog), names);
    ASSERT_EQ(said().size(), 2u);
    EXPECT_EQ(said()[1],
              "C:\\Quarvel\\iprog.dat cannot be written, and C:\\Quarvel\\ipath.dat could not be put back as it was: "
              "the two slot tables now disagree.\r\n"
              "Slot 7: C:\\Quarvel\\ipath.dat holds C:\\Tools\\calc.com, C:\\Quarvel\\iprog.dat holds Editor.\r\n"
              "Set the slot again once the disk takes changes.");
    // The desk shows what a click on the slot now does.
    EXPECT_EQ(form1().slot(7).picture(), ui::Picture::shellIcon(os.shellIcon(kCalc)));
    EXPECT_EQ(form1().slot(7).tooltip(), "Editor");
    EXPECT_TRUE(os.sounds.empty());

    // A move half stored names both its slots, an emptied one as such.
    os.messages.clear();
    os.writesLeft = 1;
    form1().slot(7).onDragDrop(&form1().slot(20));
    ASSERT_EQ(said().size(), 1u);
    EXPECT_NE(said()[0].find("\r\nSlot 7: C:\\Quarvel\\ipath.dat holds no program, C:\\Quarvel\\iprog.dat holds "
                             "Editor.\r\nSlot 20: C:\\Quarvel\\ipath.dat holds C:\\Tools\\calc.com, "
                             "C:\\Quarvel\\iprog.dat holds no name.\r\n"),
              std::string::npos)
        << said()[0];
}

class MoveSlots : public SlotDrop {
protected:
    // A press on slot `from` dragged and let go over `to`, as the window host reports it.
    bool drag(int from, ui::Control* to) {
        ui::PictureBox& box = form1().slot(from);
        if (!box.canDrag()) return false;
        box.onDragDrop(to);
        return true;
    }
};

TEST_F(MoveSlots, InEditModeASlotDraggedOntoAnotherChangesPlacesWithIt) {
    start();
    EXPECT_FALSE(drag(7, &form1().slot(12))) << "in normal mode a press is only a click";
    press(form1().Command15);
    EXPECT_FALSE(drag(20, &form1().slot(7))) << "an empty slot has nothing to move";

    ASSERT_TRUE(drag(7, &form1().slot(12)));
    EXPECT_EQ(os.contents(kIpath), Table({{7, kTwo}, {12, kEdit}, {40, "C:\\Apps\\gone.exe"}}));
    EXPECT_EQ(os.contents(kIprog), Table({{7, "two.exe"}, {12, "Editor"}, {40, "Gone"}}));
    EXPECT_EQ(form1().slot(7).tooltip(), "two.exe");
    EXPECT_EQ(form1().slot(12).tooltip(), "Editor");
    EXPECT_EQ(form1().slot(7).picture(), ui::Picture::shellIcon(os.shellIcon(kTwo)));
    EXPECT_EQ(form1().slot(12).picture(), ui::Picture::shellIcon(os.shellIcon(kEdit)));

    // Onto an empty slot: the program moves there and leaves the empty look.
    ASSERT_TRUE(drag(12, &form1().slot(30)));
    EXPECT_EQ(line(kIpath, 30), kEdit);
    EXPECT_EQ(line(kIpath, 12), "");
    EXPECT_EQ(line(kIprog, 12), "");
    EXPECT_EQ(form1().slot(12).tooltip(), "Empty");
    EXPECT_EQ(form1().slot(12).picture(), ui::Picture::iconFile("C:\\Quarvel\\icone.ico"));
    // Edit mode goes on: a move is no click that opens a dialog.
    EXPECT_EQ(state().EditMode, 1);
    EXPECT_EQ(form1().Label2.caption(), "EDIT");
    EXPECT_TRUE(os.messages.empty());
    EXPECT_TRUE(os.started.empty());
}

TEST_F(MoveSlots, LetGoAnywhereButOnAnotherSlotNothingChanges) {
    start();
    press(form1().Command15);
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    for (ui::Control* target : {static_cast<ui::Control*>(nullptr), static_cast<ui::Control*>(&form1().Command15),
                                static_cast<ui::Control*>(&form1().slot(7)),
                                static_cast<ui::Control*>(&desk->form2.Text1)})
        EXPECT_TRUE(drag(7, target));
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(form1().slot(7).tooltip(), "Editor");
}

TEST_F(MoveSlots, TheDialogThatShowsAMovedSlotShowsItsNewProgram) {
    start();
    press(form1().Command15);
    click(12);
    ASSERT_TRUE(desk->form3.loaded());
    press(form1().Command15);
    ASSERT_TRUE(drag(7, &form1().slot(12)));
    EXPECT_EQ(desk->form3.Text2.text(), kEdit);
    EXPECT_EQ(desk->form3.Text3.text(), "Editor");
    press(desk->form3.Command3);
    EXPECT_EQ(line(kIprog, 12), "Editor");
    EXPECT_EQ(line(kIprog, 7), "two.exe");
}

}  // namespace
}  // namespace quarvel
