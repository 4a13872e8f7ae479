// A user who clicks a thousand times at random moments, often inside the
// blinks and pauses of earlier clicks, on every control of the desk and of
// its dialogs, and who ends the desk now and then and starts it again on the
// same files. After every click the desk must still keep its promises: the
// slot tables whole, settings.dat naming a slot, every slot holding the
// program the user gave it, and the screen showing what the files say.
//
// A failure names its seed and the clicks that led to it; set
// QUARVEL_CLICK_SEED to replay that one seed.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "DeskFixture.h"
#include "search/Form4.h"
#include "store/Library.h"

namespace quarvel {
namespace {

// The budget of one seed, with clicks delivered inside other clicks counted in. story() stops
// looping when it is spent, and clickOnce() tests it again because events already queued can still
// come due after that.
constexpr int kClicks = 1000;
constexpr const char* kLibrary = "C:\\Quarvel\\softrcgn.txt";
// The desk writes this file in the root of C:. checkScreen() wants it there while a desk runs, and
// programEnded() wants it gone unless a search ended the program.
constexpr const char* kPointer = "C:\\_ap.dat";
constexpr const char* kSeedVariable = "QUARVEL_CLICK_SEED";

// The variable replaces the whole list with one seed. strtoul gives 0 for text that is no number,
// so such a value runs seed 0 and does not fall back to the six.
std::vector<unsigned> Seeds() {
    if (const char* seed = std::getenv(kSeedVariable)) return {static_cast<unsigned>(std::strtoul(seed, nullptr, 10))};
    return {1, 2, 3, 4, 5, 6};
}

// What the files should hold, as the user's own clicks made it.
struct Model {
    // Both tables are indexed by slot number, from 1 to kSlotCount, and an empty path means an
    // empty slot. The click actions change them beside the press they make, and checkFiles()
    // compares them with what it parses from the files.
    SlotTable paths, names;
    CoreSettings core;
};

// What the library below finds on the drives below, slot by slot.
const std::pair<const char*, const char*> kFound[] = {
    {"C:\\PROGRAM FILES\\TWO WORDS\\TWO.EXE", "Two Words"},
    {"C:\\TOOLS\\EDIT\\EDIT.EXE", "Editor"},
    {"D:\\GAMES\\GAME.EXE", "Game"},
};

// The files a user picks in an open-file dialog; the last one is a name
// typed into the dialog that does not exist.
const char* const kChoices[] = {
    "C:\\Tools\\Edit\\edit.exe", "C:\\Program Files\\Two Words\\two.exe", "C:\\Apps\\beta.exe",
    "C:\\Apps\\Alpha\\alpha.exe", "D:\\Games\\game.exe",  "C:\\Apps\\never.exe",
};

// Thrown out of the story when a check has failed: the desk is not to be
// clicked any further.
struct StoryStopped {};

class RandomClicks : public DeskFixture, public ::testing::WithParamInterface<unsigned> {
public:
    // Runs once, after the last seed. The figures it prints are static because a fresh fixture
    // object is made for each seed.
    static void TearDownTestSuite() {
        std::printf("\n[ clicks  ] %d clicks tried over %d seeds, %d of them inside another click's wait; "
                    "%d desks started\n",
                    totalClicks_, seeds_, totalNested_, totalStarts_);
        for (const auto& [kind, n] : totals_) std::printf("[ clicks  ] %6d  %s\n", n, kind.c_str());
        std::fflush(stdout);
    }

protected:
    // The base fixture goes first, since the files put here replace or add to what it laid down.
    // The model is read last, from the finished files.
    void SetUp() override {
        DeskFixture::SetUp();
        os.addDrive('D');
        os.put("C:\\Apps\\beta.exe", "MZ");
        os.put("C:\\Apps\\Alpha\\alpha.exe", "MZ");
        os.put("D:\\Games\\game.exe", "MZ");
        // The slots differ on purpose: 30 has a path but no name in the table below, and 40 names
        // a program that is not put on the disk here. A click on 40 must therefore not start
        // anything, which clickSlot() checks.
        os.put(kIpath, Table({{2, "D:\\Games\\game.exe"},
                              {7, "C:\\Tools\\Edit\\edit.exe"},
                              {12, "C:\\Program Files\\Two Words\\two.exe"},
                              {30, "C:\\Apps\\beta.exe"},
                              {40, "C:\\Apps\\gone.exe"}}));
        os.put(kIprog, Table({{2, "Game"}, {7, "Editor"}, {12, "two.exe"}, {40, "Gone"}}));
        Library library;
        library[1] = {"\\TWO.EXE", "Two Words"};
        library[2] = {"\\EDIT.EXE", "Editor"};
        library[3] = {"\\GAMES\\GAME.EXE", "Game"};
        os.put(kLibrary, library.Serialize());
        // Parsing the same bytes the desk will read makes model and files equal before the first
        // click, so the check after start-up already covers all the slots.
        model_.paths = SlotTable::Parse(os.contents(kIpath));
        model_.names = SlotTable::Parse(os.contents(kIprog));
        model_.core = CoreSettings::Parse(os.contents(kCore));
        // Later draws come from this one generator, so the seed alone fixes the clicks, their
        // moments and the texts typed.
        rng_.seed(GetParam());
    }

