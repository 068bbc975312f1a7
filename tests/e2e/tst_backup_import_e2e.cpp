// Backup and import with the real program: in one program folder the user adds two entries and
// backs the list up into a new folder; in another program folder, under another admin password,
// the user imports one entry of that backup (typing its password), leaves setup mode and exits;
// the next start sends the imported entry into the window that had the focus.

#include "TargetWindow.h"
#include "XDesktop.h"

#include "core/platform/qt/QtFileServices.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"
#include "support/SplitMixRandom.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::e2e;

namespace {

const QString kMainTitle = QStringLiteral("^Keyvane  -  V\\. 1\\.52$");
constexpr const char *kFirstPassword = "alpha123";
constexpr const char *kSecondPassword = "beta4567";

// Centre of a control placed at left, top with width × height twips, in client pixels.
QPoint centre(int left, int top, int width, int height)
{
    return {(left + width / 2) / 15, (top + height / 2) / 15};
}
// Main window.
const QPoint kExit = centre(120, 2760, 735, 300);
const QPoint kSetup = centre(960, 2760, 735, 300);
const QPoint kClose = centre(5880, 120, 735, 300);
const QPoint kUserId = centre(3000, 3000, 1335, 285);
const QPoint kPass = centre(4440, 3000, 1335, 285);
const QPoint kSettings = centre(5160, 1200, 1815, 300);
const QPoint kFirstRow = QPoint(120 / 15 + 40, 120 / 15 + 8);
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
    kv::QtFileServices files;
    kv::fuzz::SplitMixRandom random;
    QVERIFY(kv::SavePassFile(QDir(folder).filePath(QStringLiteral("Pw.kvn")).toStdString(), h,
                             random, files)
                .ok);
}

QString copyProgram(const QTemporaryDir &folder)
{
    const QString program = folder.filePath(QStringLiteral("Kvane"));
    if (!QFile::copy(QStringLiteral(KV_KVANE_PATH), program))
        return {};
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
    return program;
}

} // namespace

class TestBackupImportE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void backedUpEntryIsImportedAndSent();

private:
    std::optional<WindowId> waitAndFocus(const QString &title, int ms = 10000);
    void answer(const QString &title, const QString &text);
    bool click(WindowId window, QPoint position);
    void type(const QString &text);
    void key(const QString &key);
    void confirmIfShown(const QString &title);
    void shoot(WindowId window, const char *name);
    // In the open file dialog: the full path into the name box, then Enter.
    void chooseInFileDialog(const QString &title, const QString &path);

    std::unique_ptr<XDesktop> m_desktop;
};

void TestBackupImportE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

std::optional<WindowId> TestBackupImportE2E::waitAndFocus(const QString &title, int ms)
{
    const auto window = m_desktop->waitForWindow(title, XDesktop::Match::Name, ms);
    if (window && !m_desktop->activate(*window))
        return std::nullopt;
    return window;
}

void TestBackupImportE2E::answer(const QString &title, const QString &text)
{
    const auto box = waitAndFocus(title);
    QVERIFY2(box, qPrintable(title));
    if (!text.isEmpty())
        QVERIFY(m_desktop->typeText(text));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
    QTest::qWait(200);
}

bool TestBackupImportE2E::click(WindowId window, QPoint position)
{
    m_desktop->run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    const bool clicked = m_desktop->click(window, position);
    QTest::qWait(200);
    return clicked;
}

void TestBackupImportE2E::type(const QString &text)
{
    QVERIFY(m_desktop->typeText(text));
    QTest::qWait(150);
}

void TestBackupImportE2E::key(const QString &key)
{
    QVERIFY(m_desktop->pressKeys({key}));
    QTest::qWait(150);
}

void TestBackupImportE2E::confirmIfShown(const QString &title)
{
    if (waitAndFocus(title, 1500)) {
        QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
        QTest::qWait(200);
    }
}

void TestBackupImportE2E::shoot(WindowId window, const char *name)
{
    const QString png = QStringLiteral(KV_SCREENSHOT_DIR "/") + QString::fromLatin1(name);
    const auto shot = m_desktop->run(QStringLiteral("import"),
                                     {QStringLiteral("-window"), QString::number(window), png});
    QVERIFY2(shot.ok(), shot.err.constData());
}

void TestBackupImportE2E::chooseInFileDialog(const QString &title, const QString &path)
{
    const auto dialog = waitAndFocus(title);
    QVERIFY2(dialog, qPrintable(title));
    QTest::qWait(300);
    key(QStringLiteral("ctrl+a"));
    type(path);
    key(QStringLiteral("Return"));
}

