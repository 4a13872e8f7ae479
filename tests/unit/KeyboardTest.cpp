// The desk and its dialogs from the keyboard: where the arrows take the
// focus among the slots, the order Tab visits the controls in, where the
// focus lands when a window opens, Esc, and the hotkey.

#include <algorithm>

#include "DeskFixture.h"

namespace quarvel {
namespace {

using ui::NavigationKey;

TEST(SlotTowards, TheArrowsFollowTheGridAsItLies) {
    struct Case {
        int from;
        NavigationKey key;
        int to;  // 0: the focus stays
    };
    const Case cases[] = {
        {1, NavigationKey::Right, 2},
        {1, NavigationKey::Down, 9},    // the second row sits half a slot to the right
        {1, NavigationKey::Up, 0},      // the top row
        {1, NavigationKey::Left, 16},   // the left column, within 45 degrees
        {8, NavigationKey::Right, 62},
        {27, NavigationKey::Up, 10},    // across the gap, to the nearer of two
        {27, NavigationKey::Left, 22},
        {21, NavigationKey::Left, 0},   // nothing left of the left column
        {21, NavigationKey::Down, 0},   // 68 and 75 lie more sideways than down
        {82, NavigationKey::Down, 0},
        {82, NavigationKey::Right, 67},
        {40, NavigationKey::Home, 1},
        {40, NavigationKey::End, 82},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotTowards(c.from, c.key), c.to) << "from " << c.from << ", key " << static_cast<int>(c.key);
    // Every move is to a real slot, and never to the slot itself.
    for (int n = 1; n <= kSlotCount; ++n)
        for (NavigationKey key : {NavigationKey::Left, NavigationKey::Right, NavigationKey::Up, NavigationKey::Down}) {
            int to = SlotTowards(n, key);
            EXPECT_TRUE(to >= 0 && to <= kSlotCount && to != n) << n;
        }
}

class Keyboard : public DeskFixture {
protected:
    std::vector<std::string> tabNames(const ui::Form& form) {
        std::vector<std::string> names;
        for (const ui::Control* c : form.tabOrder())
            if (c->takesFocus()) names.push_back(c->name());
        return names;
    }
};

TEST_F(Keyboard, TabVisitsTheDeskAsLaidOutWithTheSlotsAsOneStop) {
    start();
    std::vector<std::string> names = tabNames(form1());
    auto first = std::find(names.begin(), names.end(), "Picture1");
    ASSERT_NE(first, names.end());
    // The slots follow each other in their own order, entered where the first lies.
    for (int n = 1; n <= kSlotCount; ++n) EXPECT_EQ(first[n - 1], "Picture" + std::to_string(n));
    names.erase(first, first + kSlotCount);
    names.insert(names.begin() + (first - names.begin()), "slots");
    EXPECT_EQ(names, (std::vector<std::string>{"Command15", "Command10", "Command3", "Command4", "slots",
                                               "Command5", "Command6", "Command7", "Command8", "Command2",
                                               "Command11", "Command17", "Command12", "Command18", "Command13",
                                               "Command14", "Command16", "Command9", "Text1", "Command1"}));
    EXPECT_EQ(tabNames(desk->form6), (std::vector<std::string>{"Option1", "Option2", "Check2", "Check1",
                                                               "Command1", "Command2"}));
}

TEST_F(Keyboard, EachWindowOpensWithTheFocusWhereTheUserStarts) {
    start();
    // The desk: on the slot used last, at first the one settings.dat names.
    EXPECT_EQ(form1().InitialFocus(), &form1().slot(1));
    click(7);
    EXPECT_EQ(form1().InitialFocus(), &form1().slot(7));

    // A dialog: its first text box, else its default button.
    click(5);  // empty: "Add an Icon"
    EXPECT_EQ(desk->form2.InitialFocus(), &desk->form2.Text1);
    EXPECT_EQ(desk->about.InitialFocus(), &desk->about.cmdOK);
    EXPECT_EQ(desk->form7.InitialFocus(), &desk->form7.Text1);
    EXPECT_EQ(desk->form6.InitialFocus(), &desk->form6.Option1);
}

TEST_F(Keyboard, EscSendsTheDeskToTheTrayAndClosesADialog) {
    os.put(kSettings, " 9 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    start();
    EXPECT_EQ(form1().InitialFocus(), &form1().slot(9));
    form1().TrayNotify(0x0202);
    form1().EscapeKey();
    EXPECT_FALSE(form1().visible());
    EXPECT_FALSE(os.ended);
    EXPECT_TRUE(os.trayIcon);

    press(form1().Command9);
    ASSERT_TRUE(desk->form6.visible());
    std::string core = os.contents(kCore);
    desk->form6.EscapeKey();
    EXPECT_FALSE(desk->form6.loaded());
    EXPECT_EQ(os.contents(kCore), core);
}

TEST_F(Keyboard, TheHotkeyBringsTheDeskUpAndGoesWithIt) {
    start();
    EXPECT_TRUE(os.hotkey);
    form1().Hotkey();
    EXPECT_TRUE(form1().visible());
    EXPECT_EQ(form1().top(), 1);
    EXPECT_EQ(host.log.back(), "front Form1");
    EXPECT_TRUE(ends([&] { form1().mnuUnload.onClick(); }));
    EXPECT_FALSE(os.hotkey);
}

TEST_F(Keyboard, HotkeysHeldByAnotherProgramAreSaidOnceAndTheDeskGoesOn) {
    os.hotkeyTaken = true;
    start();
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text.rfind("Ctrl+Alt+Q", 0), 0u);
    EXPECT_TRUE(os.trayIcon);
    form1().TrayNotify(0x0202);
    EXPECT_TRUE(form1().visible());
}

}  // namespace
}  // namespace quarvel
