/*
 * Brings up a headless sway or weston in a temporary folder, then runs programs on it, sends it
 * keys, and finds and photographs its windows. The constructor does the bring-up in a fixed order:
 * compositor, then for sway the X display and the driver keyboard, since each step uses what the
 * one before it stored. The socket paths and the display name found on the way feed environment(),
 * through which later tools and clients reach this desktop and not the host's. An empty sway
 * socket path marks weston from then on. Windows are found by polling the compositor's tree until
 * a deadline.
 */
#include "SwayDesktop.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace kv::e2e {

namespace {

// The compositor's configuration: one output, Xwayland from the start (so that its display,
// and the test's access to it, outlive every X client), focus only where a journey puts it.
constexpr const char *kSwayConfig = "xwayland force\n"
                                    "output HEADLESS-1 resolution 1280x1024\n"
                                    "focus_follows_mouse no\n";

// The effective user decides whether the compositor and the user's programs are moved to another
// account with setpriv, and whether folders have to change owner.
bool isRoot()
{
    return ::geteuid() == 0;
}

// Calls visit on every window of sway's tree until it returns true; that window's node.
std::optional<QJsonObject> findWindow(const QJsonObject &node,
                                      const std::function<bool(const QJsonObject &)> &visit)
{
    // The search goes depth first: a node before its children, tiled children before floating
    // ones. Split containers also have the type "con", but carry no pid, so the pid is what tells
    // a window from a mere container. The node is returned as a copy and outlives the parsed tree.
    const QString type = node.value(QStringLiteral("type")).toString();
    if ((type == QLatin1String("con") || type == QLatin1String("floating_con"))
        && node.contains(QStringLiteral("pid")) && visit(node))
        return node;
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = findWindow(child.toObject(), visit))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

// A null login home selects the written configuration file: startCompositor then passes it to sway
// with -c.
SwayDesktop::SwayDesktop(Compositor compositor, const QByteArray &userConfig)
    : SwayDesktop(compositor, userConfig, QString())
{
}

// With a home given, sway is started without -c and with HOME set to that folder, so it looks up
// its configuration there as at a real login. The user configuration is left empty because the
// file it would go into is not read.
std::unique_ptr<SwayDesktop> SwayDesktop::login(const QString &home)
{
    return std::unique_ptr<SwayDesktop>(new SwayDesktop(Compositor::Sway, {}, home));
}

// The same text startCompositor writes ahead of the user's configuration. A desktop from login()
// does not read that file, so its home has to supply these lines itself.
QByteArray SwayDesktop::ownLines()
{
    return kSwayConfig;
}

// A failure does not throw: m_ready stays false, m_error holds the reason, and start() and
// startAsUser() then return null. The chain stops at the first step that fails, so the error is
// that step's. Weston is ready after the first step and has neither an X display nor a driver
// keyboard here.
SwayDesktop::SwayDesktop(Compositor compositor, const QByteArray &userConfig,
                         const QString &loginHome)
    : m_loginHome(loginHome)
{
    const QString missing = missingTools(compositor);
    if (!missing.isEmpty()) {
        m_error = QStringLiteral("not installed: ") + missing;
        return;
    }
    m_ready = startCompositor(compositor, userConfig)
        && (compositor == Compositor::Weston || (startXwayland() && startKeyboard()));
}

SwayDesktop::~SwayDesktop()
{
    // Done in the body, before the members are destroyed, so the children are stopped while the
    // temporary folder with their sockets still exists.
    stopChildren(m_processes);
}

QString SwayDesktop::missingTools(Compositor compositor)
{
    // The answer is ready for an error message: with grim and Xwayland absent it is "grim
    // Xwayland", and it is empty when nothing is missing.
    QStringList tools;
    if (compositor == Compositor::Weston)
        tools << QStringLiteral("weston") << QStringLiteral("weston-debug")
              << QStringLiteral("weston-screenshooter");
    else
        tools << QStringLiteral("sway") << QStringLiteral("swaymsg") << QStringLiteral("grim")
              << QStringLiteral("Xwayland");
    if (isRoot())
        tools << QStringLiteral("setpriv") << QStringLiteral("xhost");
    QStringList missing;
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.join(u' ');
}

QProcessEnvironment SwayDesktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform set for the test itself, such as offscreen, would otherwise pass to Qt children
    // and keep their windows off this desktop.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // This is a full path, which Wayland clients accept in place of a name, so they find the
    // socket even though XDG_RUNTIME_DIR still points to the test's own folder.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // On weston the host's values have to go, or a child could talk to a sway the test itself runs
    // under.
    if (m_swaySocket.isEmpty()) {
        env.remove(QStringLiteral("SWAYSOCK"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    } else {
        env.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    }
    // Empty on weston, and on sway until startXwayland has read it. Without the removal an X
    // client would open on the host's display.
    if (m_xDisplay.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    return withWholeStacks(env);
}

QProcess *SwayDesktop::launch(const QString &program, const QStringList &args, Output output,
                              const QProcessEnvironment &environment)
{
    // Does not look at m_ready, because the bring-up itself starts the compositor and the keyboard
    // through here.
    auto process = startChild(program, args, environment, output == Output::Pipe);
    if (!process)
        return nullptr;
    // The list owns the process and the caller gets a plain pointer, which stays valid as the list
    // grows. The compositor is launched first and so stays at the front, where startCompositor
    // watches it.
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

QProcess *SwayDesktop::start(const QString &program, const QStringList &args, Output output)
{
    return m_ready ? launch(program, args, output, environment()) : nullptr;
}

QProcess *SwayDesktop::startAsUser(const QString &program, const QStringList &args,
                                   const QProcessEnvironment &overrides)
{
    if (!m_ready)
        return nullptr;
    // The overrides go in last, so they win over the home and the XDG folders set here; a journey
    // can move HOME that way.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(overrides);
    if (!isRoot())
        return launch(program, args, Output::Discard, env);
    // setpriv replaces itself with the program, so the returned process is the program and not a
    // wrapper around it. It wants to be told what becomes of the supplementary groups when the
    // group changes, hence --clear-groups.
    return launch(QStringLiteral("setpriv"),
                  QStringList {QStringLiteral("--reuid=%1").arg(m_uid),
                               QStringLiteral("--regid=%1").arg(m_gid),
                               QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM"),
                               program}
                      + args,
                  Output::Discard, env);
}

bool SwayDesktop::giveToUser(const QString &path) const
{
    if (!isRoot())
        return true;
    // Parent first, then its contents. A failure stops the walk and leaves what was already
    // changed with the new owner.
    if (::chown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0)
        return false;
    if (!QFileInfo(path).isDir())
        return true;
    const QDir folder(path);
    // Without Hidden, folders such as .config would stay root's and the user's programs could not
    // write in them.
    for (const QString &name :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!giveToUser(folder.filePath(name)))
            return false;
    }
    return true;
}

bool SwayDesktop::startCompositor(Compositor compositor, const QByteArray &userConfig)
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The compositor's user must reach its runtime folder and configuration through ours.
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0711);
    // A runtime folder is expected to be open to its owner alone, hence the mode 0700. It still
    // belongs to the test's user here; giveToUser hands it over further down when the test runs as
    // root.
    m_runtime = m_folder.filePath(QStringLiteral("run"));
    QDir().mkpath(m_runtime);
    ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
    m_home = m_folder.filePath(QStringLiteral("home"));
    QDir().mkpath(m_home);
    ::chmod(QFile::encodeName(m_home).constData(), 0700);
    const QString config = m_folder.filePath(QStringLiteral("sway.conf"));
    {
        // The user's lines follow the built-in ones, so they can change them. The inner block
        // closes the file, which writes out its buffer before the compositor reads it.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(kSwayConfig) < 0
            || file.write(userConfig) < 0) {
            m_error = QStringLiteral("cannot write the configuration");
            return false;
        }
    }
    ::chmod(QFile::encodeName(config).constData(), 0644);

