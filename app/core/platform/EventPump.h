#pragma once

#include <cstdint>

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
    // Milliseconds since an arbitrary fixed start, wrapping like GetTickCount.
    virtual std::uint32_t tickCount() = 0;
};

} // namespace kv
