#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <optional>

class QEventLoop;

namespace kv::portal {

// One request to the desktop portal: a method that answers with a request object, whose
// Response signal carries the outcome (after the user's consent where the portal asks for it).
// The wait runs a local event loop, so windows keep working and no core is kept busy.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    struct Answer {
        enum class Outcome {
            Granted, // response 0
            Declined, // response 1: the user said no
            Ended, // response 2: the portal ended the request another way
            TimedOut, // no response within the time allowed
            Failed, // the call itself failed (no portal, bad arguments, ...)
        };
        Outcome outcome = Outcome::Failed;
        QVariantMap results;
        QString error; // the D-Bus error of a failed call
    };

    // Calls method of interface on the portal object with args followed by options (to which
    // the request's handle token is added) and waits up to timeout for the response.
    static Answer run(const QDBusConnection &bus, const QString &interface, const QString &method,
                      const QVariantList &args, QVariantMap options,
                      std::chrono::milliseconds timeout);

private slots:
    void onResponse(uint response, const QVariantMap &results);

private:
    explicit PortalRequest(QDBusConnection bus);
    bool listen(const QString &path);
    void stopListening();

    QDBusConnection m_bus;
    QString m_path;
    std::optional<Answer> m_answer;
    QEventLoop *m_loop = nullptr;
};

} // namespace kv::portal