    QStringList command;
    if (isRoot()) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_error = QStringLiteral("no user nobody");
            return false;
        }
        // Stored before giveToUser runs, as it reads m_uid and m_gid; startAsUser uses the same
        // pair later, so its programs share the compositor's account.
        m_user = QStringLiteral("nobody");
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
        if (!giveToUser(m_runtime) || !giveToUser(m_home)) {
            m_error = QStringLiteral("cannot give the runtime and home folders to the user nobody");
            return false;
        }
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(nobody->pw_uid)
                << QStringLiteral("--regid=%1").arg(nobody->pw_gid)
                << QStringLiteral("--clear-groups") << QStringLiteral("--pdeathsig=TERM");
    } else {
        m_user = QString::fromLocal8Bit(qgetenv("USER"));
    }
    // env -i drops the host's session variables; with a DISPLAY or WAYLAND_DISPLAY left in, the
    // compositor could attach to the host's session. What it needs is therefore listed here in
    // full.
    command << QStringLiteral("env") << QStringLiteral("-i")
            << QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime
            << QStringLiteral("HOME=") + (m_loginHome.isEmpty() ? m_runtime : m_loginHome)
            << QStringLiteral("PATH=/usr/bin:/bin");
    // Only weston is given this name. sway picks its own, which is why the wait below accepts any
    // wayland-* socket.
    const QString socketName = QStringLiteral("wayland-kv");
    if (compositor == Compositor::Sway) {
        // No screen, input device or graphics card is needed: outputs are virtual, an empty device
        // list is accepted, and pixman draws in software.
        command << QStringLiteral("WLR_BACKENDS=headless")
                << QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1")
                << QStringLiteral("WLR_RENDERER=pixman") << QStringLiteral("sway");
        if (m_loginHome.isEmpty())
            command << QStringLiteral("-c") << config;
    } else {
        // Its debug protocol lists the windows and takes screenshots.
        command << QStringLiteral("weston") << QStringLiteral("--debug")
                << QStringLiteral("--backend=headless-backend.so") << QStringLiteral("--use-pixman")
                << QStringLiteral("--socket=") + socketName << QStringLiteral("--width=1280")
                << QStringLiteral("--height=1024");
    }
    // The list is passed by reference, so launch sees it after takeFirst has removed the program,
    // whichever argument is evaluated first. As root the program is setpriv, otherwise env.
    if (!launch(command.takeFirst(), command, Output::Discard, QProcessEnvironment())) {
        m_error = QStringLiteral("the compositor did not start");
        return false;
    }

    // Its sockets appear once it is ready for clients.
    QDeadlineTimer deadline(20000);
    const QDir runtime(m_runtime);
    while (!deadline.hasExpired()) {
        // A compositor that exits early ends the wait at once instead of using up the 20 seconds.
        if (m_processes.front()->state() == QProcess::NotRunning)
            break;
        // Sockets are not regular files, and entryList leaves them out unless System is asked for.
        const QStringList sockets = runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = runtime.entryList({QStringLiteral("sway-ipc.*")}, QDir::System);
        for (const QString &name : sockets) {
            // A socket wayland-1 has a lock file wayland-1.lock beside it, which fits the same
            // pattern but cannot be connected to.
            if (!name.endsWith(QLatin1String(".lock")))
                m_socket = runtime.filePath(name);
        }
        if (!ipc.isEmpty())
            m_swaySocket = runtime.filePath(ipc.first());
        // sway also has to show its IPC socket, because startXwayland sends its command through it
        // right after this.
        if (!m_socket.isEmpty() && (compositor == Compositor::Weston || !m_swaySocket.isEmpty()))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the compositor did not come up");
    return false;
}

