#include "core/platform/wayland/WaylandModuleSender.h"

#include "core/platform/FocusGuard.h"
#include "core/platform/wayland/WaylandModuleText.h"

namespace kv::wayland_module {

namespace {

// The guard's answer for the module. A guard that fails to look says the focus moved.
int askGuard(void *guard) noexcept
{
    try {
        return static_cast<FocusGuard *>(guard)->stillThere() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

WaylandModuleSender::WaylandModuleSender(const kv_wayland_module &table,
                                         kv_wayland_sender *handle)
    : m_table(table)
    , m_handle(handle)
{
}

WaylandModuleSender::~WaylandModuleSender()
{
    m_table.sender_close(m_handle);
}

KeystrokeSender::Availability WaylandModuleSender::available()
{
    Availability availability;
    availability.ok = m_table.sender_available(m_handle, appendText, &availability.reason) != 0;
    return availability;
}

std::string WaylandModuleSender::beginSend(const std::vector<std::string> &keyTexts)
{
    std::vector<const char *> texts;
    std::vector<std::size_t> lengths;
    for (const std::string &text : keyTexts) {
        texts.push_back(text.data());
        lengths.push_back(text.size());
    }
    std::string message;
    if (m_table.sender_begin(m_handle, texts.data(), lengths.data(), texts.size(), appendText,
                             &message)
        == 0
        && message.empty())
        message = "Keyvane cannot type on this Wayland desktop now.";
    return message;
}

KeystrokeSender::Sent WaylandModuleSender::send(std::string_view keys, const Options &options)
{
    switch (m_table.sender_send(m_handle, keys.data(), keys.size(), options.waitForHeldKeys,
                                options.guard ? askGuard : nullptr, options.guard)) {
    case KV_WAYLAND_SENT_ALL:
        return Sent::All;
    case KV_WAYLAND_SENT_FOCUS_LOST:
        return Sent::FocusLost;
    default:
        return Sent::NotTaken;
    }
}

void WaylandModuleSender::endSend()
{
    m_table.sender_end(m_handle);
}

} // namespace kv::wayland_module
