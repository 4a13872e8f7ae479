// The desk without the mouse: the hotkey, the slots' arrows, Tab, Enter,
// Space, Alt with a letter and Esc, all sent as real keys to whatever has the
// focus; and what a screen reader in another process hears of the slots.
//
// Where the focus is, is read from outside through the desk thread's GUI
// state, as an assistive tool reads it.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr UINT kTrayId = 1;
constexpr int kHeldHotkey = 0x5151;  // this test's own id for the keys it holds


RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Where the tray and the hotkey put the desk: centred across the screen, at its top edge.
bool ShownAtTopCentre(HWND window) {
    RECT r = WindowRect(window);
    int left = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    return IsWindowVisible(window) && !IsIconic(window) && std::abs(r.left - left) <= 1 && std::abs(r.top) <= 1;
}

// The two option buttons of "Sound Control", each name followed by + when it
// is set and - when it is clear.
std::string VoiceShown(HWND sound) {
    std::string view;
    for (auto [name, id] : {std::pair{"Female", OptionId(1)}, std::pair{"Male", OptionId(2)}}) {
        int state = CheckState(Child(sound, id));
        if (!view.empty()) view += ' ';
        view += std::string(name) + (state == BST_CHECKED ? '+' : state == BST_UNCHECKED ? '-' : '?');
    }
    return view;
}

// Where the keyboard's focus is: a window, or a slot inside the slots' group.
struct Focused {
    HWND window = nullptr;
    int slot = 0;
    Focused() = default;
    Focused(HWND window, int slot = 0) : window(window), slot(slot) {}
    bool operator==(const Focused& other) const { return window == other.window && slot == other.slot; }
    bool operator!=(const Focused& other) const { return !(*this == other); }
};

// What a screen reader is told when the focus moves.
struct FocusEvent {
    HWND window;
    LONG object, child;
};
std::vector<FocusEvent>* heard = nullptr;

void CALLBACK OnFocusEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (heard) heard->push_back({window, object, child});
}

// Listens, out of context as a screen reader does, to the focus events of
// one process; they arrive while this thread handles its messages.
class FocusEvents {
public:
    explicit FocusEvents(DWORD pid)
        : hook_(SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocusEvent, pid, 0,
                                WINEVENT_OUTOFCONTEXT)) {
        heard = &events_;
    }
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;
    ~FocusEvents() {
        if (hook_) UnhookWinEvent(hook_);
        heard = nullptr;
    }
    bool hooked() const { return hook_ != nullptr; }

    // The first event for `window`, child `child`, since the last wait,
    // once there is one; nothing after `timeout`.
    std::optional<FocusEvent> awaitFor(HWND window, LONG child, Millis timeout) {
        std::optional<FocusEvent> found;
        WaitUntil(
            [&] {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
                for (const FocusEvent& e : events_) {
                    if (e.window != window || e.child != child) continue;
                    found = e;
                    break;
                }
                return found.has_value();
            },
            timeout, 20ms);
        events_.clear();
        return found;
    }

private:
    std::vector<FocusEvent> events_;
    HWINEVENTHOOK hook_;
};

// A window's accessible object as a screen reader gets it, and what it says
// of itself.
struct Accessible {
    HRESULT got = E_FAIL;
    IAccessible* object = nullptr;

    explicit Accessible(HWND window) {
        got = AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object));
    }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;
    ~Accessible() {
        if (object) object->Release();
    }

    static VARIANT Child(LONG id = CHILDID_SELF) {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        return child;
    }
    std::string name(LONG child = CHILDID_SELF) const {
        BSTR text = nullptr;
        if (!object || FAILED(object->get_accName(Child(child), &text)) || !text) return "(no name)";
        std::string out = Narrow(text);
        SysFreeString(text);
        return out;
    }
    LONG role(LONG child = CHILDID_SELF) const {
        VARIANT role;
        VariantInit(&role);
        if (!object || FAILED(object->get_accRole(Child(child), &role)) || role.vt != VT_I4) return -1;
        return role.lVal;
    }
};

