// The About box, its system information step and GetKeyValue.

#include "DeskFixture.h"
#include "about/frmAbout.h"

namespace quarvel {
namespace {

const char* kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* kUnavailable = "System Information Is Unavailable At This Time";

RegistryValue Text(const std::string& s) { return {1, s + '\0'}; }

class About : public DeskFixture {
protected:
    frmAbout& about() { return desk->about; }
    void value(const char* key, const char* name, RegistryValue v) {
        os.registryValues[{RegistryRoot::LocalMachine, key, name}] = std::move(v);
    }
};

TEST_F(About, ShowsTheProgramsNameAndVersion) {
    start();
    press(form1().Command10);
    EXPECT_TRUE(about().visible());
    EXPECT_EQ(about().caption(), "About Quar-vel");
    EXPECT_EQ(about().lblTitle.caption(), "Quar-vel");
    EXPECT_EQ(about().lblVersion.caption(), "Version 1.0.0");
    EXPECT_EQ(about().left(), (1024 * 15 - about().width()) / 2);
    press(about().cmdOK);
    EXPECT_FALSE(about().loaded());
    form1().mnuAbout.onClick();
    EXPECT_TRUE(about().visible());

    press(about().Command2);
    EXPECT_TRUE(desk->form7.visible());
    EXPECT_TRUE(about().visible());
    EXPECT_EQ(host.log.back(), "front Form7");

    about().Label2.onClick();
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(openedAddress(os.started[0]), std::string("http://") + QUARVEL_MAKER_HOST);
}

TEST_F(About, SystemInfoTriesBothRegistryPlacesThenSaysItIsUnavailable) {
    os.put("C:\\Tools\\Info\\MSINFO32.EXE", "MZ");
    struct Case {
        const char* name;
        std::optional<RegistryValue> path, location;
        const char* started;  // nullptr: the message instead
        unsigned long startError = 0;
    };
    const Case cases[] = {
        {"the tool's path", Text("C:\\Program Files\\Info\\msinfo32.exe"), Text("C:\\Tools\\Info"),
         "\"C:\\Program Files\\Info\\msinfo32.exe\""},
        {"its folder", std::nullopt, Text("C:\\Tools\\Info"), "\"C:\\Tools\\Info\\MSINFO32.EXE\""},
        {"a folder without the tool", std::nullopt, Text("C:\\Tools"), nullptr},
        {"neither", std::nullopt, std::nullopt, nullptr},
        {"a number where the path should be", RegistryValue{4, std::string("\x05\x01\0\0", 4)}, std::nullopt,
         nullptr, 2},
        {"a path that will not start", Text("C:\\Nowhere\\x.exe"), Text("C:\\Tools\\Info"), nullptr, 2},
    };
    start();
    press(form1().Command10);
    for (const auto& c : cases) {
        os.registryValues.clear();
        if (c.path) value(kMsinfo, "PATH", *c.path);
        if (c.location) value(kLocation, "MSINFO", *c.location);
        os.setStartError(c.startError);
        os.started.clear();
        os.messages.clear();
        press(about().cmdSysInfo);
        if (c.started) {
            ASSERT_EQ(os.started.size(), 1u) << c.name;
            EXPECT_EQ(os.started[0].commandLine, c.started);
            EXPECT_TRUE(os.messages.empty()) << c.name;
        } else {
            EXPECT_TRUE(os.started.empty()) << c.name;
            ASSERT_EQ(os.messages.size(), 1u) << c.name;
            EXPECT_EQ(os.messages[0].text, kUnavailable);
        }
    }
}

TEST_F(About, SystemInfoWithoutTheRegistrysWordStartsTheToolOfTheSystemsOwnFolder) {
    // Windows since XP names it in neither place.
    const char* systems = "C:\\WINDOWS\\system32\\msinfo32.exe";
    os.put(systems, "MZ");
    struct Case {
        const char* name;
        std::optional<RegistryValue> path, location;
        const char* started;
    };
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "\"C:\\WINDOWS\\system32\\msinfo32.exe\""},
        {"a folder without the tool", std::nullopt, Text("C:\\Tools"), "\"C:\\WINDOWS\\system32\\msinfo32.exe\""},
        {"the tool's path first", Text("C:\\Program Files\\Info\\msinfo32.exe"), std::nullopt,
         "\"C:\\Program Files\\Info\\msinfo32.exe\""},
    };
    start();
    press(form1().Command10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.registryValues.clear();
        if (c.path) value(kMsinfo, "PATH", *c.path);
        if (c.location) value(kLocation, "MSINFO", *c.location);
        os.started.clear();
        press(about().cmdSysInfo);
        ASSERT_EQ(os.started.size(), 1u);
        EXPECT_EQ(os.started[0].commandLine, c.started);
        EXPECT_EQ(os.started[0].show, ShowCommand::Normal);
        EXPECT_TRUE(os.messages.empty());
    }
    // One that will not start is the one message, as the registry's are.
    os.registryValues.clear();
    os.setStartError(5);
    press(about().cmdSysInfo);
    EXPECT_EQ(said(), std::vector<std::string>{kUnavailable});
}

TEST(GetKeyValue, CutsTheTerminatorAndTellsTheTypesApart) {
    struct Case {
        RegistryValue value;
        const char* expected;
    };
    const Case cases[] = {
        {{1, std::string("C:\\x\0", 5)}, "C:\\x"},
        {{1, "C:\\no terminator"}, "C:\\no terminator"},
        {{4, std::string("\x05\x01\0\0", 4)}, "&h015"},
        {{3, "\x01\x02"}, "as given"},
    };
    for (const auto& c : cases) {
        std::string keyVal = "as given";
        RegistryValueText(c.value, keyVal);
        EXPECT_EQ(keyVal, c.expected);
    }
    fake::FakePlatform os;
    std::string keyVal = "stale";
    EXPECT_FALSE(GetKeyValue(os, RegistryRoot::LocalMachine, "SOFTWARE\\None", "X", keyVal, RegistryView::System));
    EXPECT_EQ(keyVal, "");
}

}  // namespace
}  // namespace quarvel
