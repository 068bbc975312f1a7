/*
 * Questions a running child process about the input it received. Each question goes through
 * request(), which waits until the child handles the signal, deletes the previous answer, sends
 * the signal and polls for a fresh file in a temporary folder. text(), keys() and clear() differ
 * in the signal they send and in what they read back, while the two waiting methods poll text(). A
 * process started with arguments() must be handed to setProcess() first; until it runs, requests
 * fail at once.
 */
#include "TargetRecording.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace kv::e2e {

// The object's address in hex keeps titles of live objects apart: "kv_target" at 0x7f10 becomes
// "kv_target-7f10". m_folder is declared before m_out, so the folder exists when the path is
// built.
TargetRecording::TargetRecording(const QString &title, Title kind)
    : m_title(title + QStringLiteral("-") + QString::number(quintptr(this), 16))
    , m_kind(kind)
    , m_out(m_folder.filePath(QStringLiteral("received")))
{
}

// The process is borrowed, so its QProcess must still exist here.
TargetRecording::~TargetRecording()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(3000);
    }
}

QStringList TargetRecording::arguments() const
{
    QStringList arguments {QStringLiteral("--title"), m_title, QStringLiteral("--out"), m_out};
    if (m_kind == Title::Counts)
        arguments << QStringLiteral("--title-counts");
    return arguments;
}

bool TargetRecording::isRunning() const
{
    return m_folder.isValid() && m_process && m_process->state() == QProcess::Running;
}

namespace {

// True once the process handles the signal: before that, the signal's default action would end
// it (a target asked too soon after its start).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The mask is hexadecimal, with signal n at bit n - 1. For signal 10, a mask of 200 shifted
    // right by 9 leaves 1: handled.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace

std::optional<QByteArray> TargetRecording::request(int signal) const
{
    if (!isRunning())
        return std::nullopt;
    QDeadlineTimer started(20000);
    while (!catches(m_process->processId(), signal))
        if (started.hasExpired())
            return std::nullopt;
        else
            QThread::msleep(20);
    // Without this removal, the loop below would take the previous answer for the new one.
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

std::optional<QString> TargetRecording::text() const
{
    const auto content = request(SIGUSR1);
    if (!content)
        return std::nullopt;
    return QString::fromUtf8(*content);
}

QStringList TargetRecording::keys() const
{
    // The key log is not deleted beforehand, so a failed request must return nothing rather than
    // an older log.
    if (!request(SIGUSR1))
        return {};
    QFile file(m_out + QStringLiteral(".keys"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TargetRecording::waitForText(const QString &expected, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QString last;
    // Asks at least once, even with a zero timeout. A missing answer counts as empty text.
    do {
        last = text().value_or(QString());
        if (last == expected)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return last;
}

QString TargetRecording::waitUntilQuiet(int quietMs, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QString last = text().value_or(QString());
    QDeadlineTimer quiet(quietMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(50);
        const QString now = text().value_or(QString());
        if (now != last) {
            last = now;
            // Each change restarts the quiet period: with 400 ms, a change seen at 1000 ms allows
            // an end at 1400 ms at the earliest.
            quiet.setRemainingTime(quietMs);
        } else if (quiet.hasExpired()) {
            break;
        }
    }
    return last;
}

bool TargetRecording::clear() const
{
    return request(SIGUSR2).has_value();
}

QByteArray describeDifference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    // Stops at the first mismatch or at the end of the shorter text: "abc" against "abd" gives 2,
    // "ab" against "abc" also 2, with nothing listed for the shorter one.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const auto codes = [&](const QString &text) {
        QStringList out;
        // Up to 12 UTF-16 units, each padded to four hex digits, so "A" shows as 0041.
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
