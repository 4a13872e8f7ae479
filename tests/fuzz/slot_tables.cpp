// iprog.dat and ipath.dat: 82 lines, line N for slot N. Whatever a table
// holds, the table written back from it reads back slot for slot, and a
// second write gives the same bytes; a slot dialog that changes one line
// leaves every other slot as it was read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "store/DataFiles.h"

using namespace quarvel;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SlotTable read = SlotTable::Parse(bytes);
    std::string written = read.Serialize();
    SlotTable back = SlotTable::Parse(written);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        Check(read[slot] == back[slot], "a slot does not read back as written", read[slot], back[slot]);
    Check(back.Serialize() == written, "a second write differs", written, back.Serialize());

    // The way "Add an Icon" and "Edit an Icon" store their slot: one line
    // changed, here to another slot's line as read, the rest written as read.
    if (size == 0) return 0;
    int slot = 1 + data[0] % kSlotCount;
    int from = 1 + data[size - 1] % kSlotCount;
    SlotTable changed = read;
    changed[slot] = read[from];
    SlotTable reread = SlotTable::Parse(changed.Serialize());
    for (int s = 1; s <= kSlotCount; ++s)
        Check(reread[s] == (s == slot ? read[from] : read[s]), "changing one slot moved another", read[s],
              reread[s]);
    return 0;
}
