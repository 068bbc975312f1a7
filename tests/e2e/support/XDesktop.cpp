/*
 * Brings up a private X server with a window manager and drives both. The constructor checks the
 * tools, starts the server, then the manager, and sets the ready flag only if both answer; start()
 * refuses to work before that. Most helpers run a command-line tool through run(), which blocks
 * until it ends, while the others open a short-lived Xlib connection. Long-lived children stay in
 * one list, server first, which the destructor stops. What the helpers change, such as focus,
 * layout and locks, is state of the shared server and so affects every client on it.
 */
#include "XDesktop.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <csignal>
#include <unistd.h>

namespace kv::e2e
{

namespace
{

const QStringList kTools = { "Xvfb", "openbox", "xdotool", "setxkbmap", "xkbcomp", "import" };

void pause(int ms)
{
    QThread::msleep(ms);
}

// An Xlib connection for the few queries that have no command-line tool; closed on scope exit.
class Connection
{
public:
    // XOpenDisplay gives null when the server cannot be reached, so users of get() test it before
    // any Xlib call.
    explicit Connection(const QString &display)
        : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
    }
    ~Connection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // A copy would close the same display twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Display *get() const { return m_display; }

private:
    Display *m_display;
};

// Caps Lock has a fixed modifier bit, but Num Lock's depends on the keymap, so the server is
// asked. An unknown name, or a Num Lock bound to no modifier, gives 0, which callers treat as
// failure.
unsigned lockMask(Display *display, const QString &lockKey)
{
    if (lockKey.compare(QLatin1String("Caps_Lock"), Qt::CaseInsensitive) == 0)
        return LockMask;
    if (lockKey.compare(QLatin1String("Num_Lock"), Qt::CaseInsensitive) == 0)
        return XkbKeysymToModifiers(display, XK_Num_Lock);
    return 0;
}

} // namespace

XDesktop::XDesktop()
{
    const QString missing = missingTools();
    if (!missing.isEmpty()) {
        m_error = QStringLiteral("not installed: ") + missing;
        return;
    }
    // The order matters: the manager is a client of the server, and && skips it when no server
    // came up.
    m_ready = startServer() && startWindowManager();
}

XDesktop::~XDesktop()
{
    // Clients first, the server last.
    stopChildren(m_processes);
}

