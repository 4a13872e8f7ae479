// Inputs with which the fuzz targets found faults, kept here so that the
// mends stay (tests/fuzz/regressions holds the smallest of each).

#include <gtest/gtest.h>

#include "store/DataFiles.h"

namespace quarvel {
namespace {

void ExpectSameSettings(const CoreSettings& a, const CoreSettings& b) {
    EXPECT_EQ(a.FirstRunDone, b.FirstRunDone);
    EXPECT_EQ(a.WebPageI, b.WebPageI);
    EXPECT_EQ(a.WebPageII, b.WebPageII);
    EXPECT_EQ(a.FemaleVoice, b.FemaleVoice);
    EXPECT_EQ(a.MaleVoice, b.MaleVoice);
    EXPECT_EQ(a.VoiceOn, b.VoiceOn);
    EXPECT_EQ(a.CrashSound, b.CrashSound);
}

// A text in quotes runs to the closing quote, over line ends too; written
// back bare it ended at the first line end, and every later value moved down
// a line: the next save of Sound Control or a web page cost the user the
// second address and shifted the voice flags.
TEST(FuzzRegressions, AQuotedTextOverALineEndReadsBackWhole) {
    const std::string files[] = {
        "\"\n",  // the smallest: an unclosed quote before a line end
        " 1 \r\n\"http://a.example/\r\nb\"\r\nhttp://b.example/\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n",
        " 1 \r\n\"http://a.example/\r\n 1 \r\n 0 \r\n",  // unclosed: takes the rest of the file
        " 1 \r\nhttp://\r\n\"x\ry\"\r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CoreSettings read = CoreSettings::Parse(file);
        std::string written = read.Serialize();
        CoreSettings back = CoreSettings::Parse(written);
        ExpectSameSettings(read, back);
        EXPECT_EQ(back.Serialize(), written);

        Value text = ValueReader(file).any();
        ValueWriter w;
        text.isNumber ? w.number(text.number) : w.text(text.text);
        Value again = ValueReader(w.bytes()).any();
        EXPECT_EQ(again.isNumber, text.isNumber);
        EXPECT_EQ(again.asText(), text.asText());
    }

    CoreSettings saved = CoreSettings::Parse(CoreSettings::Parse(files[1]).Serialize());
    EXPECT_EQ(saved.WebPageI, "http://a.example/\r\nb");
    EXPECT_EQ(saved.WebPageII, "http://b.example/");
    EXPECT_FALSE(IsSet(saved.FemaleVoice));
    EXPECT_TRUE(IsSet(saved.MaleVoice));
    EXPECT_FALSE(IsSet(saved.VoiceOn));
    EXPECT_TRUE(IsSet(saved.CrashSound));
}

}  // namespace
}  // namespace quarvel
