#pragma once
// The fake machine's virtual clock: a wait moves it on, delivering the
// events that fall due meanwhile.

#include <functional>

#include "Machine.h"
#include "platform/Clock.h"

namespace quarvel::fake {

class FakeClock : public Clock {
public:
    explicit FakeClock(FakeMachine& machine) : machine_(machine) {}

    double now() override { return machine_.now_; }
    void handleMessagesUntil(double deadline) override { machine_.runUntil(deadline); }
    // At once: the fake's message loop is the test itself.
    void later(std::function<void()> action) override { action(); }

private:
    FakeMachine& machine_;
};

}  // namespace quarvel::fake
