#pragma once
// Which library records a listed path belongs to: a record matches every path
// that ends with its tail line. Both sides come upper-cased by the caller.
//
// A path is not compared with every record. The tails are filed under their
// last few characters, as many as the shortest of them has (eight at least,
// sixteen at most), and a path looks up its own: one bit of a filter, which
// is clear for nearly every path on a drive, and, where it is set, one probe
// of a small table, which leaves only the tails that could end it. The more
// characters a key holds, the fewer paths share one with a tail: ".EXE" and
// the four before it are common to thousands of listed paths. The few tails
// shorter than eight are tried on every path. Nothing here depends on where
// the backslashes are, so a tail without one, or ending in one, ends paths
// like any other.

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

class CodePages;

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
        if (line.size() >= keyLength_) {
            const Key key = keyOf(line);
            const uint64_t hash = HashOf(key);
            if (!maySeeFiled(hash)) {
                // Nearly every line on a drive: one bit, then the short
                // tails, if any, each as one masked word.
                for (const Short& s : short_)
                    if ((key.last & s.mask) == s.word) found(tails_[static_cast<size_t>(s.position)].record);
                return;
            }
            matchAll(line, filedUnder(key, hash), found);
            return;
        }
        matchAll(line, none_, found);
    }

private:
    static constexpr size_t kWord = 8;

    // The last keyLength_ characters of a line, as two words that overlap
    // unless the key is sixteen long; with a key of eight, `first` is 0.
    struct Key {
        uint64_t first, last;
        bool operator==(const Key&) const = default;
    };
    static uint64_t WordAt(const char* p) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    Key keyOf(std::string_view text) const {
        const char* end = text.data() + text.size();
        return {WordAt(end - keyLength_) & firstMask_, WordAt(end - kWord)};
    }
    // Two products, independent of each other, so that neither waits.
    static uint64_t HashOf(Key key) {
        return key.first * 0xC2B2AE3D27D4EB4Fu ^ key.last * 0x9E3779B97F4A7C15u;
    }
    bool maySeeFiled(uint64_t hash) const {
        const size_t bit = static_cast<size_t>(hash >> filterShift_);
        return (filter_[bit / 64] >> (bit % 64)) & 1;
    }

    template <typename Found>
    void matchAll(std::string_view line, const std::vector<int>& filed, Found& found) const {
        if (short_.empty()) {
            for (int t : filed)
                if (EndsWithFiled(line, tails_[static_cast<size_t>(t)].text)) found(tails_[static_cast<size_t>(t)].record);
            return;
        }
        // Two lists, each in record order, merged. A short tail is compared
        // as one masked word where the line is long enough for one.
        const uint64_t last = line.size() >= kWord ? WordAt(line.data() + line.size() - kWord) : 0;
        size_t i = 0, j = 0;
        while (i < filed.size() || j < short_.size()) {
            if (j == short_.size() || (i < filed.size() && filed[i] < short_[j].position)) {
                const Tail& t = tails_[static_cast<size_t>(filed[i++])];
                if (EndsWithFiled(line, t.text)) found(t.record);
                continue;
            }
            const Short& s = short_[j++];
            bool ends = line.size() >= kWord ? (last & s.mask) == s.word
                                             : line.ends_with(tails_[static_cast<size_t>(s.position)].text);
            if (ends) found(tails_[static_cast<size_t>(s.position)].record);
        }
    }
    // Whether a tail filed under the line's own key ends the line: only what
    // comes before the key is left to compare, a word at a time from the
    // end, where two paths to files of the same name part. The last word may
    // overlap one already compared.
    bool EndsWithFiled(std::string_view line, const std::string& tail) const {
        if (tail.size() > line.size()) return false;
        const char* l = line.data() + line.size() - tail.size();
        const char* t = tail.data();
        size_t n = tail.size() - keyLength_;
        for (; n >= kWord; n -= kWord)
            if (WordAt(l + n - kWord) != WordAt(t + n - kWord)) return false;
        return n == 0 || WordAt(l) == WordAt(t);
    }
    // The slot that holds `key`, or the free one where it would go; the
    // table is never more than a quarter full, and only the few lines that
    // pass the filter come here.
    size_t slotOf(Key key, uint64_t hash) const {
        size_t i = static_cast<size_t>(hash >> tableShift_);
        while (!slots_[i].filed.empty() && !(slots_[i].key == key)) i = (i + 1) & (slots_.size() - 1);
        return i;
    }
    const std::vector<int>& filedUnder(Key key, uint64_t hash) const {
        const Slot& slot = slots_[slotOf(key, hash)];
        return slot.filed.empty() ? none_ : slot.filed;
    }

    std::vector<Tail> tails_;
    size_t keyLength_;     // 8 to 16
    uint64_t firstMask_;   // 0 for a key of eight, every bit otherwise
    // One bit for each hash's top bits, set for every filed key; a few
    // kilobytes, so it stays in the nearest cache while the list streams by.
    std::vector<uint64_t> filter_;
    int filterShift_;      // 64 less the bits of a bit number
    // Open addressing, a power of two in size: each slot's key and the
    // positions in tails_ filed under it, ascending; a free slot files none.
    struct Slot {
        Key key{};
        std::vector<int> filed;
    };
    std::vector<Slot> slots_;
    int tableShift_;       // 64 less the bits of a slot number
    // A tail shorter than a word: its position in tails_, and the last word
    // of any line it ends, masked to its own length.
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
std::string ListedText(CodePages& codePages, const std::string& list);
// One listed path a line, as views into the converted text.
std::vector<std::string_view> ListedLines(std::string_view text);
// The used records' tails, upper-cased the same way as the list.
Matcher LibraryMatcher(CodePages& codePages, const Library& library);

// What makes two ways of starting a program one program: its path, its
// arguments and its working folder, paths in upper case. A program started
// bare in its own folder, as a slot starts a program file, means its path
// alone, as a library's match does; a prompt, a web app and a browser's
// profile each mean something of their own.
std::string ProgramMeaning(CodePages& codePages, const std::string& program, const std::string& arguments,
                           const std::string& workingFolder);

// A program the library did not match, from another source: a shortcut,
// which the slot is to hold a copy of once the slots are stored.
struct OtherProgram {
    std::string shortcut, name;
    std::string program;   // the file it starts
    std::string meaning;   // as ProgramMeaning gives it
    std::string fullName;  // the shortcut's own file name in UTF-8, which its copy takes
};

// A slot that holds a shortcut until the copies are made.
struct SlotShortcut {
    int slot;
    std::string program, fullName;
};

// What a search has found so far: the i-th match takes slot i while slots
// last; the count goes on past them.
struct SearchSlots {
    SlotTable names, paths;
    int count = 0;
    // The listed paths the library knows that could not be taken: the code
    // page lost letters of their names, and a slot table is ANSI.
    std::vector<std::string> leftOut;
    // Files one upper-cased listed path under every record whose tail ends it.
    void add(const Matcher& matcher, const Library& library, std::string_view line);
    // After the library's matches: the programs it did not match, each
    // meaning once, counted and filed in turn under its own name. Their
    // slots hold the shortcut itself until the copies are made.
    void addOthers(const std::vector<OtherProgram>& programs);
    // The slots that hold a shortcut, with the program each starts.
    std::vector<SlotShortcut> shortcuts;

    // What the search window says of `leftOut`; empty when nothing was left out.
    std::string leftOutText() const;

private:
    // Every path matched so far, slots or no slots, upper-cased.
    std::unordered_set<std::string> matched_;
};

}  // namespace quarvel
