/*
 * Runs the program's waits on Qt's event loop, so windows keep responding meanwhile.
 */
#pragma once

#include "core/platform/EventPump.h"

namespace kv {

class QtEventPump : public EventPump {
public:
    void pumpEvents() override;
    void waitMs(int ms) override;
    void waitWhile(const std::function<bool()> &busy, int pollMs) override;
    std::uint32_t tickCount() override;
};

} // namespace kv
