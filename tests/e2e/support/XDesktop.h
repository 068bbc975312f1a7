#pragma once

#include "Desktop.h"

#include <QByteArray>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace kv::e2e
{

// A private X desktop for end-to-end journeys: its own Xvfb display (started with -noreset,
// since a server reset would silently undo setxkbmap) with openbox as the window manager, plus
// the xdotool/setxkbmap/xkbcomp/import helpers that drive it. Everything it starts is stopped
// in the destructor (and dies with the test process if that crashes).
//
// The test process itself stays on the offscreen platform; programs under test are started as
// children through start() (or with environment()) so they show their windows on this display.
class XDesktop : public Desktop {
public:
    // Starts the server and the window manager and waits until both answer. Check isReady().
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;

    // The tools a desktop needs that are not installed, space-separated; empty when all are.
    static QString missingTools();

    bool isReady() const { return m_ready; }
    // Why the desktop is not ready.
    const QString &error() const { return m_error; }
    // ":N".
    const QString &display() const { return m_display; }
    // The environment for programs shown on this desktop: DISPLAY set, Qt on xcb, no Wayland.
    QProcessEnvironment environment() const;

    struct Result {
        int exitCode = -1; // -1 when the program could not run or timed out
        QByteArray out;
        QByteArray err;
        bool ok() const { return exitCode == 0; }
    };
    // Runs a program against this display and waits for it to finish.
    Result run(const QString &program, const QStringList &args, int timeoutMs = 15000,
        const QByteArray &input = {}) const;
    // Starts a program on this display (see Desktop); the test must read a piped output.
    QProcess *start(const QString &program, const QStringList &args,
                    Output output = Output::Discard) override;
    std::optional<WindowId> waitForWindow(const QString &pattern, Match by = Match::Name,
                                          int timeoutMs = 10000) const override;
    bool activate(WindowId window, int timeoutMs = 5000) const override;
    // The window that has the keyboard focus (0 when none).
    WindowId focusedWindow() const;
    // Takes the keyboard focus away from every window (focus None), as when the focused
    // window vanished and nothing took its place.
    bool dropFocus() const;
    // Gives the keyboard focus to the root window, as on an empty desktop or while a window
    // the X server does not know (a native Wayland one) is in front.
    bool focusRoot() const;
    // Waits until the given window has the keyboard focus.
    bool waitForFocus(WindowId window, int timeoutMs = 5000) const;
    // Types text into the focused window as a user would (xdotool type).
    bool typeText(const QString &text, int delayMs = 12) const;
    // Presses and releases key combinations in xdotool notation ("ctrl+alt+p", "Return").
    bool pressKeys(const QStringList &keys) const;
    // Holds a key down / lets it go (xdotool keydown/keyup).
    bool keyDown(const QString &key) const;
    bool keyUp(const QString &key) const;
    // Left-clicks at a position given relative to the window's top-left corner.
    bool click(WindowId window, QPoint position) const;
    // The window's position (of its client area, on the root) and size.
    std::optional<QRect> geometry(WindowId window) const;
    // Closes the window as the window manager's close button would.
    bool closeWindow(WindowId window) const;
    // Minimises the window as the window manager's minimise button would.
    bool minimiseWindow(WindowId window) const;
    // Whether the window is mapped (shown, not minimised).
    bool isViewable(WindowId window) const;

    // Switches the keyboard layout (setxkbmap), e.g. "us", "de", "fr".
    bool setLayout(const QString &layout, const QString &variant = {}) const;
    // The server's complete keymap as xkbcomp prints it: compare two dumps to prove a
    // program left the keymap as it found it.
    QByteArray keymap() const;
    // Key repeat while a key is held (on by default, as on a real desktop).
    bool setAutoRepeat(bool on) const;
    // Caps Lock / Num Lock on or off (the lock state, as the keyboard LEDs show it).
    bool setLock(const QString &lockKey, bool on) const;
    bool lockIsOn(const QString &lockKey) const;

    // Saves a picture of the whole screen as PNG.
    bool screenshot(const QString &pngPath) const;

private:
    bool startServer();
    bool startWindowManager();
    bool serverAnswers() const;
    bool windowManagerRunning() const;
    QProcess *launch(const QString &program, const QStringList &args, Output output);

    QString m_display;
    QString m_error;
    bool m_ready = false;
    std::vector<std::unique_ptr<QProcess>> m_processes; // children, server first
};

} // namespace kv::e2e

// Skips the test function (or, in initTestCase, the whole test) when the desktop tools are not
// installed; fails when they are but the desktop could not be brought up.
#define KV_REQUIRE_DESKTOP(desktopPointer)                                                         \
    do {                                                                                           \
        const QString kvMissing = kv::e2e::XDesktop::missingTools();                               \
        if (!kvMissing.isEmpty())                                                                  \
            QSKIP(qPrintable(QStringLiteral("not installed: ") + kvMissing));                      \
        QVERIFY(desktopPointer);                                                                   \
        QVERIFY2((desktopPointer)->isReady(), qPrintable((desktopPointer)->error()));              \
    } while (false)
