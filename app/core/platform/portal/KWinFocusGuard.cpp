#include "core/platform/portal/KWinFocusGuard.h"

#include "core/platform/OwnWindows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <chrono>

namespace kv::portal {

namespace {

const QString kPath = QStringLiteral("/org/keyvane/FocusReport");
const QString kKWin = QStringLiteral("org.kde.KWin");
constexpr auto kAnswerTimeout = std::chrono::milliseconds(2000);

QDBusMessage scripting(const QString &path, const QString &interface, const QString &method,
                       const QVariantList &args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWin, path, interface, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

} // namespace

KWinFocusGuard::KWinFocusGuard()
{
    m_registered = QDBusConnection::sessionBus().registerObject(
        kPath, this, QDBusConnection::ExportScriptableSlots);
}

// Registration fails when the path is already taken on this connection, so an object that did not
// get it must not remove another's.
KWinFocusGuard::~KWinFocusGuard()
{
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(kPath);
}

void KWinFocusGuard::report(const QString &id, const QString &resourceClass,
                            const QString &caption)
{
    m_answer = Window {id, resourceClass, caption};
    if (m_waiting)
        m_waiting->quit();
}

std::optional<KWinFocusGuard::Window> KWinFocusGuard::activeWindow()
{
    if (!m_registered)
        return std::nullopt;
    // The script lives in a private file only as long as KWin needs to read it.
    QTemporaryFile script;
    if (!script.open())
        return std::nullopt;
    script.write(
        QStringLiteral("const w = workspace.activeClient;\n"
                       "callDBus(\"%1\", \"%2\", \"org.keyvane.FocusReport\", "
                       "\"report\", w ? String(w.internalId) : \"\", w ? String(w.resourceClass) : "
                       "\"\", w ? String(w.caption) : \"\");\n")
            .arg(QDBusConnection::sessionBus().baseService(), kPath)
            .toUtf8());
    script.flush();
    const QString plugin
        = QStringLiteral("keyvane-focus-%1").arg(QRandomGenerator::system()->generate());
    const QDBusMessage loaded
        = scripting(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                    QStringLiteral("loadScript"), {script.fileName(), plugin});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()
        || loaded.arguments().constFirst().toInt() < 0)
        return std::nullopt;
    const int id = loaded.arguments().constFirst().toInt();
    m_answer.reset();
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    deadline.start(kAnswerTimeout);
    m_waiting = &wait;
    scripting(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
              QStringLiteral("run"));
    // The report arrives as a D-Bus call to this object while the loop runs.
    if (!m_answer)
        wait.exec();
    m_waiting = nullptr;
    scripting(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
              QStringLiteral("unloadScript"), {plugin});
    return m_answer;
}

void KWinFocusGuard::remember()
{
    m_remembered = activeWindow();
}

bool KWinFocusGuard::isRemembered()
{
    // A window is needed at both ends: an unanswered question is never taken for a yes.
    const auto now = activeWindow();
    return m_remembered && !m_remembered->id.isEmpty() && now && now->id == m_remembered->id;
}

bool KWinFocusGuard::rememberedNone()
{
    // Without an answer at remember() this is false too: not knowing is different from no window.
    return m_remembered && m_remembered->id.isEmpty();
}

std::string KWinFocusGuard::rememberedTitle()
{
    if (!m_remembered || m_remembered->id.isEmpty() || rememberedOwn())
        return {};
    return m_remembered->caption.toStdString();
}

bool KWinFocusGuard::rememberedOwn()
{
    return m_remembered && !m_remembered->id.isEmpty()
        && isKeyvaneWindow(m_remembered->resourceClass.toStdString());
}

} // namespace kv::portal
