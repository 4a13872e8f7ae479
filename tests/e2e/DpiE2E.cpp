// The desk at every scaling, measured from the screen's pixels as a user at
// 100 % and at 200 % sees it: each slot's picture, the accessory and Unload
// pictures and the title of Sound Control twice their size at 192 DPI and in
// their places, and a desk that moves onto a monitor of another scaling laid
// out again at that monitor's DPI. Wine reads the DPI once at a process's
// start, so a story starts the desk at 96 DPI, ends it, and starts it again
// at 192. The desk at 192 DPI needs the big screen of run.sh's users
// configuration, which runs these stories.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;

constexpr int kDesignDpi = 96;
constexpr int kTwiceDpi = 192;
constexpr int kDesignIcon = 32;  // the slot icon's size at 96 DPI
constexpr int kSlotOverlap = 15;  // twips
constexpr int kFormWidth = 9510, kFormHeight = 6030;
constexpr COLORREF kButtonCyan = RGB(0xC0, 0xFF, 0xFF);  // &H00FFFFC0&
constexpr COLORREF kFormGrey = RGB(0xC0, 0xC0, 0xC0);

struct Button {
    int number;
    const char* name;
};
// The six accessories and Unload, each a picture above its caption.
constexpr Button kPictureButtons[] = {{3, "Note Pad"}, {4, "Word Pad"}, {5, "MS Paint"}, {6, "Calculator"},
                                      {7, "Defrag"},   {8, "Scandisk"}, {2, "Unload"}};

