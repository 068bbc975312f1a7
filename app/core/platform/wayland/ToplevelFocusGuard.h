#pragma once

#include "core/platform/FocusGuard.h"
#include "core/platform/wayland/ToplevelWatch.h"

#include <memory>
#include <string>

namespace kv::wayland {

class CompositorConnection;

// The activated toplevel, as the compositor's foreign toplevel manager
// (zwlr_foreign_toplevel_manager_v1) reports it: the one activated at remember() must be
// activated again. Each look asks the compositor for the toplevels' latest states (one round
// trip), over the connection the sender types on.
class ToplevelFocusGuard : public FocusGuard {
public:
    // ownAppId: the app id of this program's own windows, which are never where keys are
    // meant to go.
    ToplevelFocusGuard(std::shared_ptr<CompositorConnection> connection, std::string ownAppId);
    ~ToplevelFocusGuard() override;

    // Remembers nothing where the compositor cannot be reached or has no foreign toplevel
    // manager: the keys then go where the focus is.
    void remember() override;
    // True also when nothing was remembered; false when the connection broke.
    bool stillThere() override;
    bool rememberedNoWindow() override { return m_noWindowFocused; }
    bool rememberedOwnWindow() override { return m_ownWindowFocused; }
    // The remembered toplevel's title as the compositor reported it then.
    std::string rememberedTitle() override { return m_rememberedTitle; }
    // Where no toplevel is activated, activates the remembered one again.
    void restore() override;

private:
    std::shared_ptr<CompositorConnection> m_connection;
    std::string m_ownAppId;
    // The toplevel activated when the focus was remembered; owned by the connection's watch.
    const ToplevelWatch::Toplevel *m_remembered = nullptr;
    bool m_noWindowFocused = false;
    bool m_ownWindowFocused = false;
    std::string m_rememberedTitle;
};

} // namespace kv::wayland
