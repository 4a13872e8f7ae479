// The settings the user owns: the autostart entry of a first run, "Sound
// Control" and the two default web pages, with ecore.dat checked byte for byte.

#include "DeskFixture.h"
#include "desk/Autostart.h"

namespace quarvel {
namespace {

// The tests prepare ecore.dat on the fake platform, start the desk, work its dialogs as a user
// would and compare what is stored afterwards. Most expected files are built by Core, so a
// comparison covers every setting and not just the one that changed. Several tests replace the
// file after the start or keep several dialogs open, because each opening and each save must work
// from the file as it is at that moment. The autostart tests look at the fake registry instead.
const char* kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The leading 0 marks the first run. Then come the two web pages, the female and male voice, the
// voice switch and the crash sound, each on its own line.
const std::string kFirstRun = " 0 \r\nhttp://\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";

// The first run always counts as done here; otherwise the start would open the search window and
// write the autostart entry.
std::string Core(const std::string& page1, const std::string& page2, int female, int male, int voice,
                 int crash) {
    CoreSettings c;
    c.FirstRunDone = 1;
    c.WebPageI = page1;
    c.WebPageII = page2;
    c.FemaleVoice = female;
    c.MaleVoice = male;
    c.VoiceOn = voice;
    c.CrashSound = crash;
    return c.Serialize();
}

class Autostart : public DeskFixture {
protected:
    // An absent entry gives no value at all, which keeps it apart from an entry with empty text.
    std::optional<std::string> value(RegistryRoot root) {
        auto it = os.registry.find({root, kRunKeyPath, "Quarvel"});
        if (it == os.registry.end()) return std::nullopt;
        return it->second;
    }
};

TEST_F(Autostart, AFirstRunStoresTheQuotedProgramPathForThisUserOnly) {
    // Even with the rights to the machine's key (a first run started as
    // administrator): it runs at every user's logon, and the path lies in a
    // folder this user can write.
    os.setProgramDirectory("C:\\Program Files\\Quarvel");
    os.put("C:\\Program Files\\Quarvel\\ecore.dat", kFirstRun);
    start();
    // The quotes belong to the stored value. The path has a space, and without them Windows could
    // take C:\Program as the program to start.
    EXPECT_EQ(value(RegistryRoot::CurrentUser), "\"C:\\Program Files\\Quarvel\\quarvel.exe\"");
    EXPECT_EQ(value(RegistryRoot::LocalMachine), std::nullopt);
    // The count also rules out a second write that repeats the same entry, which the two values
    // above could not show.
    EXPECT_EQ(os.registryWrites, 1);
    EXPECT_TRUE(desk->form4.visible());
    EXPECT_TRUE(os.messages.empty());

    // A normal start leaves the entry alone, even one deleted by hand.
    os.registry.clear();
    os.registryWrites = 0;
    os.put("C:\\Program Files\\Quarvel\\ecore.dat", kVoiceCore);
    // A new Desk on the same platform and host plays the next start of the program, now with the
    // first run recorded as done.
    desk = std::make_unique<Desk>(os, host);
    desk->start();
    EXPECT_EQ(os.registryWrites, 0);
    EXPECT_TRUE(os.registry.empty());
}

TEST_F(Autostart, ARaisedErrorIsShownOnceAndStartUpGoesOn) {
    os.put(kCore, kFirstRun);
    // Every registry access that raises must end in a message and not in a failed start, so the
    // search window is still expected to open.
    os.registryRaises = RaisedError{5, "Access is denied."};
    start();
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, "ERROR # 5 : Access is denied.\rPlease Exit and try again.");
    EXPECT_EQ(os.messages[0].caption, "Quar-vel");
    EXPECT_TRUE(desk->form4.visible());
    EXPECT_EQ(form1().Label2.caption(), "NORM");
    // A positive number has a space where a negative one has its minus sign, hence "# 5" but
    // "#-2147".
    EXPECT_EQ(RaisedErrorMessage({-2147, "Gone"}), "ERROR #-2147 : Gone\rPlease Exit and try again.");
}

class SoundControl : public DeskFixture {
protected:
    Form6& dialog() { return desk->form6; }
    // What the four controls show: Female, Male, Voice On, crash.
    std::string shown() {
        return std::string(dialog().Option1.value() ? "F" : "-") + (dialog().Option2.value() ? "M" : "-") +
               (dialog().Check2.value() ? "V" : "-") + (dialog().Check1.value() ? "C" : "-");
    }
};

TEST_F(SoundControl, OpensWithTheStoredValuesInTheirOrder) {
    struct Case {
        int female, male, voice, crash;
        const char* shown;
    };
    // The values are applied in the file's order. With Female and Male both 1, choosing Male
    // second clears Female, which gives "-MVC". Two zeros leave neither chosen.
    const Case cases[] = {
        {1, 0, 1, 1, "F-VC"}, {1, 1, 1, 1, "-MVC"}, {0, 0, 1, 0, "--V-"},
        {0, 1, 0, 0, "-M--"}, {2, 0, 2, 2, "F-VC"},  // a 2 leaves the design as it is
    };
    start();
    for (const auto& c : cases) {
        // The file is replaced while the desk is running, so each opening must read it again.
        // Cancel then unloads the dialog, so the next case starts from its design.
        os.put(kCore, Core("http://", "http://", c.female, c.male, c.voice, c.crash));
        press(form1().Command9);
        EXPECT_EQ(shown(), c.shown) << c.female << c.male << c.voice << c.crash;
        press(dialog().Command2);
        EXPECT_FALSE(dialog().loaded());
    }
    form1().mnuSound.onClick();
    EXPECT_TRUE(dialog().visible());
}

TEST_F(SoundControl, SaveWritesOnlyTheFourVoiceValuesAsTheFileIsNow) {
    os.put(kCore, Core("http://a.example/", "http://", 1, 1, 1, 1));
    start();
    press(form1().Command9);
    // Saved meanwhile by the web page dialog.
    os.put(kCore, Core("http://a.example/", "http://b.example/", 1, 1, 1, 1));
    dialog().Check1.userChecked(0);
    press(dialog().Command1);
    // Only the crash box was clicked, yet Female turns to 0 as well: the dialog had opened with
    // both voices at 1 and showed Male alone.
    EXPECT_EQ(os.contents(kCore), Core("http://a.example/", "http://b.example/", 0, 1, 1, 0));
    EXPECT_FALSE(dialog().loaded());
    EXPECT_TRUE(os.sounds.empty());

    // The next event speaks with the saved voice.
    click(7);
    EXPECT_EQ(os.clipNames(), std::vector<std::string>{"s_m06.wav"});
}

TEST_F(SoundControl, CancelAndTheCloseBoxLeaveTheFileByteForByte) {
    // The quoted text and the 2 are values that a rewrite could easily bring into another form, so
    // equal bytes show that nothing was written.
    const std::string before = " 1 \r\nhttp://\r\n\"x,y\"\r\n 1 \r\n 0 \r\n 1 \r\n 2 \r\n";
    os.put(kCore, before);
    start();
    press(form1().Command9);
    dialog().Option2.userSelected();
    dialog().Check2.userChecked(0);
    press(dialog().Command2);
    press(form1().Command9);
    EXPECT_EQ(shown(), "F-VC");  // read afresh, not what was clicked before
    dialog().Check1.userChecked(0);
    dialog().hostClosed();
    EXPECT_EQ(os.contents(kCore), before);
}

class WebPages : public DeskFixture {
protected:
    Form5& page1() { return desk->form5; }
    Form9& page2() { return desk->form9; }
    // The addresses handed to the browser; a start of anything else shows
    // as its whole command line.
    std::vector<std::string> opened() {
        std::vector<std::string> lines;
        for (const auto& p : os.started) lines.push_back(openedAddress(p).value_or(p.commandLine));
        return lines;
    }
};

TEST_F(WebPages, AnUnsetPageOpensItsDialogInstead) {
    // Both the bare prefix and an empty line count as unset. The dialog shows whichever is stored,
    // without filling in the prefix.
    for (const char* unset : {"http://", ""}) {
        os.put(kCore, Core(unset, "http://b.example/", 1, 0, 1, 1));
        start();
        press(form1().Command11);
        EXPECT_TRUE(page1().visible()) << unset;
        EXPECT_EQ(page1().Text1.text(), unset);
        EXPECT_TRUE(os.started.empty());
        page1().unload();
    }
    press(form1().Command12);
    EXPECT_FALSE(page2().loaded());
    // One address in all: the passes above started nothing, and the second page, being set, opens
    // without its dialog.
    EXPECT_EQ(opened(), std::vector<std::string>{"http://b.example/"});
    EXPECT_EQ(os.started[0].show, ShowCommand::Normal);
}

TEST_F(WebPages, NoAddressIsRefusedAfterTheErrorClips) {
    os.put(kCore, Core("http://", "http://", 1, 0, 1, 1));
    start();
    press(form1().Command17);
    const std::string before = os.contents(kCore);
    double t = os.clock();
    press(page1().Command1);
    EXPECT_EQ(os.clipNames(), (std::vector<std::string>{"crash.wav", "er_f03.wav"}));
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, "Please supply a URL");
    // The message waits for both clips, which puts it 2.2 seconds after the click on the fake's
    // clock.
    EXPECT_NEAR(os.messages[0].at - t, 2.2, 1e-9);
    EXPECT_TRUE(page1().visible());
    EXPECT_EQ(page1().Text1.text(), "http://");
    EXPECT_EQ(os.contents(kCore), before);