void TestBackupImportE2E::backedUpEntryIsImportedAndSent()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir backups;
    QVERIFY(first.isValid() && second.isValid() && backups.isValid());
    const QString backupFolder = backups.filePath(QStringLiteral("new folder"));
    QVERIFY(QDir().mkpath(backupFolder));
    const QString backup = backupFolder + QStringLiteral("/Copy.kvn");

    // First program folder: two entries typed into the form, then the backup.
    const QString firstProgram = copyProgram(first);
    QVERIFY(!firstProgram.isEmpty());
    writeEmptyPassFile(first.path(), kFirstPassword);
    QProcess *kvane = m_desktop->start(firstProgram, {});
    QVERIFY(kvane);
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kFirstPassword));
    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    confirmIfShown(QStringLiteral("^Keyvane$"));
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(click(*main, kSetup));
    confirmIfShown(QStringLiteral("^Tip$"));
    QVERIFY(m_desktop->activate(*main));
    const struct {
        const char *description, *user, *password;
    } typed[] = {{"Bank", "me", "pw1"}, {"Mail", "box", "pw2"}};
    for (const auto &entry : typed) {
        type(QString::fromLatin1(entry.description));
        QVERIFY(click(*main, kUserId));
        type(QString::fromLatin1(entry.user));
        QVERIFY(click(*main, kPass));
        type(QString::fromLatin1(entry.password));
        key(QStringLiteral("Return"));
    }
    QVERIFY(click(*main, kSettings));
    auto settings = waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY(settings);
    QVERIFY(click(*settings, kBackup));
    chooseInFileDialog(QStringLiteral("^Select Backup Location$"), backup);
    answer(QStringLiteral("^File Saved$"), {});
    QVERIFY(QFile::exists(backup));
    struct stat st { };
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // Nothing is saved beside the program yet: the backup holds what is in memory.
    QVERIFY(m_desktop->activate(*settings));
    QVERIFY(click(*settings, kSettingsOK));
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(click(*main, kClose));
    confirmIfShown(QStringLiteral("^Read Carefully Please$"));
    QVERIFY(click(*main, kExit));
    QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(10000));

    // Second program folder, another admin password and an entry of its own.
    const QString secondProgram = copyProgram(second);
    QVERIFY(!secondProgram.isEmpty());
    writeEmptyPassFile(second.path(), kSecondPassword,
                       {kv::entryline::build({"Local", "loc", "al", "{@USER@}", {}, 'P'})});
    kvane = m_desktop->start(secondProgram, {});
    QVERIFY(kvane);
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kSecondPassword));
    const auto main2 = waitAndFocus(kMainTitle);
    QVERIFY(main2);
    QVERIFY(click(*main2, kSetup));
    QVERIFY(click(*main2, kSettings));
    settings = waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY(settings);
    QVERIFY(click(*settings, kImport));
    chooseInFileDialog(QStringLiteral("^Select Password File$"), backup);
    const auto importWindow = waitAndFocus(QStringLiteral("^Password$"));
    QVERIFY(importWindow);
    QTest::qWait(300);
    shoot(*importWindow, "import-password-layout.png");
    type(QString::fromLatin1(kFirstPassword));
    key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*importWindow)->height(), 4275 / 15, 5000);
    QVERIFY(click(*importWindow, kSecondItem));
    shoot(*importWindow, "import-list-layout.png");
    QVERIFY(click(*importWindow, kFinished));
    answer(QStringLiteral("^Import Complete$"), {});
    settings = waitAndFocus(QStringLiteral("^Settings and Defaults$"));
    QVERIFY2(settings, "the settings window shows again");
    QVERIFY(click(*settings, kSettingsOK));
    QVERIFY(m_desktop->activate(*main2));
    QVERIFY(click(*main2, kClose));
    confirmIfShown(QStringLiteral("^Read Carefully Please$"));
    QVERIFY(click(*main2, kExit));
    QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(10000));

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
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kSecondPassword));
    const auto again = waitAndFocus(kMainTitle);
    QVERIFY(again);
    QVERIFY(click(*again, kFirstRow));
    type(QStringLiteral("m"));
    key(QStringLiteral("Return"));
    answer(QStringLiteral("^Send\\?$"), {});
    QCOMPARE(target.waitForText(QStringLiteral("box\tpw2")), QStringLiteral("box\tpw2"));
    QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(10000));
}

QTEST_MAIN(TestBackupImportE2E)
#include "tst_backup_import_e2e.moc"
