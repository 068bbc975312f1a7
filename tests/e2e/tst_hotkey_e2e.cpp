// The hotkey listener on a private X desktop: desktop entries written by the real shortcut
// library, kvhotkey resident on the display, keys pressed as a user would. The entries start a
// small marker program kept in a folder whose name needs quoting.

#include "TargetWindow.h"
#include "XDesktop.h"

#include "vanecut.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/stat.h>

using namespace kv::e2e;

namespace {

// How long a key press gets to start the marker program, and how long we wait to be sure
// that one started nothing.
constexpr int kStartMs = 5000;
constexpr int kQuietMs = 800;

// Holds Ctrl+Alt+key on the display's root window, as another program's global shortcut would.
class ForeignGrab {
public:
    ForeignGrab(const QString &display, const char *key)
        : m_display(XOpenDisplay(display.toLatin1().constData()))
    {
        if (!m_display)
            return;
        const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
        XGrabKey(m_display, code, ControlMask | Mod1Mask, DefaultRootWindow(m_display), False,
            GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
    }
    ~ForeignGrab()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isActive() const { return m_display != nullptr; }

private:
    Display *m_display;
};

} // namespace

class TestHotkeyE2E : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<XDesktop> m_desktop;
    QTemporaryDir m_home;
    QString m_program; // the marker program: writes its arguments to m_marker
    QString m_marker;
    QString m_apps;
    CreateShortcutFn m_create = nullptr;
    QProcess m_listener;
    QByteArray m_listenerErrors;

    QProcessEnvironment environment(const XDesktop &desktop) const
    {
        auto env = desktop.environment();
        env.insert("HOME", m_home.path());
        // A folder of programs named without a path (see hostileEntries).
        env.insert("PATH", m_home.path() + "/bin:" + env.value("PATH", "/usr/bin:/bin"));
        env.insert("XDG_DATA_HOME", m_home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        return env;
    }

    bool startListener(QProcess &process, const XDesktop &desktop)
    {
        process.setProcessEnvironment(environment(desktop));
        process.start(KV_KVHOTKEY_PATH, {});
        return process.waitForStarted();
    }

    struct QueryResult {
        int exitCode = -1;
        QString out;
        QString err;
    };
    QueryResult status(const QString &entry, const XDesktop &desktop, int timeoutMs = 3000) const
    {
        QProcess query;
        query.setProcessEnvironment(environment(desktop));
        query.start(KV_KVHOTKEY_PATH, {"--status", entry, "--timeout", QString::number(timeoutMs)});
        query.waitForFinished(timeoutMs + 5000);
        return {query.exitStatus() == QProcess::NormalExit ? query.exitCode() : -1,
            query.readAllStandardOutput(), query.readAllStandardError()};
    }

    uint32_t shortcut(const char *name, const char *hotkey) const
    {
        return static_cast<uint32_t>(m_create(2, name, m_program.toLocal8Bit().constData(), hotkey));
    }

    // Presses the keys and tells whether the marker program ran (and removes its trace).
    bool pressStarts(const QString &keys, int waitMs = kStartMs)
    {
        QFile::remove(m_marker);
        if (!m_desktop->pressKeys({keys}))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(m_marker) && timer.elapsed() < waitMs)
            QTest::qWait(20);
        const bool ran = QFile::exists(m_marker);
        QFile::remove(m_marker);
        return ran;
    }

