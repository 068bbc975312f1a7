#pragma once

#include <cstdint>
#include <functional>

namespace kv {

// The window event pump and the millisecond clock the waits are measured with.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles every pending window event and returns.
    virtual void pumpEvents() = 0;
    // Keeps handling window events for ms milliseconds, sleeping in the event loop between
    // events (never spinning a core), then returns.
    virtual void waitMs(int ms) = 0;
    // Keeps handling window events while busy() is true, checking it every pollMs and
    // pumping events after each check. An implementation may also check it as soon as a window
    // closes, so a wait on a window ends when the user closes it rather than at the next poll.
    virtual void waitWhile(const std::function<bool()> &busy, int pollMs)
    {
        while (busy()) {
            waitMs(pollMs);
            pumpEvents();
        }
    }
    // Milliseconds since an arbitrary fixed start, wrapping like GetTickCount.
    virtual std::uint32_t tickCount() = 0;
};

} // namespace kv