    // Each round first tops up the queue to a number drawn from 0 to 4, then either clicks at
    // once, eight times in ten, or idles for 0.1 to 4 seconds. A queued click lands 0.02 to 3.6
    // seconds ahead, so it may fall inside the wait of a later click or in an idle round.
    void story() {
        ++seeds_;
        startDesk();
        while (!stopped_ && clicks_ < kClicks) {
            // Clicks queued for moments that the waits of the clicks to come
            // will span, then one click now or a moment of idling, in which
            // the message loop delivers what falls due.
            for (size_t queue = below(5); os.pendingEvents() < queue;)
                os.at(os.now() + between(0.02, 3.6), [this] { clickOnce(); });
            topLevel([&] {
                if (below(10) < 8)
                    clickOnce();
                else
                    os.handleMessagesUntil(os.now() + between(0.1, 4));
            });
        }
        // Clicks still queued hold a pointer to this object and must not be delivered once the
        // story is over.
        os.dropEvents();
    }

private:
    // --- randomness that replays the same on every compiler ---
    unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    // The generator's 32-bit output is fixed by the C++ standard, while the standard distributions
    // may differ between libraries, so the scaling is done by hand. Dividing by 2 to the 32nd
    // gives a fraction from 0 up to but not including 1: a draw of 2147483648 gives 0.5, and
    // between(0.02, 3.6) then gives 1.81.
    double between(double a, double b) { return a + (b - a) * (static_cast<double>(rng_()) / 4294967296.0); }
    bool chance(double p) { return between(0, 1) < p; }
    template <typename T, size_t N>
    const T& oneOf(const T (&items)[N]) {
        // The length comes from the array itself, so a list can grow without another change here.
        // Growing it does alter what an existing seed plays.
        return items[below(N)];
    }

    // --- the story's frame ---
    void startDesk() {
        desk.reset();
        endedBy_.clear();
        addBrowsed_.reset();
        // Each desk starts as a logon starts it, from the root of C:, and
        // writes its pointer there.
        os.setCurrentDirectory("C:\\");
        desk = std::make_unique<Desk>(os, host);
        desk->start();
        ++totalStarts_;
        check("start-up");
    }

    // Runs what the message loop runs at the top: a click, or the delivery
    // of queued clicks; the program's end starts a new desk on the same files.
    void topLevel(const std::function<void()>& run) {
        // By the time an exception arrives here the nested clicks have unwound and depth_ is back
        // at 0, so a new desk can start cleanly. ProgramEnded is a normal event of the story; any
        // other exception stops it.
        try {
            run();
        } catch (const fake::ProgramEnded&) {
            // The queued clicks were meant for the desk that has just ended. They go before the
            // new desk starts, whose own waits would otherwise deliver them.
            os.dropEvents();
            try {
                programEnded();
                startDesk();
            } catch (const StoryStopped&) {
                // The checks at the end of one program and at the start of the next can fail too,
                // and a throw inside a handler is not caught by the handlers beside it, hence the
                // inner try.
                stopped_ = true;
            }
        } catch (const StoryStopped&) {
            stopped_ = true;
        } catch (const std::exception& e) {
            // An exception out of the desk is reported with the seed and the trail, which the test
            // framework's own report would lack.
            ADD_FAILURE() << where("an exception: " + std::string(e.what()));
            stopped_ = true;
        } catch (...) {
            ADD_FAILURE() << where("an exception of no known type");
            stopped_ = true;
        }
    }

    // Brings the model up to date for a search and then checks what the ended program left behind.
    // It relies on endedBy_ naming the innermost click: an unload inside a search's pause carries
    // its own kind and takes the other branch.
    void programEnded() {
        if (os.trayIcon) fail("the program ended with its tray icon still there");
        if (endedBy_ == kBeginSearch) {
            // The search replaces every slot with what it found, whatever was
            // clicked inside its pauses: programs the library names, in the
            // order of the drives, each with its name. Every setting goes back
            // to its defaults once every drive was listed, over whatever was
            // saved inside the listing's pauses.
            model_.core = CoreSettings::SearchDefaults();
            // Emptying both tables first matters, because the found programs fill only slots 1 to
            // 3 and the slots beyond must have lost their old contents.
            model_.paths = model_.names = SlotTable{};
            for (size_t i = 0; i < std::size(kFound); ++i) {
                // The list counts from 0 and the slots from 1: kFound[0], the program Two Words,
                // belongs in slot 1, and kFound[2], Game, in slot 3.
                model_.paths[static_cast<int>(i) + 1] = kFound[i].first;
                model_.names[static_cast<int>(i) + 1] = kFound[i].second;
            }
        } else if (os.exists(kPointer)) {
            fail("the program ended (" + endedBy_ + ") and left " + std::string(kPointer) + " behind");
        }
        // The screen went with the program; the next desk shows the files.
        checkFiles("the end of the program");
    }

