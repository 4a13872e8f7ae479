// The file formats: the value-line codec, the settings records and the slot tables.

#include <gtest/gtest.h>

#include "store/DataFiles.h"

namespace quarvel {
namespace {

const std::string kSearchDefaults(
    "\x20\x31\x20\x0D\x0A\x68\x74\x74\x70\x3A\x2F\x2F\x0D\x0A\x68\x74\x74\x70\x3A\x2F\x2F\x0D\x0A"
    "\x20\x31\x20\x0D\x0A\x20\x30\x20\x0D\x0A\x20\x31\x20\x0D\x0A\x20\x31\x20\x0D\x0A",
    43);

TEST(CoreSettings, SearchDefaultsAreTheFortyThreeBytes) {
    EXPECT_EQ(CoreSettings::SearchDefaults().Serialize(), kSearchDefaults);
    CoreSettings s = CoreSettings::Parse(kSearchDefaults);
    EXPECT_EQ(s.FirstRunDone, 1);
    EXPECT_EQ(s.WebPageI, "http://");
    EXPECT_EQ(s.WebPageII, "http://");
    EXPECT_TRUE(IsSet(s.FemaleVoice));
    EXPECT_FALSE(IsSet(s.MaleVoice));
    EXPECT_TRUE(IsSet(s.VoiceOn));
    EXPECT_TRUE(IsSet(s.CrashSound));
}

struct NumberCase {
    const char* bytes;
    double expected;
};

TEST(ValueReader, NumbersFollowTheReadingRules) {
    const NumberCase cases[] = {
        {" 1 \r\n", 1},       {"1\r\n", 1},           {"   61   \r\n", 61},
        {"-3 \r\n", -3},      {" 2.5 \r\n", 2.5},     {"\r\n", 0},
        {"abc\r\n", 0},       {"1abc\r\n", 0},        {" 12 junk\r\n", 12},
        {"", 0},              {"\"7\"\r\n", 7},       {"1,", 1},
        {"\t1\r\n", 1},       {"1e2\r\n", 100},       {"+4\n", 4},
    };
    for (const auto& c : cases) {
        ValueReader r(c.bytes);
        EXPECT_EQ(r.number(), c.expected) << '"' << c.bytes << '"';
    }
}

TEST(ValueReader, ValuesTakeTheirPlacesInOrder) {
    // An empty line is an empty value, not a way to the next one; commas on one
    // line separate values like line ends; a quoted text may hold a comma.
    ValueReader r("\r\n\"a, b\"\r\nhttp://x.org/?q=1,2\r\n 5 , 6\r\n7");
    EXPECT_EQ(r.any().asText(), "");
    EXPECT_EQ(r.any().asText(), "a, b");
    EXPECT_EQ(r.any().asText(), "http://x.org/?q=1");
    EXPECT_EQ(r.any().asText(), "2");
    EXPECT_EQ(r.number(), 5);
    EXPECT_EQ(r.number(), 6);
    EXPECT_EQ(r.number(), 7);
    EXPECT_EQ(r.number(), 0);  // past the end
    Value v = ValueReader(" 1 \r\n").any();
    EXPECT_TRUE(v.isNumber);
    EXPECT_EQ(v.number, 1);
}

TEST(ValueWriter, NumbersAreFramedByBlanks) {
    ValueWriter w;
    w.number(1);
    w.number(61);
    w.number(0);
    w.number(-2);
    EXPECT_EQ(w.bytes(), " 1 \r\n 61 \r\n 0 \r\n-2 \r\n");
}

TEST(ValueWriter, TextsReadBackWhole) {
    const char* texts[] = {"http://", "", "http://a.com/x,y", " leading",
                           "12345", "1.50", "trailing ", "caf\xE9.fr"};
    for (const char* t : texts) {
        CoreSettings s;
        s.WebPageI = t;
        s.WebPageII = "http://";
        CoreSettings back = CoreSettings::Parse(s.Serialize());
        EXPECT_EQ(back.WebPageI, t);
        EXPECT_EQ(back.WebPageII, "http://") << "value after \"" << t << "\" shifted";
        EXPECT_TRUE(IsSet(back.CrashSound));
    }
    ValueWriter w;
    w.text("http://a.com/x,y");
    EXPECT_EQ(w.bytes(), "\"http://a.com/x,y\"\r\n");
    EXPECT_FALSE(TextStoresWhole("a\"b"));
    EXPECT_FALSE(TextStoresWhole("a\r\nb"));
    EXPECT_TRUE(TextStoresWhole("http://x.org/a,b"));
}

TEST(CoreSettings, FlagsCountOnlyWhenTheyHoldOne) {
    CoreSettings s = CoreSettings::Parse(" 0 \r\n\r\nhttp://\r\n 2 \r\nyes\r\n\r\n 1.0 \r\n");
    EXPECT_EQ(s.FirstRunDone, 0);
    EXPECT_EQ(s.WebPageI, "");
    EXPECT_EQ(s.WebPageII, "http://");
    EXPECT_FALSE(IsSet(s.FemaleVoice));
    EXPECT_FALSE(IsSet(s.MaleVoice));
    EXPECT_FALSE(IsSet(s.VoiceOn));
    EXPECT_TRUE(IsSet(s.CrashSound));
}

TEST(SlotState, ReadsBareCommaAndGarbageForms) {
    const char* forms[] = {
        " 12 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n",
        "12\r\n1\r\n3\r\n4\r\n5\r\n6\r\n",
        " 12 , 1 , 3 , 4 , 5 , 6 \r\n",
        "12,1,3,4,5,6",
    };
    for (const char* f : forms) {
        SlotState s = SlotState::Parse(f);
        EXPECT_EQ(s.Serialize(), " 12 \r\n 1 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n") << f;
    }
    SlotState garbage = SlotState::Parse(std::string("\xff\xfe\0zz\r\n", 6) + std::string(100000, 'x'));
    EXPECT_EQ(garbage.Serialize(), " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    EXPECT_EQ(SlotState::Parse(" 82 ").currentSlot(), 82);
    EXPECT_EQ(SlotState::Parse(" 83 ").currentSlot(), 0);
    EXPECT_EQ(SlotState::Parse(" 0 ").currentSlot(), 0);
    EXPECT_EQ(SlotState::Parse(" 2.5 ").currentSlot(), 0);
}

std::string Lines(int count, const std::string& prefix) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += prefix + std::to_string(i) + "\r\n";
    return s;
}

TEST(SlotTable, KeepsEveryReachableLineWhateverTheLength) {
    struct Case {
        int lines;
        int filled;
    } cases[] = {{0, 0}, {81, 81}, {82, 82}, {200, 82}};
    for (const auto& c : cases) {
        SlotTable t = SlotTable::Parse(Lines(c.lines, "C:\\P\\p"));
        for (int n = 1; n <= kSlotCount; ++n)
            EXPECT_EQ(t[n], n <= c.filled ? "C:\\P\\p" + std::to_string(n) : "") << c.lines << " lines";
        std::string out = t.Serialize();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), kSlotCount);
    }
}

