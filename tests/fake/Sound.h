#pragma once
// Sound on the fake machine: each clip played is recorded with its time.

#include <string>

#include "Machine.h"
#include "platform/Sound.h"

namespace quarvel::fake {

class FakeSound : public Sound {
public:
    explicit FakeSound(FakeMachine& machine) : machine_(machine) {}

    void playSound(const std::string& path) override { machine_.sounds.push_back({path, machine_.now_}); }
    void beep() override { machine_.beeps.push_back(machine_.now_); }

private:
    FakeMachine& machine_;
};

}  // namespace quarvel::fake