    // With the voice off: the message alone, at once.
    os.put(kCore, Core("http://", "http://", 1, 0, 0, 1));
    os.sounds.clear();
    page1().Text1.userTyped("");
    t = os.clock();
    press(page1().Command1);
    EXPECT_TRUE(os.sounds.empty());
    EXPECT_EQ(os.messages.back().at, t);
}

TEST_F(WebPages, SaveStoresTheAddressAsTypedAndOpensIt) {
    struct Case {
        const char* typed;
        const char* line;  // as ecore.dat holds it
    };
    const Case cases[] = {
        {"http://example.test/a,b&c", "\"http://example.test/a,b&c\""},
        {"HTTP://", "HTTP://"},
        {" http://", "\" http://\""},
        {"example.test", "example.test"},
    };
    for (const auto& c : cases) {
        os.put(kCore, Core("http://", "http://b.example/", 1, 0, 1, 1));
        os.started.clear();
        start();
        press(form1().Command17);
        page1().Text1.userTyped(c.typed);
        press(page1().Command1);
        EXPECT_EQ(os.contents(kCore), " 1 \r\n" + std::string(c.line) +
                                          "\r\nhttp://b.example/\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n");
        // Reading the file back must drop the quotes again and return exactly what was typed.
        EXPECT_EQ(CoreSettings::Parse(os.contents(kCore)).WebPageI, c.typed);
        EXPECT_EQ(opened(), std::vector<std::string>{c.typed});
        EXPECT_FALSE(page1().loaded()) << c.typed;
    }
    // Set now: the button opens the page itself.
    press(form1().Command11);
    // The list of starts was emptied at the last case, so there is one start from its save and one
    // from the button.
    EXPECT_EQ(opened().size(), 2u);
    EXPECT_FALSE(page1().loaded());
}

