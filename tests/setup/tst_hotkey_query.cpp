/*
 * Runs the client's status question against small shell scripts and checks how exit status,
 * standard error and time limit become a HotkeyStatus. Each script is written by program() into a
 * temporary folder, and its path is passed to status() in place of the listener's. The rows of
 * answers_data() cover programs that end by themselves; two further tests cover one that cannot be
 * started and one that does not end.
 */
#include "core/platform/hotkey/QtListenerClient.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using kv::HotkeyStatus;

// The status question to the listener program, answered by small stand-in programs that
// behave as the listener's command line promises (exit status, reason on standard error).
class TestHotkeyQuery : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<HotkeyStatus::State>("state");
        QTest::addColumn<QString>("message");
        // The script echoes its own arguments, so the expected message pins the exact command
        // line, including the 1500 passed in answers().
        QTest::newRow("grabbed, told its arguments")
            << "echo \"$@\" >&2; exit 0" << HotkeyStatus::State::Grabbed
            << "--status Keyvane.desktop --timeout 1500";
        QTest::newRow("held elsewhere")
            << "echo 'Ctrl+Alt+P is held by xbindkeys' >&2; exit 2"
            << HotkeyStatus::State::HeldElsewhere << "Ctrl+Alt+P is held by xbindkeys";
        QTest::newRow("no listener") << "echo 'no listener runs' >&2; exit 3"
                                     << HotkeyStatus::State::NoListener << "no listener runs";
        QTest::newRow("no entry") << "exit 4" << HotkeyStatus::State::NoEntry << "";
        // With nothing on standard error a general text is filled in, while exit status 4 above
        // leaves the message empty.
        QTest::newRow("other failure without words")
            << "exit 9" << HotkeyStatus::State::Failed << "the hotkey listener failed";
        // The shell kills itself by signal, so there is no exit status to map.
        QTest::newRow("crash") << "kill -SEGV $$" << HotkeyStatus::State::Failed
                               << "the hotkey listener failed";
    }
    void answers()
    {
        QFETCH(QString, script);
        QFETCH(HotkeyStatus::State, state);
        QFETCH(QString, message);
        const HotkeyStatus status
            = kv::QtListenerClient().status(program(script), "Keyvane.desktop", 1500);
        QCOMPARE(int(status.state), int(state));
        QCOMPARE(QString::fromStdString(status.message), message);
    }

    void missingProgramIsAFailureWithReason()
    {
        const HotkeyStatus status = kv::QtListenerClient().status(
            (m_dir.path() + "/missing").toStdString(), "Keyvane.desktop", 1500);
        QCOMPARE(int(status.state), int(HotkeyStatus::State::Failed));
        QVERIFY2(QString::fromStdString(status.message)
                     .startsWith("the hotkey listener could not be started: "),
                 status.message.c_str());
    }

    void hangingListenerIsStopped()
    {
        // With exec the sleep takes the shell's place, so stopping the started process leaves no
        // child behind.
        const std::string hanging = program("exec sleep 60");
        // A limit of 50 milliseconds against a sleep of 60 seconds: the answer can only come from
        // the time limit.
        const HotkeyStatus status = kv::QtListenerClient().status(hanging, "Keyvane.desktop", 50);
        QCOMPARE(int(status.state), int(HotkeyStatus::State::Failed));
        QCOMPARE(QString::fromStdString(status.message),
                 QStringLiteral("the hotkey listener did not answer"));
    }

private:
    std::string program(const QString &body)
    {
        // The counter keeps names apart within one run: listener1, listener2 and so on.
        const QString path = m_dir.filePath(QStringLiteral("listener%1").arg(++m_count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The file is flushed and closed when QFile goes out of scope on return, before the caller
        // starts it; a program still open for writing could not be executed.
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // A script needs both rights: execute for the system to start it, read for the shell to
        // load it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path.toStdString();
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

QTEST_GUILESS_MAIN(TestHotkeyQuery)
#include "tst_hotkey_query.moc"
