#pragma once
// The voice's clips on the system's sound player.

#include <string>

#include "platform/Files.h"
#include "platform/Sound.h"

namespace quarvel::win32 {

class Win32Sound final : public Sound {
public:
    // A clip is played only once the files find it.
    explicit Win32Sound(Files& files) : files_(files) {}

    void playSound(const std::string& path) override;
    void beep() override;

private:
    Files& files_;
};

}  // namespace quarvel::win32
