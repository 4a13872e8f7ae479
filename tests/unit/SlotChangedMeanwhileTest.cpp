// A handler that waits (the look for a moved program, a question, an
// open-file dialog) while the user changes the same slot by another way: the
// handler's own change is dropped without a word, and the user's newer one
// stands.

#include <functional>

#include "DeskFixture.h"
#include "slots/SlotDrop.h"
#include "slots/SlotStore.h"

namespace quarvel {
namespace {

// Runs the desk's forms on a simulated system whose waits let queued events in, so that a second
// change can land on a slot halfway through the first. Each test queues the intruding action with
// os.at, starts the slow one, and then compares the path table, the name table and what the forms
// show. The rule under test is that a change is stored only while its slot still holds what the
// change was based on. The last test puts that rule to StoreSlots directly, with no wait involved.
constexpr const char* kOld = "C:\\Program Files\\Zyloph\\3.29\\zyloph.exe";
constexpr const char* kNew = "C:\\Program Files\\Zyloph\\3.30\\zyloph.exe";
constexpr const char* kCalc = "C:\\Tools\\calc.com";

class ChangedMeanwhile : public DeskFixture {
protected:
    // Slot 33 names kOld, for which no file is put here, while kNew does exist. A click on slot 33
    // therefore goes looking for the moved program and has one to offer.
    void SetUp() override {
        DeskFixture::SetUp();
        os.put(kIpath, Table({{7, kEdit}, {12, kTwo}, {33, kOld}}));
        os.put(kIprog, Table({{7, "Editor"}, {12, "two.exe"}, {33, "Zyloph"}}));
        os.put(kNew, "MZ");
        os.put(kCalc, "MZ");
        // Each folder the look lists takes a moment, in which clicks run.
        os.folderLookSeconds = 0.5;
    }
    void drop(int slot, const std::string& file) { form1().slot(slot).onFilesDropped({file}); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void drag(int from, int to) {
        ASSERT_TRUE(form1().slot(from).canDrag());
        form1().slot(from).onDragDrop(&form1().slot(to));
    }
};

// The answer counts for the slot as it was when the look began. In the first two cases slot 33
// holds another program by then, so Yes stores nothing; in the third it still holds kOld, so kNew
// goes in.
TEST_F(ChangedMeanwhile, TheFoundProgramGoesOnlyIntoTheSlotTheUserWasAskedAbout) {
    const std::string asked = std::string("? Zyloph was not found at ") + kOld + ". Use " + kNew + " instead?";
    struct Case {
        const char* what;
        bool editMode;
        std::function<void()> duringTheLook;
        std::vector<bool> answers;
        SlotRows paths, names;
        double editModeAfter;
        std::vector<std::string> said;
    };
    // Dragging slot 7 onto slot 33 swaps them, path and name alike. The drop in the second case
    // asks a question of its own from inside the look, so it uses up the first of the two answers
    // and its text comes first in the expected list.
    const Case cases[] = {
        {"another slot dragged onto it in edit mode", true, [&] { drag(7, 33); }, {true},
         {{7, kOld}, {12, kTwo}, {33, kEdit}}, {{7, "Zyloph"}, {12, "two.exe"}, {33, "Editor"}}, 1, {asked}},
        {"a program dropped onto it", false, [&] { drop(33, kCalc); }, {true, true},
         {{7, kEdit}, {12, kTwo}, {33, kCalc}}, {{7, "Editor"}, {12, "two.exe"}, {33, "calc.com"}}, 0,
         {"? Replace Zyloph with calc.com?", asked}},
        // The slot itself is as it was, so Yes stands; the start the click
        // went on to in normal mode does not.
        {"\"Edit Quar-vel Icon\" pressed", false, [&] { press(form1().Command15); }, {true},
         {{7, kEdit}, {12, kTwo}, {33, kNew}}, {{7, "Editor"}, {12, "two.exe"}, {33, "Zyloph"}}, 1, {asked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, so every further round has to call it again, and
        // the reset at the end of the loop drops the old desk first.
        SetUp();
        os.messages.clear();
        start();
        if (c.editMode) press(form1().Command15);
        // After the blink and the crash clip's pause, 2.8 s in all.
        bool ranInsideTheLook = false;
        // Three seconds is just past the 2.8 s lead-in, when the half-second folder listings are
        // moving the clock. A look already on record shows that the change did not run too early.
        os.at(t0 + 3, [&] {
            ranInsideTheLook = !os.looks.empty();
            c.duringTheLook();
        });
        os.answers = c.answers;
        click(33);
        EXPECT_TRUE(ranInsideTheLook);
        EXPECT_EQ(os.contents(kIpath), Table(c.paths));
        EXPECT_EQ(os.contents(kIprog), Table(c.names));
        EXPECT_EQ(state().EditMode, c.editModeAfter);
        EXPECT_EQ(form1().Label2.caption(), c.editModeAfter ? "EDIT" : "NORM");
        EXPECT_EQ(said(), c.said);
        // Nothing starts even where kNew was stored, because edit mode came on before the click
        // got that far.
        EXPECT_TRUE(os.started.empty());
        EXPECT_FALSE(desk->form3.loaded());
        // Reads the tables back, so that tooltips and icons are compared with what is stored and
        // not with a second list of expectations.
        SlotTable names = SlotTable::Parse(os.contents(kIprog));
        SlotTable paths = SlotTable::Parse(os.contents(kIpath));
        for (int n : {7, 33}) {
            EXPECT_EQ(form1().slot(n).tooltip(), names[n]) << n;
            EXPECT_EQ(form1().slot(n).picture(), ui::Picture::shellIcon(os.shellIcon(paths[n]))) << n;
        }
        desk.reset();
    }
}

TEST_F(ChangedMeanwhile, YesToReplaceReplacesOnlyTheProgramItNamed) {
    start();
    press(form1().Command15);
    // The user takes a second over the question and moves the slot meanwhile.
    os.answerSeconds = 1;
    // Half a second falls in the middle of the one second that the answer takes.
    os.at(os.now() + 0.5, [&] { drag(7, 12); });
    os.answers = {true};
    drop(7, kCalc);
    EXPECT_EQ(said(), std::vector<std::string>{"? Replace Editor with calc.com?"});
    EXPECT_EQ(os.contents(kIpath), Table({{7, kTwo}, {12, kEdit}, {33, kOld}}));
    EXPECT_EQ(os.contents(kIprog), Table({{7, "two.exe"}, {12, "Editor"}, {33, "Zyloph"}}));
    EXPECT_EQ(form1().slot(7).tooltip(), "two.exe");
    EXPECT_TRUE(os.sounds.empty()) << "no clip for a drop that stored nothing";
}

TEST_F(ChangedMeanwhile, BrowseStoresNothingIntoASlotFilledWhileItsDialogWasUp) {
    struct Case {
        const char* what;
        std::function<void()> open;  // the dialog for slot 20 or slot 7
        // A function and not a reference, since the list is built before start() and each round
        // has its own desk.
        std::function<SlotDialog&()> dialog;
        std::function<void()> meanwhile;
        std::vector<bool> answers;
        int slot;
        std::string path, name;  // what the slot holds afterwards
    };
    const Case cases[] = {
        {"Add an Icon, a program dropped onto its empty slot", [&] { click(20); },
         [&]() -> SlotDialog& { return desk->form2; }, [&] { drop(20, kCalc); }, {}, 20, kCalc, "calc.com"},
        {"Edit an Icon, a program dropped onto its slot",
         [&] {
             press(form1().Command15);
             click(7);
         },
         [&]() -> SlotDialog& { return desk->form3; }, [&] { drop(7, kCalc); }, {true}, 7, kCalc, "calc.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        start();
        c.open();
        SlotDialog& dialog = c.dialog();
        ASSERT_TRUE(dialog.loaded());
        os.answerSeconds = 1;
        os.at(os.now() + 0.5, c.meanwhile);
        os.answers = c.answers;
        // Browse comes back with kTwo, and the drop made meanwhile stored kCalc, so the line of
        // the slot tells which of the two won.
        os.fileChoices = {kTwo};
        press(dialog.Command1);
        EXPECT_EQ(line(kIpath, c.slot), c.path);
        EXPECT_EQ(line(kIprog, c.slot), c.name);
        EXPECT_EQ(form1().slot(c.slot).picture(), ui::Picture::shellIcon(os.shellIcon(c.path)));
        // The open dialog follows the slot and shows the dropped program, not the file picked in
        // it.
        EXPECT_EQ(dialog.Text2.text(), c.path);
        desk.reset();
    }
}

// The click on slot 12 leaves slot 7 untouched, so Browse may still store there. It must not make
// slot 7 the current one again, though, as the click came later.
TEST_F(ChangedMeanwhile, BrowseInEditAnIconLeavesTheSlotClickedMeanwhileAsTheCurrentOne) {
    start();
    press(form1().Command15);
    click(7);
    os.answerSeconds = 1;
    os.at(os.now() + 0.5, [&] { click(12); });
    os.fileChoices = {kCalc};
    press(desk->form3.Command1);
    EXPECT_EQ(line(kIpath, 7), kCalc);
    EXPECT_EQ(state().currentSlot(), 12);
    EXPECT_EQ(state().EditMode, 0);
}

// The inner braces hold the path and name that the caller read earlier. Slot 7 still matches its
// pair, but slot 12 holds kTwo and not kCalc, so both are refused; storing just one half would
// lose or double a program.
TEST_F(ChangedMeanwhile, AChangeWhoseSlotNoLongerHoldsWhatItReadStoresNoneOfItsSlots) {
    start();
    std::string paths = os.contents(kIpath), names = os.contents(kIprog);
    // A move read before slot 12 was changed: neither half is stored.
    StoreOutcome outcome = StoreSlots(*desk, form1(), {{7, kTwo, "two.exe", {kEdit, "Editor"}},
                                                       {12, kEdit, "Editor", {kCalc, "two.exe"}}});
    EXPECT_EQ(outcome, StoreOutcome::Superseded);
    EXPECT_EQ(os.contents(kIpath), paths);
    EXPECT_EQ(os.contents(kIprog), names);
    EXPECT_EQ(form1().slot(7).tooltip(), "Editor");
    EXPECT_TRUE(os.messages.empty());
}

}  // namespace
}  // namespace quarvel