    // One click, chosen among what the screen offers at this moment.
    void clickOnce() {
        // A queued click may be delivered after a failure or after the budget is spent, so the
        // test stands here as well as in story().
        if (stopped_ || clicks_ >= kClicks) return;
        std::vector<Action> actions = offered();
        // A weighted draw: pick falls somewhere in the sum of the weights, and each weight passed
        // over is taken off it. With weights 32, 6 and 6, a pick of 35 passes the first, leaves 3,
        // and chooses the second.
        double sum = 0;
        for (const auto& a : actions) sum += a.weight;
        double pick = between(0, sum);
        // The last action stands ready in case rounding in the subtractions leaves pick just at or
        // above the last weight. offered() lists the desk's own controls unconditionally, so the
        // list is not empty.
        const Action* chosen = &actions.back();
        for (const auto& a : actions) {
            if (pick < a.weight) {
                chosen = &a;
                break;
            }
            pick -= a.weight;
        }
        // Counted before the action runs, so a click inside this one gets a higher number and the
        // trail reads in the order the clicks began.
        ++clicks_;
        ++totalClicks_;
        if (depth_ > 0) ++totalNested_;
        std::ostringstream entry;
        entry << "click " << clicks_ << " at " << os.now() - 1000 << " s" << (depth_ ? " inside a wait" : "") << ": ";
        // The entry ends in a colon for now; kind() appends to it what the click turns out to be.
        trail_.push_back(entry.str());
        // The last 24 clicks are kept. Dropping from the front leaves the newest entry at the
        // back, where kind() looks for it.
        if (trail_.size() > 24) trail_.pop_front();
        Action action = *chosen;  // the list may not outlive a nested click
        // Lowers the depth again however the action ends, by return or by exception. Without that,
        // a program ending inside a nested click would leave the next desk's clicks counted as
        // nested.
        struct Depth {
            int& d;
            explicit Depth(int& depth) : d(depth) { ++d; }
            ~Depth() { --d; }
        };
        // This click's place in kinds_ and startsInside_, taken before the depth rises: 0 for a
        // click from the message loop, 1 for one inside its wait, and so on.
        const size_t mine = static_cast<size_t>(depth_);
        const size_t startsBefore = os.started.size();
        try {
            Depth nesting(depth_);
            // Resizing also cuts off entries that deeper clicks left behind earlier. The entries
            // are reached by index and not by reference, since a nested click may make the vectors
            // move their contents.
            kinds_.resize(mine + 1);
            startsInside_.resize(mine + 1);
            // The slot may still hold the count of an earlier click at the same depth.
            startsInside_[mine] = 0;
            action.run();
        } catch (const fake::ProgramEnded&) {
            // The innermost click that ended the program says how it ended.
            if (endedBy_.empty()) endedBy_ = kinds_[mine];
            // Passed on so that the outer clicks unwind as well, skipping their checks, until
            // topLevel() starts the next desk. The outer ones find endedBy_ already filled and
            // leave it alone.
            throw;
        }
        // Charges what this click started, including what ran inside it, to the click around it.
        // The subtraction in clickSlot() can then tell the outer click's own start from the
        // others.
        if (mine > 0) startsInside_[mine - 1] += os.started.size() - startsBefore;
        // Runs after nesting has gone out of scope, so for an outermost click depth_ is 0 here and
        // checkScreen() also tests the desk's icon.
        check(kinds_[mine]);
    }

    // Names the kind of the click under way, for the figures and the trail.
    void kind(const std::string& k, const std::string& detail = "") {
        kinds_[static_cast<size_t>(depth_) - 1] = k;
        ++totals_[k];
        trail_.back() += k + (detail.empty() ? "" : " (" + detail + ")");
    }
    // One command that the desk offers twice, by its button and by its menu
    // entry; the trail names the way it took.
    void buttonOrMenu(const std::string& what, ui::Control& button, ui::Menu& menu, bool byMenu) {
        kind(what, byMenu ? menu.name() : button.name());
        if (byMenu) menu.onClick();
        else press(button);
    }

    struct Action {
        // A share relative to whatever else is offered, not a probability. With no dialog open the
        // weights add up to 69.3, so the slot click at 32 comes up a little under half the time.
        double weight;
        std::function<void()> run;
    };

