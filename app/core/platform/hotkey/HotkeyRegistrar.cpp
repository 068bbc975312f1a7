#include "core/platform/hotkey/HotkeyRegistrar.h"

namespace kv {

HotkeyRegistration serviceRegistration(char letter, const QString &service,
                                       const ServiceAnswer &answer)
{
    const QString key(QChar::fromLatin1(letter));
    HotkeyRegistration made;
    if (answer.ok)
        made.registered = QStringLiteral("Ctrl+Alt+%1 is registered as %2.").arg(key, service);
    else
        made.problems << QStringLiteral("Ctrl+Alt+%1 could not be registered as %2: %3.")
                             .arg(key, service, QString::fromStdString(answer.reason));
    return made;
}

QString serviceUnregistration(const ServiceAnswer &answer)
{
    return answer.ok ? QString() : QString::fromStdString(answer.reason);
}

} // namespace kv
