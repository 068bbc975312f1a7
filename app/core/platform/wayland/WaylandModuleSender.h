#pragma once

#include "core/platform/KeystrokeSender.h"
#include "core/platform/wayland/WaylandModuleAbi.h"

namespace kv::wayland_module {

// The Wayland module's virtual-keyboard sender, seen from the program: every call goes through
// the module's table to its sender handle.
class WaylandModuleSender : public KeystrokeSender {
public:
    // Takes the handle over; the table must stay loaded for the sender's lifetime.
    WaylandModuleSender(const kv_wayland_module &table, kv_wayland_sender *handle);
    ~WaylandModuleSender() override;
    WaylandModuleSender(const WaylandModuleSender &) = delete;
    WaylandModuleSender &operator=(const WaylandModuleSender &) = delete;

    Availability available() override;
    std::string beginSend(const std::vector<std::string> &keyTexts) override;
    // The guard in the options is asked before every stroke, through the module's callback.
    Sent send(std::string_view keys, const Options &options) override;
    void endSend() override;

private:
    const kv_wayland_module &m_table;
    kv_wayland_sender *m_handle;
};

} // namespace kv::wayland_module
