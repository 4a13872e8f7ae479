// The application search's list file: the command interpreter's listing in
// UTF-16, converted and upper-cased through the code pages, split
// into lines and matched against the library from the right end of every
// path. What the search stores is checked against a plain reading of the
// same rules, and the slot tables it writes must read back as stored.
//
// An input holding a NUL byte brings its own library before the first one
// and the list after it (with nothing before it, the shipped library); any
// other input is a list matched against the shipped library.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "FakePlatform.h"
#include "search/Matcher.h"

using namespace quarvel;
using fuzz::Check;

namespace {

fake::FakePlatform& Os() {
    static fake::FakePlatform os;
    return os;
}

const Library& Shipped() {
    static const Library library = [] {
        std::ifstream in(QUARVEL_SHIPPED_LIBRARY, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Library parsed = Library::Parse(bytes.str());
        Check(!parsed[1].free(), "the shipped library cannot be read: " QUARVEL_SHIPPED_LIBRARY);
        return parsed;
    }();
    return library;
}

// Lines as the rules say: each ends at CR LF, a lone CR or a lone LF, and
// nothing after the last line end makes a line of its own.
std::vector<std::string> PlainLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') line += bytes[i++];
        if (i < bytes.size() && bytes[i] == '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\n') ++i;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool EndsWith(const std::string& line, const std::string& tail) {
    if (tail.size() > line.size()) return false;
    for (size_t k = 0; k < tail.size(); ++k)
        if (line[line.size() - tail.size() + k] != tail[k]) return false;
    return true;
}

// Every line against every used record, in record order.
SearchSlots PlainSearch(CodePages& os, std::string_view list, const Library& library) {
    std::vector<std::string> tails(kLibraryRecords + 1);
    for (int r = 1; r <= kLibraryRecords; ++r) tails[r] = os.upperCase(library[r].tail);
    SearchSlots slots;
    for (const std::string& raw : PlainLines(os.listToAnsi(std::string(list)))) {
        std::string line = os.upperCase(raw);
        bool lost = LostLetters(line);
        for (int r = 1; r <= kLibraryRecords; ++r) {
            if (library[r].free() || !EndsWith(line, tails[r])) continue;
            // A path that lost letters names no file: left out, once.
            if (lost) {
                slots.leftOut.push_back(line);
                break;
            }
            if (++slots.count > kSlotCount) continue;
            slots.paths[slots.count] = line;
            slots.names[slots.count] = library[r].name;
        }
    }
    return slots;
}

void TableReadsBack(const SlotTable& stored, const char* file) {
    std::string written = stored.Serialize();
    SlotTable back = SlotTable::Parse(written);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        Check(back[slot] == stored[slot], file, stored[slot], back[slot]);
    Check(back.Serialize() == written, file, written, back.Serialize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CodePages& os = Os();

    // The list is UTF-16, NUL bytes and all: only the first NUL parts a
    // library from it, and one that stands first leaves the shipped library.
    size_t nul = input.find('\0');
    bool ownLibrary = nul != std::string_view::npos && nul > 0;
    Library own;
    if (ownLibrary) own = Library::Parse(input.substr(0, nul));
    const Library& library = ownLibrary ? own : Shipped();
    std::string_view list = nul != std::string_view::npos ? input.substr(nul + 1) : input;

    // As the search window does it.
    std::string listed = ListedText(os, std::string(list));
    std::vector<std::string_view> lines = ListedLines(listed);
    Matcher matcher = LibraryMatcher(os, library);
    SearchSlots found;
    for (std::string_view line : lines) found.add(matcher, library, line);

    SearchSlots expected = PlainSearch(os, list, library);
    Check(lines.size() == PlainLines(os.listToAnsi(std::string(list))).size(),
          "the list splits into another number of lines");
    Check(found.leftOut == expected.leftOut, "other paths left out", found.leftOutText(), expected.leftOutText());
    Check(found.count == expected.count, "another number of matches", std::to_string(found.count),
          std::to_string(expected.count));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        Check(found.paths[slot] == expected.paths[slot], "another path in a slot", found.paths[slot],
              expected.paths[slot]);
        Check(found.names[slot] == expected.names[slot], "another name in a slot", found.names[slot],
              expected.names[slot]);
    }

    TableReadsBack(found.names, "iprog.dat as the search writes it does not read back");
    TableReadsBack(found.paths, "ipath.dat as the search writes it does not read back");
    return 0;
}
