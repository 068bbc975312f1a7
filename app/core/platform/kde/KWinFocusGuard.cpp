#include "core/platform/kde/KWinFocusGuard.h"

#include "core/platform/OwnWindows.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <chrono>
#include <utility>

namespace kv::kde {

namespace {

const QString kPath = QStringLiteral("/org/keyvane/FocusReport");
const QString kKWin = QStringLiteral("org.kde.KWin");
constexpr auto kAnswerTimeout = std::chrono::milliseconds(2000);

// The script is loaded into, run and unloaded from one connection, the one that owned KWin's
// name when the question began: the answer must come from that same connection.
QDBusMessage scripting(const QString &kwin, const QString &path, const QString &interface,
                       const QString &method, const QVariantList &args = {},
                       QDBus::CallMode mode = QDBus::Block)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kwin, path, interface, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, mode, 5000);
}

QString randomToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (const quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace

KWinFocusGuard::KWinFocusGuard()
{
    m_registered = QDBusConnection::sessionBus().registerObject(
        kPath, this, QDBusConnection::ExportScriptableSlots);
}

KWinFocusGuard::~KWinFocusGuard()
{
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(kPath);
}

void KWinFocusGuard::report(const QString &token, const QString &id, const QString &resourceClass,
                            const QString &caption)
{
    // Only the answer to the open question, from KWin itself, counts.
    if (!calledFromDBus() || !m_waiting || m_token.isEmpty() || token != m_token
        || message().service() != m_kwinConnection)
        return;
    m_answer = Window {id, resourceClass, caption};
    m_token.clear(); // one answer to a question
    m_waiting->quit();
}

std::optional<KWinFocusGuard::Window> KWinFocusGuard::activeWindow()
{
    if (!m_registered)
        return std::nullopt;
    // KWin's connection now: a program that takes the name later is never asked, and its
    // reports are not believed.
    const auto owner = QDBusConnection::sessionBus().interface()->serviceOwner(kKWin);
    if (!owner.isValid() || owner.value().isEmpty())
        return std::nullopt;
    const QString kwin = owner.value();
    const QString token = randomToken();
    // The script (and its token) lives in a private file only as long as KWin needs to read it.
    QTemporaryFile script;
    if (!script.open())
        return std::nullopt;
    script.write(QStringLiteral("const w = workspace.activeClient;\n"
                                "callDBus(\"%1\", \"%2\", \"org.keyvane.FocusReport\", "
                                "\"report\", \"%3\", w ? String(w.internalId) : \"\", "
                                "w ? String(w.resourceClass) : \"\", w ? String(w.caption) : \"\");\n")
                     .arg(QDBusConnection::sessionBus().baseService(), kPath, token)
                     .toUtf8());
    script.flush();
    const QString plugin
        = QStringLiteral("keyvane-focus-%1").arg(QRandomGenerator::system()->generate());
    const QDBusMessage loaded
        = scripting(kwin, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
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
    m_kwinConnection = kwin;
    m_token = token;
    scripting(kwin, QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
              QStringLiteral("run"));
    // The report arrives as a D-Bus call to this object while the loop runs.
    if (!m_answer)
        wait.exec();
    m_waiting = nullptr;
    m_kwinConnection.clear();
    m_token.clear();
    // Not waited for: the answer is used at once, while it is as fresh as it can be (a key
    // typed on it reaches KWin after the portal's own hops).
    scripting(kwin, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
              QStringLiteral("unloadScript"), {plugin}, QDBus::NoBlock);
    return std::exchange(m_answer, std::nullopt);
}

void KWinFocusGuard::remember()
{
    m_remembered = activeWindow();
}

bool KWinFocusGuard::stillThere()
{
    // A window is needed at both ends: an unanswered question is never taken for a yes.
    const auto now = activeWindow();
    return m_remembered && !m_remembered->id.isEmpty() && now && now->id == m_remembered->id;
}

bool KWinFocusGuard::rememberedNoWindow()
{
    return m_remembered && m_remembered->id.isEmpty();
}

std::string KWinFocusGuard::rememberedTitle()
{
    if (!m_remembered || m_remembered->id.isEmpty() || rememberedOwnWindow())
        return {};
    return m_remembered->caption.toStdString();
}

bool KWinFocusGuard::rememberedOwnWindow()
{
    return m_remembered && !m_remembered->id.isEmpty()
        && isKeyvaneWindow(m_remembered->resourceClass.toStdString());
}

} // namespace kv::kde