class Keyboard : public DeskStory {
protected:
    Keyboard() : DeskStory("probe-keyboard.log") {}

    SlotLines paths, names;
    bool holdsHotkey = false;

    void TearDown() override {
        DeskStory::TearDown();
        if (holdsHotkey) UnregisterHotKey(nullptr, kHeldHotkey);
    }

    // The data files as this story lays them out, the slot tables from
    // `paths` and `names`; the programs the desk starts log to `probeLog`,
    // which starts empty.
    void LayOut(int currentSlot) {
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(currentSlot), paths, names));
        ASSERT_TRUE(DeleteIfThere(pointer));
    }

    void StartDesk() {
        // No tooltip of the mouse's over a slot.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
    }

    Focused Slot(int n) const { return {SlotGroup(form), n}; }
    Focused Focus() const {
        HWND window = FocusIn(form);
        return {window, window && window == SlotGroup(form) ? FocusedSlot(form) : 0};
    }

    // Where the focus is, as a person would name it.
    std::string Describe(const Focused& at) const {
        if (!at.window) return "nothing";
        if (at.window == SlotGroup(form)) return at.slot ? "slot " + std::to_string(at.slot) : "the slots, none of them";
        return "[" + ClassName(at.window) + "] \"" + Text(at.window) + "\"";
    }

    ::testing::AssertionResult FocusBecomes(const Focused& expected, Millis timeout = 5s) const {
        // A window not yet made must not pass for the focus that no window has.
        if (!expected.window) return ::testing::AssertionFailure() << "the window that should have the focus is not there";
        if (WaitUntil([&] { return Focus() == expected; }, timeout)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the focus is on " << Describe(Focus()) << ", not on "
                                             << Describe(expected);
    }
    // A key that must leave the focus where it is: it is given the time a
    // move takes, and the next move starts from where it left the focus.
    ::testing::AssertionResult FocusStays(const Focused& expected) const {
        if (WaitUntil([&] { return Focus() != expected; }, 500ms))
            return ::testing::AssertionFailure() << "the focus moved to " << Describe(Focus()) << " from "
                                                 << Describe(expected);
        return ::testing::AssertionSuccess();
    }

    // What the desk's tooltip on the screen says, and where it stands; none
    // when no tooltip of the desk's is on the screen.
    struct Tip {
        std::string text;
        RECT place{};
    };
    std::optional<Tip> ShownTip() const {
        for (HWND w = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr); w;
             w = FindWindowExA(nullptr, w, TOOLTIPS_CLASSA, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == desk.id() && IsWindowVisible(w)) return Tip{Text(w), WindowRect(w)};
        }
        return std::nullopt;
    }
    // Empty once the focused slot `n` shows its tooltip, `text`, just under
    // it; else what the screen shows instead.
    std::string AwaitTipUnder(int n, const std::string& text) const {
        std::string wrong;
        WaitUntil(
            [&] {
                std::optional<Tip> tip = ShownTip();
                RECT slot = SlotOnScreen(form, n);
                if (!tip) wrong = "no tooltip";
                else if (tip->text != text) wrong = "the tooltip reads \"" + tip->text + "\"";
                else if (tip->place.top < slot.bottom || tip->place.top > slot.bottom + 20 ||
                         tip->place.right < slot.left || tip->place.left > slot.right)
                    wrong = "the tooltip is not under the slot";
                else wrong.clear();
                return wrong.empty();
            },
            5s);
        return wrong;
    }

    void PressHotkey() { ASSERT_TRUE(PressKeys({VK_CONTROL, VK_MENU, 'Q'})); }

    // Ends the probe the desk started, once it is up: it logs its start
    // before it makes the window that would otherwise come up later in front
    // of the desk.
    static void EndProbe() {
        ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowA("QuarvelProbe", "Quarvel Probe")); }, 10s))
            << "the probe shows no window";
        EndProbes();
        // Wine hands the activation on when the probe's window goes, a
        // moment later: keys sent before that lands may meet a desk that
        // loses the front under them.
        ASSERT_TRUE(WaitUntil([] { return FindWindowA("QuarvelProbe", "Quarvel Probe") == nullptr; }, 10s))
            << "the probe's window stays";
        Sleep(300);
    }
};

