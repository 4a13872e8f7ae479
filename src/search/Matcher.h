#pragma once
// Which library records a listed path belongs to: a record matches every path
// that ends with its tail line. Both sides come upper-cased by the caller.
//
// A path is not compared with every record: the records are indexed by the
// last component of their tail (the file name), so a path meets only the
// records whose tail ends in its own file name, and the few tails that hold
// no whole file name.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel {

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
        const std::vector<int>* named = candidates(line);
        size_t i = 0, j = 0;
        size_t ni = named ? named->size() : 0, nj = loose_.size();
        // Two lists, each in record order, merged.
        while (i < ni || j < nj) {
            int k;
            if (j >= nj || (i < ni && (*named)[i] < loose_[j])) k = (*named)[i++];
            else k = loose_[j++];
            const Tail& t = tails_[static_cast<size_t>(k)];
            if (line.size() >= t.text.size() &&
                line.compare(line.size() - t.text.size(), t.text.size(), t.text) == 0)
                found(t.record);
        }
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const std::vector<int>* candidates(std::string_view line) const;

    std::vector<Tail> tails_;
    // File name of a tail -> positions in tails_, ascending.
    std::unordered_map<std::string, std::vector<int>, Hash, std::equal_to<>> byName_;
    // Tails with no backslash, or ending in one: they can end any path.
    std::vector<int> loose_;
};

}  // namespace quarvel
