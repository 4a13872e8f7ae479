// The slots from the keyboard beyond the arrows: typing a name's first
// letters finds its slot, Ctrl with an arrow moves a slot in edit mode, and
// Enter in a dialog's box presses its main button.

#include "DeskFixture.h"
#include "desk/TypeToFind.h"

namespace quarvel {
namespace {

using ui::NavigationKey;

TEST(TypeToFind, FindsTheNextSlotWhoseNameBeginsWithWhatWasTyped) {
    fake::FakeMachine machine;
    fake::FakeCodePages codePages(machine);
    SlotTable names, paths;
    auto fill = [&](int n, const char* name, const char* path) {
        names[n] = name;
        paths[n] = path;
    };
    fill(3, "Nero", "C:\\Nero\\nero.exe");
    fill(5, "Notepad", "C:\\Windows\\notepad.exe");
    fill(8, "nano", "C:\\Tools\\nano.exe");
    fill(10, "\xC9" "cran", "C:\\Tools\\ecran.exe");  // Écran
    fill(12, "", "C:\\Tools\\zip.exe");                  // no name: found by its file's
    fill(20, "Norton", "");                              // a name without a program: empty
    fill(30, "\xD6lma\xDF", "C:\\Tools\\olmass.exe");    // Ölmaß
    fill(50, "Notes", "C:\\Tools\\notes.exe");

    struct Step {
        char key;
        double at;
        int to;  // 0: nothing found, the focus stays
        const char* why;
    };
    const Step steps[] = {
        {'n', 0.0, 3, "the next slot after slot 1 with n"},
        {'o', 0.5, 5, "\"no\": Notepad, past Nero"},
        {'t', 1.5, 5, "\"not\" a second after the o: still Notepad, not on to Notes"},
        {'n', 3.0, 8, "after a pause a new text: case aside, nano"},
        {'n', 3.5, 50, "n again: the next with n, past the empty 20"},
        {'N', 4.0, 3, "and again, in capitals, round to the start"},
        {'e', 6.0, 10, "accents aside: \xC9" "cran"},
        {'z', 8.0, 12, "a slot without a name by its program's file name"},
        {'o', 10.0, 30, "\xD6lma\xDF"},
        {'L', 10.4, 30, "\"oL\" goes on matching the slot it is on"},
        {'q', 12.0, 0, "nothing begins with q"},
        {'n', 12.5, 0, "\"qn\" finds nothing either: the text goes on after a miss"},
        {'n', 14.0, 50, "a pause: n from slot 30"},
        {'\xE9', 16.0, 10, "\xE9 finds \xC9" "cran"},
        {'\xEB', 18.0, 10, "\xEB is e too: the only one, the slot stays"},
    };
    TypeToFind typing;
    int at = 1;
    for (const Step& s : steps) {
        int to = typing.typed(s.key, s.at, at, names, paths, codePages);
        EXPECT_EQ(to, s.to) << s.why << " (typed so far: \"" << typing.text() << "\", from slot " << at << ")";
        if (to > 0) at = to;
    }
}

TEST(TypeToFind, ATwoByteCharacterIsOneKey) {
    fake::FakeMachine machine;
    machine.leadBytes = {0x82};
    fake::FakeCodePages codePages(machine);
    SlotTable names, paths;
    names[4] = "\x82\xA0" "b";
    paths[4] = "C:\\a.exe";
    names[9] = "\x82\xA2";
    paths[9] = "C:\\b.exe";
    TypeToFind typing;
    EXPECT_EQ(typing.typed('\x82', 0, 1, names, paths, codePages), -1) << "half a character finds nothing yet";
    EXPECT_EQ(typing.typed('\xA2', 0.1, 1, names, paths, codePages), 9);
}

class Typing : public DeskFixture {
protected:
    // A character typed with the focus on slot `from`: the slot the focus
    // goes to, 0 where it stays.
    int type(int from, char key) {
        ui::Control* to = form1().slot(from).onCharacter(key);
        return to ? form1().slotNumberOf(to) : 0;
    }
    void pause() { os.handleMessagesUntil(os.clock() + kTypingPause + 0.5); }
};

TEST_F(Typing, WhatIsTypedOnTheSlotsFindsOneAndNothingFoundBeepsOnce) {
    start();
    EXPECT_EQ(type(1, 't'), 12);
    pause();
    EXPECT_EQ(type(12, 'e'), 7) << "round from slot 12 to Editor";
    EXPECT_TRUE(os.beeps.empty());
    pause();
    EXPECT_EQ(type(7, 'x'), 0);
    EXPECT_EQ(os.beeps.size(), 1u) << "a key that finds nothing beeps, once";
    pause();
    EXPECT_EQ(type(7, 'g'), 40) << "a program that has gone is still the slot's";
    // The keys of their own press, leave or do nothing, and never beep.
    for (char key : {'\r', ' ', '\b', '\t', '\x1B', '\x7F', '\x01'}) EXPECT_EQ(type(40, key), 0) << int(key);
    EXPECT_EQ(os.beeps.size(), 1u);
    // Finding is not using: the desk still comes up on the slot used last.
    EXPECT_EQ(form1().InitialFocus(), &form1().slot(1));
    EXPECT_TRUE(os.started.empty());
    EXPECT_TRUE(os.sounds.empty());
}

TEST_F(Typing, TheNamesAreReadAsTheyStandNow) {
    start();
    press(form1().Command15);
    form1().slot(7).onDragDrop(&form1().slot(30));
    EXPECT_EQ(type(1, 'e'), 30) << "Editor has moved to slot 30";
}

class MoveByKey : public DeskFixture {
protected:
    // Ctrl with an arrow on slot `from`: the slot the focus follows to, 0
    // where nothing moved.
    int move(int from, NavigationKey key) {
        ui::Control* to = form1().slot(from).onMoveByKey(key);
        return to ? form1().slotNumberOf(to) : 0;
    }
};

TEST_F(MoveByKey, InEditModeCtrlAndAnArrowSwapsTheSlotWithItsNeighbour) {
    start();
    const std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    EXPECT_EQ(move(7, NavigationKey::Right), 0) << "in normal mode nothing moves";
    EXPECT_EQ(os.contents(kIpath), paths);

    press(form1().Command15);
    EXPECT_EQ(move(7, NavigationKey::Down), SlotTowards(7, NavigationKey::Down));
    int down = SlotTowards(7, NavigationKey::Down);
    EXPECT_EQ(line(kIpath, down), kEdit);
    EXPECT_EQ(line(kIprog, down), "Editor");
    EXPECT_EQ(line(kIpath, 7), "");
    EXPECT_EQ(form1().slot(down).tooltip(), "Editor");
    EXPECT_EQ(form1().slot(7).tooltip(), "Empty");

    // Back up, and on to the right: onto slot 8's place, then swapped with two.exe.
    EXPECT_EQ(move(down, NavigationKey::Up), 7);
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    os.put(kIpath, Table({{7, kEdit}, {8, kTwo}}));
    os.put(kIprog, Table({{7, "Editor"}, {8, "two.exe"}}));
    EXPECT_EQ(move(7, NavigationKey::Right), 8);
    EXPECT_EQ(os.contents(kIpath), Table({{7, kTwo}, {8, kEdit}}));
    EXPECT_EQ(os.contents(kIprog), Table({{7, "two.exe"}, {8, "Editor"}}));
    EXPECT_EQ(form1().slot(7).tooltip(), "two.exe");
    EXPECT_EQ(form1().slot(8).tooltip(), "Editor");
    EXPECT_EQ(state().EditMode, 1) << "edit mode goes on, as after a drag";

    const std::string swapped = os.contents(kIpath);
    EXPECT_EQ(move(1, NavigationKey::Up), 0) << "an empty slot has nothing to move";
    EXPECT_EQ(move(8, NavigationKey::Up), 0) << "nothing lies above the top row";
    EXPECT_EQ(os.contents(kIpath), swapped);
    EXPECT_TRUE(os.messages.empty());
    EXPECT_TRUE(os.started.empty());
}

TEST_F(MoveByKey, TheDialogThatShowsAMovedSlotShowsTheChange) {
    start();
    press(form1().Command15);
    click(7);
    ASSERT_TRUE(desk->form3.loaded());
    press(form1().Command15);
    EXPECT_EQ(move(7, NavigationKey::Right), 8);
    EXPECT_EQ(desk->form3.Text2.text(), "") << "the dialog's slot 7 is empty now";
    EXPECT_EQ(desk->form3.Text3.text(), "");
}

// The button Enter in a box of the form presses, as the window host finds it.
ui::CommandButton* DefaultButton(ui::Form& form) {
    ui::CommandButton* found = nullptr;
    for (ui::Control* c : form.controls())
        if (auto* b = dynamic_cast<ui::CommandButton*>(c); b && b->isDefault) {
            EXPECT_EQ(found, nullptr) << form.name() << " has two default buttons";
            found = b;
        }
    return found;
}

class EnterInABox : public DeskFixture {};

TEST_F(EnterInABox, PressesTheDialogsMainButton) {
    start();
    const std::pair<ui::Form*, ui::CommandButton*> dialogs[] = {
        {&desk->form5, &desk->form5.Command1},  // "Save Setting and Connect"
        {&desk->form9, &desk->form9.Command1},
        {&desk->form2, &desk->form2.Command2},  // "Close"
        {&desk->form3, &desk->form3.Command3},  // "Close", never "Delete"
        {&desk->form7, &desk->form7.Command1},  // "Add My Software"
    };
    for (auto [form, main] : dialogs) EXPECT_EQ(DefaultButton(*form), main) << form->name();
    // The desk's own box starts its command on Enter by itself.
    EXPECT_EQ(DefaultButton(form1()), nullptr);

    press(form1().Command17);
    desk->form5.Text1.userTyped("http://a.example/");
    ui::CommandButton* save = DefaultButton(desk->form5);
    ASSERT_NE(save, nullptr);
    press(*save);
    EXPECT_EQ(ReadCoreSettings(os, "C:\\Quarvel\\").value.WebPageI, "http://a.example/");
    EXPECT_FALSE(desk->form5.loaded());
    ASSERT_EQ(os.started.size(), 1u);
    EXPECT_EQ(openedAddress(os.started[0]), "http://a.example/");
}

}  // namespace
}  // namespace quarvel