TEST_F(Keyboard, TheMainTasksWithKeysAlone) {
    paths[3] = R"(C:\windows\notepad.exe)";
    names[3] = "Note Pad";
    paths[5] = probe;
    names[5] = "Quarvel Probe";
    ASSERT_NO_FATAL_FAILURE(LayOut(13));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    const std::string pathsLaidOut = TableFile(paths), namesLaidOut = TableFile(names);

    {
        SCOPED_TRACE("Ctrl+Alt+Q, the desk in the tray");
        ASSERT_NO_FATAL_FAILURE(PressHotkey());
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form); }, 5s))
            << "the desk is at " << WindowRect(form).left << ", " << WindowRect(form).top << ", visible "
            << IsWindowVisible(form);
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == form; }, 5s)) << "the desk is not in front";
        ASSERT_TRUE(FocusBecomes(Slot(13))) << "the desk does not come up on the slot last used";
    }
    {
        SCOPED_TRACE("Up, Left, and Enter on slot 5");
        ASSERT_TRUE(PressKeys({VK_UP}));
        ASSERT_TRUE(FocusBecomes(Slot(6)));
        ASSERT_TRUE(PressKeys({VK_LEFT}));
        ASSERT_TRUE(FocusBecomes(Slot(5)));
        const auto pressed = Clock::now();
        ASSERT_TRUE(PressKeys({VK_RETURN}));
        // The blink, the clip and the pause, as for a click.
        std::vector<ProbeStart> starts;
        ASSERT_NO_FATAL_FAILURE(ExpectProbeStartAfterPause(pressed, "Enter on a filled slot starts nothing", starts));
        EXPECT_EQ(Stored("settings.dat"), SlotState(5));
        // The probe's window has taken the front; the keyboard user brings
        // the desk back the way they first did.
        ASSERT_NO_FATAL_FAILURE(EndProbe());
    }
    HWND add = nullptr;
    {
        SCOPED_TRACE("Ctrl+Alt+Q again, Right to the empty slot 6, Space");
        ASSERT_NO_FATAL_FAILURE(PressHotkey());
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == form; }, 5s)) << "the desk is not in front";
        ASSERT_TRUE(FocusBecomes(Slot(5))) << "the desk does not come back on the slot last pressed";
        ASSERT_TRUE(PressKeys({VK_RIGHT}));
        ASSERT_TRUE(FocusBecomes(Slot(6)));
        ASSERT_TRUE(PressKeys({VK_SPACE}));
        add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add an Icon", 10s);
        ASSERT_NE(add, nullptr) << "Space on an empty slot opens no \"Add an Icon\"";
        EXPECT_TRUE(WaitUntil([&] { return Text(Child(add, TextId(1))) == "6"; }, 5s))
            << "Text1 reads " << Text(Child(add, TextId(1)));
        EXPECT_TRUE(FocusBecomes(Child(add, TextId(1)))) << "\"Add an Icon\" opens away from its first text box";
        EXPECT_EQ(Stored("settings.dat"), SlotState(6));
    }
    {
        SCOPED_TRACE("Tab through \"Add an Icon\" to Close, Space");
        // Layout order: the number; the path and Browse beside it; the name; Close.
        for (HWND next :
             {Child(add, TextId(2)), Child(add, CommandId(1)), Child(add, TextId(3)), Child(add, CommandId(2))}) {
            ASSERT_TRUE(PressKeys({VK_TAB}));
            ASSERT_TRUE(FocusBecomes(next));
        }
        ASSERT_TRUE(PressKeys({VK_SPACE}));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(add); }, 5s)) << "Space on Close leaves the dialog open";
        // No Browse: the slot keeps its empty path, and its name, made from
        // that path, is the empty line it was.
        EXPECT_EQ(Stored("ipath.dat"), pathsLaidOut);
        EXPECT_EQ(Stored("iprog.dat"), namesLaidOut);
        EXPECT_EQ(ReadProbeLog(probeLog).size(), 1u) << "a program started that should not have";
    }
    {
        SCOPED_TRACE("Alt+H, A: the About box; Esc");
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == form; }, 5s))
            << "closing \"Add an Icon\" leaves the desk behind; in front: " << Describe(GetForegroundWindow());
        ASSERT_TRUE(PressKeys({VK_MENU, 'H'}));
        ASSERT_NE(WaitForVisibleWindow(desk.id(), "#32768", nullptr, 5s), nullptr) << "Alt+H opens no Help menu";
        ASSERT_TRUE(PressKeys({'A'}));
        HWND about = WaitForVisibleWindow(desk.id(), "QuarvelForm", "About Quar-vel", 10s);
        ASSERT_NE(about, nullptr) << "A in the Help menu opens no About box";
        EXPECT_TRUE(VisibleWindows(desk.id(), "#32768").empty()) << "the menu stays open";
        // No text box: the focus goes to the default button.
        EXPECT_TRUE(FocusBecomes(ChildWithText(about, "Button", "OK")));
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 5s))
            << "Esc leaves the About box open";
    }

    PostMessageA(form, WM_CLOSE, 0, 0);
    ASSERT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
    EXPECT_TRUE(RegisterHotKey(nullptr, kHeldHotkey, MOD_CONTROL | MOD_ALT, 'Q'))
        << "Ctrl+Alt+Q is still taken after the desk ended: " << GetLastError();
    UnregisterHotKey(nullptr, kHeldHotkey);
}

