// softrcgn.txt, the Application Library: 200 records of a tail line and a
// name line. Whatever the file holds, the library written back from it reads
// back record for record, and a second write gives the same bytes; "Add
// Software" fills the first free record and leaves every other one, the two
// it never fills included, as it was read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "store/Library.h"

using namespace quarvel;
using fuzz::Check;

namespace {

void SameRecords(const Library& a, const Library& b, int except, const char* what) {
    for (int n = 1; n <= kLibraryRecords; ++n)
        if (n != except)
            Check(a[n] == b[n], what, a[n].tail + "\n" + a[n].name, b[n].tail + "\n" + b[n].name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Library read = Library::Parse(bytes);
    std::string written = read.Serialize();
    Library back = Library::Parse(written);
    SameRecords(read, back, 0, "a record does not read back as written");
    Check(back.Serialize() == written, "a second write differs", written, back.Serialize());

    // "Add My Software" with a path and a name the user might type: texts
    // this file already holds, never empty.
    std::string path, name;
    for (int n = 1; n <= kLibraryRecords && name.empty(); ++n) {
        if (path.empty()) path = read[n].tail;
        else name = !read[n].name.empty() ? read[n].name : read[n].tail;
    }
    if (path.empty() || name.empty()) return 0;
    if (read.full()) {
        Check(!read[kLibraryFillable].free(), "a library counts as full with its last fillable record free");
        return 0;
    }
    int slot = read.firstFree();
    Check(slot >= 1 && slot <= kLibraryFillable, "a library not full has no free record to fill");
    Library added = read;
    added[slot] = {path, name};
    Library reread = Library::Parse(added.Serialize());
    Check(reread[slot] == LibraryRecord{path, name}, "the added record does not read back", path + "\n" + name,
          reread[slot].tail + "\n" + reread[slot].name);
    SameRecords(read, reread, slot, "adding a record changed another");
    return 0;
}