    QByteArray listenerErrors()
    {
        m_listenerErrors += m_listener.readAllStandardError();
        return m_listenerErrors;
    }

private slots:
    void initTestCase()
    {
        if (XDesktop::missingTools().isEmpty())
            m_desktop = std::make_unique<XDesktop>();
        KV_REQUIRE_DESKTOP(m_desktop);
        void *library = dlopen(KV_VANECUT_PATH, RTLD_NOW);
        QVERIFY2(library, dlerror());
        m_create = reinterpret_cast<CreateShortcutFn>(dlsym(library, "CreateShortcut"));
        QVERIFY(m_create);

        const QString folder = m_home.path() + "/odd \"dir\" $x";
        QVERIFY(QDir().mkpath(folder));
        m_marker = m_home.path() + "/marker";
        m_program = folder + "/mark'er %f.sh";
        QFile script(m_program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$0\" > \"$HOME/marker.tmp\" && mv \"$HOME/marker.tmp\" \"$HOME/marker\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_apps = m_home.path() + "/data/applications";
        // The library writes where the listener reads: the same XDG places.
        const auto env = environment(*m_desktop);
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            qputenv(name, env.value(name).toLocal8Bit());

        QCOMPARE(shortcut("Keyvane.lnk", "Q"), 0u);
        QVERIFY(startListener(m_listener, *m_desktop));
        const QueryResult ready = status("Keyvane.desktop", *m_desktop);
        QVERIFY2(ready.exitCode == 0, qPrintable(ready.err));
        QVERIFY2(ready.out.contains("Ctrl+Alt+Q"), qPrintable(ready.out));
    }

    // The key starts the entry's program, whatever the lock keys; the focus stays where it was
    // and the focused window never sees the key.
    void pressStartsProgram_data()
    {
        QTest::addColumn<bool>("caps");
        QTest::addColumn<bool>("num");
        QTest::newRow("no locks") << false << false;
        QTest::newRow("Caps Lock") << true << false;
        QTest::newRow("NumLock") << false << true;
        QTest::newRow("Caps Lock and NumLock") << true << true;
    }

    void pressStartsProgram()
    {
        QFETCH(bool, caps);
        QFETCH(bool, num);
        TargetWindow target(*m_desktop);
        QVERIFY(target.isReady());
        QVERIFY(m_desktop->setLock("Caps_Lock", caps));
        QVERIFY(m_desktop->setLock("Num_Lock", num));
        QFile::remove(m_marker);
        QVERIFY(m_desktop->pressKeys({"ctrl+alt+q"}));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_marker), kStartMs);
        QFile marker(m_marker);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(marker.readAll()), "0|" + m_program); // one argument: the path
        QCOMPARE(m_desktop->focusedWindow(), target.window());
        QCOMPARE(target.keys(), QStringList());
    }

    // Entries added, changed and removed while the listener runs are followed without restart.
    void followsTheFolder()
    {
        QCOMPARE(shortcut("Later.lnk", "R"), 0u);
        QCOMPARE(status("Later.desktop", *m_desktop).exitCode, 0);
        QVERIFY(pressStarts("ctrl+alt+r"));

        QCOMPARE(shortcut("Later.lnk", "S"), 0u);
        QCOMPARE(status("Later.desktop", *m_desktop).exitCode, 0);
        QVERIFY(pressStarts("ctrl+alt+s"));
        QVERIFY(!pressStarts("ctrl+alt+r", kQuietMs));

        // Renamed into the folder from elsewhere, as other tools write entries.
        QVERIFY(QFile::rename(m_apps + "/Later.desktop", m_home.path() + "/Moved.desktop"));
        QVERIFY(!pressStarts("ctrl+alt+s", kQuietMs));
        QVERIFY(QFile::rename(m_home.path() + "/Moved.desktop", m_apps + "/Moved.desktop"));
        QCOMPARE(status("Moved.desktop", *m_desktop).exitCode, 0);
        QVERIFY(pressStarts("ctrl+alt+s"));

        QVERIFY(QFile::remove(m_apps + "/Moved.desktop"));
        const QueryResult gone = status("Moved.desktop", *m_desktop);
        QCOMPARE(gone.exitCode, 4);
        QVERIFY(!pressStarts("ctrl+alt+s", kQuietMs));

        QCOMPARE(shortcut("NoKey.lnk", ""), 0u);
        QCOMPARE(status("NoKey.desktop", *m_desktop).exitCode, 4);
        QVERIFY(pressStarts("ctrl+alt+q")); // the first entry still works
    }

    // A key another program holds is reported (listener's stderr, exit 2 of the query); the
    // other keys keep working. Two entries with one key: the first by name keeps it.
    void keyHeldElsewhere()
    {
        ForeignGrab foreign(m_desktop->display(), "w");
        QVERIFY(foreign.isActive());
        QCOMPARE(shortcut("Busy.lnk", "W"), 0u);
        const QueryResult busy = status("Busy.desktop", *m_desktop);
        QCOMPARE(busy.exitCode, 2);
        QVERIFY2(busy.err.contains("Ctrl+Alt+W") && busy.err.contains("another program"),
            qPrintable(busy.err));
        QTRY_VERIFY2(listenerErrors().contains("Ctrl+Alt+W of Busy.desktop is held by another program"),
            listenerErrors().constData());

        QCOMPARE(shortcut("Twin.lnk", "Q"), 0u);
        const QueryResult twin = status("Twin.desktop", *m_desktop);
        QCOMPARE(twin.exitCode, 2);
        QVERIFY2(twin.err.contains("Keyvane.desktop"), qPrintable(twin.err));
        QVERIFY(pressStarts("ctrl+alt+q"));
        QVERIFY(QFile::remove(m_apps + "/Twin.desktop"));
        QVERIFY(QFile::remove(m_apps + "/Busy.desktop"));
    }

    // Entries a hostile folder holds: a program named by a relative path, an entry whose read
    // fails, an entry that is a FIFO. The listener stays up, says what cannot be started and
    // why, starts a bare program name from PATH, and never the home folder's namesake.
    void hostileEntries()
    {
        const auto writeEntry = [this](const QString &name, const QString &exec, char key) {
            QFile entry(m_apps + "/" + name);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=x\nExec=%1\n"
                                       "X-Keyvane-Hotkey=Ctrl+Alt+%2\n")
                            .arg(exec, QChar(key))
                            .toUtf8());
        };
        // The marker program under a bare name in PATH, and in the home folder (the listener's
        // working folder), where a relative Exec would wrongly find it.
        QVERIFY(QDir().mkpath(m_home.path() + "/bin"));
        for (const QString &copy : {m_home.path() + "/bin/kvmark", m_home.path() + "/relprog"})
            QVERIFY(QFile::copy(m_program, copy));
        writeEntry("InPath.desktop", "kvmark", 'U');
        writeEntry("Rel.desktop", "relprog", 'T');
        writeEntry("Sub.desktop", "./relprog", 'Y');
        // A file whose read fails (EIO at its start, or EACCES for a user who may not trace the
        // first process); one that the query, another process, sees as the same file.
        QVERIFY(QFile::link("/proc/1/mem", m_apps + "/Unreadable.desktop"));
        QCOMPARE(::mkfifo(QFile::encodeName(m_apps + "/Fifo.desktop").constData(), 0600), 0);

        QCOMPARE(status("InPath.desktop", *m_desktop).exitCode, 0);
        QVERIFY(pressStarts("ctrl+alt+u"));
        const struct {
            const char *entry;
            const char *says;
        } refused[] = {
            {"Rel.desktop", "Rel.desktop cannot be started: its program relprog is not found in PATH."},
            {"Sub.desktop", "Sub.desktop cannot be started: its program ./relprog is a relative path."},
            {"Unreadable.desktop", "Unreadable.desktop cannot be started: it cannot be read"},
        };
        for (const auto &row : refused) {
            const QueryResult result = status(row.entry, *m_desktop);
            QVERIFY2(result.exitCode == 4, qPrintable(row.entry + (": " + result.err)));
            QVERIFY2(result.err.contains(row.says), qPrintable(result.err));
        }
        QVERIFY(!pressStarts("ctrl+alt+t", kQuietMs));
        QVERIFY(!pressStarts("ctrl+alt+y", kQuietMs));
        QTRY_VERIFY2(listenerErrors().contains("Unreadable.desktop cannot be started"),
            listenerErrors().constData());
        QCOMPARE(m_listener.state(), QProcess::Running);
        QVERIFY(pressStarts("ctrl+alt+q"));
        for (const char *name :
            {"InPath.desktop", "Rel.desktop", "Sub.desktop", "Unreadable.desktop", "Fifo.desktop"})
            QVERIFY(QFile::remove(m_apps + "/" + name));
    }

    void secondInstanceLeaves()
    {
        QProcess second;
        QVERIFY(startListener(second, *m_desktop));
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(m_listener.state(), QProcess::Running);
    }

    // Without a listener the query says so; the listener ends when its display goes away.
    void endsWithTheDisplay()
    {
        auto other = std::make_unique<XDesktop>();
        QVERIFY2(other->isReady(), qPrintable(other->error()));
        const QueryResult none = status("Keyvane.desktop", *other, 300);
        QCOMPARE(none.exitCode, 3);
        QVERIFY2(none.err.contains("No hotkey listener"), qPrintable(none.err));

        QProcess listener;
        QVERIFY(startListener(listener, *other));
        QCOMPARE(status("Keyvane.desktop", *other).exitCode, 0);
        other.reset();
        QVERIFY(listener.waitForFinished(10000));
        QCOMPARE(listener.exitStatus(), QProcess::NormalExit);
        QCOMPARE(listener.exitCode(), 0);
    }

    // A failed journey must not leave a lock on for the next.
    void cleanup()
    {
        m_desktop->setLock("Caps_Lock", false);
        m_desktop->setLock("Num_Lock", false);
    }

    void cleanupTestCase()
    {
        m_listener.kill();
        m_listener.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestHotkeyE2E)
#include "tst_hotkey_e2e.moc"