TEST(SlotTable, LinesAreTakenWholeAsText) {
    std::string bytes = "C:\\Program Files\\A, \"B\"\\b.exe\r\n  spaced  \nlf only\r\n\r\n"
                        "\xC4\xF6\xDF\xE9.exe\r\nno line end";
    SlotTable t = SlotTable::Parse(bytes);
    EXPECT_EQ(t[1], "C:\\Program Files\\A, \"B\"\\b.exe");
    EXPECT_EQ(t[2], "  spaced  ");
    EXPECT_EQ(t[3], "lf only");
    EXPECT_EQ(t[4], "");
    EXPECT_EQ(t[5], "\xC4\xF6\xDF\xE9.exe");
    EXPECT_EQ(t[6], "no line end");
    std::string expected = "C:\\Program Files\\A, \"B\"\\b.exe\r\n  spaced  \r\nlf only\r\n\r\n"
                           "\xC4\xF6\xDF\xE9.exe\r\nno line end\r\n";
    for (int n = 7; n <= kSlotCount; ++n) expected += "\r\n";
    EXPECT_EQ(t.Serialize(), expected);
}

TEST(PathParts, NameAndFolder) {
    struct Case {
        const char *path, *name, *folder;
    } cases[] = {
        {"C:\\Tools\\Edit\\edit.exe", "edit.exe", "C:\\Tools\\Edit"},
        {"C:\\calc.exe", "calc.exe", "C:"},
        {"calc.exe", "calc.exe", ""},
        {"", "", ""},
        {"C:\\Program Files\\My App\\app.exe", "app.exe", "C:\\Program Files\\My App"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    }
}

}  // namespace
}  // namespace quarvel
