// The Application Library's file and "Add Software", with the library
// checked byte for byte.

#include <algorithm>

#include "DeskFixture.h"
#include "store/Library.h"

namespace quarvel {
namespace {

constexpr const char* kLibraryPath = "C:\\Quarvel\\softrcgn.txt";
const char* kNoPath = "You must supply a program path";
const char* kNoName = "You must supply a program name";
const char* kFull = "WARNING Quarvel Application Library is full. Contact Ostrevan for further information.";

// A library whose records `used` are taken, each "\Pn\P.EXE" named "Program n".
Library Used(std::initializer_list<int> used) {
    Library library;
    for (int n : used) library[n] = {"\\P" + std::to_string(n) + "\\P.EXE", "Program " + std::to_string(n)};
    return library;
}

Library UsedUpTo(int last) {
    Library library;
    for (int n = 1; n <= last; ++n) library[n] = {"\\P" + std::to_string(n) + "\\P.EXE", "Program " + std::to_string(n)};
    return library;
}

class AddSoftware : public DeskFixture {
protected:
    Form7& dialog() { return desk->form7; }
    void open(const Library& library) {
        os.put(kLibraryPath, library.Serialize());
        start();
        dialog().show();
        os.sounds.clear();
    }
    void add(const std::string& path, const std::string& name) {
        dialog().Text1.userTyped(path);
        dialog().Text2.userTyped(name);
        press(dialog().Command1);
    }
    Library stored() { return Library::Parse(os.contents(kLibraryPath)); }
};

TEST(LibraryFile, ReadsShortFilesAsFreeRecordsAndWritesAllFourHundredLines) {
    Library l = Library::Parse("\\A.EXE\r\nAy\r\n\r\n\r\n\\C.EXE\r\nSee\r\n\\D.EXE");
    EXPECT_EQ(l[1], (LibraryRecord{"\\A.EXE", "Ay"}));
    EXPECT_TRUE(l[2].free());
    EXPECT_EQ(l[3], (LibraryRecord{"\\C.EXE", "See"}));
    EXPECT_EQ(l[4], (LibraryRecord{"\\D.EXE", ""}));
    EXPECT_TRUE(l[5].free());
    EXPECT_EQ(l.firstFree(), 2);
    std::string bytes = l.Serialize();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 400);
    EXPECT_EQ(bytes.substr(0, 20), "\\A.EXE\r\nAy\r\n\r\n\r\n\\C.E");
    EXPECT_EQ(Library::Parse(bytes).Serialize(), bytes);
    // Full as soon as record 198 is taken, whatever lies before it.
    EXPECT_TRUE(Used({198}).full());
    EXPECT_FALSE(Used({199, 200}).full());
}

TEST_F(AddSoftware, FillsTheFirstFreeRecordAsTypedAndCloses) {
    Library library = Used({1, 2, 4, 199, 200});
    library[199].name = "Kept as it was";
    open(library);
    add("  \\Zyloph Pro\\zyloph.exe", "Zyloph Pro v3.30");

    Library expected = library;
    expected[3] = {"  \\Zyloph Pro\\zyloph.exe", "Zyloph Pro v3.30"};
    EXPECT_EQ(os.contents(kLibraryPath), expected.Serialize());
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text,
              "Zyloph Pro v3.30 has been added. Remember to a new App Search so it will be detected.");
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
    // Modal to this window: no second click on "Add My Software" can add
    // the record again while the box is open.
    EXPECT_EQ(os.messages[0].owner, "Form7");
    EXPECT_TRUE(os.sounds.empty());
    EXPECT_FALSE(dialog().loaded());

    // Opened again, it starts empty; the same entry twice gives two records.
    dialog().show();
    EXPECT_EQ(dialog().Text1.text(), "");
    add("  \\Zyloph Pro\\zyloph.exe", "Zyloph Pro v3.30");
    EXPECT_EQ(stored()[5], expected[3]);
}

