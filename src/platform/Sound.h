#pragma once
// Sound: the voice's clips.

#include <string>

namespace quarvel {

class Sound {
public:
    virtual ~Sound() = default;

    // Starts a clip and returns at once; a new clip cuts the old one off.
    virtual void playSound(const std::string& path) = 0;

    // The system's default beep, as the user has set it in the sound
    // scheme: what a list answers a key that finds nothing with.
    virtual void beep() = 0;
};

}  // namespace quarvel
