#include "core/platform/hotkey/KGlobalAccelHotkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QKeySequence>
#include <QStringList>

#include <cctype>

namespace kv::kde {

namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
// setShortcut's flags: make the key active now, and take this key rather than one stored before.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

QDBusMessage call(const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

// Component, action, and their names for the user, as KDE's shortcut settings show them.
const QStringList kAction {QStringLiteral("Keyvane.desktop"), QStringLiteral("_launch"),
                           QStringLiteral("Keyvane"), QStringLiteral("Launch Keyvane")};

} // namespace

KGlobalAccelHotkey::Result KGlobalAccelHotkey::install(char letter)
{
    const QStringList &action = kAction;
    const int key = int(Qt::CTRL | Qt::ALT)
        | (Qt::Key_A + (std::toupper(static_cast<unsigned char>(letter)) - 'A'));
    qDBusRegisterMetaType<QList<int>>();
    const QDBusMessage registered = call(QStringLiteral("doRegister"), {action});
    if (registered.type() != QDBusMessage::ReplyMessage)
        return {false,
                "KDE's global shortcut service (kglobalaccel) did not answer: "
                    + registered.errorMessage().toStdString()};
    const QDBusMessage set
        = call(QStringLiteral("setShortcut"),
               {action, QVariant::fromValue(QList<int> {key}), kSetPresent | kNoAutoloading});
    if (set.type() != QDBusMessage::ReplyMessage || set.arguments().isEmpty())
        return {false,
                "KDE's global shortcut service refused the shortcut: "
                    + set.errorMessage().toStdString()};
    // The service answers with the keys it gave the action: none when another holds the key.
    const auto given = qdbus_cast<QList<int>>(set.arguments().constFirst());
    if (!given.contains(key))
        return {false, "another shortcut of KDE's already uses the key"};
    return {true, {}};
}

KGlobalAccelHotkey::Result KGlobalAccelHotkey::uninstall()
{
    // The service's own way to forget one action (component and action by their unique names);
    // it answers false for an action it does not know, which leaves nothing to take back.
    const QDBusMessage forgotten
        = call(QStringLiteral("unregister"), {kAction.at(0), kAction.at(1)});
    if (forgotten.type() != QDBusMessage::ReplyMessage)
        return {false,
                "KDE's global shortcut service (kglobalaccel) did not answer: "
                    + forgotten.errorMessage().toStdString()};
    return {true, {}};
}

HotkeyRegistration KGlobalAccelHotkey::registerKey(char letter, const std::filesystem::path &)
{
    // The launch action starts what the desktop entry's Exec names.
    return serviceRegistration(letter, QStringLiteral("a KDE global shortcut"), install(letter));
}

QString KGlobalAccelHotkey::unregisterKey()
{
    return serviceUnregistration(uninstall());
}

} // namespace kv::kde
