// ecore.dat and settings.dat, and the value lines beneath them. Whatever a
// file holds, what the desk writes back from it must read back as the same
// values, and writing those again must give the same bytes: a value that
// comes back otherwise is a setting the user loses at the next save.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "store/DataFiles.h"

using namespace quarvel;
using fuzz::Check;

namespace {

bool Same(const Value& a, const Value& b) {
    return a.isNumber == b.isNumber && (a.isNumber ? a.number == b.number : a.text == b.text);
}

bool Same(const CoreSettings& a, const CoreSettings& b) {
    return a.FirstRunDone == b.FirstRunDone && a.WebPageI == b.WebPageI && a.WebPageII == b.WebPageII &&
           a.FemaleVoice == b.FemaleVoice && a.MaleVoice == b.MaleVoice && a.VoiceOn == b.VoiceOn &&
           a.CrashSound == b.CrashSound;
}

bool Same(const SlotState& a, const SlotState& b) {
    return a.CurrentSlot == b.CurrentSlot && a.EditMode == b.EditMode && a.Spare3 == b.Spare3 &&
           a.Spare4 == b.Spare4 && a.Spare5 == b.Spare5 && a.Spare6 == b.Spare6;
}

template <typename Record>
void RoundTrip(std::string_view bytes, const char* what) {
    Record read = Record::Parse(bytes);
    std::string written = read.Serialize();
    Record back = Record::Parse(written);
    Check(Same(read, back), what, read.Serialize(), back.Serialize());
    Check(back.Serialize() == written, what, written, back.Serialize());
}

// More values than either file holds, so that what lies past the seventh
// line is read too.
constexpr int kValues = 10;

std::vector<Value> ReadValues(std::string_view bytes) {
    ValueReader r(bytes);
    std::vector<Value> values;
    for (int i = 0; i < kValues; ++i) values.push_back(r.any());
    return values;
}

std::string WriteValues(const std::vector<Value>& values) {
    ValueWriter w;
    for (const Value& v : values) v.isNumber ? w.number(v.number) : w.text(v.text);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    RoundTrip<CoreSettings>(bytes, "ecore.dat does not read back as written");
    RoundTrip<SlotState>(bytes, "settings.dat does not read back as written");

    // Every value as a value of either kind: a number stays a number and a
    // text stays the same text.
    std::vector<Value> read = ReadValues(bytes);
    std::string written = WriteValues(read);
    std::vector<Value> back = ReadValues(written);
    for (int i = 0; i < kValues; ++i)
        Check(Same(read[i], back[i]), "a value does not read back as written", read[i].asText(),
              back[i].asText());
    Check(WriteValues(back) == written, "a second write differs", written, WriteValues(back));
    return 0;
}
