// A slot's life on the desk: filled through "Add an Icon" and the real
// open-file dialog, its program started, opened again in edit mode and
// emptied through "Edit an Icon"; and a slot whose program has gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Story.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;



class DeskSlots : public DeskStory {
protected:
    DeskSlots() : DeskStory("probe-slots.log") {}

    // A program that is there when the desk starts and gone when it is clicked.
    const std::string gone = R"(C:\Tools\Gone\gone.exe)";


    void TearDown() override {
        DeskStory::TearDown();
        DeleteIfThere(gone);
    }

    // Empty once slot `n` shows the desk's own icon, as an empty slot does.
    std::string AwaitEmptyLook(int n) const {
        return AwaitSlotLook(n, [this](HDC dc) { return DrawIconFile(dc, InInstall("icone.ico")); });
    }
};

TEST_F(DeskSlots, FillsASlotStartsItsProgramAndEmptiesItAgain) {
    constexpr int kSlot = 20, kGoneSlot = 5;
    CreateDirectoryA(FolderOf(gone).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(probe.c_str(), gone.c_str(), FALSE)) << GetLastError();

    struct Filled {
        int slot;
        std::string path, name;
    };
    SlotLines paths, names;
    for (const Filled& s : {Filled{1, R"(C:\windows\notepad.exe)", "Note Pad"}, Filled{kGoneSlot, gone, "Gone"},
                            Filled{9, R"(C:\windows\regedit.exe)", "Registry"},
                            Filled{30, R"(C:\windows\system32\winemine.exe)", "Mines"}}) {
        paths[s.slot] = s.path;
        names[s.slot] = s.name;
    }
    ASSERT_NO_FATAL_FAILURE(LayOutDesk(kSearchDefaults, SlotState(1, 0), paths, names));
    ASSERT_TRUE(DeleteIfThere(pointer));

    ASSERT_EQ(StartDeskInTray(desk, form, InInstall("quarvel.exe"), installDir), "");
    ASSERT_TRUE(DeleteFileA(gone.c_str()));

    // Back from the tray, so that what the slots show can be seen.
    ASSERT_TRUE(ShowFromTray(form, 10s)) << "the desk does not come back from the tray";
    HWND label2 = Child(form, LabelId(2));
    HWND label4 = Child(form, LabelId(4));
    ASSERT_NE(SlotGroup(form), nullptr);
    EXPECT_EQ(AwaitEmptyLook(kSlot), "");

    {
        SCOPED_TRACE("an empty slot clicked: Add an Icon");
        ASSERT_TRUE(PostSlotClick(form, kSlot));
        HWND add = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Add an Icon", 10s);
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return Text(Child(add, TextId(1))) == "20"; }, 5s))
            << "Text1 reads " << Text(Child(add, TextId(1)));
        EXPECT_EQ(Text(Child(add, TextId(2))), "");
        EXPECT_EQ(Text(Child(add, TextId(3))), "");
        EXPECT_EQ(Stored("settings.dat"), SlotState(kSlot, 0));

        ASSERT_TRUE(PostButtonClick(Child(add, CommandId(1))));
        HWND open = WaitForVisibleWindow(desk.id(), "#32770", nullptr, 10s);
        ASSERT_NE(open, nullptr) << "no open-file dialog";
        ASSERT_TRUE(ChooseInOpenDialog(open, probe));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(open); }, 10s)) << "the open-file dialog stays";

        paths[kSlot] = probe;
        EXPECT_TRUE(WaitUntil([&] { return Stored("ipath.dat") == TableFile(paths); }, 5s));
        EXPECT_EQ(Text(Child(add, TextId(2))), probe);
        EXPECT_EQ(AwaitSlotIcon(kSlot, probe), "");
        EXPECT_TRUE(SaveWindowShot(add, outDir + R"(\addicon.bmp)"));
        EXPECT_EQ(Stored("iprog.dat"), TableFile(names)) << "Browse names the slot";

        ASSERT_TRUE(PostButtonClick(Child(add, CommandId(2))));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(add); }, 5s)) << "Close leaves the dialog open";
        names[kSlot] = "probe.exe";
        EXPECT_EQ(Stored("iprog.dat"), TableFile(names));
        EXPECT_EQ(Stored("ipath.dat"), TableFile(paths));
        EXPECT_EQ(SlotTooltip(form, kSlot), "probe.exe");
    }
    {
        // What a person sees of a desk with a few slots filled.
        EXPECT_TRUE(SaveWindowShot(form, outDir + R"(\desk-filled.bmp)"));
    }
    {
        SCOPED_TRACE("the filled slot clicked: its program starts");
        auto clicked = Clock::now();
        ASSERT_TRUE(PostSlotClick(form, kSlot));
        std::vector<ProbeStart> starts;
        ASSERT_NO_FATAL_FAILURE(ExpectProbeStartAfterPause(clicked, "the probe does not start", starts));
        EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
        EXPECT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowA("QuarvelProbe", "Quarvel Probe")); }, 10s))
            << "the probe shows no window";
        EXPECT_EQ(Stored("settings.dat"), SlotState(kSlot, 0));
        // Out of the way of the slots.
        EndProbes();
    }
    {
        SCOPED_TRACE("edit mode, and a slot whose program has gone");
        ASSERT_TRUE(PostButtonClick(Child(form, CommandId(15))));
        EXPECT_TRUE(WaitUntil([&] { return Text(label2) == "EDIT"; }, 5s));
        EXPECT_EQ(Text(label4), "CLICK ICON TO EDIT");
        EXPECT_EQ(Stored("settings.dat"), SlotState(kSlot, 1));

        ASSERT_TRUE(PostSlotClick(form, kGoneSlot));
        // After the crash, its pause and the spoken error.
        HWND box = WaitForVisibleWindow(desk.id(), "#32770", "Quar-vel", 15s);
        ASSERT_NE(box, nullptr) << "no message about the vanished program";
        EXPECT_EQ(MessageBoxText(box), "This Program no longer exists.");
        ASSERT_TRUE(PostButtonClick(Child(box, IDOK)));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5s)) << "OK leaves the message";
        EXPECT_EQ(Text(label2), "EDIT") << "the vanished program ends edit mode";
        EXPECT_EQ(Stored("settings.dat"), SlotState(kSlot, 1)) << "the click on a vanished program wrote";
    }
    {
        SCOPED_TRACE("the filled slot clicked in edit mode: Edit an Icon, Delete, Close");
        ASSERT_TRUE(PostSlotClick(form, kSlot));
        HWND edit = WaitForVisibleWindow(desk.id(), "QuarvelForm", "Edit an Icon", 10s);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return Text(Child(edit, TextId(1))) == "20"; }, 5s));
        EXPECT_EQ(Text(Child(edit, TextId(2))), probe);
        EXPECT_EQ(Text(Child(edit, TextId(3))), "probe.exe");
        Sleep(500);  // painted
        EXPECT_TRUE(SaveWindowShot(edit, outDir + R"(\editicon.bmp)"));
        EXPECT_EQ(Text(label2), "NORM");
        EXPECT_EQ(Text(label4), "");
        EXPECT_EQ(Stored("settings.dat"), SlotState(kSlot, 0));

        ASSERT_TRUE(PostButtonClick(Child(edit, CommandId(2))));
        paths[kSlot].clear();
        names[kSlot].clear();
        EXPECT_TRUE(WaitUntil(
            [&] { return Stored("ipath.dat") == TableFile(paths) && Stored("iprog.dat") == TableFile(names); }, 5s))
            << "Delete leaves the slot's lines";
        EXPECT_TRUE(WaitUntil([&] { return SlotTooltip(form, kSlot) == "Empty"; }, 5s))
            << "the tooltip reads " << SlotTooltip(form, kSlot).value_or("nothing");
        EXPECT_EQ(Text(Child(edit, TextId(2))), "");
        EXPECT_EQ(Text(Child(edit, TextId(3))), "");
        EXPECT_TRUE(IsWindowVisible(edit)) << "Delete closes the dialog";
        EXPECT_EQ(AwaitEmptyLook(kSlot), "");

        ASSERT_TRUE(PostButtonClick(Child(edit, CommandId(3))));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(edit); }, 5s)) << "Close leaves the dialog open";
        // Close stores the emptied name, and the slot's tooltip with it.
        EXPECT_EQ(SlotTooltip(form, kSlot), "");
        EXPECT_EQ(Stored("ipath.dat"), TableFile(paths));
        EXPECT_EQ(Stored("iprog.dat"), TableFile(names));
    }

    EXPECT_EQ(ReadProbeLog(probeLog).size(), 1u) << "a program started that should not have";
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(desk.waitForExit(5s)) << "the desk does not end";
}

}  // namespace
