#pragma once

#include "XDesktop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QProcess;

namespace kv::e2e
{

// The recording target window (kv_target) on a desktop: a text box that holds the keyboard
// focus and reports what it received. Journeys type into it and compare.
class TargetWindow
{
public:
    // Starts kv_target with a unique title and waits for its window. Check isReady().
    // platform: the toolkit platform it runs on ("wayland", "xcb"); empty for the desktop's.
    explicit TargetWindow(Desktop &desktop, const QString &title = QStringLiteral("kv_target"),
                          const QString &platform = {});
    ~TargetWindow();
    TargetWindow(const TargetWindow &) = delete;
    TargetWindow &operator=(const TargetWindow &) = delete;

    bool isReady() const { return m_window.has_value(); }
    WindowId window() const { return m_window.value_or(0); }
    const QString &title() const { return m_title; }
    // Gives the target the keyboard focus.
    bool activate() const;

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

    Desktop &m_desktop;
    QString m_title;
    QTemporaryDir m_folder;
    QString m_out;
    QProcess *m_process = nullptr;
    std::optional<WindowId> m_window;
};

// Where two received texts part, with a little context, as code points: a failure message for
// comparisons too long for QCOMPARE to show whole.
QByteArray describeDifference(const QString &actual, const QString &expected);

} // namespace kv::e2e
