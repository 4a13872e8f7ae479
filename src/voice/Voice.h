#pragma once
// The desk's voice: which clip plays for an event, the crash sound before an
// error, the blink of the window icon and the timed wait they all use.

#include <string>

#include "store/DataFiles.h"

namespace quarvel {

class Clock;
class Sound;
struct Platform;
namespace ui {
class Form;
}

// One event's clips, spoken by the female or the male voice.
struct ClipPair {
    const char* female;
    const char* male;
};

namespace clips {
inline constexpr ClipPair kIconAdded{"s_01.wav", "s_m01.wav"};
inline constexpr ClipPair kAddingIcon{"s_f03.wav", "s_m03.wav"};
inline constexpr ClipPair kEditingIcon{"s_f04.wav", "s_m04.wav"};
inline constexpr ClipPair kIconDeleted{"s_f05.wav", "s_m05.wav"};
inline constexpr ClipPair kStartingProgram{"s_f06.wav", "s_m06.wav"};
inline constexpr ClipPair kNotePad{"s_f07.wav", "s_m07.wav"};
inline constexpr ClipPair kWordPad{"s_f08.wav", "s_m08.wav"};
inline constexpr ClipPair kPaint{"s_f09.wav", "s_m09.wav"};
inline constexpr ClipPair kCalculator{"s_f10.wav", "s_m10.wav"};
inline constexpr ClipPair kDefrag{"s_f11.wav", "s_m11.wav"};
inline constexpr ClipPair kScandisk{"s_f12.wav", "s_m12.wav"};
inline constexpr ClipPair kUnloading{"s_f13.wav", "s_m13.wav"};

inline constexpr ClipPair kNoUrl{"er_f03.wav", "er_m03.wav"};
inline constexpr ClipPair kNoProgramPath{"er_f04.wav", "er_m04.wav"};
inline constexpr ClipPair kNoProgramName{"er_f05.wav", "er_m05.wav"};
inline constexpr ClipPair kLibraryFull{"er_f06.wav", "er_m06.wav"};
inline constexpr ClipPair kProgramGone{"er_f08.wav", "er_m08.wav"};

inline constexpr const char* kIntro = "intro.wav";
inline constexpr const char* kCrash = "crash.wav";
}  // namespace clips

inline constexpr const char* kIconFile = "icone.ico";
inline constexpr const char* kBlinkIconFile = "icone2.ico";

// Waits while every window of the program stays responsive: handlers of
// other events run to their end inside the wait.
void WaitSeconds(Clock& clock, double seconds);

// The clips of one event, under the voice settings that event read.
class Voice {
public:
    Voice(const Platform& platform, std::string installDir, const CoreSettings& settings);

    // Starts a clip from the install directory and returns at once.
    void PlayClip(const char* clip);
    void PlayVoice(ClipPair pair);
    // The crash sound and its pause come first, when they are wanted.
    void PlayError(ClipPair pair);

private:
    Sound& sound_;
    Clock& clock_;
    std::string installDir_;
    CoreSettings settings_;
};

// Blinks the window icon of the desk, each picture for the half-period, and
// ends on the normal icon. The icon files are loaded afresh at every change.
void BlinkIcon(ui::Form& desk, Clock& clock, const std::string& installDir, int rounds, double halfPeriod);

}  // namespace quarvel
