/*
 * Runs a private KDE or GNOME Wayland desktop through scripts in KV_DESKTOPS_DIR and works its
 * windows for a journey. The headless script prints NAME=value lines, which become the environment
 * of the programs started here. A driver child then takes commands on its standard input, one per
 * line, and answers each with a line; typing, key presses and GNOME screenshots go that way. Since
 * an answer does not say which command it belongs to, commands must follow one another. The
 * destructor stops the children before the desktop they are connected to.
 */
#include "PortalDesktop.h"

#include "ChildProcess.h"

#include "TargetRecording.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace kv::e2e {

namespace {

QString script(const char *name)
{
    return QStringLiteral(KV_DESKTOPS_DIR "/") + QLatin1String(name);
}

} // namespace

QString PortalDesktop::headless() const
{
    return script(m_shell == Shell::Kde ? "kde-headless" : "gnome-headless");
}

// Collects everything that is absent, not just the first item, so one message names all there is
// to install. An empty result means the desktop can be tried.
QString PortalDesktop::missingTools(Shell shell)
{
    QStringList missing;
    if (shell == Shell::Kde) {
        for (const char *tool : {"kwin_wayland", "dbus-daemon", "gdbus"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing << QLatin1String(tool);
        // These are not commands on PATH, so they are looked for at fixed places. The portal's
        // path names the x86_64 library folder: with another layout it is reported as missing.
        for (const char *file : {"/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde",
                                 "/usr/lib/python3/dist-packages/gi/__init__.py",
                                 "/usr/lib/python3/dist-packages/pyatspi/__init__.py"})
            if (!QFileInfo::exists(QLatin1String(file)))
                missing << QLatin1String(file);
        return missing.join(QStringLiteral(", "));
    }
    for (const char *tool : {"gnome-shell", "gst-launch-1.0", "pipewire", "wireplumber",
                             "dbus-daemon", "gdbus", "gsettings"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    for (const char *file : {"/usr/libexec/gsd-media-keys", "/usr/libexec/xdg-desktop-portal-gnome",
                             "/usr/lib/python3/dist-packages/pyatspi/__init__.py"})
        if (!QFileInfo::exists(QLatin1String(file)))
            missing << QLatin1String(file);
    return missing.join(QStringLiteral(", "));
}

PortalDesktop::PortalDesktop(Shell shell)
    : m_shell(shell)
{
    m_error = missingTools(shell);
    if (!m_error.isEmpty()) {
        m_error.prepend(QStringLiteral("not installed: "));
        return;
    }
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QProcess up;
    // Only standard error is passed on to the test's; standard output stays readable here because
    // it carries the environment.
    up.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    up.start(headless(), {QStringLiteral("start"), m_folder.path()});
    if (!up.waitForFinished(120000) || up.exitCode() != 0) {
        m_error = QStringLiteral("the desktop did not start (exit %1)").arg(up.exitCode());
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // Removed before the script's lines are read: the display of the surrounding session must not
    // leak in, while one that the script prints still counts.
    m_environment.remove(QStringLiteral("DISPLAY"));
    for (const QString &line : QString::fromUtf8(up.readAllStandardOutput()).split(u'\n')) {
        // The first equals sign divides the line, so "A=b=c" sets A to "b=c". Lines without a name
        // before the sign are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            m_environment.insert(line.left(equals), line.mid(equals + 1));
    }
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    m_environment = withWholeStacks(m_environment);
    // Qt programs show their windows to the accessibility bus, where journeys read them.
    m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_home = m_environment.value(QStringLiteral("HOME"));

    // The driver comes after the environment is complete, since start() hands it m_environment as
    // it is at that moment.
    if (!startDriver()) {
        m_error = QStringLiteral("the desktop driver did not start");
        return;
    }
    if (m_shell == Shell::Kde) {
        m_ready = true;
        return;
    }
    // The shell starts in its overview; a user's first key leaves it.
    m_ready = driver(QStringLiteral("keys Escape"));
    if (!m_ready)
        m_error = QStringLiteral("the desktop driver does not press keys");
}

PortalDesktop::~PortalDesktop()
{
    stopChildren(m_processes);
    // This runs after a failed start too, when the desktop may be up in part or not at all. It
    // needs the folder, by which the script is told which desktop to stop.
    if (m_folder.isValid())
        QProcess::execute(headless(), {QStringLiteral("stop"), m_folder.path()});
}

bool PortalDesktop::startDriver()
{
    // m_driver only points at the process; m_processes owns it, and the destructor stops it with
    // the other children.
    m_driver
        = start(script(m_shell == Shell::Kde ? "kde-driver" : "gnome-driver"), {}, Output::Pipe);
    return m_driver && driverLine(30000) == "ready";
}

bool PortalDesktop::restartKeyboard()
{
    if (m_driver) {
        // The killed driver stays in m_processes until tear-down, so earlier pointers to it remain
        // valid while startDriver() puts a new one in m_driver.
        m_driver->kill();
        m_driver->waitForFinished(3000);
    }
    return startDriver();
}

qint64 PortalDesktop::portalProcess()
{
    QString answer;
    // Asks the bus which process owns the portal's name. gdbus fails when nobody owns it, and the
    // result is then 0.
    if (run(QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("-o"),
             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("-m"),
             QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
             QStringLiteral("org.freedesktop.portal.Desktop")},
            &answer)
        != 0)
        return 0;
    // "(uint32 1234,)"
    static const QRegularExpression number(QStringLiteral("uint32 (\\d+)"));
    const auto match = number.match(answer);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString PortalDesktop::helper(const char *name)
{
    return script(name);
}

QProcess *PortalDesktop::start(const QString &program, const QStringList &args, Output output)
{
    auto process = startChild(program, args, m_environment, output == Output::Pipe);
    if (!process)
        return nullptr;
    // The returned pointer survives later starts: when the vector grows, the unique_ptrs move but
    // the QProcess objects stay where they are.
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

int PortalDesktop::run(const QString &program, const QStringList &args, QString *output,
                       int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // This is also false when the program could not start, so -1 stands for that, for a timeout
    // and, below, for a crash. In the first two cases the caller's output string is left
    // untouched.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(3000);
        return -1;
    }
    // Filled whatever the exit code, so a caller can show what a failed program said; standard
    // error is mixed in.
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool PortalDesktop::driver(const QString &command, int timeoutMs)
{
    if (!m_driver || m_driver->state() != QProcess::Running)
        return false;
    // The command must not contain a line break, because one line is sent and one answer is read
    // for it.
    m_driver->write(command.toUtf8() + '\n');
    m_driver->waitForBytesWritten(5000);
    const QByteArray answer = driverLine(timeoutMs);
    if (answer != "ok")
        qWarning("desktop driver: %s -> %s", qPrintable(command), answer.constData());
    return answer == "ok";
}

bool PortalDesktop::startTarget(TargetRecording &target)
{
    target.setProcess(start(QStringLiteral(KV_TARGET_PATH), target.arguments()));
    if (!target.isRunning())
        return false;
    // A new window gets the focus once it maps; until then the probe key goes elsewhere.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Only the end of the text is compared, since earlier probes may have arrived late and
        // left "kk". Once a probe is seen, clear() empties the box for the journey. The waits of
        // 40 rounds add up to about 30 seconds at most, besides the typing itself.
        if (typeText(QStringLiteral("k"))
            && target.waitForText(QStringLiteral("k"), 500).endsWith(u'k'))
            return target.clear();
        QThread::msleep(250);
    }
    if (!target.isRunning())
        qWarning("kv_target ended early");
    return false;
}

QByteArray PortalDesktop::driverLine(int timeoutMs)
{
    // One deadline covers the whole line, so output arriving in pieces does not extend it. A line
    // already buffered is returned without waiting; a timeout or a closed driver gives an empty
    // answer.
    QDeadlineTimer deadline(timeoutMs);
    while (!m_driver->canReadLine())
        if (deadline.hasExpired() || !m_driver->waitForReadyRead(int(deadline.remainingTime())))
            return {};
    return m_driver->readLine().trimmed();
}

bool PortalDesktop::activate(const QString &title)
{
    return m_shell == Shell::Kde
        && run(script("kde-window"), {QStringLiteral("activate"), title}) == 0;
}

bool PortalDesktop::waitForActive(const QString &title, int timeoutSeconds)
{
    QString output;
    // The script keeps the time limit itself and run() allows 20 seconds more: for 10 seconds it
    // waits up to 30. The script can thus report its own failure before it would be killed. On
    // GNOME nothing is run and the result is false.
    const bool active = m_shell == Shell::Kde
        && run(script("kde-window"),
               {QStringLiteral("active"), title, QString::number(timeoutSeconds)}, &output,
               (timeoutSeconds + 20) * 1000)
            == 0;
    if (!active)
        qWarning("no active window \"%s\"; %s", qPrintable(title), qPrintable(output.trimmed()));
    return active;
}

bool PortalDesktop::pressKeys(const QString &chords)
{
    return driver(QStringLiteral("keys ") + chords);
}

bool PortalDesktop::typeText(const QString &text)
{
    return driver(QStringLiteral("type ") + text);
}

bool PortalDesktop::screenshot(const QString &name)
{
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
    const QString file = QStringLiteral(KV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    if (m_shell == Shell::Kde)
        return run(script("kde-screenshot"), {file}) == 0;
    return driver(QStringLiteral("shot ") + file);
}

QStringList PortalDesktop::waitForWindowText(const QString &program, const QString &must,
                                             int timeoutSeconds, Window window)
{
    QStringList args {program, must, QString::number(timeoutSeconds)};
    if (window == Window::Active)
        args.prepend(QStringLiteral("--active"));
    QString output;
    // A failed script gives an empty list, and so does one that printed nothing, so callers need
    // to test only for emptiness.
    if (run(script("window-texts"), args, &output, (timeoutSeconds + 20) * 1000) != 0)
        return {};
    return output.split(u'\n', Qt::SkipEmptyParts);
}

QProcess *PortalDesktop::answerConsent(bool allow, int timeoutSeconds)
{
    // Returns without waiting for the consent window, so it can be called before the program that
    // brings the window up. The desktop owns the process.
    return start(script("portal-consent"),
                 {allow ? QStringLiteral("allow") : QStringLiteral("decline"),
                  QString::number(timeoutSeconds)});
}

bool PortalDesktop::setLayout(const QString &layouts)
{
    if (m_shell == Shell::Kde) {
        // KWin reads its layouts from kxkbrc again when told, as System Settings tells it.
        QStringList names;
        QStringList variants;
        for (const QString &layout : layouts.split(u',')) {
            // "de+nodeadkeys,us" becomes the names "de,us" and the variants "nodeadkeys,". The
            // empty variant is kept, because the two lists are matched by position. GNOME, further
            // down, takes each layout with its variant in one string.
            names << layout.section(u'+', 0, 0);
            variants << layout.section(u'+', 1);
        }
        const QString folder = m_environment.value(QStringLiteral("XDG_CONFIG_HOME"));
        QSaveFile config(folder + QStringLiteral("/kxkbrc"));
        if (!QDir().mkpath(folder) || !config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("[Layout]\nUse=true\nLayoutList=%1\nVariantList=%2\n")
                         .arg(names.join(u','), variants.join(u','))
                         .toUtf8());
        // The commit must come before the signal: until then the new file is not under its final
        // name, and KWin would read the old layouts.
        return config.commit()
            && run(QStringLiteral("gdbus"),
                   {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("-o"),
                    QStringLiteral("/Layouts"), QStringLiteral("-s"),
                    QStringLiteral("org.kde.keyboard.reloadConfig")})
            == 0;
    }
    QStringList sources;
    for (const QString &layout : layouts.split(u','))
        sources << QStringLiteral("('xkb', '%1')").arg(layout);
    return run(QStringLiteral("gsettings"),
               {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.input-sources"),
                QStringLiteral("sources"), u'[' + sources.join(u", ") + u']'})
        == 0;
}

// Copies the shipped files into the desktop's home, runs setup from there and answers its windows
// by keyboard. The result is the text of the last box, or an empty list when a step failed; name
// begins the names of the screenshots.
QStringList PortalDesktop::install(const QString &shippedFolder, const QString &letter,
                                   const QString &name, const QProcessEnvironment &overrides)
{
    const QString setupFolder = m_home + QStringLiteral("/Setup");
    const QDir shipped(shippedFolder);
    QDir().mkpath(setupFolder);
    for (const QString &file : shipped.entryList(QDir::Files)) {
        // QFile::copy() does not overwrite, so a file left by an earlier install has to go first.
        QFile::remove(setupFolder + u'/' + file);
        if (!QFile::copy(shipped.filePath(file), setupFolder + u'/' + file)) {
            qWarning("setup: %s could not be copied", qPrintable(file));
            return {};
        }
    }
    const QString program = QStringLiteral("Keyvane Setup");
    QProcessEnvironment environment = m_environment;
    environment.insert(overrides);
    // start() would use m_environment; the overrides are meant for this one program and win over
    // variables of the same name.
    auto started = startChild(setupFolder + QStringLiteral("/setup"), {}, environment, false);
    // Taken before the move below, which leaves started empty.
    QProcess *setup = started.get();
    if (started)
        m_processes.push_back(std::move(started));
    if (!setup
        || waitForWindowText(program, QStringLiteral("I Agree"), 20, Window::Active).isEmpty()) {
        qWarning("setup: no agreement window");
        return {};
    }
    screenshot(name + QStringLiteral("-setup-agreement"));
    // The result is not checked here: if the key does not arrive, the wait for the next window
    // fails.
    pressKeys(QStringLiteral("alt+a"));
    if (waitForWindowText(program, QStringLiteral("Select a Hotkey"), 20, Window::Active)
            .isEmpty()) {
        qWarning("setup: no setup window");
        return {};
    }
    // The hotkey box is the second stop from the first control.
    if (!pressKeys(QStringLiteral("Tab Tab ctrl+a")) || !typeText(letter))
        return {};
    screenshot(name + QStringLiteral("-setup-window"));
    pressKeys(QStringLiteral("alt+o"));
    const QStringList last
        = waitForWindowText(program, QStringLiteral("Setup Complete"), 40);
    // Taken before the check, so that a setup that got stuck is pictured as well.
    screenshot(name + QStringLiteral("-setup-complete"));
    if (last.isEmpty()) {
        qWarning("setup: its last box did not come");
        return {};
    }
    // OK; where a restart is offered, Return is its default No.
    pressKeys(QStringLiteral("Return"));
    if (!setup->waitForFinished(10000) || setup->exitCode() != 0) {
        qWarning("setup: did not end well after its last box");
        return {};
    }
    return last;
}

} // namespace kv::e2e