bool SwayDesktop::startXwayland()
{
    // Xwayland runs as the compositor's user and lets only that user in: a test running as
    // root is let in by that user. The display is read from what sway gives its children.
    const QString displayFile = m_runtime + QStringLiteral("/display");
    QString command = QStringLiteral("printenv DISPLAY > ") + displayFile;
    // Chained with &&, so the display is written only after xhost has succeeded: once a name can
    // be read, root has its access.
    if (isRoot())
        command.prepend(QStringLiteral("xhost +si:localuser:root && "));
    // Success means that sway took the command, not that the command has finished, so the file is
    // polled for below.
    if (!swaymsg({QStringLiteral("exec"), command}).ok()) {
        m_error = QStringLiteral("sway did not run a command");
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(displayFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_xDisplay = QString::fromLocal8Bit(file.readAll()).trimmed();
            // The shell creates the file before printenv fills it, so an empty read means trying
            // again. A content of ":0" and a line end becomes ":0".
            if (!m_xDisplay.isEmpty())
                return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("Xwayland did not come up");
    return false;
}

bool SwayDesktop::startKeyboard()
{
    // Started after the sockets are known, as environment() passes them on. The pipe carries
    // commands in and answers out.
    m_keyboard = launch(QStringLiteral(KV_WAYDRIVER_PATH), {}, Output::Pipe, environment());
    if (!m_keyboard || !m_keyboard->waitForReadyRead(10000)) {
        m_error = QStringLiteral("the driver keyboard did not come up");
        return false;
    }
    // The driver speaks first: "ok" when it is ready, anything else is kept as the reason. Reading
    // this line here also keeps it from being taken for the answer to the first command.
    const QByteArray answer = m_keyboard->readLine().trimmed();
    if (answer != "ok") {
        m_error = QStringLiteral("the driver keyboard: ") + QString::fromUtf8(answer);
        return false;
    }
    return true;
}

bool SwayDesktop::driver(const QString &command) const
{
    // One line out, one line back. The answer is awaited before returning, so that answers stay in
    // step with their commands.
    if (!m_keyboard || m_keyboard->state() != QProcess::Running)
        return false;
    m_keyboard->write(command.toUtf8() + '\n');
    if (!m_keyboard->waitForBytesWritten(5000))
        return false;
    QDeadlineTimer deadline(30000);
    // Data may arrive in pieces, so the loop waits for a whole line. The 30 seconds cover all
    // pieces together: after 12 of them, the next wait gets at most 18.
    while (!m_keyboard->canReadLine()) {
        if (deadline.hasExpired() || !m_keyboard->waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    const bool ok = m_keyboard->readLine().trimmed() == "ok";
    // The client takes the keys in after the compositor passed them on.
    QThread::msleep(100);
    return ok;
}

bool SwayDesktop::typeText(const QString &text) const
{
    // The text must not contain a line break, since a line break ends a command.
    return driver(QStringLiteral("type ") + text);
}

bool SwayDesktop::pressKeys(const QString &combination) const
{
    return driver(QStringLiteral("key ") + combination);
}

bool SwayDesktop::holdKeys(const QString &combination) const
{
    return driver(QStringLiteral("down ") + combination);
}

bool SwayDesktop::releaseKeys(const QString &combination) const
{
    return driver(QStringLiteral("up ") + combination);
}

bool SwayDesktop::setLayout(const QString &layout) const
{
    return driver(QStringLiteral("layout ") + layout);
}

bool SwayDesktop::setCapsLock(bool on) const
{
    return driver(on ? QStringLiteral("caps on") : QStringLiteral("caps off"));
}

SwayDesktop::Result SwayDesktop::run(const QString &program, const QStringList &args,
                                     int timeoutMs) const
{
    // Blocks until the tool ends, and the process is not added to m_processes. m_ready is not
    // checked, because startXwayland needs swaymsg before the desktop counts as ready.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    Result result;
    if (!process.waitForStarted(5000) || !process.waitForFinished(timeoutMs)) {
        // The short wait collects the killed process before its object is destroyed. The caller
        // gets the Result as it was constructed, without any partial output.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // After a crash the exit code has no meaning, so -1 stands for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

SwayDesktop::Result SwayDesktop::swaymsg(const QStringList &args) const
{
    return run(QStringLiteral("swaymsg"), args);
}

std::optional<WindowId> SwayDesktop::waitForWindow(const QString &pattern, Match by,
                                                   int timeoutMs) const
{
    // The pattern is not anchored: "Setup" also matches "Setup done". Both loops below look before
    // they check the time, so even a timeout of 0 gives one look.
    const QRegularExpression wanted(pattern);
    QDeadlineTimer deadline(timeoutMs);
    if (m_swaySocket.isEmpty()) {
        // weston names each window's title and app id in its scene graph; it has no ids.
        static const QRegularExpression window(
            QStringLiteral("top-level window '(.*)' of (.*), 0x"));
        do {
            const Result graph
                = run(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
            auto lines = window.globalMatch(QString::fromUtf8(graph.out));
            while (lines.hasNext()) {
                const auto line = lines.next();
                // From "top-level window 'Box' of app, 0x" the first capture is Box and the second
                // app. The 1 returned merely says that a window was found and cannot address it.
                if (wanted.match(line.captured(by == Match::Name ? 1 : 2)).hasMatch())
                    return WindowId(1);
            }
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }
    do {
        const Result tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
        // Output that is not JSON parses to an empty object, which holds no window, so a failed
        // call just leads to another round.
        const auto found
            = findWindow(QJsonDocument::fromJson(tree.out).object(), [&](const QJsonObject &node) {
                  QString text = node.value(QStringLiteral("name")).toString();
                  if (by == Match::Class) {
                      // Native Wayland windows carry an app_id. For X windows it is null, which
                      // reads as an empty string, and their class is used instead.
                      text = node.value(QStringLiteral("app_id")).toString();
                      if (text.isEmpty())
                          text = node.value(QStringLiteral("window_properties"))
                                     .toObject()
                                     .value(QStringLiteral("class"))
                                     .toString();
                  }
                  // A window on a workspace that is not shown does not count until it becomes
                  // visible.
                  return node.value(QStringLiteral("visible")).toBool()
                      && wanted.match(text).hasMatch();
              });
        if (found)
            return WindowId(found->value(QStringLiteral("id")).toInteger());
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QString SwayDesktop::shellOf(WindowId window) const
{
    // The value is sway's own word for the window's protocol, for example "xwayland" for an X
    // client; it is empty when no window has this id.
    const Result tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    const auto found
        = findWindow(QJsonDocument::fromJson(tree.out).object(), [&](const QJsonObject &node) {
              return WindowId(node.value(QStringLiteral("id")).toInteger()) == window;
          });
    return found ? found->value(QStringLiteral("shell")).toString() : QString();
}

WindowId SwayDesktop::focusedWindow() const
{
    const Result tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    const auto found
        = findWindow(QJsonDocument::fromJson(tree.out).object(), [](const QJsonObject &node) {
              return node.value(QStringLiteral("focused")).toBool();
          });
    // The focus can also rest on an empty workspace, which is no window; the answer is then 0.
    return found ? WindowId(found->value(QStringLiteral("id")).toInteger()) : 0;
}

bool SwayDesktop::activate(WindowId window, int timeoutMs) const
{
    const QString criteria = QStringLiteral("[con_id=%1]").arg(window);
    if (!swaymsg({criteria, QStringLiteral("focus")}).ok())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    // The focus is read back from the tree, so that keys sent after a true result go to this
    // window.
    do {
        if (focusedWindow() == window)
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

bool SwayDesktop::closeWindow(WindowId window) const
{
    // sway asks the client to close, as a close button would. True means the request was passed
    // on; the window may still be open, for instance behind a question of its own.
    return swaymsg({QStringLiteral("[con_id=%1]").arg(window), QStringLiteral("kill")}).ok();
}

bool SwayDesktop::screenshot(const QString &pngPath) const
{
    QDir().mkpath(QFileInfo(pngPath).path());
    if (!m_swaySocket.isEmpty())
        return run(QStringLiteral("grim"), {pngPath}).ok();
    // weston's screenshooter names its file itself, in its working folder.
    QTemporaryDir shots;
    // Not done through run(), which has no way to set a working folder. A fresh folder means that
    // any PNG in it comes from this call.
    QProcess shooter;
    shooter.setProcessEnvironment(environment());
    shooter.setWorkingDirectory(shots.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(15000) || shooter.exitCode() != 0)
        return false;
    const QStringList taken = QDir(shots.path()).entryList({QStringLiteral("*.png")});
    // QFile::rename does not replace an existing file, so a picture from an earlier run has to go
    // first.
    QFile::remove(pngPath);
    return !taken.isEmpty() && QFile::rename(shots.filePath(taken.first()), pngPath);
}

} // namespace kv::e2e
