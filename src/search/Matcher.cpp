#include "search/Matcher.h"

namespace quarvel {

Matcher::Matcher(std::vector<Tail> tails) : tails_(std::move(tails)) {
    for (size_t i = 0; i < tails_.size(); ++i) {
        const std::string& text = tails_[i].text;
        size_t slash = text.rfind('\\');
        // Only a tail whose file name follows a backslash names that file
        // whole; "PH.EXE" also ends "ZYLOPH.EXE", and "\TOOLS\" ends no file.
        if (slash == std::string::npos || slash + 1 == text.size())
            loose_.push_back(static_cast<int>(i));
        else
            byName_[text.substr(slash + 1)].push_back(static_cast<int>(i));
    }
}

const std::vector<int>* Matcher::candidates(std::string_view line) const {
    if (byName_.empty()) return nullptr;
    size_t slash = line.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? line : line.substr(slash + 1);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

}  // namespace quarvel
