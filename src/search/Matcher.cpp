#include "search/Matcher.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "platform/CodePages.h"

namespace quarvel {

Matcher::Matcher(std::vector<Tail> tails) : tails_(std::move(tails)) {
    // The key is as long as the shortest filed tail allows: every character
    // more in it parts a filed tail from the paths that only share its end.
    keyLength_ = 2 * kWord;
    size_t filed = 0;
    for (const Tail& t : tails_) {
        if (t.text.size() < kWord) continue;
        keyLength_ = std::min(keyLength_, t.text.size());
        ++filed;
    }
    firstMask_ = keyLength_ > kWord ? ~uint64_t{0} : 0;

    // At most one bit in 128 set: of the paths that share no key with a
    // tail, fewer than one in a hundred still go on to the table.
    size_t bits = std::bit_ceil(std::max<size_t>(4096, 128 * filed));
    filter_.resize(bits / 64);
    filterShift_ = 64 - std::countr_zero(bits);
    size_t size = std::bit_ceil(std::max<size_t>(16, 4 * filed));
    slots_.resize(size);
    tableShift_ = 64 - std::countr_zero(size);

    for (size_t i = 0; i < tails_.size(); ++i) {
        const std::string& text = tails_[i].text;
        if (text.size() < kWord) {
            // Right-aligned in a word, the way a line's last word is read.
            char padded[kWord] = {};
            std::memcpy(padded + kWord - text.size(), text.data(), text.size());
            char ones[kWord] = {};
            std::memset(ones + kWord - text.size(), 0xFF, text.size());
            uint64_t word = 0, mask = 0;
            std::memcpy(&word, padded, kWord);
            std::memcpy(&mask, ones, kWord);
            short_.push_back({static_cast<int>(i), word, mask});
            continue;
        }
        const Key key = keyOf(text);
        const uint64_t hash = HashOf(key);
        const size_t bit = static_cast<size_t>(hash >> filterShift_);
        filter_[bit / 64] |= uint64_t{1} << (bit % 64);
        Slot& slot = slots_[slotOf(key, hash)];
        slot.key = key;
        slot.filed.push_back(static_cast<int>(i));
    }
}

std::string ListedText(CodePages& codePages, const std::string& list) {
    return codePages.upperCase(codePages.listToAnsi(list));
}

std::vector<std::string_view> ListedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    std::string_view line;
    while (NextLine(text, pos, line)) lines.push_back(line);
    return lines;
}

Matcher LibraryMatcher(CodePages& codePages, const Library& library) {
    std::vector<Matcher::Tail> tails;
    for (int r = 1; r <= kLibraryRecords; ++r)
        if (!library[r].free()) tails.push_back({r, codePages.upperCase(library[r].tail)});
    return Matcher(std::move(tails));
}

void SearchSlots::add(const Matcher& matcher, const Library& library, std::string_view line) {
    // Asked of matched lines alone: nearly every listed line matches nothing.
    std::optional<bool> lost;
    matcher.match(line, [&](int record) {
        if (!lost) {
            lost = LostLetters(line);
            if (*lost) leftOut.emplace_back(line);
        }
        if (*lost) return;
        matched_.emplace(line);
        if (++count > kSlotCount) return;
        paths[count] = std::string(line);
        names[count] = library[record].name;
    });
}

std::string SearchSlots::leftOutText() const {
    if (leftOut.empty()) return {};
    if (leftOut.size() == 1) return "Left out, as this system's code page cannot hold its name: " + leftOut.front();
    return "Left out, as this system's code page cannot hold their names: " + leftOut.front() + " and " +
           std::to_string(leftOut.size() - 1) + " more";
}

std::string ProgramMeaning(CodePages& codePages, const std::string& program, const std::string& arguments,
                           const std::string& workingFolder) {
    auto bare = [](std::string folder) {
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        return folder;
    };
    std::string path = codePages.upperCase(program);
    std::string folder = bare(codePages.upperCase(workingFolder));
    if (arguments.empty() && (folder.empty() || folder == bare(FolderPart(path)))) return path;
    // Neither a path nor its arguments hold a line break.
    return path + '\n' + arguments + '\n' + folder;
}

void SearchSlots::addOthers(const std::vector<OtherProgram>& programs) {
    for (const OtherProgram& p : programs) {
        if (!matched_.insert(p.meaning).second) continue;
        if (++count > kSlotCount) continue;
        paths[count] = p.shortcut;
        names[count] = p.name;
        shortcuts.push_back({count, p.program, p.fullName});
    }
}

}  // namespace quarvel
