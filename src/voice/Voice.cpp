#include "voice/Voice.h"

#include "platform/Platform.h"
#include "ui/Ui.h"

namespace quarvel {

void WaitSeconds(Clock& clock, double seconds) {
    // A monotonic deadline: a wait across midnight ends after its delay all the same.
    clock.handleMessagesUntil(clock.now() + seconds);
}

Voice::Voice(const Platform& platform, std::string installDir, const CoreSettings& settings)
    : sound_(platform.sound), clock_(platform.clock), installDir_(std::move(installDir)), settings_(settings) {}

void Voice::PlayClip(const char* clip) {
    // By full name, so the clip is found even when the current directory is a
    // program's folder or the install directory lies on another drive.
    sound_.playSound(installDir_ + clip);
}

void Voice::PlayVoice(ClipPair pair) {
    if (!IsSet(settings_.VoiceOn)) return;
    // With both voices chosen the male clip cuts the female one off at once.
    if (IsSet(settings_.FemaleVoice)) PlayClip(pair.female);
    if (IsSet(settings_.MaleVoice)) PlayClip(pair.male);
}

void Voice::PlayError(ClipPair pair) {
    if (IsSet(settings_.VoiceOn) && IsSet(settings_.CrashSound)) {
        PlayClip(clips::kCrash);
        WaitSeconds(clock_, 2.2);
    }
    PlayVoice(pair);
}

void BlinkIcon(ui::Form& desk, Clock& clock, const std::string& installDir, int rounds, double halfPeriod) {
    for (int i = 0; i < rounds; ++i) {
        desk.setIcon(ui::Picture::iconFile(installDir + kBlinkIconFile));
        WaitSeconds(clock, halfPeriod);
        desk.setIcon(ui::Picture::iconFile(installDir + kIconFile));
        WaitSeconds(clock, halfPeriod);
    }
}

}  // namespace quarvel