// Text drawn in red on grey, smoothed edges and all.
bool Red(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
bool Dark(COLORREF c) { return GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
// Twice the centre, which stays a whole number.
int Mid2X(const RECT& r) { return r.left + r.right; }
int Mid2Y(const RECT& r) { return r.top + r.bottom; }

// `measured` is `expected` within `share` of it.
bool Near(double measured, double expected, double share) { return std::abs(measured - expected) <= share * expected; }

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT InClient(HWND form, RECT r) {
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A control's place in its form's client area, from its design in twips.
RECT TwipsAt(int dpi, int left, int top, int width, int height) {
    return {MulDiv(left, dpi, 1440), MulDiv(top, dpi, 1440), MulDiv(left + width, dpi, 1440),
            MulDiv(top + height, dpi, 1440)};
}

// Within a pixel on every side: the one converter rounds each twips value
// on its own.
bool Within1(const RECT& a, const RECT& b) {
    return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
           std::abs(a.bottom - b.bottom) <= 1;
}

// A slot as the screen shows it: the slot, the part of it no neighbour
// overlaps, and the pixels of its picture there.
struct SlotLook {
    RECT cell{}, inside{}, ink{};
};

SlotLook MeasureSlot(const Image& shot, HWND form, int n, int dpi) {
    SlotLook look;
    look.cell = SlotOnScreen(form, n);
    if (IsRectEmpty(&look.cell)) return look;
    // Slots are 615 twips wide and 600 apart: a neighbour's border, or the
    // form's grey, shows in the 15 twips on each side.
    const int overlap = std::max(1, MulDiv(kSlotOverlap, dpi, 1440));
    look.inside = look.cell;
    InflateRect(&look.inside, -overlap, -overlap);
    look.ink = InkBox(shot, look.inside, [](COLORREF c) { return c != kSlotBlue && c != kFormGrey; });
    return look;
}

// A button's picture: what it draws above its caption, the caption being
// its lowest run of drawn rows.
struct ButtonLook {
    RECT button{}, picture{};
};

ButtonLook MeasureButton(const Image& shot, HWND button) {
    ButtonLook look;
    look.button = WindowRect(button);
    const RECT inside = InsideFrame(shot, look.button, kButtonCyan);
    auto drawn = [](COLORREF c) { return c != kButtonCyan; };
    std::vector<Run> rows = InkRows(shot, inside, drawn);
    if (rows.size() < 2) return look;
    look.picture = InkBox(shot, RECT{inside.left, inside.top, inside.right, rows.back().begin}, drawn);
    return look;
}

// A line of text: its drawn pixels, and its letters as the runs of columns
// that hold them.
struct TextLook {
    RECT ink{};
    std::vector<Run> letters;
};

TextLook MeasureText(const Image& shot, HWND label, const Ink& ink) {
    TextLook look;
    look.ink = InkBox(shot, WindowRect(label), ink);
    if (!IsRectEmpty(&look.ink)) look.letters = InkColumns(shot, look.ink, ink);
    return look;
}

std::string Gaps(const std::vector<Run>& letters) {
    std::string gaps;
    for (size_t i = 1; i < letters.size(); ++i) gaps += std::to_string(letters[i].begin - letters[i - 1].end) + " ";
    return gaps;
}

class AtEveryScaling : public DeskStory {
protected:
    AtEveryScaling() : DeskStory("probe-dpi.log") {}

    void SetUp() override {
        ASSERT_TRUE(screenPixels_.held()) << "this thread cannot see windows in the screen's own pixels";
        ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1600) << "the screen is too narrow for the desk at 192 DPI";
        ASSERT_GE(GetSystemMetrics(SM_CYSCREEN), 1200) << "the screen is too low for the desk at 192 DPI";
        notepad = WindowsFolder() + R"(\notepad.exe)";
        ASSERT_TRUE(FileExists(notepad)) << notepad;
        // Every slot empty but one, which holds a program with an icon of its own.
        paths[1] = notepad;
        names[1] = "Note Pad";
    }

    void TearDown() override {
        DeskStory::TearDown();
        EXPECT_TRUE(SetLogPixels(configuredDpi_)) << "the run's DPI is not put back";
    }

    // The desk started at `dpi` on the story's slots, back from the tray and
    // fully drawn.
    void StartAt(int dpi) {
        ASSERT_TRUE(SetLogPixels(static_cast<DWORD>(dpi)));
        ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1), paths, names));
        ASSERT_NO_FATAL_FAILURE(StartShown());
        RECT client{};
        GetClientRect(form, &client);
        ASSERT_EQ(client.right, MulDiv(kFormWidth, dpi, 1440)) << "the desk did not start at " << dpi << " DPI";
        ASSERT_TRUE(WaitUntil(
            [] { return ReadFileBytes(StartUpLog()).value_or("").find("drawn ") != std::string::npos; }, 10s))
            << "the desk's icons are not all drawn";
    }

    // The desk closed, as its close button closes it: it ends at once.
    void EndDesk() {
        ASSERT_TRUE(PostMessageA(form, WM_CLOSE, 0, 0));
        ASSERT_TRUE(desk.waitForExit(15s)) << "the desk goes on when closed";
    }

    HWND OpenSoundControl() const {
        if (!PostButtonClick(Child(form, CommandId(9)))) return nullptr;
        return WaitForVisibleWindow(desk.id(), "QuarvelForm", "Sound Control", 10s);
    }

    std::string notepad;
    SlotLines paths, names;

private:
    ScreenPixels screenPixels_;
    const std::optional<DWORD> configuredDpi_ = LogPixels();
};

// What one start of the desk showed.
struct DeskLook {
    std::vector<SlotLook> slots = std::vector<SlotLook>(kSlots + 1);
    std::vector<ButtonLook> buttons;
    TextLook title;
};

