// The real desktop services of the Qt build: the event pump's waits, the open-window lookup and
// the atomic file writer.

#include "core/Form.h"
#include "core/Globals.h"
#include "core/platform/qt/QtEventPump.h"
#include "core/platform/qt/QtFileServices.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace kv;
namespace fs = std::filesystem;

namespace {

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned modeOf(const fs::path &path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList entriesOf(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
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

    void atomicWriteCreatesOwnerOnlyFiles()
    {
        QTemporaryDir dir;
        const fs::path path = dir.filePath("Pw.kvn").toStdString();
        QtFileServices files;
        auto writer = files.beginAtomicWrite(path);
        QCOMPARE(writer->errorString(), std::string());
        QVERIFY(writer->write("line\r\n"));
        QVERIFY(writer->commit());
        QCOMPARE(readBytes(path), std::string("line\r\n"));
        QCOMPARE(modeOf(path), 0600u);
    }

    void atomicWriteKeepsTheModeOfAnExistingFile_data()
    {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("0644") << 0644u;
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0664") << 0664u;
    }
    void atomicWriteKeepsTheModeOfAnExistingFile()
    {
        QFETCH(unsigned, mode);
        QTemporaryDir dir;
        const fs::path path = dir.filePath("Pw.kvn").toStdString();
        writeBytes(path, "old");
        QCOMPARE(::chmod(path.c_str(), mode), 0);
        QtFileServices files;
        auto writer = files.beginAtomicWrite(path);
        QVERIFY(writer->write("new"));
        QVERIFY(writer->commit());
        QCOMPARE(readBytes(path), std::string("new"));
        QCOMPARE(modeOf(path), mode);
    }

    void atomicWriteIntoReadOnlyFolderSaysWhy()
    {
        QTemporaryDir dir;
        const fs::path path = dir.filePath("Pw.kvn").toStdString();
        test::ReadOnlyFolder readOnly(dir.path().toStdString());
        if (!readOnly.active())
            QSKIP("this system cannot make a folder refuse new files");
        QtFileServices files;
        auto writer = files.beginAtomicWrite(path);
        const std::string error = writer->errorString();
        QVERIFY2(error.find(std::strerror(EACCES)) != std::string::npos
                     || error.find(std::strerror(EPERM)) != std::string::npos,
                 error.c_str());
        QVERIFY(!writer->write("bytes"));
        QVERIFY(!writer->commit());
        QVERIFY(!fs::exists(path));
    }

    void atomicWriteWithoutCommitLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("old file, nothing written") << true << QByteArray();
        QTest::newRow("old file, part written") << true << QByteArray("half a new file");
        QTest::newRow("no old file, part written") << false << QByteArray("half a new file");
    }
    void atomicWriteWithoutCommitLeavesTheOldFile()
    {
        QFETCH(bool, oldFile);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const fs::path path = dir.filePath("Pw.kvn").toStdString();
        const std::string old("\x86\x87\x88\r\nold contents\r\n", 21);
        if (oldFile)
            writeBytes(path, old);
        {
            QtFileServices files;
            auto writer = files.beginAtomicWrite(path);
            QVERIFY(writer->write(written.toStdString()));
        }
        QCOMPARE(entriesOf(dir), oldFile ? QStringList { "Pw.kvn" } : QStringList {});
        if (oldFile)
            QCOMPARE(readBytes(path), old);
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
