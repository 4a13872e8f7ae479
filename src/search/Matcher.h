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
#include <unordered_set>
#include <vector>

#include "store/DataFiles.h"
#include "store/Library.h"
#include "slots/ProgramFiles.h"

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
        if (line.size() >= kEnding) {
            // Nearly every line on a drive has no tail filed under its
            // ending: one probe of the bitmap, then the short tails, if any.
            const uint64_t last = endingOf(line);
            const size_t slot = slotOf(last);
            if (!used(slot)) {
                for (const Short& s : short_)
                    if ((last & s.mask) == s.word) found(tails_[static_cast<size_t>(s.position)].record);
                return;
            }
        }
        const std::vector<int>& filed = line.size() >= kEnding ? filedUnder(endingOf(line)) : none_;
        if (short_.empty()) {
            // The usual case, and the one every listed path pays for.
            for (int t : filed)
                if (EndsWithFiled(line, tails_[static_cast<size_t>(t)].text)) found(tails_[static_cast<size_t>(t)].record);
            return;
        }
        // Two lists, each in record order, merged. A short tail is tried on
        // every line, so it is compared as one masked word where it can be.
        const uint64_t last = line.size() >= kEnding ? endingOf(line) : 0;
        size_t i = 0, j = 0;
        while (i < filed.size() || j < short_.size()) {
            if (j == short_.size() || (i < filed.size() && filed[i] < short_[j].position)) {
                const Tail& t = tails_[static_cast<size_t>(filed[i++])];
                if (EndsWithFiled(line, t.text)) found(t.record);
                continue;
            }
            const Short& s = short_[j++];
            bool ends = line.size() >= kEnding ? (last & s.mask) == s.word
                                               : line.ends_with(tails_[static_cast<size_t>(s.position)].text);
            if (ends) found(tails_[static_cast<size_t>(s.position)].record);
        }
    }

private:
    static constexpr size_t kEnding = 8;  // characters a tail is filed under

    static uint64_t endingOf(std::string_view text) {
        uint64_t ending;
        std::memcpy(&ending, text.data() + text.size() - kEnding, kEnding);
        return ending;
    }
    static uint64_t WordAt(const char* p) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    // Whether a tail filed under the line's own ending ends the line: only
    // what comes before those eight characters is left to compare, a word at
    // a time from the end, where two paths to files of the same name part.
    // The last word may overlap one already compared.
    static bool EndsWithFiled(std::string_view line, const std::string& tail) {
        if (tail.size() > line.size()) return false;
        const char* l = line.data() + line.size() - tail.size();
        const char* t = tail.data();
        size_t n = tail.size() - kEnding;
        for (; n >= 8; n -= 8)
            if (WordAt(l + n - 8) != WordAt(t + n - 8)) return false;
        return n == 0 || WordAt(l) == WordAt(t);
    }
    bool used(size_t i) const { return (used_[i / 64] >> (i % 64)) & 1; }
    // The slot that holds `ending`, or the free one where it would go; the
    // table is never more than an eighth full, so a probe ends soon. Which
    // slots are used is kept in a bitmap of its own, small enough to stay in
    // the nearest cache, so that the miss of nearly every path reads nothing
    // else.
    size_t slotOf(uint64_t ending) const {
        size_t i = static_cast<size_t>((ending * 0x9E3779B97F4A7C15u) >> shift_);
        while (used(i) && endings_[i] != ending) i = (i + 1) & (endings_.size() - 1);
        return i;
    }
    const std::vector<int>& filedUnder(uint64_t ending) const {
        size_t i = slotOf(ending);
        return used(i) ? filed_[i] : none_;
    }

    std::vector<Tail> tails_;
    // Open addressing, a power of two in size: each slot's ending and the
    // positions in tails_ filed under it, ascending.
    std::vector<uint64_t> endings_;
    std::vector<uint64_t> used_;
    std::vector<std::vector<int>> filed_;
    int shift_;                // 64 less the bits of a slot number
    // A tail shorter than kEnding: its position in tails_, and the last
    // kEnding characters of any line it ends, masked to its own length.
    struct Short {
        int position;
        uint64_t word, mask;
    };
    std::vector<Short> short_;
    std::vector<int> none_;
};

// The list file as it is matched: the command interpreter writes it in
// UTF-16 while the data files hold ANSI text, and the comparison ignores
// case, so it is converted and upper-cased whole.
std::string ListedText(Platform& platform, const std::string& list);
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
    // After the library's matches: the programs it did not match, each
    // counted and filed in turn under its own name.
    void addOthers(Platform& platform, const std::vector<SlotProgram>& programs);

private:
    // Every path matched so far, slots or no slots, upper-cased.
    std::unordered_set<std::string> matched_;
};

}  // namespace quarvel
