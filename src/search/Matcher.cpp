#include "search/Matcher.h"

#include <algorithm>
#include <bit>

namespace quarvel {

Matcher::Matcher(std::vector<Tail> tails) : tails_(std::move(tails)) {
    size_t size = std::bit_ceil(std::max<size_t>(16, 4 * tails_.size()));
    slots_.resize(size);
    shift_ = 64 - std::countr_zero(size);
    for (size_t i = 0; i < tails_.size(); ++i) {
        const std::string& text = tails_[i].text;
        if (text.size() < kEnding) {
            short_.push_back(static_cast<int>(i));
            continue;
        }
        Slot& slot = slots_[slotOf(endingOf(text))];
        slot.ending = endingOf(text);
        slot.tails.push_back(static_cast<int>(i));
    }
}

}  // namespace quarvel
