// Backup and import with the real program: in one program folder the user adds two entries and
// backs the list up into a new folder; in another program folder, under another admin password,
// the user imports one entry of that backup (typing its password), leaves setup mode and exits;
// the next start sends the imported entry into the window that had the focus.

#include "Journey.h"
#include "TargetWindow.h"

#include "password/PassFileHeader.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace {

constexpr const char *kFirstPassword = "alpha123";
constexpr const char *kSecondPassword = "beta4567";

// Settings window.
const QPoint kBackup = centre(120, 3630, 2040, 345);
const QPoint kImport = centre(2295, 3630, 2040, 345);
const QPoint kSettingsOK = centre(2295, 4890, 2040, 375);
// Import window, list layout: the second item of the list, and its OK.
const QPoint kSecondItem = QPoint(240 / 15 + 40, 800 / 15 + 4 + 15 + 7);
const QPoint kFinished = centre(3240, 2280, 1095, 300);

// A password file holding only its header, under this password: the program starts unlocked
// into an empty list.
void writeEmptyPassFile(const QString &folder, const char *password,
                        const std::vector<std::string> &entries = {})
{
    kv::Holders h;
    h.txtAdmin = password;
    h.txtQuestion = "Question?";
    h.txtAnswer = "Answer";
    h.lstDesc = entries;
    QVERIFY(writePassFile(QDir(folder).filePath(QStringLiteral("Pw.kvn")), h).ok);
}

} // namespace

class TestBackupImportE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void backedUpEntryIsImportedAndSent();

private:
    // In the open file dialog: the full path into the name box, then Enter.
    void chooseInFileDialog(const QString &title, const QString &path);

    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
};

void TestBackupImportE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

void TestBackupImportE2E::chooseInFileDialog(const QString &title, const QString &path)
{
    const Journey &j = *m_journey;
    const auto dialog = j.waitAndFocus(title);
    QVERIFY2(dialog, qPrintable(title));
    QTest::qWait(300);
    j.key(QStringLiteral("ctrl+a"));
    j.type(path);
    j.key(QStringLiteral("Return"));
}

void TestBackupImportE2E::backedUpEntryIsImportedAndSent()
{
    const Journey &j = *m_journey;
    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir backups;
    QVERIFY(first.isValid() && second.isValid() && backups.isValid());
    const QString backupFolder = backups.filePath(QStringLiteral("new folder"));
    QVERIFY(QDir().mkpath(backupFolder));
    const QString backup = backupFolder + QStringLiteral("/Copy.kvn");

    // First program folder: two entries typed into the form, then the backup.
    const QString firstProgram = copyProgram(first, QStringLiteral(KV_KVANE_PATH));
    QVERIFY(!firstProgram.isEmpty());
    writeEmptyPassFile(first.path(), kFirstPassword);
    QProcess *kvane = m_desktop->start(firstProgram, {});
    QVERIFY(kvane);
    j.answer(kKeyvaneTitle, QString::fromLatin1(kFirstPassword));
    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    j.confirmIfShown(kKeyvaneTitle);
    j.enterSetupMode(*main);
    j.addEntry(*main, QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw1"));
    j.addEntry(*main, QStringLiteral("Mail"), QStringLiteral("box"), QStringLiteral("pw2"));
    QVERIFY(j.click(*main, kSettings));
    auto settings = j.waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY(settings);
    QVERIFY(j.click(*settings, kBackup));
    chooseInFileDialog(QStringLiteral("^Select Backup Location$"), backup);
    j.answer(QStringLiteral("^File Saved$"), {});
    QVERIFY(QFile::exists(backup));
    const auto header = kv::readStoredHeader(QFile::encodeName(backup).toStdString());
    QVERIFY2(header && header->isProtected, "the backup is written in the protected format");
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // Nothing is saved beside the program yet: the backup holds what is in memory.
    QVERIFY(m_desktop->activate(*settings));
    QVERIFY(j.click(*settings, kSettingsOK));
    j.leaveSetupMode(*main);
    QVERIFY(j.click(*main, kExit));
    QVERIFY(Journey::finished(kvane));

    // Second program folder, another admin password and an entry of its own.
    const QString secondProgram = copyProgram(second, QStringLiteral(KV_KVANE_PATH));
    QVERIFY(!secondProgram.isEmpty());
    writeEmptyPassFile(second.path(), kSecondPassword,
                       {kv::entryline::build({"Local", "loc", "al", "{@USER@}", {}, 'P'})});
    kvane = m_desktop->start(secondProgram, {});
    QVERIFY(kvane);
    j.answer(kKeyvaneTitle, QString::fromLatin1(kSecondPassword));
    const auto main2 = j.waitAndFocus(kMainTitle);
    QVERIFY(main2);
    j.enterSetupMode(*main2);
    QVERIFY(j.click(*main2, kSettings));
    settings = j.waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY(settings);
    QVERIFY(j.click(*settings, kImport));
    chooseInFileDialog(QStringLiteral("^Select Password File$"), backup);
    const auto importWindow = j.waitAndFocus(QStringLiteral("^Password$"));
    QVERIFY(importWindow);
    j.shoot(*importWindow, QStringLiteral("import-password-layout"));
    j.type(QString::fromLatin1(kFirstPassword));
    j.key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*importWindow)->height(), 4275 / 15, 5000);
    QVERIFY(j.click(*importWindow, kSecondItem));
    j.shoot(*importWindow, QStringLiteral("import-list-layout"));
    QVERIFY(j.click(*importWindow, kFinished));
    j.answer(QStringLiteral("^Import Complete$"), {});
    settings = j.waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY2(settings, "the settings window shows again");
    QVERIFY(j.click(*settings, kSettingsOK));
    j.leaveSetupMode(*main2);
    QVERIFY(j.click(*main2, kExit));
    QVERIFY(Journey::finished(kvane));

    kv::Holders saved;
    saved.txtPath = second.filePath(QStringLiteral("Pw.kvn")).toStdString();
    saved.txtAdmin = kSecondPassword;
    QCOMPARE(int(kv::LoadPassFile(saved)), int(kv::LoadResult::GoodPassword));
    QCOMPARE(saved.lstDesc.size(), std::size_t(2));
    QCOMPARE(kv::entryline::decode(saved.lstDesc[1]).description, std::string("Mail"));

    // Next start, from the target window: the imported entry is sent.
    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    kvane = m_desktop->start(secondProgram, {});
    QVERIFY(kvane);
    j.unlockAndSend(QString::fromLatin1(kSecondPassword), QStringLiteral("m"));
    QCOMPARE(target.waitForText(QStringLiteral("box\tpw2")), QStringLiteral("box\tpw2"));
    QVERIFY(Journey::finished(kvane));
}

QTEST_MAIN(TestBackupImportE2E)
#include "tst_backup_import_e2e.moc"
