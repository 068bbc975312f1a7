#pragma once

#include "core/platform/KeystrokeSender.h"

#include <utility>

namespace kv {

// The sender of a desktop where nothing can be typed: never available, and it says why.
class UnusableSender : public KeystrokeSender {
public:
    explicit UnusableSender(std::string reason)
        : m_reason(std::move(reason))
    {
    }

    bool available() override { return false; }
    std::string unavailableReason() override { return m_reason; }
    bool sendKeys(std::string_view) override { return false; }
    bool sendKeysNow(std::string_view) override { return false; }
    void rememberFocus() override { }
    void restoreFocus() override { }
    bool focusIsRemembered() override { return false; }
    bool rememberedNoWindow() override { return false; }
    bool rememberedOwnWindow() override { return false; }

private:
    std::string m_reason;
};

} // namespace kv