TEST_F(Keyboard, ArrowsFollowTheGridTabReturnsToTheLastFocusedSlotTheHotkeyToTheLastUsed) {
    paths[22] = R"(C:\windows\notepad.exe)";
    names[22] = "Note Pad";
    ASSERT_NO_FATAL_FAILURE(LayOut(30));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_TRUE(FocusBecomes(Slot(30))) << "a click on the tray icon brings the desk up away from the slot last used";

    // Each move from where the one before left the focus. The targets come
    // from the slots' places on the desk: the nearest centre within 45
    // degrees of the key's direction; each move chosen so that its target
    // hangs neither on a tie nor on whether the 45-degree line counts.
    struct Move {
        WORD key;
        int slot;
        const char* why;
        const char* tip = nullptr;  // the tooltip the slot shows, where it is looked at
    };
    const Move walk[] = {
        {VK_HOME, 1, "Home: slot 1"},
        {VK_UP, 1, "the top row: nothing lies above, the focus stays"},
        {VK_DOWN, 9, "the row below starts half a slot to the right: nearer than the column of 22"},
        {VK_DOWN, 27, "into the block of 27-56: 27 is nearer than 22, which lies on the 45-degree line"},
        {VK_LEFT, 22, "straight left across the gap, to the column of 22-26", "Note Pad"},
        {VK_END, 82, "End: slot 82", "Empty"},
        {VK_DOWN, 82, "the bottom row: nothing lies below, the focus stays"},
        {VK_UP, 74, "the row above: of the two slots that straddle 82, the nearer"},
    };
    int at = 30;
    for (const Move& move : walk) {
        SCOPED_TRACE("from slot " + std::to_string(at) + ": " + move.why);
        ASSERT_TRUE(PressKeys({move.key}));
        if (move.slot == at) {
            ASSERT_TRUE(FocusStays(Slot(at)));
        } else {
            ASSERT_TRUE(FocusBecomes(Slot(move.slot)));
        }
        at = move.slot;
        // A sighted keyboard user reads the name where the mouse would show it.
        if (move.tip) {
            EXPECT_EQ(AwaitTipUnder(at, move.tip), "");
        }
    }
    {
        SCOPED_TRACE("Tab out of the slots, Shift+Tab back");
        ASSERT_TRUE(PressKeys({VK_TAB}));
        ASSERT_TRUE(WaitUntil([&] { return Focus() != Slot(at); }, 5s)) << "Tab leaves the focus on slot " << at;
        Focused left = Focus();
        EXPECT_EQ(GetParent(left.window), form) << "Tab leaves the desk: " << Describe(left);
        EXPECT_EQ(Describe(left).rfind("slot ", 0), std::string::npos) << "Tab moves on to another slot: "
                                                                          << Describe(left);
        ASSERT_TRUE(PressKeys({VK_SHIFT, VK_TAB}));
        EXPECT_TRUE(FocusBecomes(Slot(at))) << "the slots are not entered at the slot that last had the focus";
    }
    {
        // Passing over a slot is not using it: none was clicked or pressed,
        // so the slot last used is still the one the file names.
        SCOPED_TRACE("Esc to the tray, Ctrl+Alt+Q back");
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }, 5s)) << "Esc leaves the desk on the screen";
        EXPECT_TRUE(desk.running()) << "Esc ends the desk";
        EXPECT_TRUE(TrayIconExists(form, kTrayId)) << "no tray icon";
        ASSERT_NO_FATAL_FAILURE(PressHotkey());
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form); }, 5s)) << "Ctrl+Alt+Q brings the desk up no more";
        EXPECT_TRUE(FocusBecomes(Slot(30))) << "the desk comes up away from the slot last used";
        EXPECT_EQ(Stored("settings.dat"), SlotState(30));
    }
}

