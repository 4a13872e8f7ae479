// An install directory the user may not write, and a disk that fills up at
// the moment of a write: the desk says so and loses nothing it read.

#include <functional>
#include <map>

#include "DeskFixture.h"
#include "store/Library.h"

namespace quarvel {
namespace {

constexpr const char* kLibrary = "C:\\Quarvel\\softrcgn.txt";

class NoRoom : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        os.put(kLibrary, Library().Serialize());
        for (const char* f : {kIpath, kIprog, kSettings, kCore, kLibrary}) before[f] = os.contents(f);
    }
    void expectEveryFileAsItWas() {
        for (const auto& [file, bytes] : before) {
            EXPECT_EQ(os.contents(file), bytes) << file;
            EXPECT_FALSE(os.exists(UnfinishedWriteName(file))) << file;
        }
    }
    std::map<std::string, std::string> before;
};

TEST_F(NoRoom, AnInstallDirectoryThatCannotBeWrittenIsSaidOnceAndLosesNothing) {
    for (const auto& entry : before) os.failWrites(entry.first);
    start();
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, std::string(kSettings) + " cannot be saved. Quarvel goes on with what it has, "
                                                            "but changes to it are not kept.");
    // The slots are as read, and every later click that cannot record itself says nothing more.
    EXPECT_EQ(form1().slot(7).tooltip(), "Editor");
    click(12);
    // Edit mode lives in the file: unrecorded, it is not shown either, and
    // the next click does what the mode on the screen says.
    press(form1().Command15);
    EXPECT_EQ(form1().Label2.caption(), "NORM");
    click(7);
    EXPECT_EQ(os.started.size(), 2u);
    EXPECT_FALSE(desk->form3.loaded());
    EXPECT_EQ(os.messages.size(), 1u);
    // What the user asks for in so many words is answered every time.
    click(20);
    press(desk->form2.Command2);
    ASSERT_EQ(os.messages.size(), 2u);
    EXPECT_EQ(os.messages[1].text, std::string(kIprog) + " cannot be written; the slot was not changed.");
    expectEveryFileAsItWas();
}

TEST_F(NoRoom, AFullDiskKeepsTheOldFileWholeAndSaysSo) {
    start();
    os.diskFull = true;
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Sound Control",
         [&] {
             desk->form6.show();
             desk->form6.Option2.userSelected();
             press(desk->form6.Command1);
         }},
        {"Add an Icon",
         [&] {
             click(20);
             os.fileChoices = {"C:\\Tools\\Edit\\edit.exe"};
             press(desk->form2.Command1);
             press(desk->form2.Command2);
         }},
        {"a drop onto a slot", [&] { form1().slot(20).onFilesDropped({"C:\\Tools\\Edit\\edit.exe"}); }},
        {"a slot moved onto another", [&] { form1().slot(7).onDragDrop(&form1().slot(12)); }},
        {"Add Software",
         [&] {
             desk->form7.show();
             desk->form7.Text1.userTyped("\\NEW\\NEW.EXE");
             desk->form7.Text2.userTyped("New");
             press(desk->form7.Command1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os.messages.clear();
        c.act();
        ASSERT_FALSE(os.messages.empty()) << "a write that failed went unsaid";
        expectEveryFileAsItWas();
    }
}

}  // namespace
}  // namespace quarvel
