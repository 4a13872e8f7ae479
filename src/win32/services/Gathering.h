#pragma once
// Work that may wait on a disk or a share for many seconds runs on a thread
// of its own, while the windows' thread waits for it with messages handled
// and gives up at its bound. What the worker has gathered by then is kept.

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "win32/Handle.h"

namespace quarvel::win32 {

// What a worker hands over as it goes, shared with the thread that waits for
// it. The waiter may give up first; the worker then stops at its next item,
// and the last of the two to let go frees this.
template <typename Item>
class Gathering {
public:
    Gathering() : finished(CreateEventA(nullptr, TRUE, FALSE, nullptr)) { InitializeCriticalSection(&lock_); }
    ~Gathering() { DeleteCriticalSection(&lock_); }
    Gathering(const Gathering&) = delete;
    Gathering& operator=(const Gathering&) = delete;

    void add(Item item) {
        EnterCriticalSection(&lock_);
        items_.push_back(std::move(item));
        LeaveCriticalSection(&lock_);
    }
    std::vector<Item> items() {
        EnterCriticalSection(&lock_);
        std::vector<Item> copy = items_;
        LeaveCriticalSection(&lock_);
        return copy;
    }
    bool stopped() { return InterlockedCompareExchange(&stop_, 0, 0) != 0; }
    void stop() { InterlockedExchange(&stop_, 1); }

    KernelHandle finished;

private:
    CRITICAL_SECTION lock_;
    std::vector<Item> items_;
    volatile LONG stop_ = 0;
};

// What the wait got: the items in the order gathered, whether the work ran to
// its end before the bound, and whether a worker could be started at all.
template <typename Item>
struct Gathered {
    std::vector<Item> items;
    bool complete = false;
    bool started = false;
};

template <typename Item>
struct GatheringJob {
    Gathering<Item> gathering;
    std::function<void(Gathering<Item>&)> work;
};

template <typename Item>
DWORD WINAPI GatheringThread(void* parameter) {
    std::unique_ptr<std::shared_ptr<GatheringJob<Item>>> job(
        static_cast<std::shared_ptr<GatheringJob<Item>>*>(parameter));
    (*job)->work((*job)->gathering);
    SetEvent((*job)->gathering.finished.get());
    return 0;
}

// Runs `work` on a worker and waits for it with `await`, which handles window
// messages until the event is set or the bound has passed.
template <typename Item>
Gathered<Item> GatherAway(std::function<void(Gathering<Item>&)> work,
                          const std::function<bool(HANDLE)>& await) {
    auto job = std::make_shared<GatheringJob<Item>>();
    if (!job->gathering.finished) return {};
    job->work = std::move(work);
    auto* shared = new std::shared_ptr<GatheringJob<Item>>(job);
    KernelHandle thread(CreateThread(nullptr, 0, GatheringThread<Item>, shared, 0, nullptr));
    if (!thread) {
        delete shared;
        return {};
    }
    bool complete = await(job->gathering.finished.get());
    if (!complete) job->gathering.stop();
    return {job->gathering.items(), complete, true};
}

}  // namespace quarvel::win32
