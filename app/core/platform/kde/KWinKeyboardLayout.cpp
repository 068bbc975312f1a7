#include "core/platform/kde/KWinKeyboardLayout.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace kv::kde {

std::optional<std::uint32_t> kwinActiveLayout()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.keyboard"), QStringLiteral("/Layouts"),
        QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("getLayout"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    bool ok = false;
    const uint index = reply.arguments().constFirst().toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(index) : std::nullopt;
}

} // namespace kv::kde