TEST_F(Keyboard, AScreenReaderHearsEachSlotByNameAsAButtonAndPressesIt) {
    paths[5] = probe;
    names[5] = "Quarvel Probe";
    ASSERT_NO_FATAL_FAILURE(LayOut(6));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_TRUE(FocusBecomes(Slot(6)));
    // Already done when another story drew a shell icon.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    FocusEvents events(desk.id());
    ASSERT_TRUE(events.hooked()) << "no focus events: " << GetLastError();
    struct Heard {
        WORD key;
        int slot;
        const char* name;
    };
    for (const Heard& h : {Heard{VK_LEFT, 5, "Quarvel Probe"}, Heard{VK_RIGHT, 6, "Empty"}}) {
        SCOPED_TRACE("the focus moved to slot " + std::to_string(h.slot));
        ASSERT_TRUE(PressKeys({h.key}));
        ASSERT_TRUE(FocusBecomes(Slot(h.slot)));
        std::optional<FocusEvent> event = events.awaitFor(SlotGroup(form), h.slot, 5s);
        ASSERT_TRUE(event.has_value()) << "no focus event for the slot";
        EXPECT_EQ(event->object, OBJID_CLIENT);
        Accessible slots(event->window);
        ASSERT_EQ(slots.got, S_OK) << "AccessibleObjectFromWindow: 0x" << std::hex << slots.got;
        EXPECT_EQ(slots.name(h.slot), h.name);
        EXPECT_EQ(slots.role(h.slot), ROLE_SYSTEM_PUSHBUTTON);
        long count = 0;
        EXPECT_EQ(slots.object->get_accChildCount(&count), S_OK);
        EXPECT_EQ(count, kSlots);
        // What the reader's hand finds under the mouse is the same slot.
        POINT centre = SlotCentre(form, h.slot);
        VARIANT hit;
        VariantInit(&hit);
        EXPECT_EQ(slots.object->accHitTest(centre.x, centre.y, &hit), S_OK);
        EXPECT_EQ(hit.vt == VT_I4 ? hit.lVal : -1, h.slot);
    }
    {
        SCOPED_TRACE("a button keeps the system's object, named by its caption");
        Accessible button(Child(form, CommandId(16)));
        ASSERT_EQ(button.got, S_OK) << "AccessibleObjectFromWindow: 0x" << std::hex << button.got;
        EXPECT_EQ(button.name(), "App Search");
    }
    {
        SCOPED_TRACE("the filled slot's default action");
        Accessible slots(SlotGroup(form));
        ASSERT_EQ(slots.got, S_OK);
        EXPECT_EQ(slots.object->accDoDefaultAction(Accessible::Child(5)), S_OK);
        std::vector<ProbeStart> starts;
        ASSERT_TRUE(AwaitFirstStart(starts))
            << "the default action starts nothing";
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].cmdline, '"' + probe + '"');
        EXPECT_EQ(Stored("settings.dat"), SlotState(5));
        ASSERT_NO_FATAL_FAILURE(EndProbe());
    }
}

