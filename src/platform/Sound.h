#pragma once
// Sound: the voice's clips.

#include <string>

namespace quarvel {

class Sound {
public:
    virtual ~Sound() = default;

    // Starts a clip and returns at once; a new clip cuts the old one off.
    virtual void playSound(const std::string& path) = 0;
};

}  // namespace quarvel
