#pragma once

#include "core/platform/KeystrokeSender.h"

#include <utility>

namespace kv {

// The sender of a session where nothing can be typed: never available, and it says why.
class UnusableSender : public KeystrokeSender {
public:
    explicit UnusableSender(std::string reason)
        : m_reason(std::move(reason))
    {
    }

    Availability available() override { return {false, m_reason}; }
    Sent send(std::string_view, const Options &) override { return Sent::NotTaken; }

private:
    std::string m_reason;
};

} // namespace kv
