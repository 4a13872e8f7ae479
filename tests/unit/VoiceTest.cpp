// The clip rules and the timed wait, on the virtual clock.

#include <gtest/gtest.h>

#include <cmath>

#include "FakePlatform.h"
#include "HeadlessHost.h"
#include "voice/Voice.h"

namespace quarvel {
namespace {

// Checks which clips the voice flags select and when they sound, then the timed wait and the
// blinking icon that rely on the same virtual clock. A FlagCase becomes settings through Flags,
// and ClipsOf runs one event and returns the sounds it added as Played records. Times are compared
// within a millionth of a second, since they are differences of floating point sums.
struct Played {
    std::string clip;
    double at;  // seconds after the event began
    bool operator==(const Played& o) const { return clip == o.clip && std::abs(at - o.at) < 1e-6; }
};

// Lets a failed comparison print a clip and its time instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Played& p) { return o << p.clip << "@" << p.at; }

struct FlagCase {
    const char* name;
    double female, male, voiceOn, crash;
    std::vector<Played> status;  // PlayVoice of "starting a program"
    std::vector<Played> error;   // PlayError of "program gone"
};

CoreSettings Flags(const FlagCase& c) {
    CoreSettings s;
    s.FemaleVoice = c.female;
    s.MaleVoice = c.male;
    s.VoiceOn = c.voiceOn;
    s.CrashSound = c.crash;
    return s;
}

// The platform's list of sounds keeps growing, so only entries added after the count taken here
// belong to the event. The folder is cut off at the last backslash; a path without one would stay
// whole, because npos + 1 is 0.
std::vector<Played> ClipsOf(fake::FakePlatform& os, double start, const std::function<void()>& event) {
    size_t before = os.sounds.size();
    event();
    std::vector<Played> out;
    for (size_t i = before; i < os.sounds.size(); ++i) {
        const auto& s = os.sounds[i];
        out.push_back({s.path.substr(s.path.rfind('\\') + 1), s.at - start});
    }
    return out;
}

TEST(Voice, FlagsChooseTheClips) {
    // A flag counts only when it is exactly 1, so a stored 2 is silent. The crash sound needs
    // CrashSound and VoiceOn but no chosen voice, and an error clip follows it after 2.2 seconds.
    const FlagCase cases[] = {
        {"female only", 1, 0, 1, 1, {{"s_f06.wav", 0}}, {{"crash.wav", 0}, {"er_f08.wav", 2.2}}},
        {"male only", 0, 1, 1, 0, {{"s_m06.wav", 0}}, {{"er_m08.wav", 0}}},
        // Both voices: the male clip cuts the female one off at once.
        {"both voices", 1, 1, 1, 0, {{"s_f06.wav", 0}, {"s_m06.wav", 0}},
         {{"er_f08.wav", 0}, {"er_m08.wav", 0}}},
        {"voice off", 1, 1, 0, 1, {}, {}},
        {"crash with no voice chosen", 0, 0, 1, 1, {}, {{"crash.wav", 0}}},
        {"flags stored as 2", 2, 2, 2, 2, {}, {}},
        {"voice on stored as 2", 1, 0, 2, 1, {}, {}},
    };
    for (const auto& c : cases) {
        fake::FakePlatform os;
        Voice voice(os, "C:\\Quarvel\\", Flags(c));
        double t0 = os.now();
        EXPECT_EQ(ClipsOf(os, t0, [&] { voice.PlayVoice(clips::kStartingProgram); }), c.status) << c.name;
        double t1 = os.now();
        EXPECT_EQ(ClipsOf(os, t1, [&] { voice.PlayError(clips::kProgramGone); }), c.error) << c.name;
        // The pause after the crash sound is there exactly when the crash sound is.
        bool crashed = !c.error.empty() && c.error.front().clip == std::string("crash.wav");
        EXPECT_NEAR(os.now() - t1, crashed ? 2.2 : 0.0, 1e-6) << c.name;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // folder as a prefix.
        for (const auto& s : os.sounds) EXPECT_EQ(s.path.rfind("C:\\Quarvel\\", 0), 0u) << s.path;
    }
}

TEST(WaitSeconds, RunsOtherEventsInsideTheWaitAndEndsOnTime) {
    fake::FakePlatform os;
    double start = os.now();
    std::vector<std::string> order;
    // A second handler that itself waits, begun inside the first wait.
    os.at(start + 0.5, [&] {
        order.push_back("inner begins");
        WaitSeconds(os, 2.0);
        order.push_back("inner ends");
    });
    // The inner wait runs from 0.5 to 2.5, past the outer end at 1.5. The outer wait returns as
    // soon as the inner one does, at 2.5, and does not add the time it was held up.
    WaitSeconds(os, 1.5);
    order.push_back("outer ends");
    EXPECT_EQ(order, (std::vector<std::string>{"inner begins", "inner ends", "outer ends"}));
    EXPECT_NEAR(os.now(), start + 2.5, 1e-6);
}

TEST(BlinkIcon, AlternatesAndEndsOnTheNormalIcon) {
    fake::FakePlatform os;
    fake::HeadlessHost host;
    ui::Form desk(host, "Form1", "Quar-vel", 100, 100);
    desk.setIcon(ui::Picture::resource("DESK"));
    std::vector<std::pair<std::string, double>> seen;
    double start = os.now();
    for (double t : {0.05, 0.15, 0.25, 0.35, 0.45, 0.55})
        os.at(start + t, [&, t] { seen.push_back({desk.icon().source, t}); });
    // Three blinks of two icons at 0.1 seconds each make 0.6 seconds, and the samples above fall
    // in the middle of each phase. The last icon stays, in place of the resource set at the
    // outset.
    BlinkIcon(desk, os, "D:\\Q\\", 3, 0.1);
    EXPECT_NEAR(os.now() - start, 0.6, 1e-6);
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].first, i % 2 == 0 ? "D:\\Q\\icone2.ico" : "D:\\Q\\icone.ico") << seen[i].second;
    EXPECT_EQ(desk.icon(), ui::Picture::iconFile("D:\\Q\\icone.ico"));
}

}  // namespace
}  // namespace quarvel
