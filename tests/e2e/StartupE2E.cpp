// A normal start of a desk that was last ended in edit mode, with five slots
// filled: what the user finds afterwards on the screen and on the disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;

constexpr int kSlots = 82;
constexpr COLORREF kButtonCyan = RGB(192, 255, 255);  // &H00FFFFC0&

// Slot N's top-left corner on the desk's client area, in twips.
POINT SlotCorner(int n) {
    static const int kOuterRow[] = {3240, 3840, 4440, 5040, 5760, 6360, 6960, 7560};
    static const int kInnerRow[] = {3480, 4080, 4680, 5400, 6120, 6720, 7320};
    static const int kBlockLefts[] = {3840, 4440, 5040, 5760, 6360, 6960};
    static const int kShortColumn[] = {1680, 2160, 2640, 3120, 3600};
    static const int kLongColumn[] = {1440, 1920, 2400, 2880, 3360, 3840};
    if (n <= 8) return {kOuterRow[n - 1], 600};
    if (n <= 15) return {kInnerRow[n - 9], 1080};
    if (n <= 21) return {2280, kLongColumn[n - 16]};
    if (n <= 26) return {2880, kShortColumn[n - 22]};
    if (n <= 56) return {kBlockLefts[(n - 27) % 6], kShortColumn[(n - 27) / 6]};
    if (n <= 61) return {7920, kShortColumn[n - 57]};
    if (n <= 67) return {8520, kLongColumn[n - 62]};
    if (n <= 74) return {kInnerRow[n - 68], 4200};
    return {kOuterRow[n - 75], 4680};
}

size_t CountNot(const std::vector<COLORREF>& pixels, COLORREF colour) {
    return std::count_if(pixels.begin(), pixels.end(), [&](COLORREF c) { return c != colour; });
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}

class DeskStart : public ::testing::Test, protected RunPlaces {};

struct StoredSlot {
    int slot;
    std::string path;
    std::string name;
};

