/*
 * Sends a method call to the desktop portal and waits for the outcome, which arrives later as a
 * signal on a separate request object. The static run subscribes to that object's predicted path
 * first, then makes the call asynchronously and turns a local event loop. A response, a failed
 * call or the deadline ends the wait; the first two leave their result in m_answer, and an empty
 * m_answer after the loop means the time ran out.
 */
#include "core/platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

namespace kv::portal {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// The request object's path the portal will use for this token: the caller's unique name
// without its colon and with dots as underscores. Listening there before calling leaves no
// window in which a quick response could be missed.
QString expectedPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    // With the unique name ":1.42" and token "t", the path ends in "/request/1_42/t".
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return kObject + QStringLiteral("/request/") + sender + u'/' + token;
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool PortalRequest::listen(const QString &path)
{
    // One subscription is held at a time, so m_path names the one that stopListening must undo.
    stopListening();
    m_path = path;
    return m_bus.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    if (!m_path.isEmpty())
        m_bus.disconnect(kService, m_path, kRequest, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    m_path.clear();
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    using Outcome = Answer::Outcome;
    // Stored before the loop is told to quit, because run tests m_answer as soon as exec returns.
    m_answer = Answer {response == 0       ? Outcome::Granted
                           : response == 1 ? Outcome::Declined
                                           : Outcome::Ended,
                       results,
                       {}};
    if (m_loop)
        m_loop->quit();
}

PortalRequest::Answer PortalRequest::run(const QDBusConnection &bus, const QString &interface,
                                         const QString &method, const QVariantList &args,
                                         QVariantMap options, std::chrono::milliseconds timeout)
{
    PortalRequest request(bus);
    // A random number per request keeps the paths of requests from one connection apart.
    const QString token = QStringLiteral("keyvane%1").arg(QRandomGenerator::system()->generate());
    options.insert(QStringLiteral("handle_token"), token);
    if (!request.listen(expectedPath(bus, token)))
        return {Answer::Outcome::Failed, {}, bus.lastError().message()};

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, interface, method);
    // The options map goes in as a single last argument, after the method's own.
    call.setArguments(QVariantList(args) << options);
    QEventLoop loop;
    request.m_loop = &loop;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    // A successful reply carries just the request's path, so the wait goes on; an error means no
    // response will follow and ends it.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            request.m_answer = Answer {Answer::Outcome::Failed, {}, reply.error().message()};
            loop.quit();
            return;
        }
        // A portal older than the predictable path answers with a path of its own.
        if (reply.value().path() != request.m_path)
            request.listen(reply.value().path());
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeout);
    // Both conditions are tested again after each exec, so a loop that returns early is entered
    // again. The single-shot timer is inactive once it has fired.
    while (!request.m_answer && deadline.isActive())
        loop.exec();
    // The loop is destroyed before the request, which must not keep a pointer to it.
    request.m_loop = nullptr;
    // Copied first, since stopListening clears m_path and Close still needs it.
    const QString path = request.m_path;
    request.stopListening();
    if (!request.m_answer) {
        // Close the request, so the portal takes its question down.
        bus.call(QDBusMessage::createMethodCall(kService, path, kRequest, QStringLiteral("Close")),
                 QDBus::NoBlock);
        return {Answer::Outcome::TimedOut, {}, {}};
    }
    return *request.m_answer;
}

} // namespace kv::portal