QString XDesktop::missingTools()
{
    QStringList missing;
    for (const QString &tool : kTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.join(QLatin1Char(' '));
}

QProcessEnvironment XDesktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // With the session's Wayland socket still named here, a child could open its window there
    // instead of on this display. XAUTHORITY goes too, as it describes access to the session's own
    // server.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// Works before m_ready is set, because the constructor starts the server and the manager through
// it. The list keeps ownership; the returned pointer stays valid when the vector grows, since only
// the unique_ptrs move.
QProcess *XDesktop::launch(const QString &program, const QStringList &args, Output output)
{
    auto process = startChild(program, args, environment(), output == Output::Pipe);
    if (!process)
        return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

QProcess *XDesktop::start(const QString &program, const QStringList &args, Output output)
{
    return m_ready ? launch(program, args, output) : nullptr;
}

bool XDesktop::startServer()
{
    // A free display number: the server itself refuses a number in use (lock file), so try
    // candidates until one comes up.
    const int first = 40 + int(::getpid() % 400);
    // Starting from the process id spreads parallel test runs over different numbers. Process 1234
    // gives 40 + 34 = 74, then tries 81, 88 and so on up to 74 + 39 * 7 = 347.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int number = first + attempt * 7;
        // Skips numbers already taken; otherwise serverAnswers() could reach somebody else's
        // server under that number.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        m_display = QStringLiteral(":%1").arg(number);
        QProcess *server = launch(QStringLiteral("Xvfb"),
            { m_display, QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24") },
            Output::Discard);
        if (!server)
            continue;
        QDeadlineTimer deadline(30000); // generous: the machine may be busy
        while (!deadline.hasExpired() && server->state() == QProcess::Running && !serverAnswers()) {
            // Serves as the pause between probes, returns early if the server exits, and lets
            // QProcess update its state without an event loop.
            server->waitForFinished(50);
        }
        // The loop also ends on a timeout or a dead server, so both conditions are tested again.
        if (server->state() == QProcess::Running && serverAnswers())
            return true;
        // launch() appended this server last. Dropping it keeps the working server at the front of
        // the list.
        m_processes.pop_back();
    }
    m_error = QStringLiteral("no Xvfb display could be started");
    m_display.clear();
    return false;
}

bool XDesktop::serverAnswers() const
{
    return Connection(m_display).get() != nullptr;
}

bool XDesktop::windowManagerRunning() const
{
    Connection connection(m_display);
    Display *display = connection.get();
    if (!display)
        return false;
    // True means "only if it exists": when no client has ever used this atom, the result is None
    // and no manager has announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
        XA_WINDOW, &type, &format, &count, &after, &data);
    // XGetWindowProperty also reports Success for a property that is not set, so the item count
    // has to confirm it.
    const bool present = status == Success && count == 1;
    if (data)
        XFree(data);
    return present;
}

bool XDesktop::startWindowManager()
{
    QProcess *wm
        = launch(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") }, Output::Discard);
    if (!wm) {
        m_error = QStringLiteral("openbox could not start");
        return false;
    }
    QDeadlineTimer deadline(30000); // generous: the machine may be busy
    // A running process is not enough: programs started before the manager has announced itself
    // could show windows that nobody manages yet. A manager that exits ends the wait early.
    while (!deadline.hasExpired() && wm->state() == QProcess::Running) {
        if (windowManagerRunning())
            return true;
        wm->waitForFinished(50);
    }
    m_error = QStringLiteral("openbox did not come up on ") + m_display;
    return false;
}

// The process is local and never joins m_processes. Each early return hands back the default
// Result, whose exit code of -1 makes ok() false.
XDesktop::Result XDesktop::run(
    const QString &program, const QStringList &args, int timeoutMs, const QByteArray &input) const
{
    Result result;
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Signals end of input; a program that reads its input to the end would otherwise wait until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // After a crash exitCode() is not meaningful, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

std::optional<WindowId> XDesktop::waitForWindow(
    const QString &pattern, Match by, int timeoutMs) const
{
    const QString option = by == Match::Name ? QStringLiteral("--name") : QStringLiteral("--class");
    QDeadlineTimer deadline(timeoutMs);
    // Searches at least once, even with a zero timeout.
    do {
        const Result found = run(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), option, pattern });
        const QList<QByteArray> ids = found.out.split('\n');
        if (found.ok() && !ids.isEmpty()) {
            // Empty output still splits into one empty item; its conversion fails and the search
            // goes on. With several matches the first id printed wins.
            bool ok = false;
            const WindowId id = ids.first().trimmed().toULong(&ok);
            if (ok)
                return id;
        }
        pause(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

WindowId XDesktop::focusedWindow() const
{
    const Result focus = run(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") });
    // A failed query gives 0, the same value as no focus.
    return focus.ok() ? focus.out.trimmed().toULong() : 0;
}

bool XDesktop::waitForFocus(WindowId window, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (focusedWindow() == window)
            return true;
        pause(20);
    } while (!deadline.hasExpired());
    return false;
}

bool XDesktop::dropFocus() const
{
    Connection connection(m_display);
    if (!connection.get())
        return false;
    XSetInputFocus(connection.get(), None, RevertToNone, CurrentTime);
    // Waits until the server has processed the request, so the focus has changed by the time this
    // returns.
    XSync(connection.get(), False);
    return true;
}

bool XDesktop::focusRoot() const
{
    Connection connection(m_display);
    if (!connection.get())
        return false;
    XSetInputFocus(connection.get(), DefaultRootWindow(connection.get()), RevertToPointerRoot,
        CurrentTime);
    XSync(connection.get(), False);
    return true;
}

bool XDesktop::activate(WindowId window, int timeoutMs) const
{
    const QString id = QString::number(window);
    // The exit code is ignored on purpose: only the focus seen afterwards decides. Each of the two
    // attempts waits half the timeout for it, 2500 ms of the default 5000, on top of the tool's
    // own run time.
    run(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), id }, timeoutMs);
    if (waitForFocus(window, timeoutMs / 2))
        return true;
    // Without the manager's help (e.g. a window that refuses activation), set the focus directly.
    run(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), id }, timeoutMs);
    return waitForFocus(window, timeoutMs / 2);
}

bool XDesktop::typeText(const QString &text, int delayMs) const
{
    // "--" lets text that begins with a dash be typed rather than read as an option. The limit is
    // above run()'s default because long text takes time: 1000 characters at 12 ms need about 12
    // seconds.
    return run(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs),
            QStringLiteral("--"), text },
        60000)
        .ok();
}

bool XDesktop::pressKeys(const QStringList &keys) const
{
    return run(QStringLiteral("xdotool"),
        QStringList { QStringLiteral("key"), QStringLiteral("--") } + keys)
        .ok();
}

bool XDesktop::keyDown(const QString &key) const
{
    // The key stays down on the server after the tool exits, so each call needs a matching
    // keyUp().
    return run(QStringLiteral("xdotool"), { QStringLiteral("keydown"), key }).ok();
}

bool XDesktop::keyUp(const QString &key) const
{
    return run(QStringLiteral("xdotool"), { QStringLiteral("keyup"), key }).ok();
}