TEST_F(WebPages, AnAddressWithADoubleQuoteIsRefused) {
    os.put(kCore, Core("http://", "http://", 1, 0, 1, 1));
    start();
    const std::string before = os.contents(kCore);
    press(form1().Command17);
    // Quotes enclose a value in ecore.dat, so an address with quotes of its own could not be told
    // from its enclosure. It is refused before anything is written or opened, and the dialog stays
    // for a correction.
    page1().Text1.userTyped("http://x.example/\"y\"");
    press(page1().Command1);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_NE(os.messages[0].text, "Please supply a URL");
    EXPECT_EQ(os.contents(kCore), before);
    EXPECT_TRUE(os.started.empty());
    EXPECT_TRUE(page1().visible());
}

TEST_F(WebPages, DialogsOpenAtOnceEachKeepTheOthersValue) {
    os.put(kCore, Core("http://", "http://", 1, 0, 1, 1));
    start();
    press(form1().Command17);
    press(form1().Command18);
    press(form1().Command9);
    page2().Text1.userTyped("http://two.example/");
    press(page2().Command1);
    // The first page's dialog was opened while the second page was unset and is saved after it.
    // Were the values from its opening written back, the second address would be lost.
    page1().Text1.userTyped("http://one.example/");
    press(page1().Command1);
    desk->form6.Option2.userSelected();
    press(desk->form6.Command1);
    EXPECT_EQ(os.contents(kCore), Core("http://one.example/", "http://two.example/", 0, 1, 1, 1));
    EXPECT_EQ(page2().Label1.caption(), "Set Default Web II Page");
    EXPECT_EQ(page2().Command1.tooltip(), "Save Web II Page and Connect");
}

}  // namespace
}  // namespace quarvel