    std::vector<Action> offered() {
        std::vector<Action> a;
        Form1& f1 = form1();
        a.push_back({32, [this] { clickSlot(); }});
        a.push_back({6, [this, &f1] { kind("Edit Quar-vel Icon"); press(f1.Command15); }});
        a.push_back({6, [this, &f1] {
                         ui::Control* buttons[] = {&f1.Command3, &f1.Command4, &f1.Command5,
                                                   &f1.Command6, &f1.Command7, &f1.Command8};
                         ui::Menu* menus[] = {&f1.mnuNotePad,    &f1.mnuWordPad, &f1.mnuPaint,
                                              &f1.mnuCalculator, &f1.mnuDefrag,  &f1.mnuScandisk};
                         unsigned i = below(6);
                         buttonOrMenu("accessory", *buttons[i], *menus[i], !chance(0.5));
                     }});
        a.push_back({0.8, [this, &f1] {
                         buttonOrMenu("Unload, with farewell", f1.Command2, f1.mnuUnloadquarvel, !chance(0.5));
                     }});
        a.push_back({0.5, [this, &f1] {
                         kind("tray menu Unload");
                         host.popupChoice = "mnuUnload";
                         f1.TrayNotify(0x0205);
                     }});
        a.push_back({0.5, [this, &f1] {
                         kind("desk close box");
                         f1.hostClosed();
                     }});
        a.push_back({3, [this, &f1] {
                         switch (below(5)) {
                             case 0: kind("tray icon", "left click"); f1.TrayNotify(0x0202); break;
                             case 1: kind("tray icon", "double click"); f1.TrayNotify(0x0203); break;
                             case 2:
                                 kind("tray icon", "Maximize");
                                 host.popupChoice = "mnuMax";
                                 f1.TrayNotify(0x0205);
                                 break;
                             case 3:
                                 kind("tray icon", "Minimize");
                                 host.popupChoice = "mnuMin";
                                 f1.TrayNotify(0x0205);
                                 break;
                             default: kind("tray icon", "minimise box"); f1.hostResized(ui::WindowState::Minimized);
                         }
                     }});
        a.push_back({3, [this, &f1] {
                         bool second = chance(0.5);
                         kind("Default Web", second ? "II" : "I");
                         press(second ? f1.Command12 : f1.Command11);
                     }});
        a.push_back({3, [this, &f1] {
                         bool second = chance(0.5);
                         kind("Set (web page)", second ? "II" : "I");
                         press(second ? f1.Command18 : f1.Command17);
                     }});
        a.push_back({2, [this, &f1] {
                         buttonOrMenu("Help", f1.Command13, f1.mnuQuarvelHelp, !chance(0.5));
                     }});
        a.push_back({2, [this, &f1] {
                         ui::Menu* menus[] = {&f1.mnuinthelp, &f1.mnuintquarvelhlp, &f1.mnuOstrevan, &f1.mnuMall,
                                              &f1.mnuSearch};
                         unsigned i = below(6);
                         if (i == 5) {
                             kind("web link", "Command14");
                             press(f1.Command14);
                         } else {
                             kind("web link", menus[i]->name());
                             menus[i]->onClick();
                         }
                     }});
        a.push_back({1.5, [this, &f1] {
                         buttonOrMenu("App Search", f1.Command16, f1.mnuApp, chance(0.5));
                     }});
        a.push_back({2, [this, &f1] {
                         buttonOrMenu("Sound Settings", f1.Command9, f1.mnuSound, chance(0.5));
                     }});
        a.push_back({2, [this, &f1] {
                         buttonOrMenu("About", f1.Command10, f1.mnuAbout, chance(0.5));
                     }});
        a.push_back({3, [this, &f1] {
                         static const char* const kTyped[] = {"calc", "notepad c:\\a.txt", "x", " "};
                         if (chance(0.4)) {
                             kind("Open Program: Enter");
                             typeInto(f1.Text1, "\r");
                         } else {
                             const char* text = oneOf(kTyped);
                             kind("Open Program: typing", text);
                             typeInto(f1.Text1, text);
                         }
                     }});
        a.push_back({2, [this, &f1] {
                         std::optional<std::string> c = choice();
                         kind(c ? "Open Program: Browse, chosen" : "Open Program: Browse, cancelled", c.value_or(""));
                         os.fileChoices = {c};
                         press(f1.Command1);
                         os.fileChoices.clear();
                     }});

        if (desk->form2.loaded()) addSlotDialog(a, desk->form2);
        if (desk->form3.loaded()) addEditDialog(a);
        if (desk->form4.loaded()) {
            a.push_back({2, [this] {
                             kind(kBeginSearch);
                             // Mostly Yes to the question before the slots are
                             // replaced; a No leaves every file as it is. An
                             // answer nobody asked for goes with the click.
                             struct Unasked {
                                 fake::FakePlatform& os;
                                 ~Unasked() { os.answers.clear(); }
                             } unasked{os};
                             os.answers = {chance(0.8)};
                             press(desk->form4.Command1);
                         }});
            a.push_back({1, [this] { kind("Application Search: close box"); desk->form4.hostClosed(); }});
        }
        for (WebPageDialog* d : {static_cast<WebPageDialog*>(&desk->form5), static_cast<WebPageDialog*>(&desk->form9)})
            if (d->loaded()) addWebDialog(a, *d);
        if (desk->form6.loaded()) addSoundDialog(a);
        if (desk->form7.loaded()) addSoftwareDialog(a);
        if (desk->about.loaded()) addAbout(a);
        return a;
    }

    void clickSlot() {
        int n;
        // Taken from the model, so a slot the user filled counts as filled even if the desk were
        // to lose it. Slightly over half the clicks aim at these; the rest fall evenly on the
        // whole range, filled slots included.
        std::vector<int> filled;
        for (int s = 1; s <= kSlotCount; ++s)
            if (!model_.paths[s].empty()) filled.push_back(s);
        if (!filled.empty() && chance(0.55))
            n = filled[below(static_cast<unsigned>(filled.size()))];
        else
            n = 1 + static_cast<int>(below(kSlotCount));
        // Read before the click, because a click inside its wait may switch the mode.
        bool edit = state().EditMode == 1;
        kind(edit ? "slot, edit mode" : "slot, normal mode", std::to_string(n));
        // If two programs started during the click and one of them belongs to a nested click, the
        // difference is 1 and the last start is this click's own. Any other difference means that
        // this click started nothing, for instance because it opened a dialog, and there is no
        // start to examine.
        size_t before = os.started.size();
        click(n);
        // The click's own start is the last thing it does, after every click
        // inside it: a program that is there, started in its own folder when
        // that lies on the current drive, whatever ran inside the pause.
        if (os.started.size() - before - startsInside_[static_cast<size_t>(depth_) - 1] != 1) return;
        const fake::StartedProcess& p = os.started.back();
        // The command line is the path in double quotes. For C:\Apps\beta.exe that makes 18
        // characters, and the 16 between the quotes are kept.
        std::string path = p.commandLine.substr(1, p.commandLine.size() - 2);
        if (!os.isOrdinaryFile(path)) fail("a click on slot " + std::to_string(n) + " started the vanished " + path);
        std::string folder = FolderPart(path);
        // Folders of two characters or fewer, such as a bare drive, are left out, and so is a
        // program on another drive: D:\Games\game.exe started while C: is current is not held to
        // its folder.
        if (folder.size() > 2 && folder[0] == os.currentDrive() && p.currentDirectory != folder)
            fail(path + " started in " + p.currentDirectory + " after a click on slot " + std::to_string(n));
    }

