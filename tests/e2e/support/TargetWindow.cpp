#include "TargetWindow.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace kv::e2e
{

TargetWindow::TargetWindow(Desktop &desktop, const QString &title, const QString &platform)
    : m_desktop(desktop)
    , m_title(title + QStringLiteral("-") + QString::number(quintptr(this), 16))
    , m_out(m_folder.filePath(QStringLiteral("received")))
{
    if (!m_folder.isValid())
        return;
    QStringList args {QStringLiteral("--title"), m_title, QStringLiteral("--out"), m_out};
    if (!platform.isEmpty())
        args << QStringLiteral("-platform") << platform;
    m_process = m_desktop.start(QStringLiteral(KV_TARGET_PATH), args);
    if (!m_process)
        return;
    m_window = m_desktop.waitForWindow(QLatin1Char('^') + QRegularExpression::escape(m_title)
                                           + QLatin1Char('$'),
                                       Desktop::Match::Name, 30000);
    if (m_window && !activate())
        m_window.reset();
}

TargetWindow::~TargetWindow()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(3000);
    }
}

bool TargetWindow::activate() const
{
    return m_window && m_desktop.activate(*m_window);
}

std::optional<QByteArray> TargetWindow::request(int signal) const
{
    if (!m_process || m_process->state() != QProcess::Running)
        return std::nullopt;
    QFile::remove(m_out);
    ::kill(pid_t(m_process->processId()), signal);
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QFile file(m_out);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        QThread::msleep(10);
    }
    return std::nullopt;
}

std::optional<QString> TargetWindow::text() const
{
    const auto content = request(SIGUSR1);
    if (!content)
        return std::nullopt;
    return QString::fromUtf8(*content);
}

QStringList TargetWindow::keys() const
{
    if (!request(SIGUSR1))
        return {};
    QFile file(m_out + QStringLiteral(".keys"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TargetWindow::waitForText(const QString &expected, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QString last;
    do {
        last = text().value_or(QString());
        if (last == expected)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return last;
}

QString TargetWindow::waitUntilQuiet(int quietMs, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QString last = text().value_or(QString());
    QDeadlineTimer quiet(quietMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(50);
        const QString now = text().value_or(QString());
        if (now != last) {
            last = now;
            quiet.setRemainingTime(quietMs);
        } else if (quiet.hasExpired()) {
            break;
        }
    }
    return last;
}

bool TargetWindow::clear() const
{
    return request(SIGUSR2).has_value();
}

QByteArray describeDifference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const auto codes = [&](const QString &text) {
        QStringList out;
        for (const QChar c : text.mid(at, 12))
            out << QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return out.join(u' ');
    };
    return QStringLiteral("differ at %1 of %2/%3: got [%4] expected [%5]")
        .arg(at)
        .arg(actual.size())
        .arg(expected.size())
        .arg(codes(actual), codes(expected))
        .toUtf8();
}

} // namespace kv::e2e
