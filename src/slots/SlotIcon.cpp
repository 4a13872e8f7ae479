#include "slots/SlotIcon.h"

#include "desk/Form1.h"
#include "platform/Platform.h"

namespace quarvel {

void DrawSlotIcon(Form1& desk, Platform& platform, int slot, const std::string& path) {
    if (slot < 1 || slot > kSlotCount) return;
    desk.slot(slot).setPicture(ui::Picture::shellIcon(platform.shellIcon(path)));
}

}  // namespace quarvel
