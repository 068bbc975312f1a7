// The listener's reading of the applications folder, attacked: entries whose read fails, an
// entry swapped for a FIFO again and again, and programs named by relative paths. Whatever the
// folder holds, the scan returns, and an entry that cannot be started says why.

#include "EntryScan.h"
#include "support/FifoSwap.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace kv::hotkey;
namespace fs = std::filesystem;

namespace {

void writeEntry(const fs::path &path, const std::string &exec)
{
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Test\nExec=" << exec
                        << "\nX-Keyvane-Hotkey=Ctrl+Alt+Q\n";
}

const ScannedEntry *find(const std::vector<ScannedEntry> &entries, const std::string &name)
{
    for (const auto &entry : entries)
        if (entry.fileName == name)
            return &entry;
    return nullptr;
}

} // namespace

class TestEntryScan : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    fs::path m_folder;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = fs::path(m_dir.path().toStdString()) / "applications";
        fs::remove_all(m_folder);
        fs::create_directory(m_folder);
    }

    // A file that cannot be read is skipped and reported, and the other entries still count.
    void unreadableEntryIsSkippedAndReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a read that fails") << "/proc/self/mem";
        QTest::newRow("a file that never ends") << "/proc/self/pagemap";
    }
    void unreadableEntryIsSkippedAndReported()
    {
        QFETCH(QString, target);
        if (!fs::exists(target.toStdString()))
            QSKIP("this system has no such file");
        fs::create_symlink(target.toStdString(), m_folder / "bad.desktop");
        writeEntry(m_folder / "good.desktop", "/bin/true");
        const auto entries = scanEntries(m_folder);
        QCOMPARE(entries.size(), std::size_t(2));
        const ScannedEntry *bad = find(entries, "bad.desktop");
        QVERIFY(bad);
        QVERIFY(bad->exec.empty());
        QVERIFY2(!bad->problem.empty(), "reported");
        QCOMPARE(find(entries, "good.desktop")->exec, std::vector<std::string>({"/bin/true"}));
    }

    // A file renamed to and from a FIFO under the entry's name never blocks the scan.
    void entrySwappedForAFifoNeverBlocks()
    {
        const std::string text
            = "[Desktop "
              "Entry]\nType=Application\nName=T\nExec=/bin/true\nX-Keyvane-Hotkey=Ctrl+Alt+Q\n";
        QVERIFY2(kv::test::readsNeverBlockOnSwappedFifo(
                     m_folder / "swap.desktop", text, [this] { scanEntries(m_folder); }, 3000),
                 "a scan stayed blocked on the FIFO");
    }

    // An entry of another user is never served, whether it stands in the folder or is reached
    // through a link of the user's; the user's own entry beside it still is.
    void entryOfAnotherUserIsNotServed_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("in the folder") << false;
        QTest::newRow("through a link") << true;
    }
    void entryOfAnotherUserIsNotServed()
    {
        QFETCH(bool, throughLink);
        const fs::path theirs = throughLink
            ? fs::path(m_dir.path().toStdString()) / "theirs.desktop"
            : m_folder / "theirs.desktop";
        writeEntry(theirs, "/bin/sh -c planted");
        if (::chown(theirs.c_str(), 65534, 65534) != 0)
            QSKIP("only root can give a file away");
        if (throughLink)
            fs::create_symlink(theirs, m_folder / "link.desktop");
        writeEntry(m_folder / "own.desktop", "/bin/true");
        const auto entries = scanEntries(m_folder);
        QCOMPARE(entries.size(), std::size_t(2));
        const ScannedEntry *planted
            = find(entries, throughLink ? "link.desktop" : "theirs.desktop");
        QVERIFY(planted);
        QVERIFY(planted->exec.empty());
        QVERIFY(planted->key.empty());
        QCOMPARE(planted->problem, std::string("it belongs to another user"));
        QCOMPARE(find(entries, "own.desktop")->exec, std::vector<std::string>({"/bin/true"}));
    }

    // Exec's program: a full path as it is, a bare name looked up in PATH, and any other
    // relative path refused with the reason.
    void programIsFoundAsDesktopEntriesSay_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("program"); // empty: cannot be started
        QTest::addColumn<QString>("problem");
        QTest::newRow("full path") << "/bin/true"
                                   << "/bin/true"
                                   << "";
        QTest::newRow("bare name in PATH") << "tool x"
                                           << "%bin%/tool"
                                           << "";
        QTest::newRow("bare name not in PATH") << "relprog"
                                               << ""
                                               << "its program relprog is not found in PATH";
        QTest::newRow("relative path") << "bin/tool"
                                       << ""
                                       << "its program bin/tool is a relative path";
        QTest::newRow("dot path") << "./tool"
                                  << ""
                                  << "its program ./tool is a relative path";
    }
    void programIsFoundAsDesktopEntriesSay()
    {
        QFETCH(QString, exec);
        QFETCH(QString, program);
        QFETCH(QString, problem);
        const fs::path bin = fs::path(m_dir.path().toStdString()) / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "tool") << "#!/bin/sh\n";
        fs::permissions(bin / "tool", fs::perms::owner_all);
        // A program of that name in the current folder (the listener's is home) is no match.
        std::ofstream(m_folder / "relprog") << "#!/bin/sh\n";
        fs::permissions(m_folder / "relprog", fs::perms::owner_all);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray("relative/dir::") + bin.c_str() + ":/bin");
        const QString oldCwd = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(m_folder.string()));
        writeEntry(m_folder / "e.desktop", exec.toStdString());
        const auto entries = scanEntries(m_folder);
        QDir::setCurrent(oldCwd);
        qputenv("PATH", oldPath);

        const ScannedEntry *entry = find(entries, "e.desktop");
        QVERIFY(entry);
        program.replace("%bin%", QString::fromStdString(bin.string()));
        QCOMPARE(QString::fromStdString(entry->exec.empty() ? "" : entry->exec.front()), program);
        QCOMPARE(QString::fromStdString(entry->problem), problem);
        if (exec.startsWith("tool"))
            QCOMPARE(entry->exec.size(), std::size_t(2));
    }
};

QTEST_MAIN(TestEntryScan)
#include "tst_entryscan.moc"
