#include "search/Matcher.h"

#include <algorithm>
#include <bit>

#include "platform/Platform.h"

namespace quarvel {

Matcher::Matcher(std::vector<Tail> tails) : tails_(std::move(tails)) {
    size_t size = std::bit_ceil(std::max<size_t>(64, 8 * tails_.size()));
    endings_.resize(size);
    used_.resize(size / 64);
    filed_.resize(size);
    shift_ = 64 - std::countr_zero(size);
    for (size_t i = 0; i < tails_.size(); ++i) {
        const std::string& text = tails_[i].text;
        if (text.size() < kEnding) {
            // Right-aligned in a word, the way endingOf reads a line's end.
            char padded[kEnding] = {};
            std::memcpy(padded + kEnding - text.size(), text.data(), text.size());
            char ones[kEnding] = {};
            std::memset(ones + kEnding - text.size(), 0xFF, text.size());
            uint64_t word = 0, mask = 0;
            std::memcpy(&word, padded, kEnding);
            std::memcpy(&mask, ones, kEnding);
            short_.push_back({static_cast<int>(i), word, mask});
            continue;
        }
        size_t slot = slotOf(endingOf(text));
        endings_[slot] = endingOf(text);
        used_[slot / 64] |= uint64_t{1} << (slot % 64);
        filed_[slot].push_back(static_cast<int>(i));
    }
}

std::string ListedText(Platform& platform, const std::string& list) {
    return platform.upperCase(platform.listToAnsi(list));
}

std::vector<std::string_view> ListedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    std::string_view line;
    while (NextLine(text, pos, line)) lines.push_back(line);
    return lines;
}

Matcher LibraryMatcher(Platform& platform, const Library& library) {
    std::vector<Matcher::Tail> tails;
    for (int r = 1; r <= kLibraryRecords; ++r)
        if (!library[r].free()) tails.push_back({r, platform.upperCase(library[r].tail)});
    return Matcher(std::move(tails));
}

void SearchSlots::add(const Matcher& matcher, const Library& library, std::string_view line) {
    matcher.match(line, [&](int record) {
        matched_.emplace(line);
        if (++count > kSlotCount) return;
        paths[count] = std::string(line);
        names[count] = library[record].name;
    });
}

void SearchSlots::addOthers(Platform& platform, const std::vector<SlotProgram>& programs) {
    for (const SlotProgram& p : programs) {
        if (!matched_.insert(platform.upperCase(p.path)).second) continue;
        if (++count > kSlotCount) continue;
        paths[count] = p.path;
        names[count] = p.name;
    }
}

}  // namespace quarvel