TEST_F(DeskStart, StartsInNormalModeWithTheStoredSlotsAndGoesOutOfSight) {
    const std::string gone = R"(C:\Tools\Gone\vanished.exe)";
    const std::vector<StoredSlot> stored = {
        {1, R"(C:\windows\notepad.exe)", "Note Pad"},
        {9, R"(C:\windows\regedit.exe)", ""},
        {30, probe, "\xC4pfel Probe"},  // a name in the ANSI code page, beyond ASCII
        {45, "", "Only a Name"},
        {67, R"(C:\windows\system32\winemine.exe)", "Mines"},
        {82, gone, "Vanished"},
    };
    std::array<std::string, kSlots + 1> paths, names;
    for (const auto& s : stored) {
        if (!s.path.empty()) {
            ASSERT_EQ(FileExists(s.path), s.path != gone) << s.path;
        }
        paths[s.slot] = s.path;
        names[s.slot] = s.name;
    }

    const std::string& ecore = kSearchDefaults;
    const std::string endedInEditMode = " 30 \r\n 1 \r\n 7 \r\n 0 \r\n 61 \r\n 1 \r\n";
    const std::string pathLines = TableFile(paths), nameLines = TableFile(names);
    ASSERT_TRUE(FileExists(InInstall("quarvel.exe"))) << installDir;
    ASSERT_EQ(WriteDataFiles(installDir, ecore, endedInEditMode, paths, names), "");
    ASSERT_TRUE(DeleteIfThere(pointer));

    Process desk;
    HWND form = nullptr;
    ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");

    {
        SCOPED_TRACE("files");
        EXPECT_EQ(Stored("settings.dat"), " 30 \r\n 0 \r\n 7 \r\n 0 \r\n 61 \r\n 1 \r\n");
        EXPECT_EQ(ReadFileBytes(pointer), installDir + "\\\r\n");
        EXPECT_EQ(Stored("ipath.dat"), pathLines);
        EXPECT_EQ(Stored("iprog.dat"), nameLines);
        EXPECT_EQ(Stored("ecore.dat"), ecore);
    }

    // What a person sees once the desk is brought back from the tray.
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    ASSERT_NE(SlotGroup(form), nullptr);
    EXPECT_EQ(ClassName(SlotGroup(form)), "QuarvelBoxGroup");
    for (int n = 1; n <= kSlots; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        POINT corner = SlotCorner(n);
        RECT r = SlotOnScreen(form, n);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_NEAR(r.left, TwipsToPixels(corner.x), 1);
        EXPECT_NEAR(r.top, TwipsToPixels(corner.y), 1);
        EXPECT_NEAR(r.right - r.left, TwipsToPixels(615), 1);
        EXPECT_NEAR(r.bottom - r.top, TwipsToPixels(495), 1);

        const std::string name = names[n].empty() ? "Empty" : names[n];
        EXPECT_EQ(SlotTooltip(form, n), name);
        EXPECT_EQ(SlotName(form, n), name);
    }

    Sleep(1500);
    RECT window{};
    GetWindowRect(form, &window);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT onScreen = Intersect(window, screen);
    ASSERT_TRUE(EqualRect(&onScreen, &window)) << "the desk is not wholly on the screen";
    std::optional<Image> shot = CaptureScreen(window);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(SaveBmp(*shot, outDir + "\\desk.bmp")) << outDir;

    // Every slot, as the user should see it: the light-blue box with, at its
    // top-left, the shell's icon for its program, nothing for a program that
    // is gone, and the desk icon (the same image as icone.ico) when empty.
    for (int n = 1; n <= kSlots; ++n) {
        SCOPED_TRACE("pixels of slot " + std::to_string(n));
        RECT client = SlotPictureOnScreen(form, n);
        bool drawn = true;
        Image expected = SlotPicture(client, paths[n], InInstall("icone.ico"), drawn);
        ASSERT_EQ(drawn, paths[n] != gone) << "the expected look cannot be drawn";
        if (drawn) {
            ASSERT_GT(CountNot(expected.pixels, kSlotBlue), 0u);
        }
        EXPECT_EQ(Difference(*shot, client.left, client.top, expected), "");
        // Its border, whole: one colour all round, which no picture overdraws.
        RECT cell = SlotOnScreen(form, n);
        const COLORREF frame = shot->at(cell.left, cell.top);
        size_t broken = 0;
        for (int x = cell.left; x < cell.right; ++x)
            broken += (shot->at(x, cell.top) != frame) + (shot->at(x, cell.bottom - 1) != frame);
        for (int y = cell.top; y < cell.bottom; ++y)
            broken += (shot->at(cell.left, y) != frame) + (shot->at(cell.right - 1, y) != frame);
        EXPECT_EQ(broken, 0u) << "pixels of the border in another colour than its corner's";
    }

    // The accessory buttons and Unload, each with its picture centred at
    // the top of its face, inside the raised edge of two pixels, over the
    // button's cyan. The pictures are the program file's own icons.
    HMODULE program = LoadLibraryExA(InInstall("quarvel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << GetLastError();
    struct Face {
        int button, icon;  // the icon's resource number
    };
    for (Face f : {Face{3, 101}, Face{4, 102}, Face{5, 103}, Face{6, 104}, Face{7, 105}, Face{8, 106}, Face{2, 107}}) {
        SCOPED_TRACE("the face of Command" + std::to_string(f.button));
        RECT face = ClientOnScreen(Child(form, CommandId(f.button)));
        auto* icon = static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(f.icon), IMAGE_ICON, 32, 32, 0));
        ASSERT_NE(icon, nullptr);
        Image expected = Painted(32, 32, kButtonCyan,
                                 [&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL); });
        DestroyIcon(icon);
        EXPECT_GT(CountNot(expected.pixels, kButtonCyan), 0u);
        EXPECT_EQ(Difference(*shot, face.left + (face.right - face.left - 32) / 2, face.top + 2, expected), "");
    }
    FreeLibrary(program);

    desk.terminate();
}

}  // namespace
