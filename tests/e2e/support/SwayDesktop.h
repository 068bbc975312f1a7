#pragma once

#include "Desktop.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace kv::e2e {

// A private Wayland desktop for end-to-end journeys: sway headless (wlroots, with Xwayland),
// or weston headless, which offers no virtual keyboard. A compositor refuses to run as root,
// so when the test runs as root it runs as the unprivileged user "nobody", in a runtime folder
// of that user's; the programs under test stay the test's own and reach the compositor by the
// socket's full path (and Xwayland by its display, which lets them in).
//
// On sway, the user's keyboard is kv_waydriver: a virtual keyboard with a real layout that
// stays present for the whole desktop's life, as a physical keyboard would. Start one desktop
// per test executable: bringing sway up takes about a second.
class SwayDesktop : public Desktop {
public:
    enum class Compositor { Sway, Weston };
    // sway reads userConfig after the desktop's own lines, as the configuration of a user's
    // new login (its include lines with absolute paths).
    explicit SwayDesktop(Compositor compositor = Compositor::Sway,
                         const QByteArray &userConfig = {});
    // A user's new login on sway: sway started with that home folder and no configuration of
    // the desktop's, so it looks for the user's own itself (which then needs ownLines()).
    static std::unique_ptr<SwayDesktop> login(const QString &home);
    // The desktop's own lines of sway's configuration.
    static QByteArray ownLines();
    ~SwayDesktop() override;
    SwayDesktop(const SwayDesktop &) = delete;
    SwayDesktop &operator=(const SwayDesktop &) = delete;

    // The programs a desktop of that compositor needs that are not installed; empty when all
    // are.
    static QString missingTools(Compositor compositor = Compositor::Sway);

    bool isReady() const { return m_ready; }
    const QString &error() const { return m_error; }
    // For programs on this desktop: the Wayland socket, sway's socket, Xwayland's display,
    // a Wayland session of the desktop. The toolkit picks its platform itself.
    QProcessEnvironment environment() const;
    // The user the compositor runs as ("nobody" when the test runs as root, else the test's).
    const QString &user() const { return m_user; }

    QProcess *start(const QString &program, const QStringList &args,
                    Output output = Output::Discard) override;
    // Starts a program as the compositor's user, as programs started by the compositor's own
    // bindings run, with a home folder of that user's (XDG folders inside it); overrides
    // replace or add variables of that environment.
    QProcess *startAsUser(const QString &program, const QStringList &args,
                          const QProcessEnvironment &overrides = {});
    // That user's home folder.
    const QString &userHome() const { return m_home; }
    // Makes a file or folder (and what it holds) the compositor's user's.
    bool giveToUser(const QString &path) const;
    // Windows from sway's tree (Match::Class compares the app id, or an Xwayland window's
    // class); on weston, from its scene graph, where windows have no ids (every one is 1).
    std::optional<WindowId> waitForWindow(const QString &pattern, Match by = Match::Name,
                                          int timeoutMs = 10000) const override;
    bool activate(WindowId window, int timeoutMs = 5000) const override;
    // sway only: the window that has the keyboard focus (0 when none); how the window is
    // shown ("xdg_shell" for a Wayland client, "xwayland").
    WindowId focusedWindow() const;
    QString shellOf(WindowId window) const;
    bool closeWindow(WindowId window) const;

    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool ok() const { return exitCode == 0; }
    };
    // Runs a program against this desktop and waits for it to finish.
    Result run(const QString &program, const QStringList &args, int timeoutMs = 15000) const;
    // swaymsg with the arguments.
    Result swaymsg(const QStringList &args) const;

    // The user's keyboard (sway only), each waiting until the compositor has passed the keys
    // on: text as typed on the layout (Shift, AltGr), a combination ("ctrl+alt+q", "Return").
    bool typeText(const QString &text) const;
    bool pressKeys(const QString &combination) const;
    bool holdKeys(const QString &combination) const;
    bool releaseKeys(const QString &combination) const;
    bool setLayout(const QString &layout) const;
    bool setCapsLock(bool on) const;

    // A picture of the whole output (grim; weston's screenshooter).
    bool screenshot(const QString &pngPath) const;

private:
    SwayDesktop(Compositor compositor, const QByteArray &userConfig, const QString &loginHome);
    bool startCompositor(Compositor compositor, const QByteArray &userConfig);
    bool startXwayland();
    bool startKeyboard();
    bool driver(const QString &command) const;
    QProcess *launch(const QString &program, const QStringList &args, Output output,
                     const QProcessEnvironment &environment);

    QTemporaryDir m_folder; // the compositor's runtime folder lives in here
    QString m_runtime;
    QString m_home;
    QString m_user;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    QString m_socket;
    QString m_swaySocket;
    QString m_loginHome; // a login's: sway finds its configuration there
    QString m_xDisplay;
    QString m_error;
    bool m_ready = false;
    QProcess *m_keyboard = nullptr;
    std::vector<std::unique_ptr<QProcess>> m_processes; // compositor first
};

} // namespace kv::e2e

// Skips when the compositor's tools are not installed; fails when they are but the desktop
// could not be brought up.
#define KV_REQUIRE_WAYLAND(desktopPointer, compositor)                                             \
    do {                                                                                           \
        const QString kvMissing = kv::e2e::SwayDesktop::missingTools(compositor);                  \
        if (!kvMissing.isEmpty())                                                                  \
            QSKIP(qPrintable(QStringLiteral("not installed: ") + kvMissing));                      \
        QVERIFY(desktopPointer);                                                                   \
        QVERIFY2((desktopPointer)->isReady(), qPrintable((desktopPointer)->error()));              \
    } while (false)