bool XDesktop::click(WindowId window, QPoint position) const
{
    // --sync holds the click back until the pointer has moved; without it the click could land at
    // the old position.
    return run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
            QStringLiteral("--sync"), QString::number(position.x()), QString::number(position.y()),
            QStringLiteral("click"), QStringLiteral("1") })
        .ok();
}

std::optional<QRect> XDesktop::geometry(WindowId window) const
{
    const Result shell = run(QStringLiteral("xdotool"),
        { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
            QString::number(window) });
    if (!shell.ok())
        return std::nullopt;
    // The size starts at -1 to show that it was not reported; a line such as "WIDTH=800" sets it
    // to 800. Lines without "=" are skipped.
    int x = 0, y = 0, width = -1, height = -1;
    for (const QByteArray &line : shell.out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const int value = line.mid(eq + 1).toInt();
        if (key == "X")
            x = value;
        else if (key == "Y")
            y = value;
        else if (key == "WIDTH")
            width = value;
        else if (key == "HEIGHT")
            height = value;
    }
    if (width < 0 || height < 0)
        return std::nullopt;
    return QRect(x, y, width, height);
}

bool XDesktop::closeWindow(WindowId window) const
{
    // What the title bar's close button does: ask the window manager to close the window, which
    // asks the client (WM_DELETE_WINDOW). xdotool's windowclose would destroy the window instead.
    Connection connection(m_display);
    Display *display = connection.get();
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    // Format 32 makes the receiver read the data as the long values set below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager-like tool: always honoured
    // Goes to the root window with the masks a window manager listens for. Success means the event
    // was sent, not that the window has closed: the client may still ask or refuse.
    const bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event)
        != 0;
    XSync(display, False);
    return sent;
}

bool XDesktop::minimiseWindow(WindowId window) const
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("windowminimize"), QString::number(window)})
        .ok();
}

bool XDesktop::isViewable(WindowId window) const
{
    const auto shown = run(
        QStringLiteral("xwininfo"),
        {QStringLiteral("-display"), m_display, QStringLiteral("-id"), QString::number(window)});
    // IsViewable needs the window and all its ancestors to be mapped, so a window inside an
    // unmapped frame counts as not shown.
    return shown.ok() && shown.out.contains("Map State: IsViewable");
}

bool XDesktop::setLayout(const QString &layout, const QString &variant) const
{
    QStringList args { QStringLiteral("-display"), m_display, QStringLiteral("-layout"), layout };
    if (!variant.isEmpty())
        args << QStringLiteral("-variant") << variant;
    if (!run(QStringLiteral("setxkbmap"), args).ok())
        return false;
    // setxkbmap returns before every client has seen the new map.
    pause(100);
    return true;
}

QByteArray XDesktop::keymap() const
{
    const Result dump = run(
        QStringLiteral("xkbcomp"), { QStringLiteral("-xkb"), m_display, QStringLiteral("-") });
    // A failed dump is empty, so callers that compare two dumps should also check that they hold
    // something.
    return dump.ok() ? dump.out : QByteArray();
}

bool XDesktop::setAutoRepeat(bool on) const
{
    Connection connection(m_display);
    if (!connection.get())
        return false;
    // The setting belongs to the server and outlasts this connection, so a test that turns repeat
    // off has to turn it on again.
    if (on)
        XAutoRepeatOn(connection.get());
    else
        XAutoRepeatOff(connection.get());
    XSync(connection.get(), False);
    return true;
}

bool XDesktop::setLock(const QString &lockKey, bool on) const
{
    Connection connection(m_display);
    Display *display = connection.get();
    if (!display)
        return false;
    const unsigned mask = lockMask(display, lockKey);
    // Needed for switching off: lockIsOn() says false for an unknown key, which would look like
    // success.
    if (mask == 0)
        return false;
    // The first mask selects the locks to change and the second gives their new values, so other
    // locks keep their state.
    XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(display, False);
    // Reads the state back over a second connection; the XSync above makes sure the change is
    // already in effect.
    return lockIsOn(lockKey) == on;
}

bool XDesktop::lockIsOn(const QString &lockKey) const
{
    Connection connection(m_display);
    Display *display = connection.get();
    if (!display)
        return false;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return false;
    const unsigned mask = lockMask(display, lockKey);
    // Without the zero test an unknown key would count as on, since 0 == 0. With Caps Lock as 0x02
    // and locked modifiers 0x12, the result is 0x02, so it is on.
    return mask != 0 && (state.locked_mods & mask) == mask;
}

bool XDesktop::screenshot(const QString &pngPath) const
{
    return run(QStringLiteral("import"),
        { QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"),
            pngPath })
        .ok();
}

} // namespace kv::e2e
