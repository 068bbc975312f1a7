#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::posix {

// Bounds the toolkit's teardown at the end of a run. Made before the toolkit's application
// object, so that it outlives it; armed once the event loop has returned with the run's exit
// code. Should the teardown not be over within the bound, the process ends there with that code;
// once this object goes (the teardown is over), the bound is taken back, and what runs after
// main (the exit handlers, a sanitizer's leak check) runs as long as it needs.
//
// Why: Qt's Wayland connection can hang for ever in its destructor (its event thread left
// waiting for a read that was prepared while the program was ending). A program that never ends
// after its windows closed keeps its secrets in memory and looks to the next start as still
// running. By the time the event loop returns, everything the user's work needs (saves, the
// desktop's leave) is done. Before it returns, arm() lets the toolkit's threads take their turn
// (kSettle), which keeps the hang from arising at all in nearly every run.
class TeardownBound {
public:
    static constexpr std::chrono::milliseconds kBound {3000};
    static constexpr std::chrono::milliseconds kSettle {20};

    TeardownBound() = default;
    TeardownBound(const TeardownBound &) = delete;
    TeardownBound &operator=(const TeardownBound &) = delete;
    ~TeardownBound();

    void arm(int code, std::chrono::milliseconds bound = kBound);

private:
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_teardownOver = false;
    std::thread m_watch;
};

} // namespace kv::posix
