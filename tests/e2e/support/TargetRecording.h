#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QProcess;

namespace kv::e2e {

// What the recording target (kv_target) received, read through its file protocol: whatever
// desktop it runs on, it is asked by a signal and answers with files (see README.md).
class TargetRecording {
public:
    // Counts: the window title changes with every key the box receives (kv_target --title-counts).
    enum class Title { Fixed, Counts };
    explicit TargetRecording(const QString &title, Title kind = Title::Fixed);
    virtual ~TargetRecording();
    TargetRecording(const TargetRecording &) = delete;
    TargetRecording &operator=(const TargetRecording &) = delete;

    const QString &title() const { return m_title; }
    // kv_target's arguments for this title and record.
    QStringList arguments() const;
    // The started kv_target (owned by whoever started it; stopped here at the end).
    void setProcess(QProcess *process) { m_process = process; }
    bool isRunning() const;

    // What the text box holds now (nullopt when the target did not answer).
    std::optional<QString> text() const;
    // Every key pressed in the box so far, e.g. "F5", "Alt+F", "Return".
    QStringList keys() const;
    // Waits until the box holds exactly the expected text; returns what it held last.
    QString waitForText(const QString &expected, int timeoutMs = 10000) const;
    // Waits until the text has stopped changing for quietMs; returns it.
    QString waitUntilQuiet(int quietMs = 400, int timeoutMs = 20000) const;
    // Empties the box and the key log.
    bool clear() const;

private:
    std::optional<QByteArray> request(int signal) const;

    QString m_title;
    Title m_kind;
    QTemporaryDir m_folder;
    QString m_out;
    QProcess *m_process = nullptr;
};

// Where two received texts part, with a little context, as code points: a failure message for
// comparisons too long for QCOMPARE to show whole.
QByteArray describeDifference(const QString &actual, const QString &expected);

} // namespace kv::e2e
