// A first run whose search takes the Start menus' programs after the
// library's matches: each program once, in alphabetical order, named as its
// shortcut is, and no uninstaller, document or program that has gone.

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;

std::string ShellFolder(int id) {
    char path[MAX_PATH] = "";
    return SUCCEEDED(SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : "";
}

class StartMenuSearch : public ::testing::Test, protected RunPlaces {
protected:
    const std::string user = ShellFolder(CSIDL_PROGRAMS);
    const std::string all = ShellFolder(CSIDL_COMMON_PROGRAMS);
    Process desk;
    std::vector<std::string> made;

    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        desk.terminate();
        for (auto it = made.rbegin(); it != made.rend(); ++it) DeleteIfThere(*it);
        for (const char* f : {R"(C:\0_hd.txt)", R"(C:\0_hd.bat)"}) DeleteIfThere(f);
        CoUninitialize();
    }
    void Shortcut(const std::string& path, const std::string& target) {
        ASSERT_TRUE(MakeShortcut(path, target)) << path;
        made.push_back(path);
    }
    void Copy(const std::string& to) {
        SHCreateDirectoryExA(nullptr, to.substr(0, to.find_last_of('\\')).c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(probe.c_str(), to.c_str(), FALSE)) << to;
        made.push_back(to);
    }
};

TEST_F(StartMenuSearch, AFirstRunTakesTheStartMenusProgramsAfterTheLibrarys) {
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(all.empty());
    std::optional<std::string> library = Stored("softrcgn.txt");
    ASSERT_TRUE(library.has_value());
    const std::vector<std::string> tails = Tails(*library);
    ASSERT_FALSE(EndsLikeARecord(probe, tails)) << "the library knows the probe";
    // A program the library knows, on a test drive.
    const std::string known = Env("QUARVEL_E2E_FOUND").substr(0, Env("QUARVEL_E2E_FOUND").find(';'));
    ASSERT_TRUE(FileExists(known)) << known;
    ASSERT_TRUE(EndsLikeARecord(known, tails)) << known;

    const std::string alpha = R"(C:\Tools\Alpha\alpha.exe)", zeta = R"(C:\Tools\Zeta\zeta.exe)";
    const std::string uninstaller = R"(C:\Tools\Zeta\unins000.exe)", readme = R"(C:\Tools\Zeta\readme.txt)";
    ASSERT_NO_FATAL_FAILURE(Copy(alpha));
    ASSERT_NO_FATAL_FAILURE(Copy(zeta));
    ASSERT_NO_FATAL_FAILURE(Copy(uninstaller));
    ASSERT_TRUE(WriteFileBytes(readme, "read me\r\n"));
    made.push_back(readme);
    ASSERT_NO_FATAL_FAILURE(Shortcut(user + R"(\Probe Tool.lnk)", probe));
    ASSERT_NO_FATAL_FAILURE(Shortcut(all + R"(\Probe Tool.lnk)", probe));
    ASSERT_NO_FATAL_FAILURE(Shortcut(all + R"(\Zeta\Zeta Probe.lnk)", zeta));
    ASSERT_NO_FATAL_FAILURE(Shortcut(all + R"(\Zeta\Uninstall Zeta.lnk)", uninstaller));
    ASSERT_NO_FATAL_FAILURE(Shortcut(all + R"(\Zeta\Read Me.lnk)", readme));
    ASSERT_NO_FATAL_FAILURE(Shortcut(all + R"(\Zeta\Gone.lnk)", R"(C:\Tools\Zeta\gone.exe)"));
    ASSERT_NO_FATAL_FAILURE(Shortcut(user + R"(\alpha.lnk)", alpha));
    ASSERT_NO_FATAL_FAILURE(Shortcut(user + R"(\Known Program.lnk)", known));

    HWND form = nullptr, search = nullptr;
    ASSERT_EQ(StartFirstRun(*this, desk, form, search), "");
    ASSERT_TRUE(PostButtonClick(Child(search, CommandId(1))));
    HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 180s);
    ASSERT_NE(box, nullptr) << "the search does not end";
    const std::string total = Text(Child(search, LabelId(4)));
    ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
    ASSERT_TRUE(desk.waitForExit(10s));

    std::optional<std::string> pathBytes = Stored("ipath.dat"), nameBytes = Stored("iprog.dat");
    ASSERT_TRUE(pathBytes && nameBytes);
    std::vector<std::string> paths = CrlfLines(*pathBytes), names = CrlfLines(*nameBytes);
    ASSERT_EQ(paths.size(), static_cast<size_t>(kSlots));
    ASSERT_EQ(names.size(), static_cast<size_t>(kSlots));
    size_t matched = 0;
    while (matched < paths.size() && !paths[matched].empty() && EndsLikeARecord(paths[matched], tails)) ++matched;
    ASSERT_GT(matched, 0u) << "the library matched nothing";
    // After the library's matches, which keep slots 1 onward, the Start
    // menus' programs, in alphabetical order of their names.
    std::vector<std::pair<std::string, std::string>> after;
    for (size_t i = matched; i < paths.size() && !paths[i].empty(); ++i) after.emplace_back(names[i], paths[i]);
    // Each slot holds the desk's own copy of its shortcut, byte for byte.
    const std::string links = InInstall("links\\");
    EXPECT_EQ(after, (std::vector<std::pair<std::string, std::string>>{{"alpha", links + "alpha.lnk"},
                                                                       {"Probe Tool", links + "Probe Tool.lnk"},
                                                                       {"Zeta Probe", links + "Zeta Probe.lnk"}}));
    EXPECT_EQ(ReadFileBytes(links + "alpha.lnk"), ReadFileBytes(user + R"(\alpha.lnk)"));
    EXPECT_EQ(ReadFileBytes(links + "Zeta Probe.lnk"), ReadFileBytes(all + R"(\Zeta\Zeta Probe.lnk)"));
    EXPECT_EQ(total, "Total Applications Found: " + std::to_string(matched + 3));
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n == "Known Program"; }))
        << "a program the library matched came in again from the Start menu";
    EXPECT_NE(std::find(paths.begin(), paths.end(), Upper(known)), paths.end()) << known;
}

}  // namespace
