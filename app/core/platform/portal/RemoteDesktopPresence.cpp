#include "core/platform/portal/RemoteDesktopPresence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace kv::portal {

namespace {

// A portal that the bus starts on demand answers within this on a loaded machine; a missing
// one is reported by the bus at once.
constexpr int kAnswerTimeoutMs = 5000;

} // namespace

bool remoteDesktopOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.portal.RemoteDesktop") << QStringLiteral("version");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, kAnswerTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    return answer.arguments().constFirst().value<QDBusVariant>().variant().toUInt() > 0;
}

} // namespace kv::portal
