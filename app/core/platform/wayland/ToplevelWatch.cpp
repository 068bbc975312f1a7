#include "core/platform/wayland/ToplevelWatch.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstring>

namespace kv::wayland {

struct ToplevelEvents {
    using Toplevel = ToplevelWatch::Toplevel;

    static void title(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title)
    {
        static_cast<Toplevel *>(data)->pendingTitle = title;
    }
    static void appId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId)
    {
        static_cast<Toplevel *>(data)->pendingAppId = appId;
    }
    static void output(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) { }
    static void state(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states)
    {
        bool activated = false;
        const auto *words = static_cast<const std::uint32_t *>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated = activated || words[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<Toplevel *>(data)->pendingActivated = activated;
    }
    static void done(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        auto *toplevel = static_cast<Toplevel *>(data);
        toplevel->appId = toplevel->pendingAppId;
        toplevel->title = toplevel->pendingTitle;
        toplevel->activated = toplevel->pendingActivated;
    }
    static void closed(void *data, zwlr_foreign_toplevel_handle_v1 *handle)
    {
        auto *toplevel = static_cast<Toplevel *>(data);
        toplevel->closed = true;
        toplevel->activated = false;
        toplevel->handle = nullptr;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *)
    {
    }

    // Entries go by position; output stands twice because entering and leaving an output have the
    // same signature.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandle {
        title, appId, output, output, state, done, closed, parent};

    static void toplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                         zwlr_foreign_toplevel_handle_v1 *handle)
    {
        auto *watch = static_cast<ToplevelWatch *>(data);
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->handle = handle;
        // The listener keeps a raw pointer to the Toplevel. Owning it through a unique_ptr keeps
        // that address valid when the vector grows.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, toplevel.get());
        watch->m_toplevels.push_back(std::move(toplevel));
    }
    static void finished(void *data, zwlr_foreign_toplevel_manager_v1 *manager)
    {
        // Cleared so that the destructor neither stops nor destroys a manager that is already
        // gone.
        static_cast<ToplevelWatch *>(data)->m_manager = nullptr;
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
    }

    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager {toplevel, finished};
};

ToplevelWatch::ToplevelWatch(zwlr_foreign_toplevel_manager_v1 *manager)
    : m_manager(manager)
{
    // The listener holds this object's address, so the watch must stay in place while events can
    // arrive.
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &ToplevelEvents::kManager, this);
}

ToplevelWatch::~ToplevelWatch()
{
    for (const auto &toplevel : m_toplevels) {
        if (toplevel->handle)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (m_manager) {
        zwlr_foreign_toplevel_manager_v1_stop(m_manager);
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    }
}

// Gives the first activated entry in order of announcement, or null when there is none. The object
// still belongs to the watch.
const ToplevelWatch::Toplevel *ToplevelWatch::activated() const
{
    const auto it = std::find_if(m_toplevels.begin(), m_toplevels.end(),
                                 [](const auto &toplevel) { return toplevel->activated; });
    return it == m_toplevels.end() ? nullptr : it->get();
}

} // namespace kv::wayland