TEST_F(Keyboard, SoundControlFromTheKeyboardItsArrowsAndEscKeepTheFiles) {
    ASSERT_NO_FATAL_FAILURE(LayOut(1));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_TRUE(FocusBecomes(Slot(1)));
    const std::optional<std::string> core = Stored("ecore.dat"), state = Stored("settings.dat");

    HWND sound = nullptr;
    {
        SCOPED_TRACE("Tab to Sound Settings, Enter");
        HWND button = Child(form, CommandId(9));
        std::vector<std::string> passed;
        int slotsPassed = 0;
        for (int i = 0; i < 40 && Focus() != button; ++i) {
            Focused from = Focus();
            ASSERT_TRUE(PressKeys({VK_TAB}));
            ASSERT_TRUE(WaitUntil([&] { return Focus() != from; }, 5s)) << "Tab leaves the focus on " << Describe(from);
            passed.push_back(Describe(Focus()));
            if (passed.back().rfind("slot ", 0) == 0) ++slotsPassed;
        }
        std::string route;
        for (const std::string& p : passed) route += "\n  " + p;
        ASSERT_TRUE(Focus() == button) << "Tab does not reach Sound Settings:" << route;
        EXPECT_LE(slotsPassed, 1) << "Tab walks through the slots one by one:" << route;
        ASSERT_TRUE(PressKeys({VK_RETURN}));
        sound = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Sound Control", 10s);
        ASSERT_NE(sound, nullptr) << "Enter on Sound Settings opens no \"Sound Control\"";
        EXPECT_TRUE(WaitUntil([&] { return VoiceShown(sound) == "Female+ Male-"; }, 5s)) << VoiceShown(sound);
        // No text box and no default button: its first control.
        ASSERT_TRUE(FocusBecomes(Child(sound, OptionId(1))));
    }
    {
        SCOPED_TRACE("the arrows, within the two voices");
        struct Step {
            WORD key;
            int option;
            const char* shown;
        };
        for (Step s : {Step{VK_DOWN, 2, "Female- Male+"}, Step{VK_DOWN, 1, "Female+ Male-"},
                       Step{VK_UP, 2, "Female- Male+"}}) {
            ASSERT_TRUE(PressKeys({s.key}));
            ASSERT_TRUE(FocusBecomes(Child(sound, OptionId(s.option))));
            EXPECT_TRUE(WaitUntil([&] { return VoiceShown(sound) == s.shown; }, 5s)) << VoiceShown(sound);
        }
    }
    {
        SCOPED_TRACE("Esc");
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sound) || !IsWindowVisible(sound); }, 5s))
            << "Esc leaves \"Sound Control\" open";
        EXPECT_EQ(Stored("ecore.dat"), core) << "Esc saved the voice";
        EXPECT_EQ(Stored("settings.dat"), state);
    }
}