TEST_F(AtEveryScaling, AtTwiceTheDpiEveryPictureAndTheSoundTitleAreTwiceTheSizeInTheirPlaces) {
    DeskLook at[2];
    const int dpis[2] = {kDesignDpi, kTwiceDpi};
    for (int i = 0; i < 2; ++i) {
        const int dpi = dpis[i];
        const std::string suffix = "-" + std::to_string(dpi) + "dpi.bmp";
        SCOPED_TRACE("the desk at " + std::to_string(dpi) + " DPI");
        ASSERT_NO_FATAL_FAILURE(StartAt(dpi));
        std::optional<Image> shot = SettledShot(form, 10s);
        ASSERT_TRUE(shot.has_value()) << "the desk does not settle";
        EXPECT_TRUE(SaveBmp(*shot, outDir + "\\desk" + suffix));
        for (int n = 1; n <= kSlots; ++n) {
            at[i].slots[n] = MeasureSlot(*shot, form, n, dpi);
            ASSERT_FALSE(IsRectEmpty(&at[i].slots[n].ink)) << "slot " << n << " shows no picture";
        }
        for (const Button& b : kPictureButtons) {
            at[i].buttons.push_back(MeasureButton(*shot, Child(form, CommandId(b.number))));
            ASSERT_FALSE(IsRectEmpty(&at[i].buttons.back().picture)) << b.name << " shows no picture";
        }

        HWND sound = OpenSoundControl();
        ASSERT_NE(sound, nullptr) << "\"Sound Settings\" opens no Sound Control";
        std::optional<Image> soundShot = SettledShot(sound, 10s);
        ASSERT_TRUE(soundShot.has_value()) << "Sound Control does not settle";
        EXPECT_TRUE(SaveBmp(*soundShot, outDir + "\\sound" + suffix));
        at[i].title = MeasureText(*soundShot, Child(sound, LabelId(1)), Red);
        ASSERT_FALSE(IsRectEmpty(&at[i].title.ink)) << "Sound Control shows no red title";
        {
            // "Save Settings and Exit" on the two lines its button gives it,
            // "Save Settings" and "and Exit", all of it inside the frame.
            RECT face = WindowRect(Child(sound, CommandId(1)));
            InflateRect(&face, -3, -3);
            const auto lines = InkRows(*soundShot, face, Dark);
            EXPECT_EQ(lines.size(), 2u) << "\"Save Settings and Exit\" is not on two lines";
            if (!lines.empty()) {
                EXPECT_LT(lines.back().end, face.bottom) << "its last line is cut off";
            }
        }
        ASSERT_NO_FATAL_FAILURE(EndDesk());
    }

    const DeskLook& small = at[0];
    const DeskLook& big = at[1];
    {
        SCOPED_TRACE("the slots' pictures");
        std::string notTwice, offCentre;
        for (int n = 1; n <= kSlots; ++n) {
            const SlotLook &s = small.slots[n], &b = big.slots[n];
            const std::string slot = "\n  slot " + std::to_string(n) + ": ";
            if (!Near(Width(b.ink), 2.0 * Width(s.ink), 0.1) || !Near(Height(b.ink), 2.0 * Height(s.ink), 0.1))
                notTwice += slot + Describe(s.ink) + " at 96 DPI, " + Describe(b.ink) + " at 192";
            // At 96 DPI the icon lies at the top-left of the slot's inside;
            // whatever lies off its own centre there lies twice as far off
            // the slot's centre at 192.
            const int ownX2 = Mid2X(s.ink) - (2 * s.inside.left + kDesignIcon);
            const int ownY2 = Mid2Y(s.ink) - (2 * s.inside.top + kDesignIcon);
            const int offX2 = Mid2X(b.ink) - Mid2X(b.cell) - 2 * ownX2;
            const int offY2 = Mid2Y(b.ink) - Mid2Y(b.cell) - 2 * ownY2;
            if (std::abs(offX2) > 4 || std::abs(offY2) > 4)
                offCentre += slot + "picture " + Describe(b.ink) + " in the slot " + Describe(b.cell) + ", " +
                             std::to_string(offX2 / 2.0) + ", " + std::to_string(offY2 / 2.0) + " px off";
        }
        EXPECT_EQ(notTwice, "") << "pictures not twice their size at 192 DPI";
        EXPECT_EQ(offCentre, "") << "pictures not centred in their slots at 192 DPI";
    }
    {
        SCOPED_TRACE("the accessory and Unload pictures");
        std::string wrong;
        for (size_t k = 0; k < std::size(kPictureButtons); ++k) {
            const ButtonLook &s = small.buttons[k], &b = big.buttons[k];
            const std::string button = std::string("\n  ") + kPictureButtons[k].name + ": picture ";
            const std::string seen = Describe(s.picture) + " in " + Describe(s.button) + " at 96 DPI, " +
                                     Describe(b.picture) + " in " + Describe(b.button) + " at 192";
            if (!Near(Width(b.picture), 2.0 * Width(s.picture), 0.1) ||
                !Near(Height(b.picture), 2.0 * Height(s.picture), 0.1))
                wrong += button + "not twice the size, " + seen;
            const int across2 = Mid2X(b.picture) - Mid2X(b.button) - 2 * (Mid2X(s.picture) - Mid2X(s.button));
            const int down = (b.picture.top - b.button.top) - 2 * (s.picture.top - s.button.top);
            // Each size of a picture is drawn anew from its shapes, and an
            // edge may take in a row more than twice its 32 px self: a
            // pixel more than the slots' two.
            if (std::abs(across2) > 4 || std::abs(down) > 3)
                wrong += button + "not where it is at 96 DPI, twice as far from the button's centre and top, " + seen;
        }
        EXPECT_EQ(wrong, "");
    }
    {
        SCOPED_TRACE("the title of Sound Control, \"Voice/Sound Control Panel\"");
        const TextLook &s = small.title, &b = big.title;
        const std::string seen = Describe(s.ink) + " at 96 DPI, " + Describe(b.ink) + " at 192; letter gaps " +
                                 Gaps(s.letters) + "at 96, " + Gaps(b.letters) + "at 192";
        EXPECT_TRUE(Near(Width(b.ink), 2.0 * Width(s.ink), 0.1)) << "not twice as wide: " << seen;
        EXPECT_TRUE(Near(Height(b.ink), 2.0 * Height(s.ink), 0.25)) << "letters not twice as tall: " << seen;
        // Stretched letter by letter, the title falls apart into letters
        // spaced far apart, or into parts of letters.
        ASSERT_EQ(b.letters.size(), s.letters.size()) << "not the same letters: " << seen;
        // Each gap grows as the line does, give or take a quarter and the
        // pixel that rounding takes; the line's own width is checked above.
        const double grown = static_cast<double>(Width(b.ink)) / Width(s.ink);
        std::string apart;
        for (size_t k = 1; k < s.letters.size(); ++k) {
            const int gap = s.letters[k].begin - s.letters[k - 1].end, wide = b.letters[k].begin - b.letters[k - 1].end;
            if (wide > 1.25 * grown * gap + 1) apart += " " + std::to_string(k) + "-" + std::to_string(k + 1);
        }
        EXPECT_EQ(apart, "") << "letters spaced apart: " << seen;
    }
}

