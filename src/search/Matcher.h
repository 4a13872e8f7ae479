#pragma once
// Which library records a listed path belongs to: a record matches every path
// that ends with its tail line. Both sides come upper-cased by the caller.
//
// A path is not compared with every record. The tails are filed under their
// last eight characters, and a path looks up its own last eight: one probe
// of a small table, which finds nothing for nearly every path on a drive,
// leaves only the tails that could end it. The few tails shorter than that
// are tried on every path. Nothing here depends on where the backslashes
// are, so a tail without one, or ending in one, ends paths like any other.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/DataFiles.h"
#include "store/Library.h"

namespace quarvel {

class Platform;

class Matcher {
public:
    struct Tail {
        int record;        // 1 to 200
        std::string text;  // upper-cased tail line, not empty
    };
    // The tails in record order; free records are left out.
    explicit Matcher(std::vector<Tail> tails);

    // Calls `found` with each record whose tail ends `line`, in record order.
    template <typename Found>
    void match(std::string_view line, Found&& found) const {
        const std::vector<int>& filed = line.size() >= kEnding ? slots_[slotOf(endingOf(line))].tails : none_;
        // Two lists, each in record order, merged.
        size_t i = 0, j = 0;
        while (i < filed.size() || j < short_.size()) {
            bool takeFiled = j == short_.size() || (i < filed.size() && filed[i] < short_[j]);
            const Tail& t = tails_[static_cast<size_t>(takeFiled ? filed[i++] : short_[j++])];
            if (line.ends_with(t.text)) found(t.record);
        }
    }

private:
    static constexpr size_t kEnding = 8;  // characters a tail is filed under

    struct Slot {
        uint64_t ending = 0;
        std::vector<int> tails;  // positions in tails_, ascending; none in a free slot
    };

    static uint64_t endingOf(std::string_view text) {
        uint64_t ending;
        std::memcpy(&ending, text.data() + text.size() - kEnding, kEnding);
        return ending;
    }
    // The slot that holds `ending`, or the free one where it would go; the
    // table is never more than a quarter full, so a probe ends soon.
    size_t slotOf(uint64_t ending) const {
        size_t i = static_cast<size_t>((ending * 0x9E3779B97F4A7C15u) >> shift_);
        while (!slots_[i].tails.empty() && slots_[i].ending != ending) i = (i + 1) & (slots_.size() - 1);
        return i;
    }

    std::vector<Tail> tails_;
    std::vector<Slot> slots_;  // open addressing, a power of two in size
    int shift_;                // 64 less the bits of a slot number
    std::vector<int> short_;   // positions of the tails shorter than kEnding
    std::vector<int> none_;
};

// The list file as it is matched: the command interpreter writes it in the
// OEM code page while the data files hold ANSI text, and the comparison
// ignores case, so it is converted and upper-cased whole.
std::string ListedText(Platform& platform, const std::string& oemBytes);
// One listed path a line, as views into the converted text.
std::vector<std::string_view> ListedLines(std::string_view text);
// The used records' tails, upper-cased the same way as the list.
Matcher LibraryMatcher(Platform& platform, const Library& library);

// What a search has found so far: the i-th match takes slot i while slots
// last; the count goes on past them.
struct SearchSlots {
    SlotTable names, paths;
    int count = 0;
    // Files one upper-cased listed path under every record whose tail ends it.
    void add(const Matcher& matcher, const Library& library, std::string_view line);
};

}  // namespace quarvel
