// Shortcuts read on a worker: loading one goes through COM and the shell
// link's file, and a check of its target may wait on a share that has gone.

#include "win32/services/Win32Platform.h"

#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/Handle.h"

namespace quarvel::win32 {

namespace {

// What one reading shares between the thread that waits for it and the
// worker. The waiter may give up first; the worker then stops before its
// next shortcut, and the last of the two to let go frees this.
class Reading {
public:
    Reading(Platform& platform, std::vector<std::string> shortcuts, std::function<bool(const std::string&)> check)
        : platform(platform), shortcuts(std::move(shortcuts)), check(std::move(check)),
          finished(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        InitializeCriticalSection(&lock_);
    }
    ~Reading() { DeleteCriticalSection(&lock_); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    void add(ShortcutRead one) {
        EnterCriticalSection(&lock_);
        read_.push_back(std::move(one));
        LeaveCriticalSection(&lock_);
    }
    std::vector<ShortcutRead> read() {
        EnterCriticalSection(&lock_);
        std::vector<ShortcutRead> copy = read_;
        LeaveCriticalSection(&lock_);
        return copy;
    }
    bool stopped() { return InterlockedCompareExchange(&stop, 0, 0) != 0; }

    // The platform's shortcut and file calls keep no state of their own, so
    // the worker may make them while the windows' thread makes others.
    Platform& platform;
    const std::vector<std::string> shortcuts;
    const std::function<bool(const std::string&)> check;
    KernelHandle finished;
    volatile LONG stop = 0;

private:
    CRITICAL_SECTION lock_;
    std::vector<ShortcutRead> read_;
};

ShortcutRead ReadOne(Reading& reading, const std::string& shortcut) {
    ShortcutRead one;
    one.target = reading.platform.shortcutTarget(shortcut);
    if (one.target && !one.target->empty() && reading.check(*one.target))
        one.targetIsFile = reading.platform.isOrdinaryFile(*one.target);
    return one;
}

DWORD WINAPI ReadThread(void* parameter) {
    std::unique_ptr<std::shared_ptr<Reading>> held(static_cast<std::shared_ptr<Reading>*>(parameter));
    Reading& reading = **held;
    // A shell link is a COM object: this thread gets an apartment of its own.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    for (const std::string& shortcut : reading.shortcuts) {
        if (reading.stopped()) break;
        reading.add(ReadOne(reading, shortcut));
    }
    if (SUCCEEDED(com)) CoUninitialize();
    SetEvent(reading.finished.get());
    return 0;
}

}  // namespace

ShortcutsRead Win32Platform::readShortcuts(const std::vector<std::string>& shortcuts,
                                           std::function<bool(const std::string&)> check, double boundSeconds) {
    if (shortcuts.empty()) return {};
    double deadline = now() + boundSeconds;
    auto reading = std::make_shared<Reading>(*this, shortcuts, std::move(check));
    auto* shared = new std::shared_ptr<Reading>(reading);
    KernelHandle thread(reading->finished ? CreateThread(nullptr, 0, ReadThread, shared, 0, nullptr) : nullptr);
    if (!thread) {
        // Without a worker they are read here, the bound kept between them.
        delete shared;
        ShortcutsRead here;
        for (const std::string& shortcut : shortcuts) {
            if (now() >= deadline) {
                here.complete = false;
                break;
            }
            here.read.push_back(ReadOne(*reading, shortcut));
        }
        return here;
    }
    bool complete = awaitHandlingMessages(reading->finished.get(), deadline);
    if (!complete) InterlockedExchange(&reading->stop, 1);
    ShortcutsRead got{reading->read(), complete};
    // A worker that ended as the bound passed may have read them all.
    if (got.read.size() == shortcuts.size()) got.complete = true;
    return got;
}

}  // namespace quarvel::win32
