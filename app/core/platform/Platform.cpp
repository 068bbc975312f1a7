/*
 * Keeps the one process-wide Platform pointer and the members that need more than an inline
 * accessor. setPlatform stores the pointer without taking ownership and platform() hands it out by
 * reference, so the object must be set first and outlive every use.
 */
#include "core/platform/Platform.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {
Platform *g_platform = nullptr;
}

Platform::Platform(const Services &services, QString programTitle)
    : m_services(services), m_programTitle(std::move(programTitle))
{
    // Only these five are checked here; the other accessors check at use through required(), and
    // session() has a fallback.
    assert(services.events && services.dialogs && services.random && services.files
           && services.folder);
}

void Platform::missingService()
{
    std::fputs("Keyvane: a desktop service this build needs is missing\n", stderr);
    std::abort();
}

const Session &Platform::session() const
{
    // A default Session already describes X11. Being static, it keeps the returned reference
    // valid.
    static const Session x11;
    return m_services.session ? *m_services.session : x11;
}

MsgResult Platform::msgBox(const QString &text, MsgButtons buttons, MsgIcon icon,
                           const QString &title, bool secondIsDefault) const
{
    return dialogs().messageBox(
        {text, title.isEmpty() ? m_programTitle : title, buttons, icon, secondIsDefault});
}

QString Platform::inputBox(const QString &prompt, const QString &title,
                           const QString &defaultText) const
{
    return dialogs().inputBox(prompt, title.isEmpty() ? m_programTitle : title, defaultText);
}

Platform &platform()
{
    assert(g_platform);
    return *g_platform;
}

void setPlatform(Platform *platform)
{
    g_platform = platform;
}

} // namespace kv