    std::optional<std::string> choice() {
        if (chance(0.3)) return std::nullopt;
        return std::string(oneOf(kChoices));
    }

    // "Browse" and the close box, which both slot dialogs have.
    void addSlotDialog(std::vector<Action>& a, SlotDialog& d) {
        std::string name = &d == &desk->form2 ? "Add an Icon" : "Edit an Icon";
        a.push_back({5, [this, &d, name] {
                         std::optional<std::string> c = choice();
                         int s = d.slot();
                         kind(name + (c ? ": Browse, chosen" : ": Browse, cancelled"),
                              "slot " + std::to_string(s) + (c ? ", " + *c : ""));
                         os.fileChoices = {c};
                         press(d.Command1);
                         os.fileChoices.clear();
                         if (!c || !s) return;
                         model_.paths[s] = *c;
                         if (&d == &desk->form2) addBrowsed_ = {s, *c, model_.names[s]};
                     }});
        a.push_back({1.5, [this, &d, name] {
                         kind(name + ": close box", "slot " + std::to_string(d.slot()));
                         d.hostClosed();
                         if (&d == &desk->form2) addBrowsed_.reset();
                     }});
        if (&d != &desk->form2) return;
        a.push_back({3, [this] {
                         Form2& f = desk->form2;
                         int s = f.slot();
                         kind("Add an Icon: Close", "slot " + std::to_string(s));
                         press(f.Command2);
                         // It names the slot after what its Browse chose, while the
                         // slot holds just that; a program put there otherwise keeps its name.
                         const auto& b = addBrowsed_;
                         if (s && b && b->slot == s && model_.paths[s] == b->path && model_.names[s] == b->name)
                             model_.names[s] = FileNamePart(b->path);
                         addBrowsed_.reset();
                     }});
    }

    void addEditDialog(std::vector<Action>& a) {
        Form3& f = desk->form3;
        addSlotDialog(a, f);
        a.push_back({2, [this, &f] {
                         // The empty text makes closing fall back to the name of the file, and the
                         // comma has to come back from the names table unchanged.
                         static const char* const kNames[] = {"", "My Editor", "x", "Name, with a comma"};
                         const char* typed = oneOf(kNames);
                         kind("Edit an Icon: typing a name", typed);
                         f.Text3.userTyped(typed);
                     }});
        a.push_back({2.5, [this, &f] {
                           int s = f.slot();
                           kind("Edit an Icon: Delete", "slot " + std::to_string(s));
                           press(f.Command2);
                           // Path and name go together; a name left behind would fail the next
                           // comparison of the files.
                           if (s) model_.paths[s] = model_.names[s] = "";
                       }});
        a.push_back({3, [this, &f] {
                         int s = f.slot();
                         // Taken before the press, which may unload the dialog and its text with
                         // it.
                         std::string typed = f.Text3.text();
                         kind("Edit an Icon: Close", "slot " + std::to_string(s));
                         press(f.Command3);
                         if (!s) return;
                         const std::string& path = model_.paths[s];
                         // A typed name wins only if the slot holds a program. With "x" typed over
                         // a filled slot the name is "x"; with nothing typed, or with the slot
                         // emptied, it is what FileNamePart makes of the path.
                         model_.names[s] = path.empty() || typed.empty() ? FileNamePart(path) : typed;
                     }});
    }

    void addWebDialog(std::vector<Action>& a, WebPageDialog& d) {
        std::string name = &d == &desk->form5 ? "Set Default Web I Page" : "Set Default Web II Page";
        // A pointer to a member lets both dialogs share the actions below, each writing its own
        // setting of the model.
        PageValue page = &d == &desk->form5 ? &CoreSettings::WebPageI : &CoreSettings::WebPageII;
        a.push_back({2, [this, &d, name] {
                         // A mix of pages that are stored and pages that are refused. The last
                         // holds double quotes and is refused for them; the one with a comma tests
                         // that the settings file gives it back whole.
                         static const char* const kTyped[] = {"http://",   "",          "http://example.test/a",
                                                              "www.x.test", " http://a", "http://a.test/a,b",
                                                              "http://q.test/\"q\""};
                         const char* typed = oneOf(kTyped);
                         kind("web page dialog: typing", name + ": " + typed);
                         d.Text1.userTyped(typed);
                     }});
        a.push_back({2, [this, &d, name, page] {
                         std::string typed = d.Text1.text();
                         kind("web page dialog: Save", name);
                         // Refused, or stored and opened.
                         bool stores = IsPageSet(typed) && typed.find('"') == std::string::npos;
                         // The model changes before the press, so that a click delivered while the
                         // press is still busy is already compared with the new page. A refused
                         // page leaves the old one in force.
                         if (stores) model_.core.*page = typed;
                         press(d.Command1);
                     }});
        a.push_back({1, [this, &d, name] { kind("web page dialog: Cancel", name); press(d.Command2); }});
        a.push_back({1, [this, &d, name] { kind("web page dialog: close box", name); d.hostClosed(); }});
    }