TEST_F(Keyboard, TheHotkeyAFewLettersAndEnterStartAProgram) {
    // Nero's program has gone: were it pressed, no probe would start.
    paths[3] = R"(C:\Nero\nero.exe)";
    names[3] = "Nero";
    paths[5] = probe;
    names[5] = "Notepad";
    paths[9] = R"(C:\Tools\editeur.exe)";
    names[9] = "\xC9" "diteur";  // Éditeur, in the ANSI code page
    ASSERT_NO_FATAL_FAILURE(LayOut(1));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FocusEvents events(desk.id());
    ASSERT_TRUE(events.hooked()) << "no focus events: " << GetLastError();

    ASSERT_NO_FATAL_FAILURE(PressHotkey());
    ASSERT_TRUE(FocusBecomes(Slot(1))) << "the desk does not come up on the slot last used";
    {
        SCOPED_TRACE("e, accents aside");
        ASSERT_TRUE(PressKeys({'E'}));
        ASSERT_TRUE(FocusBecomes(Slot(9)));
        // A pause: the next letters begin a text of their own.
        Sleep(1500);
    }
    {
        SCOPED_TRACE("\"no\": Notepad, past Nero");
        // One after the other, well within the second that makes them one text.
        ASSERT_TRUE(PressKeys({'N'}));
        ASSERT_TRUE(PressKeys({'O'}));
        ASSERT_TRUE(FocusBecomes(Slot(5)));
        EXPECT_EQ(AwaitTipUnder(5, "Notepad"), "");
        EXPECT_TRUE(events.awaitFor(SlotGroup(form), 5, 5s).has_value()) << "a screen reader hears no new focus";
    }
    {
        SCOPED_TRACE("a letter that begins no name");
        ASSERT_TRUE(PressKeys({'X'}));
        ASSERT_TRUE(FocusStays(Slot(5)));
        EXPECT_TRUE(VisibleWindows(desk.id(), "#32770").empty()) << "a key that finds nothing says something";
    }
    {
        SCOPED_TRACE("Enter");
        ASSERT_TRUE(PressKeys({VK_RETURN}));
        std::vector<ProbeStart> starts;
        ASSERT_TRUE(AwaitFirstStart(starts)) << "Enter on the slot found starts nothing";
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].cmdline, '"' + probe + '"');
        EXPECT_EQ(Stored("settings.dat"), SlotState(5));
        ASSERT_NO_FATAL_FAILURE(EndProbe());
    }
}

TEST_F(Keyboard, CtrlRightInEditModeSwapsTwoSlotsInBothTables) {
    paths[1] = probe;
    names[1] = "Quarvel Probe";
    paths[2] = R"(C:\windows\notepad.exe)";
    names[2] = "Note Pad";
    ASSERT_NO_FATAL_FAILURE(LayOut(1));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_TRUE(FocusBecomes(Slot(1)));
    const std::optional<std::string> pathsLaidOut = Stored("ipath.dat"), namesLaidOut = Stored("iprog.dat");
    {
        SCOPED_TRACE("normal mode: Ctrl+Right does nothing");
        ASSERT_TRUE(PressKeys({VK_CONTROL, VK_RIGHT}));
        ASSERT_TRUE(FocusStays(Slot(1)));
        EXPECT_EQ(Stored("ipath.dat"), pathsLaidOut);
        EXPECT_EQ(Stored("iprog.dat"), namesLaidOut);
    }
    {
        SCOPED_TRACE("Edit Quar-vel Icon, and Tab back to the slots");
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(15))));
        ASSERT_TRUE(WaitUntil([&] { return Stored("settings.dat") == SlotState(1, 1); }, 5s))
            << "no edit mode: " << Stored("settings.dat").value_or("(none)");
        for (int i = 0; i < 8 && Focus().window != SlotGroup(form); ++i) {
            Focused from = Focus();
            ASSERT_TRUE(PressKeys({VK_TAB}));
            WaitUntil([&] { return Focus() != from; }, 2s);
        }
        ASSERT_TRUE(FocusBecomes(Slot(1))) << "Tab does not come back to the slot that had the focus";
    }
    {
        SCOPED_TRACE("Ctrl+Right");
        ASSERT_TRUE(PressKeys({VK_CONTROL, VK_RIGHT}));
        ASSERT_TRUE(FocusBecomes(Slot(2))) << "the focus does not follow the moved slot";
        SlotLines swappedPaths = paths, swappedNames = names;
        std::swap(swappedPaths[1], swappedPaths[2]);
        std::swap(swappedNames[1], swappedNames[2]);
        EXPECT_TRUE(WaitUntil([&] { return Stored("ipath.dat") == TableFile(swappedPaths); }, 5s))
            << "ipath.dat does not hold the two slots swapped";
        EXPECT_EQ(Stored("iprog.dat"), TableFile(swappedNames));
        EXPECT_EQ(AwaitTipUnder(2, "Quarvel Probe"), "");
        EXPECT_EQ(SlotTooltip(form, 1), "Note Pad");
        EXPECT_EQ(Stored("settings.dat"), SlotState(1, 1)) << "edit mode goes on, as after a drag";
        EXPECT_TRUE(VisibleWindows(desk.id(), "#32770").empty());
        EXPECT_TRUE(ReadProbeLog(probeLog).empty()) << "a program started";
    }
}

