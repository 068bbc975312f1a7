#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;

namespace kv::e2e {

class TargetRecording;

// A private headless desktop reached through the desktop portal, for one test executable:
// start it in initTestCase. GNOME (gnome-shell 43, about 15 s): keys are pressed and
// screenshots taken through mutter's own remote-desktop and screen-cast interfaces
// (desktops/gnome-driver); the portal's consent question is answered through the accessibility
// bus (desktops/portal-consent). KDE (kwin_wayland 5.27, virtual backend): keys are pressed
// through a portal session of the driver's own (desktops/kde-driver), which KDE's portal starts
// without a question for the keyboard alone. Children started here are native Wayland clients of
// that desktop.
class PortalDesktop {
public:
    enum class Shell { Gnome, Kde };
    explicit PortalDesktop(Shell shell = Shell::Gnome);
    ~PortalDesktop();
    PortalDesktop(const PortalDesktop &) = delete;
    PortalDesktop &operator=(const PortalDesktop &) = delete;

    // Programs the desktop needs that are not installed, empty when all are there.
    static QString missingTools(Shell shell = Shell::Gnome);

    bool isReady() const { return m_ready; }
    const QString &error() const { return m_error; }
    // For children: the desktop's buses, runtime folder, HOME, Wayland display; Qt on Wayland.
    QProcessEnvironment environment() const { return m_environment; }
    const QString &home() const { return m_home; }

    // Starts a child on the desktop, owned and stopped by it.
    enum class Output { Discard, Pipe };
    QProcess *start(const QString &program, const QStringList &args,
                    Output output = Output::Discard);
    // Runs a tool in the desktop's environment; its exit code (-1: did not run) and output.
    int run(const QString &program, const QStringList &args, QString *output = nullptr,
            int timeoutMs = 30000);

    // Starts kv_target as a native Wayland client and waits until its box has the keyboard
    // focus (a key typed through the driver arrives); the box is empty afterwards.
    bool startTarget(TargetRecording &target);
    // KDE, through a KWin script: gives the window whose title starts with title the keyboard
    // focus, as a click on it would; waits until such a window is the active one. KWin's
    // captions have their runs of spaces made single.
    bool activate(const QString &title);
    bool waitForActive(const QString &title, int timeoutSeconds = 10);
    // Presses chords in X keysym names ("ctrl+alt+q", "Escape"); types plain us-layout text.
    bool pressKeys(const QString &chords);
    bool typeText(const QString &text);
    // A PNG of the screen in the journeys' screenshot folder (GNOME: through mutter's screen
    // cast; KDE: KWin's ScreenShot2); false when none was taken.
    bool screenshot(const QString &name);
    // Waits until a visible window of the program (by its application name) shows a text that
    // holds must, as the accessibility bus reads it; all its texts then (empty when none came).
    // Window::Active: only the window with the keyboard focus counts, so keys pressed next
    // reach it (a window is read before it is mapped and has the focus).
    enum class Window { Visible, Active };
    QStringList waitForWindowText(const QString &program, const QString &must,
                                  int timeoutSeconds = 20, Window window = Window::Visible);
    // The user's keyboard anew (a new session of the portal), after the portal that held its
    // session went away.
    bool restartKeyboard();
    // The process that serves the desktop portal now; 0 when none does.
    qint64 portalProcess();
    // A helper script of the desktops folder (e.g. "kde-forger"), to start on the desktop.
    static QString helper(const char *name);
    // Starts answering the portal's next question (allow or decline); wait on the process.
    QProcess *answerConsent(bool allow, int timeoutSeconds = 30);
    // The keyboard layouts, as GNOME's input-source setting (e.g. "de", "us+altgr-intl", or
    // "us,de" for two, the first in use); on KDE as KWin's layout list.
    bool setLayout(const QString &layouts);

    // Copies the shipped setup folder into HOME/Setup and installs from it as a user does with
    // the keys: "I Agree", the hotkey letter, OK; a screenshot of each window (name-setup-*).
    // The texts of the installer's last box, which is then answered No; empty when a step failed
    // (the reason is a warning). overrides replace or add variables of the installer's
    // environment (HOME, to install elsewhere).
    QStringList install(const QString &shippedFolder, const QString &letter, const QString &name,
                        const QProcessEnvironment &overrides = {});

private:
    QString headless() const;
    bool startDriver();
    bool driver(const QString &command, int timeoutMs = 30000);
    QByteArray driverLine(int timeoutMs);

    Shell m_shell;
    QTemporaryDir m_folder;
    QString m_home;
    QProcessEnvironment m_environment;
    bool m_ready = false;
    QString m_error;
    QProcess *m_driver = nullptr;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace kv::e2e
