#include "core/platform/wayland/ToplevelFocusGuard.h"

#include "core/platform/OwnWindows.h"
#include "core/platform/wayland/CompositorConnection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kv::wayland {

ToplevelFocusGuard::ToplevelFocusGuard(std::shared_ptr<CompositorConnection> connection,
                                       std::string ownAppId)
    : m_connection(std::move(connection))
    , m_ownAppId(std::move(ownAppId))
{
}

ToplevelFocusGuard::~ToplevelFocusGuard() = default;

void ToplevelFocusGuard::remember()
{
    m_remembered = nullptr;
    m_noWindowFocused = false;
    m_ownWindowFocused = false;
    m_rememberedTitle.clear();
    const bool fresh = !m_connection->opened();
    if (!m_connection->open() || !m_connection->toplevels())
        return; // no way to know the active window: the keys go where the focus is
    // A connection made earlier holds the states as they were at its last round trip.
    if (!fresh && !m_connection->roundtrip())
        return;
    const ToplevelWatch::Toplevel *active = m_connection->toplevels()->activated();
    if (!active) {
        m_noWindowFocused = true;
        return;
    }
    // A window of a running Keyvane (this one or another) is never where keys are meant to go.
    if (active->appId == m_ownAppId || isKeyvaneWindow(active->appId)) {
        m_ownWindowFocused = true;
        return;
    }
    m_remembered = active;
    m_rememberedTitle = active->title;
}

bool ToplevelFocusGuard::stillThere()
{
    if (!m_remembered)
        return true;
    // What the compositor said last, up to the round trip, is all a client can know of the
    // focus when its key arrives.
    return m_connection->roundtrip() && m_remembered->stillActivated();
}

void ToplevelFocusGuard::restore()
{
    if (!m_remembered || !m_connection->roundtrip())
        return;
    // Only where the focus fell on no window: never take it from a window the user chose.
    if (m_remembered->closed || m_connection->toplevels()->activated())
        return;
    zwlr_foreign_toplevel_handle_v1_activate(m_remembered->handle, m_connection->seat());
    m_connection->roundtrip();
}

} // namespace kv::wayland