TEST_F(Keyboard, EnterInTheWebPageBoxSavesTheAddress) {
    const std::string browserLog = Env("QUARVEL_E2E_BROWSER_LOG");
    ASSERT_FALSE(browserLog.empty()) << "QUARVEL_E2E_BROWSER_LOG names no browser log";
    ASSERT_TRUE(DeleteIfThere(browserLog)) << browserLog;
    ASSERT_NO_FATAL_FAILURE(LayOut(1));
    ASSERT_NO_FATAL_FAILURE(StartDesk());
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_TRUE(PostButtonClick(Child(form, CommandId(17))));
    HWND dialog = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Set Default Web I Page", 10s);
    ASSERT_NE(dialog, nullptr) << "\"Set\" opens no dialog";
    HWND box = Child(dialog, TextId(1));
    ASSERT_TRUE(FocusBecomes(box)) << "the dialog opens away from its box";
    ASSERT_TRUE(SetText(box, "http://keys.example/"));
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5s))
        << "Enter in the box leaves the dialog open";
    EXPECT_TRUE(WaitUntil(
        [&] { return Stored("ecore.dat") == " 1 \r\nhttp://keys.example/\r\nhttp://\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n"; },
        5s))
        << Stored("ecore.dat").value_or("(none)");
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(browserLog).has_value(); }, 20s)) << "no page opened";
    EXPECT_EQ(TextLines(ReadFileBytes(browserLog).value_or("")), std::vector<std::string>{"http://keys.example/"});
}

TEST_F(Keyboard, WhenAnotherProgramHoldsTheHotkeyTheDeskSaysSoOnceAndGoesOn) {
    // Another program, this one, holds the keys first; the system refuses
    // them to a second process.
    ASSERT_TRUE(RegisterHotKey(nullptr, kHeldHotkey, MOD_CONTROL | MOD_ALT, 'Q'))
        << "Ctrl+Alt+Q is taken before the desk starts: " << GetLastError();
    holdsHotkey = true;
    ASSERT_NO_FATAL_FAILURE(LayOut(1));
    const std::vector<HWND> iconsBefore = WineTrayIcons();

    desk = StartDeskProcess(InInstall("quarvel.exe"), installDir);
    ASSERT_TRUE(desk.running()) << "CreateProcess failed: " << desk.startError();
    {
        SCOPED_TRACE("the message at start");
        HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 20s);
        ASSERT_NE(box, nullptr) << "the desk does not say that its hotkey is taken";
        const std::string text = MessageBoxText(box);
        EXPECT_EQ(text.rfind("Ctrl+Alt+Q", 0), 0u) << text;
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5s)) << "OK leaves the message";
    }
    form = WaitForWindow(desk.id(), "QuarvelForm", "Quar-vel", 10s);
    ASSERT_NE(form, nullptr) << "no desk window";
    ASSERT_TRUE(AwaitStartUp(30s)) << "start-up does not end";
    EXPECT_FALSE(WaitUntil([&] { return !VisibleWindows(desk.id(), "#32770").empty(); }, 2s))
        << "a second message: " << MessageBoxText(VisibleWindows(desk.id(), "#32770").front());
    {
        SCOPED_TRACE("the tray, without the hotkey");
        EXPECT_TRUE(TrayIconExists(form, kTrayId)) << "no tray icon";
        HWND icon = AwaitNewTrayIcon(iconsBefore, 5s);
        ASSERT_NE(icon, nullptr) << "Wine's tray shows no icon for the desk";
        PostMessageA(icon, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 8));
        PostMessageA(icon, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
        EXPECT_TRUE(WaitUntil([&] { return ShownAtTopCentre(form); }, 5s)) << "a tray click brings the desk up no more";
    }
}

}  // namespace