TEST_F(AddSoftware, EachMissingBoxIsReportedByItsClipAndMessage) {
    struct Case {
        const char* path;
        const char* name;
        const char* clip;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "er_f04.wav", kNoPath},
        {"", "A name", "er_f04.wav", kNoPath},
        {"\\A.EXE", "", "er_f05.wav", kNoName},
    };
    open(Used({1}));
    std::string before = os.contents(kLibraryPath);
    for (const auto& c : cases) {
        os.sounds.clear();
        os.messages.clear();
        double t = os.clock();
        add(c.path, c.name);
        EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", c.clip})) << c.message;
        ASSERT_EQ(os.messages.size(), 1u);
        EXPECT_EQ(os.messages[0].text, c.message);
        EXPECT_NEAR(os.messages[0].at - t, 2.2, 1e-9);
        EXPECT_TRUE(dialog().visible());
        EXPECT_EQ(os.contents(kLibraryPath), before);
    }
}

TEST_F(AddSoftware, Record198IsTheLastThatCanBeFilled) {
    open(UsedUpTo(197));
    add("\\NEW\\NEW.EXE", "New");
    EXPECT_EQ(stored()[198], (LibraryRecord{"\\NEW\\NEW.EXE", "New"}));
    std::string full = os.contents(kLibraryPath);

    dialog().show();
    os.sounds.clear();
    os.messages.clear();
    add("\\ONE\\MORE.EXE", "One more");
    EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", "er_f06.wav"}));
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, kFull);
    EXPECT_EQ(os.contents(kLibraryPath), full);
    EXPECT_TRUE(dialog().visible());
}

TEST_F(AddSoftware, CancelAndTheCloseBoxLeaveTheLibraryByteForByte) {
    open(Used({1, 3}));
    const std::string before = os.contents(kLibraryPath);
    dialog().Text1.userTyped("\\X.EXE");
    dialog().Text2.userTyped("X");
    press(dialog().Command2);
    EXPECT_FALSE(dialog().loaded());
    dialog().show();
    dialog().Text1.userTyped("\\X.EXE");
    dialog().hostClosed();
    EXPECT_FALSE(dialog().loaded());
    EXPECT_EQ(os.contents(kLibraryPath), before);
    EXPECT_TRUE(os.messages.empty());
}

TEST_F(AddSoftware, AMissingOrShortLibraryIsWrittenBackWhole) {
    start();
    dialog().show();
    add("\\FIRST.EXE", "First");
    Library expected;
    expected[1] = {"\\FIRST.EXE", "First"};
    EXPECT_EQ(os.contents(kLibraryPath), expected.Serialize());

    os.put(kLibraryPath, "\\A.EXE\r\nAy\r\n\\B.EXE");  // cut short inside record 2
    dialog().show();
    add("\\C.EXE", "See");
    expected[1] = {"\\A.EXE", "Ay"};
    expected[2] = {"\\B.EXE", ""};
    expected[3] = {"\\C.EXE", "See"};
    EXPECT_EQ(os.contents(kLibraryPath), expected.Serialize());
}

TEST_F(AddSoftware, ALibraryThatCannotBeReadIsNeverOverwritten) {
    open(Used({1}));
    const std::string before = os.contents(kLibraryPath);
    os.failReads(kLibraryPath);
    add("\\X.EXE", "X");
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_NE(os.messages[0].text.find("softrcgn.txt"), std::string::npos);
    EXPECT_TRUE(dialog().visible());
    EXPECT_EQ(os.contents(kLibraryPath), before);
}

TEST_F(AddSoftware, ALibraryThatCannotBeWrittenIsNotReportedAsAdded) {
    open(Used({1}));
    os.failWrites(kLibraryPath);
    add("\\X.EXE", "X");
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text.find("has been added"), std::string::npos);
    EXPECT_TRUE(dialog().visible());
}

}  // namespace
}  // namespace quarvel
