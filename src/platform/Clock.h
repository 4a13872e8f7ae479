#pragma once
// Time and the message loop: every wait of the desk handles window messages,
// so that a click during a blink or a listing is an ordinary event.

#include <functional>

namespace quarvel {

class Clock {
public:
    virtual ~Clock() = default;

    // A monotonic clock in seconds.
    virtual double now() = 0;
    // Waits for window messages, handling each one, until the deadline on
    // that clock has passed.
    virtual void handleMessagesUntil(double deadline) = 0;
    // Runs an action from the message loop, once the messages waiting now
    // are handled: work that may come after the program answers the user.
    virtual void later(std::function<void()> action) = 0;
};

}  // namespace quarvel