    void addSoundDialog(std::vector<Action>& a) {
        Form6& f = desk->form6;
        a.push_back({3, [this, &f] {
                         switch (below(4)) {
                             case 0: kind("Sound Control: option or check box", "Female"); f.Option1.userSelected(); break;
                             case 1: kind("Sound Control: option or check box", "Male"); f.Option2.userSelected(); break;
                             case 2:
                                 kind("Sound Control: option or check box", "Voice On");
                                 // Turns the box over: 1 becomes 0 and 0 becomes 1.
                                 f.Check2.userChecked(1 - f.Check2.value());
                                 break;
                             default:
                                 kind("Sound Control: option or check box", "Crash");
                                 f.Check1.userChecked(1 - f.Check1.value());
                         }
                     }});
        a.push_back({1.5, [this, &f] {
                           kind("Sound Control: Save");
                           // Read from the controls before the press, since saving may unload the
                           // dialog, and stored before it so that checks made during the press
                           // expect the new values. Options and boxes clicked without a Save never
                           // reach the model.
                           model_.core.FemaleVoice = f.Option1.value() ? 1 : 0;
                           model_.core.MaleVoice = f.Option2.value() ? 1 : 0;
                           model_.core.VoiceOn = f.Check2.value() == 1 ? 1 : 0;
                           model_.core.CrashSound = f.Check1.value() == 1 ? 1 : 0;
                           press(f.Command1);
                       }});
        a.push_back({1, [this, &f] { kind("Sound Control: Cancel"); press(f.Command2); }});
        a.push_back({1, [this, &f] { kind("Sound Control: close box"); f.hostClosed(); }});
    }

    void addSoftwareDialog(std::vector<Action>& a) {
        Form7& f = desk->form7;
        a.push_back({2, [this, &f] {
                         // Programs that are on no drive here: what the search finds stays as it was.
                         static const char* const kPaths[] = {"", "\\NOWHERE\\Z.EXE", "\\NO\\Y.EXE"};
                         static const char* const kNames[] = {"", "Nothing"};
                         const char* path = oneOf(kPaths);
                         const char* name = oneOf(kNames);
                         kind("Add Software: typing", std::string(path) + " / " + name);
                         f.Text1.userTyped(path);
                         f.Text2.userTyped(name);
                     }});
        // The model is left alone: the library is no part of it, and adding a program must not
        // disturb a slot or a setting.
        a.push_back({1.5, [this, &f] { kind("Add Software: Add"); press(f.Command1); }});
        a.push_back({1, [this, &f] { kind("Add Software: Cancel"); press(f.Command2); }});
        a.push_back({1, [this, &f] { kind("Add Software: close box"); f.hostClosed(); }});
    }

    void addAbout(std::vector<Action>& a) {
        frmAbout& f = desk->about;
        // None of these entries changes the model, so the checks require the slots and settings to
        // come out as they went in.
        a.push_back({1, [this, &f] { kind("About: OK"); press(f.cmdOK); }});
        a.push_back({1, [this, &f] { kind("About: System Info"); press(f.cmdSysInfo); }});
        a.push_back({1, [this, &f] { kind("About: web link"); f.Label2.onClick(); }});
        a.push_back({1, [this, &f] { kind("About: Add Software"); press(f.Command2); }});
        a.push_back({1, [this, &f] { kind("About: close box"); f.hostClosed(); }});
    }

    // Types into a box as the keyboard would: each key through KeyPress,
    // and Enter never into the text.
    void typeInto(ui::TextBox& box, const std::string& keys) {
        // The handler may be unset, hence the test before the call. It runs before the character
        // is added, and the box's text is read afresh for each key, so a change the handler makes
        // to the text is kept.
        for (char k : keys) {
            char key = k;
            if (box.onKeyPress) box.onKeyPress(key);
            if (key != '\r') box.userTyped(box.text() + key);
        }
    }

    // --- the promises, checked after every click ---
    std::string where(const std::string& what) const {
        std::ostringstream out;
        out << "seed " << GetParam() << " (replay with " << kSeedVariable << "=" << GetParam() << "), click "
            << clicks_ << ": " << what << "\nthe clicks that led here:\n";
        for (const auto& entry : trail_) out << "  " << entry << "\n";
        return out.str();
    }

    [[noreturn]] void fail(const std::string& what) {
        // Recording a failure does not stop the code, so the throw does. It passes through the
        // clicks under way, which catch only the program's end, and is caught in topLevel().
        ADD_FAILURE() << where(what);
        throw StoryStopped{};
    }

