/*
 * Turns keys typed on a slot into the slot that takes the focus. SlotTyped drops control keys,
 * reads both slot tables afresh and passes the byte to form1's typeToFind, whose typed joins bytes
 * into characters and characters into a search text, then looks round the slots. That text lasts
 * between calls, so the answer depends on earlier keys and their timing.
 */
#include "desk/TypeToFind.h"

#include "app/Desk.h"
#include "platform/CodePages.h"

namespace quarvel {

std::string FoundByName(const std::string& name, const std::string& path) {
    return name.empty() ? FileNamePart(path) : name;
}

int TypeToFind::typed(char key, double now, int from, const SlotTable& names, const SlotTable& paths,
                      CodePages& codePages) {
    bool fresh = !typing_ || now - lastKey_ > kTypingPause;
    typing_ = true;
    lastKey_ = now;
    if (fresh) {
        text_.clear();
        halfCharacter_.clear();
    }
    if (halfCharacter_.empty() && codePages.isLeadByte(key)) {
        halfCharacter_ = key;
        return -1;
    }
    std::string character = halfCharacter_ + key;
    halfCharacter_.clear();
    bool beginning = text_.empty();
    bool again = !beginning;
    // Both directions are asked because one alone would only prove a prefix. "n" then "N" counts
    // as the same letter again; "ne" then "n" does not.
    for (size_t i = 0; again && i < text_.size(); i += character.size())
        again = codePages.beginsWithLoosely(text_.substr(i, character.size()), character) &&
                codePages.beginsWithLoosely(character, text_.substr(i, character.size()));
    text_ += character;

    // "nn" is the next slot with n, not one whose name begins with two of them.
    const std::string& wanted = again ? character : text_;
    int first = beginning || again ? from + 1 : from;
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots count from 1: after the last one, first is kSlotCount + 1 and the remainder leads
        // back to 1.
        int n = (first - 1 + i) % kSlotCount + 1;
        if (n < 1 || paths[n].empty()) continue;
        if (codePages.beginsWithLoosely(FoundByName(names[n], paths[n]), wanted)) return n;
    }
    return 0;
}

ui::Control* SlotTyped(Desk& desk, int slot, char key) {
    // Unsigned, since a byte from 0x80 up could otherwise compare as negative and be dropped with
    // the control keys.
    unsigned char u = static_cast<unsigned char>(key);
    if (u <= ' ' || u == 0x7F) return nullptr;
    const Platform& platform = desk.platform;
    std::string dir = ProgramInstallDir(platform.files);
    SlotTable paths = ReadSlotTable(platform.files, dir, kPathsFile).value;
    SlotTable names = ReadSlotTable(platform.files, dir, kNamesFile).value;
    int to = desk.form1.typeToFind.typed(key, platform.clock.now(), slot, names, paths, platform.codePages);
    if (to < 0) return nullptr;
    if (to == 0) {
        platform.sound.beep();
        return nullptr;
    }
    return &desk.form1.slot(to);
}

}  // namespace quarvel
