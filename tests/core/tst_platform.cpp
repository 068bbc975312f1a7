// The real desktop services of the Qt build: the event pump's waits, the open-window lookup and
// the process's protection of its memory. (The file writer has its own tests.)

#include "core/Form.h"
#include "core/Globals.h"
#include "core/platform/posix/ProcessHardening.h"
#include "core/platform/qt/QtEventPump.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>

using namespace kv;

namespace {

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ::umask(022); }

    void waitMsWaitsAtLeastTheTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("1 ms") << 1;
        QTest::newRow("40 ms") << 40;
        QTest::newRow("250 ms") << 250;
    }
    void waitMsWaitsAtLeastTheTime()
    {
        QFETCH(int, ms);
        QtEventPump pump;
        QElapsedTimer clock;
        clock.start();
        pump.waitMs(ms);
        QVERIFY2(clock.nsecsElapsed() >= qint64(ms) * 1000000,
                 qPrintable(QString("returned after %1 ns").arg(clock.nsecsElapsed())));
    }

    // Timers and posted events run while the caller waits, and do not end the wait early.
    void waitMsDeliversEventsDuringTheWait()
    {
        QtEventPump pump;
        QElapsedTimer clock;
        clock.start();
        qint64 timerAt = -1;
        qint64 postedAt = -1;
        QTimer::singleShot(30, [&] { timerAt = clock.elapsed(); });
        QMetaObject::invokeMethod(
            this, [&] { postedAt = clock.elapsed(); }, Qt::QueuedConnection);
        pump.waitMs(150);
        const qint64 waited = clock.elapsed();
        QVERIFY(waited >= 150);
        QVERIFY2(postedAt >= 0 && postedAt < 150, qPrintable(QString::number(postedAt)));
        QVERIFY2(timerAt >= 30 && timerAt < 150, qPrintable(QString::number(timerAt)));
    }

    // A busy loop would burn about as much CPU time as wall time.
    void waitMsSleepsInsteadOfSpinning()
    {
        QtEventPump pump;
        QElapsedTimer clock;
        const double cpuBefore = processCpuMs();
        clock.start();
        pump.waitMs(300);
        const double wallMs = double(clock.elapsed());
        const double cpuMs = processCpuMs() - cpuBefore;
        QVERIFY2(cpuMs < wallMs / 5,
                 qPrintable(QString("%1 ms CPU over %2 ms wall").arg(cpuMs).arg(wallMs)));
    }

    void isFormLoadedMatchesNamesCaseInsensitively_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("same case") << "Password_frm" << true;
        QTest::newRow("upper case") << "PASSWORD_FRM" << true;
        QTest::newRow("lower case") << "password_frm" << true;
        QTest::newRow("prefix only") << "Password" << false;
        QTest::newRow("unknown window") << "Tips_frm" << false;
        QTest::newRow("empty name") << "" << false;
    }
    void isFormLoadedMatchesNamesCaseInsensitively()
    {
        QFETCH(QString, query);
        QFETCH(bool, loaded);
        Form *form = new Form("Password_frm");
        QCOMPARE(IsFormLoaded(query), loaded);
        delete form;
        QVERIFY(!IsFormLoaded(query));
    }

    // Hiding keeps a window loaded; closing unloads it at once, before Qt deletes it.
    void isFormLoadedEndsAtClose()
    {
        QPointer<Form> form = new Form("Tips_frm");
        form->show();
        form->hide();
        QVERIFY(IsFormLoaded("tips_frm"));
        form->show();
        QVERIFY(form->close());
        QVERIFY(form); // deletion is still pending
        QVERIFY(!IsFormLoaded("Tips_frm"));
        QTRY_VERIFY(!form);
        QVERIFY(!IsFormLoaded("Tips_frm"));
    }

    // Last: it changes this test process for good.
    void hardeningMakesTheProcessNonDumpableWithoutCoreFiles()
    {
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited); // may be refused; the check below still holds
        QCOMPARE(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        QVERIFY(posix::hardenProcess());
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        rlimit core{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
        QCOMPARE(core.rlim_cur, rlim_t(0));
        QCOMPARE(core.rlim_max, rlim_t(0));
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