    static bool WholeTable(const std::string& bytes) {
        // 82 lines, each ended by CR LF, and no line end of any other kind.
        size_t lines = 0;
        // A CR followed by LF counts as one line end and both are stepped over; a CR or LF on its
        // own makes the table broken. The text "a", CR, LF, CR, LF thus counts two lines, the
        // second one empty.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++lines;
                ++i;
            } else if (bytes[i] == '\r' || bytes[i] == '\n') {
                return false;
            }
        }
        // The count alone would accept text after the last line end, so the ending is tested as
        // well.
        return lines == kSlotCount && bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
    }

    // Files come first because the screen is then judged by them: a wrong file is reported as such
    // and not as a wrong picture.
    void check(const std::string& after) {
        checkFiles(after);
        checkScreen(after);
    }

    void checkFiles(const std::string& after) {
        const std::string context = " after " + after;
        for (const char* file : {kIpath, kIprog})
            if (!WholeTable(os.contents(file))) fail(std::string(file) + " is not 82 whole lines" + context);
        SlotState s = state();
        // currentSlot() gives 0 when the settings hold no usable slot number.
        if (s.currentSlot() == 0) fail("settings.dat names no slot" + context + ": " + os.contents(kSettings));
        if (s.EditMode != 0 && s.EditMode != 1) fail("settings.dat holds no mode" + context);
        // No action of the story sets these values, so a change means that some save failed to
        // carry them over.
        if (s.Spare3 != 3 || s.Spare4 != 4 || s.Spare5 != 5 || (s.Spare6 != 0 && s.Spare6 != 1))
            fail("settings.dat lost its spare values" + context + ": " + os.contents(kSettings));

        SlotTable paths = SlotTable::Parse(os.contents(kIpath));
        SlotTable names = SlotTable::Parse(os.contents(kIprog));
        for (int n = 1; n <= kSlotCount; ++n) {
            std::string slot = "slot " + std::to_string(n);
            if (paths[n] != model_.paths[n])
                fail(slot + " holds \"" + paths[n] + "\" instead of \"" + model_.paths[n] + "\"" + context);
            if (names[n] != model_.names[n])
                fail(slot + " is named \"" + names[n] + "\" instead of \"" + model_.names[n] + "\"" + context);
        }

        CoreSettings core = CoreSettings::Parse(os.contents(kCore));
        const CoreSettings& m = model_.core;
        // The parsed values are compared, field by field. FirstRunDone must be 1 whatever the
        // model holds.
        if (core.FirstRunDone != 1 || core.WebPageI != m.WebPageI || core.WebPageII != m.WebPageII ||
            core.FemaleVoice != m.FemaleVoice || core.MaleVoice != m.MaleVoice || core.VoiceOn != m.VoiceOn ||
            core.CrashSound != m.CrashSound)
            fail("ecore.dat holds " + os.contents(kCore) + " instead of " + m.Serialize() + context);

        // Nothing fails on this disk: a message that something cannot be
        // done is a fault.
        for (; messagesSeen_ < os.messages.size(); ++messagesSeen_) {
            // The shortened word matches both "cannot" and "Cannot". A message about a double
            // quote is let through, because one of the typed web pages contains some and its
            // refusal is expected. messagesSeen_ keeps its place between checks, so a message is
            // examined once.
            const std::string& text = os.messages[messagesSeen_].text;
            if (text.find("annot") != std::string::npos && text.find("double quote") == std::string::npos)
                fail("the desk said \"" + text + "\"" + context);
        }
    }

    // What the desk shows agrees with the files.
    void checkScreen(const std::string& after) {
        const std::string context = " after " + after;
        // The files are parsed again and the model is not consulted: what is tested here is that
        // the screen follows the disk.
        SlotTable paths = SlotTable::Parse(os.contents(kIpath));
        SlotTable names = SlotTable::Parse(os.contents(kIprog));
        for (int n = 1; n <= kSlotCount; ++n) {
            std::string slot = "slot " + std::to_string(n);
            const ui::PictureBox& box = form1().slot(n);
            // A slot without a name may show either an empty tooltip or the text for empty slots.
            if (!(box.tooltip() == names[n] || (names[n].empty() && box.tooltip() == kEmptyTooltip)))
                fail(slot + " shows the tooltip \"" + box.tooltip() + "\" for the name \"" + names[n] + "\"" +
                     context);
            // An empty slot may carry either of the desk's two normal pictures. A filled one must
            // show the icon the system gives for its present path, which catches a picture left
            // over from an earlier program.
            bool pictureRight = paths[n].empty()
                                    ? box.picture() == ui::Picture::resource("DESK") ||
                                          box.picture() == ui::Picture::iconFile("C:\\Quarvel\\icone.ico")
                                    : box.picture() == ui::Picture::shellIcon(os.shellIcon(paths[n]));
            if (!pictureRight) fail(slot + " does not show the picture of \"" + paths[n] + "\"" + context);
        }

        if (!os.trayIcon) fail("the desk lost its tray icon" + context);
        if (os.contents(kPointer) != "C:\\Quarvel\\\r\n") fail(std::string(kPointer) + " no longer names the desk" + context);
        // Every blink ends on the normal icon, once the clicks inside it are done.
        if (depth_ == 0 && form1().icon() != ui::Picture::resource("DESK") &&
            form1().icon() != ui::Picture::iconFile("C:\\Quarvel\\icone.ico"))
            fail("the desk's icon is left at " + form1().icon().source + context);

        // The mode is kept in the file and on the label, and a click acts by it, so the two must
        // not part.
        const char* word = state().EditMode == 1 ? "EDIT" : "NORM";
        if (form1().Label2.caption() != word)
            fail("the mode display reads " + form1().Label2.caption() + " while settings.dat says " + word + context);
        // A dialog shows its slot in a text box and keeps the number it acts on separately. A
        // click on another slot while the dialog is open must change both or neither.
        for (SlotDialog* d : {static_cast<SlotDialog*>(&desk->form2), static_cast<SlotDialog*>(&desk->form3)})
            if (d->loaded() && d->Text1.text() != std::to_string(d->slot()))
                fail(d->caption() + " shows slot " + d->Text1.text() + " and acts on slot " +
                     std::to_string(d->slot()) + context);
    }

