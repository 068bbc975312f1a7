// The reader of regular files, with the rules a private file of ours (the portal's restore
// token) is read under: no link followed, no other user's file believed.
#include "core/platform/posix/ReadFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using kv::FileContents;
using kv::posix::ReadRules;
using Status = FileContents::Status;

class TestReadFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void followsTheRules_data()
    {
        QTest::addColumn<QString>("what"); // file, link, foreign, fifo, large
        QTest::addColumn<bool>("refuseLinks");
        QTest::addColumn<bool>("ownedByUser");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("a file of ours") << "file" << true << true << int(Status::Read)
                                        << QByteArray("token\n");
        QTest::newRow("a link, followed by default")
            << "link" << false << false << int(Status::Read) << QByteArray("token\n");
        QTest::newRow("a link, refused") << "link" << true << false << int(Status::Failed)
                                         << QByteArray();
        QTest::newRow("another user's file, read by default")
            << "foreign" << false << false << int(Status::Read) << QByteArray("token\n");
        QTest::newRow("another user's file, refused")
            << "foreign" << false << true << int(Status::Failed) << QByteArray();
        QTest::newRow("a FIFO is never opened for reading")
            << "fifo" << true << true << int(Status::NotAFile) << QByteArray();
        QTest::newRow("longer than the limit")
            << "large" << true << true << int(Status::TooLarge) << QByteArray();
    }
    void followsTheRules()
    {
        QFETCH(QString, what);
        QFETCH(bool, refuseLinks);
        QFETCH(bool, ownedByUser);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QVERIFY(m_dir.isValid());
        const std::string file = m_dir.filePath("token").toStdString();
        const std::string path = m_dir.filePath(what).toStdString();
        ::unlink(file.c_str());
        ::unlink(path.c_str());
        std::ofstream(file) << (what == "large" ? std::string(5000, 'x') : "token\n");
        if (what == "link")
            QCOMPARE(::symlink(file.c_str(), path.c_str()), 0);
        if (what == "fifo")
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        if (what == "foreign") {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            std::ofstream(path) << "token\n";
            QCOMPARE(::chown(path.c_str(), 65534, 65534), 0);
        }
        const std::string read = what == "file" || what == "large" ? file : path;

        const FileContents got = kv::posix::readRegularFile(
            read, 4096, ReadRules {.refuseLinks = refuseLinks, .ownedByUser = ownedByUser});

        QCOMPARE(int(got.status), status);
        QCOMPARE(QByteArray::fromStdString(got.bytes), bytes);
    }
};

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_read_file.moc"