TEST_F(AtEveryScaling, ADeskMovedOntoAMonitorOfAnotherScalingIsLaidOutAgainAtThatDpi) {
    ASSERT_NO_FATAL_FAILURE(StartAt(kTwiceDpi));
    std::optional<Image> first = SettledShot(form, 10s);
    ASSERT_TRUE(first.has_value()) << "the desk does not settle";
    std::vector<SlotLook> before(kSlots + 1);
    for (int n = 1; n <= kSlots; ++n) before[n] = MeasureSlot(*first, form, n, kTwiceDpi);
    const TextLook label = MeasureText(*first, Child(form, LabelId(1)), Dark);
    ASSERT_FALSE(IsRectEmpty(&label.ink)) << "\"Open Program:\" shows no text";

    const RECT at192 = WindowRect(form);
    int dpi = kTwiceDpi;
    // Windows suggests the window's place scaled to the new DPI: here at the
    // same top-left, and on the way back a little further on, as where the
    // window crossed onto the other monitor.
    const struct {
        int dpi;
        POINT moved;
    } steps[] = {{144, {0, 0}}, {kTwiceDpi, {24, 16}}};
    for (const auto& step : steps) {
        const int to = step.dpi;
        SCOPED_TRACE("from " + std::to_string(dpi) + " DPI to " + std::to_string(to));
        const POINT at{at192.left + step.moved.x, at192.top + step.moved.y};
        const RECT suggested{at.x, at.y, at.x + MulDiv(Width(at192), to, kTwiceDpi),
                             at.y + MulDiv(Height(at192), to, kTwiceDpi)};
        ASSERT_TRUE(SendDpiChanged(form, to, suggested)) << "the desk does not take WM_DPICHANGED";
        dpi = to;

        const RECT design = TwipsAt(to, 0, 0, kFormWidth, kFormHeight);
        RECT client{};
        EXPECT_TRUE(WaitUntil([&] { return GetClientRect(form, &client) && EqualRect(&client, &design); }, 5s))
            << "the client area is " << Describe(client) << " instead of " << Describe(design);
        // Wine draws a window's title bar, menu bar and borders at the DPI
        // its process started at, whatever the window's own: the window is
        // the suggestion but for what that frame keeps of its size.
        const RECT now = WindowRect(form);
        const double scale = static_cast<double>(to) / kTwiceDpi;
        const double keptX = (Width(now) - Width(design)) - scale * (Width(at192) - MulDiv(kFormWidth, kTwiceDpi, 1440));
        const double keptY =
            (Height(now) - Height(design)) - scale * (Height(at192) - MulDiv(kFormHeight, kTwiceDpi, 1440));
        EXPECT_TRUE(now.left == suggested.left && now.top == suggested.top &&
                    std::abs(Width(now) - Width(suggested) - keptX) <= 2 &&
                    std::abs(Height(now) - Height(suggested) - keptY) <= 2)
            << "the window is " << Describe(now) << ", not in the suggested " << Describe(suggested)
            << " with a frame of " << Width(now) - Width(client) << " x " << Height(now) - Height(client);
        struct Place {
            const char* name;
            RECT shown, designed;
        };
        const Place places[] = {
            {"slot 1", InClient(form, SlotOnScreen(form, 1)), TwipsAt(to, 3240, 600, 615, 495)},
            {"slot 82", InClient(form, SlotOnScreen(form, 82)), TwipsAt(to, 7560, 4680, 615, 495)},
            {"Browse", RectInParent(Child(form, CommandId(1))), TwipsAt(to, 8040, 5640, 1335, 255)},
            {"the \"Open Program:\" box", RectInParent(Child(form, TextId(1))), TwipsAt(to, 1320, 5640, 6735, 285)},
        };
        for (const Place& p : places)
            EXPECT_TRUE(Within1(p.shown, p.designed))
                << p.name << " is " << Describe(p.shown) << " instead of " << Describe(p.designed);

        std::optional<Image> shot = SettledShot(form, 10s);
        ASSERT_TRUE(shot.has_value()) << "the desk does not settle";
        if (to != kTwiceDpi) {
            EXPECT_TRUE(SaveBmp(*shot, outDir + "\\desk-moved-" + std::to_string(to) + "dpi.bmp"));
        }
        std::string wrong;
        for (int n = 1; n <= kSlots; ++n) {
            const SlotLook look = MeasureSlot(*shot, form, n, to);
            const SlotLook& b = before[n];
            const int offX2 = Mid2X(look.ink) - Mid2X(look.cell) - static_cast<int>(std::lround(scale * (Mid2X(b.ink) - Mid2X(b.cell))));
            const int offY2 = Mid2Y(look.ink) - Mid2Y(look.cell) - static_cast<int>(std::lround(scale * (Mid2Y(b.ink) - Mid2Y(b.cell))));
            if (!Near(Width(look.ink), scale * Width(b.ink), 0.1) || !Near(Height(look.ink), scale * Height(b.ink), 0.1) ||
                std::abs(offX2) > 4 || std::abs(offY2) > 4)
                wrong += "\n  slot " + std::to_string(n) + ": picture " + Describe(look.ink) + " in the slot " +
                         Describe(look.cell) + ", " + Describe(b.ink) + " in " + Describe(b.cell) + " at 192 DPI";
        }
        EXPECT_EQ(wrong, "") << "pictures not " << scale << " times their size at 192 DPI, or not centred";
        const TextLook text = MeasureText(*shot, Child(form, LabelId(1)), Dark);
        EXPECT_TRUE(Near(Height(text.ink), scale * Height(label.ink), 0.25))
            << "\"Open Program:\" is " << Describe(text.ink) << ", " << Describe(label.ink) << " at 192 DPI";
    }
}

}  // namespace
