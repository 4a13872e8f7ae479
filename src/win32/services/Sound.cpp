#include "win32/services/Sound.h"

#include <windows.h>
#include <mmsystem.h>

namespace quarvel::win32 {

void Win32Sound::playSound(const std::string& path) {
    // A missing clip stays silent: no default sound, and the clip that plays
    // goes on.
    if (!files_.isOrdinaryFile(path)) return;
    sndPlaySoundA(path.c_str(), SND_ASYNC | SND_NODEFAULT);
}

void Win32Sound::beep() { MessageBeep(MB_OK); }

}  // namespace quarvel::win32
