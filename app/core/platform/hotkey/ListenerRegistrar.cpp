#include "core/platform/hotkey/ListenerRegistrar.h"

#include "core/platform/hotkey/ListenerAutostart.h"
#include "core/platform/hotkey/ListenerClient.h"
#include "core/platform/qt/PathText.h"

namespace kv {

ListenerRegistrar::ListenerRegistrar(ListenerClient &client, ListenerAutostart &autostart,
                                     std::string listenerName, std::string entryName)
    : m_client(client)
    , m_autostart(autostart)
    , m_listenerName(std::move(listenerName))
    , m_entryName(std::move(entryName))
{
}

HotkeyRegistration ListenerRegistrar::registerKey(char letter, const std::filesystem::path &program)
{
    HotkeyRegistration made;
    const std::filesystem::path listener = program.parent_path() / m_listenerName;
    // The listener starts with every session through its autostart entry, and now at once.
    const std::optional<QString> autostart = m_autostart.make(listener);
    if (autostart)
        made.problems << QStringLiteral("The hotkey listener will not start by itself when you "
                                        "log in: its autostart entry could not be created: %1.")
                             .arg(*autostart);
    // A listener that does not serve the key now starts with the next session, from its
    // autostart entry: only then does a restart still bring the key.
    if (!check(listener, letter, made.problems) && !autostart)
        made.restartHelps = true;
    return made;
}

bool ListenerRegistrar::check(const std::filesystem::path &listener, char letter,
                              QStringList &problems)
{
    const QString hotkey(QChar::fromLatin1(letter));
    if (!m_client.start(listener)) {
        problems << QStringLiteral("The hotkey listener %1 could not be started.")
                        .arg(pathText(listener));
        return false;
    }
    const HotkeyStatus status = m_client.status(listener, m_entryName, kAnswerMs);
    const QString said = QString::fromStdString(status.message);
    const QString because = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
    switch (status.state) {
    case HotkeyStatus::State::Grabbed:
        return true;
    case HotkeyStatus::State::HeldElsewhere:
        problems << QStringLiteral("Ctrl+Alt+%1 is already taken by another program%2. Run "
                                   "Setup again and choose another letter.")
                        .arg(hotkey, because);
        return true; // the listener runs: a restart gives the key no more than now
    case HotkeyStatus::State::NoListener:
        problems << QStringLiteral("The hotkey listener is not running%1. Ctrl+Alt+%2 works "
                                   "after you log in again.")
                        .arg(because, hotkey);
        return false;
    case HotkeyStatus::State::NoEntry:
    case HotkeyStatus::State::Failed:
        break;
    }
    problems << QStringLiteral("The hotkey listener cannot use the shortcut for Ctrl+Alt+%1%2.")
                    .arg(hotkey, because);
    return true;
}

QString ListenerRegistrar::unregisterKey()
{
    return m_autostart.remove();
}

} // namespace kv
