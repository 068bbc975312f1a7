// The KWin focus guard on a private session bus, against a stand-in for KWin's scripting
// interface that runs each script it is given by answering as the script would (or otherwise,
// as a row asks), beside a forging connection of the same user: only KWin's own answer to the
// open question is believed.
#include "core/platform/kde/KWinFocusGuard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

using kv::kde::KWinFocusGuard;

namespace {

// How the stand-in answers the next script it runs.
enum class Answer {
    Honest, // from KWin's connection, with the script's token
    ForgedWithToken, // from another connection, with the script's token (read from its file)
    OldForm, // from another connection, the report without a token
    WrongToken, // from KWin's connection, with another token
    PreviousToken, // from KWin's connection, with the token of the question before
};

struct Script {
    QString service;
    QString path;
    QString token;
};

// What the stand-in shares with the test (it runs in a thread of its own, as KWin is a process
// of its own: the guard blocks on its calls).
struct KWinState {
    QMutex lock;
    Answer answer = Answer::Honest;
    QString activeId = QStringLiteral("{first}");
    QString previousToken;
    QString busAddress;
};

class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    FakeScript(KWinState &state, QDBusConnection kwin) : m_state(state), m_kwin(kwin) { }
    Script script;

public slots:
    void run()
    {
        QMutexLocker locked(&m_state.lock);
        const auto call = [&](const QDBusConnection &from, const QVariantList &args) {
            QDBusMessage report = QDBusMessage::createMethodCall(
                script.service, script.path, QStringLiteral("org.keyvane.FocusReport"),
                QStringLiteral("report"));
            report.setArguments(args);
            from.send(report);
        };
        const QDBusConnection forger
            = QDBusConnection::connectToBus(m_state.busAddress, QStringLiteral("forger"));
        const QString id = m_state.activeId;
        const QString kind = QStringLiteral("kv_target");
        const QString caption = QStringLiteral("Inbox");
        switch (m_state.answer) {
        case Answer::Honest:
            call(m_kwin, {script.token, id, kind, caption});
            break;
        case Answer::ForgedWithToken:
            call(forger, {script.token, id, kind, caption});
            break;
        case Answer::OldForm:
            call(forger, {id, kind});
            break;
        case Answer::WrongToken:
            call(m_kwin, {QString(script.token).replace(0, 1, script.token[0] == u'0' ? u'1' : u'0'),
                          id, kind, caption});
            break;
        case Answer::PreviousToken:
            call(m_kwin, {m_state.previousToken, id, kind, caption});
            break;
        }
        m_state.previousToken = script.token;
    }

private:
    KWinState &m_state;
    QDBusConnection m_kwin;
};

class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    FakeScripting(KWinState &state, QDBusConnection kwin)
        : m_kwin(kwin), m_script(state, kwin)
    {
        m_kwin.registerObject(QStringLiteral("/1"), &m_script, QDBusConnection::ExportAllSlots);
    }

public slots:
    int loadScript(const QString &file, const QString &)
    {
        QFile text(file);
        if (!text.open(QIODevice::ReadOnly))
            return -1;
        // callDBus("service", "path", "interface", "report", "token", ...)
        static const QRegularExpression call(
            QStringLiteral("callDBus\\(\"([^\"]*)\", \"([^\"]*)\", \"[^\"]*\", \"report\", "
                           "\"([^\"]*)\""));
        const auto match = call.match(QString::fromUtf8(text.readAll()));
        if (!match.hasMatch())
            return -1;
        m_script.script = {match.captured(1), match.captured(2), match.captured(3)};
        return 1;
    }
    bool unloadScript(const QString &) { return true; }

private:
    QDBusConnection m_kwin;
    FakeScript m_script;
};

// KWin's service on the bus, in a thread of its own.
class FakeKWin : public QThread {
public:
    explicit FakeKWin(KWinState &state) : m_state(state) { }

protected:
    void run() override
    {
        QDBusConnection kwin
            = QDBusConnection::connectToBus(m_state.busAddress, QStringLiteral("kwin"));
        FakeScripting scripting(m_state, kwin);
        kwin.registerObject(QStringLiteral("/Scripting"), &scripting,
                            QDBusConnection::ExportAllSlots);
        kwin.registerService(QStringLiteral("org.kde.KWin"));
        exec();
        kwin.unregisterService(QStringLiteral("org.kde.KWin"));
    }

private:
    KWinState &m_state;
};

} // namespace

class TestKWinFocusGuard : public QObject {
    Q_OBJECT

    QProcess m_bus;
    KWinState m_state;
    std::unique_ptr<FakeKWin> m_kwin;

    void answerWith(Answer answer, const QString &activeId)
    {
        QMutexLocker locked(&m_state.lock);
        m_state.answer = answer;
        m_state.activeId = activeId;
    }

private slots:
    void initTestCase()
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000))
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.waitForReadyRead(5000));
        m_state.busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_state.busAddress.isEmpty());
        // Before the guard's first use of the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_state.busAddress.toUtf8());
        m_kwin = std::make_unique<FakeKWin>(m_state);
        m_kwin->start();
        QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.KWin")));
    }

    void cleanupTestCase()
    {
        if (m_kwin) {
            m_kwin->quit();
            m_kwin->wait();
        }
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // KWin's own answers: the remembered window, until another one is active.
    void believesKWin()
    {
        KWinFocusGuard guard;
        answerWith(Answer::Honest, QStringLiteral("{first}"));
        guard.remember();
        QVERIFY(!guard.rememberedNoWindow());
        QVERIFY(guard.stillThere());
        answerWith(Answer::Honest, QStringLiteral("{second}"));
        QVERIFY(!guard.stillThere());
    }

    // Whatever else answers names the remembered window, the active one is not known, and so
    // it is not the remembered one.
    void believesNothingElse_data()
    {
        QTest::addColumn<int>("answer"); // an Answer
        QTest::newRow("another connection with the question's token")
            << int(Answer::ForgedWithToken);
        QTest::newRow("another connection, without a token") << int(Answer::OldForm);
        QTest::newRow("KWin's connection with another token") << int(Answer::WrongToken);
        QTest::newRow("KWin's connection with the last question's token")
            << int(Answer::PreviousToken);
    }
    void believesNothingElse()
    {
        QFETCH(int, answer);
        KWinFocusGuard guard;
        answerWith(Answer::Honest, QStringLiteral("{first}"));
        guard.remember();
        QVERIFY(guard.stillThere());
        answerWith(Answer(answer), QStringLiteral("{first}"));
        QVERIFY(!guard.stillThere());
    }
};

QTEST_GUILESS_MAIN(TestKWinFocusGuard)
#include "tst_kwin_focus_guard.moc"