    static constexpr const char* kBeginSearch = "Application Search: Begin Search";

    std::mt19937 rng_;
    Model model_;
    // What the open "Add an Icon" last stored by its Browse.
    struct Browsed {
        int slot;
        std::string path, name;
    };
    std::optional<Browsed> addBrowsed_;
    // Clicks tried in this story, across all the desks it starts.
    int clicks_ = 0;
    // How many clicks are under way, one inside the other; 0 while only the message loop runs.
    int depth_ = 0;
    bool stopped_ = false;
    // Of the clicks under way, outermost first: their kinds, and how many
    // programs the clicks inside them started.
    std::vector<std::string> kinds_;
    // The click around a nested one receives its count when the nested one returns normally.
    std::vector<size_t> startsInside_;
    // The kind of click that ended the current desk, empty while it runs.
    std::string endedBy_;
    size_t messagesSeen_ = 0;
    std::deque<std::string> trail_;

    // Shared by the seeds and printed by TearDownTestSuite(). The counts are never reset between
    // stories.
    static inline std::map<std::string, int> totals_;
    static inline int totalClicks_ = 0, totalNested_ = 0, totalStarts_ = 0, seeds_ = 0;
};

TEST_P(RandomClicks, TheDeskKeepsItsPromisesThroughAThousandClicks) { story(); }

// The shortest stories the random one told about what runs inside a wait.
class InsideAWait : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        os.addDrive('D');
        os.put("D:\\Games\\game.exe", "MZ");
        Library library;
        library[1] = {"\\TWO.EXE", "Two Words"};
        library[2] = {"\\EDIT.EXE", "Editor"};
        library[3] = {"\\GAMES\\GAME.EXE", "Game"};
        os.put(kLibrary, library.Serialize());
    }
    // Begins a search from the desk; true when it ended the program.
    bool search(const std::function<void()>& meanwhile, double at) {
        press(form1().Command16);
        os.at(os.now() + at, meanwhile);
        os.answers.push_back(true);
        return ends([&] { press(desk->form4.Command1); });
    }
};

TEST_F(InsideAWait, AProgramStartsInItsFolderWhateverRanInsideItsPause) {
    start();
    // An empty slot's dialog, another slot's whole launch and a dialog that
    // reads the settings: each makes another directory current.
    const std::function<void()> inside[] = {
        [&] { click(20); },
        [&] { click(7); },
        [&] { press(form1().Command9); },
    };
    for (const auto& click12Meanwhile : inside) {
        os.at(os.now() + 0.6 + 0.7, click12Meanwhile);  // after the blink, in the pause
        click(12);
        // One of the interruptions launches a program of its own. The click on slot 12 starts its
        // program after its pause, so the last entry is the one to examine.
        const fake::StartedProcess& last = os.started.back();
        EXPECT_EQ(last.commandLine, "\"C:\\Program Files\\Two Words\\two.exe\"");
        EXPECT_EQ(last.currentDirectory, "C:\\Program Files\\Two Words");
    }
}

TEST_F(InsideAWait, AClickBeforeADrivesListingCostsTheSearchNothing) {
    start();
    // In the pause before C: is listed.
    ASSERT_TRUE(search([&] { press(form1().Command9); }, 1));
    // The whole table is compared, so the slots filled before the search must be empty again, and
    // the programs stand in the order of the drives.
    EXPECT_EQ(os.contents(kIpath), Table({{1, "C:\\PROGRAM FILES\\TWO WORDS\\TWO.EXE"},
                                          {2, "C:\\TOOLS\\EDIT\\EDIT.EXE"},
                                          {3, "D:\\GAMES\\GAME.EXE"}}));
}

TEST_F(InsideAWait, AnUnloadWhileTheSearchListsAnotherDriveRemovesThePointer) {
    start();
    // In the pause before D: is listed.
    ASSERT_TRUE(search([&] { ends([&] { form1().mnuUnload.onClick(); }); }, 8));
    // Both roots are examined because the search has moved on to another drive: the pointer must
    // be gone from C:, and none may have been written on D: instead.
    EXPECT_FALSE(os.exists("C:\\_ap.dat"));
    EXPECT_FALSE(os.exists("D:\\_ap.dat"));
}

// Seeds() is asked when the tests are registered, so the variable must be set before the program
// starts.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomClicks, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             // Gives names such as seed3 in place of a running index, so a test
                             // filter and a failure report both speak of the seed itself.
                             return "seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace quarvel
