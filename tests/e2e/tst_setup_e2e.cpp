// Setup mode with the real program: after a first run the user enters setup mode, types two
// entries into the entry form (one with the default script, one whose script is built from the
// command list in the script view), closes setup mode and exits; the file holds both entries
// exactly as typed, and the next start sends the second into the window that had the focus.

#include "TargetWindow.h"
#include "XDesktop.h"

#include "core/platform/RandomSource.h"
#include "core/platform/qt/QtFileServices.h"
#include "send/ScriptLanguage.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace kv::e2e;

namespace
{

const QString kMainTitle = QStringLiteral("^Keyvane  -  V\\. 1\\.52$");
const QString kAgreementTitle = QStringLiteral("^Keyvane  -  Version 1\\.52$");
constexpr const char *kPassword = "secret1";

// Centre of a control placed at left, top with width × height twips, in client pixels.
QPoint centre(int left, int top, int width, int height)
{
    return { (left + width / 2) / 15, (top + height / 2) / 15 };
}
const QPoint kAgree = centre(5640, 5160, 1695, 375);
const QPoint kExit = centre(120, 2760, 735, 300);
const QPoint kSetup = centre(960, 2760, 735, 300);
const QPoint kClose = centre(5880, 120, 735, 300);
const QPoint kUserId = centre(3000, 3000, 1335, 285);
const QPoint kPass = centre(4440, 3000, 1335, 285);
const QPoint kAdd = centre(5880, 3000, 1095, 300);
const QPoint kAdvanced = centre(120, 4440, 2055, 300);
// The first entry of the list.
const QPoint kFirstRow = QPoint(120 / 15 + 40, 120 / 15 + 8);
// The first item of the command list ("ENTER").
const QPoint kFirstCommand = QPoint(5280 / 15 + 30, 4080 / 15 + 8);

class SystemRandom : public kv::RandomSource
{
public:
    double uniform() override { return QRandomGenerator::system()->generateDouble(); }
};

} // namespace

class TestSetupE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedEntriesReachTheFile();
    void twoRunsOnOneFolderLoseNoEntry();

private:
    std::optional<WindowId> waitAndFocus(const QString &title, int ms = 10000);
    void answer(const QString &title, const QString &text);
    bool click(WindowId window, QPoint position);
    void type(const QString &text);
    void key(const QString &key);
    // A box that may or may not come up: confirmed when it does.
    void confirmIfShown(const QString &title);
    // The visible window of that program whose title matches.
    std::optional<WindowId> windowOf(QProcess *program, const QString &title);
    // In setup mode: types an entry into the form and adds it.
    void addEntry(WindowId main, const QString &description);

    std::unique_ptr<XDesktop> m_desktop;
};

void TestSetupE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

std::optional<WindowId> TestSetupE2E::waitAndFocus(const QString &title, int ms)
{
    const auto window = m_desktop->waitForWindow(title, XDesktop::Match::Name, ms);
    if (window && !m_desktop->activate(*window))
        return std::nullopt;
    return window;
}

void TestSetupE2E::answer(const QString &title, const QString &text)
{
    const auto box = waitAndFocus(title);
    QVERIFY2(box, qPrintable(title));
    if (!text.isEmpty())
        QVERIFY(m_desktop->typeText(text));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
}

bool TestSetupE2E::click(WindowId window, QPoint position)
{
    m_desktop->run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0") });
    const bool clicked = m_desktop->click(window, position);
    QTest::qWait(150);
    return clicked;
}

void TestSetupE2E::type(const QString &text)
{
    QVERIFY(m_desktop->typeText(text));
    QTest::qWait(150);
}

void TestSetupE2E::key(const QString &key)
{
    QVERIFY(m_desktop->pressKeys({ key }));
    QTest::qWait(150);
}

void TestSetupE2E::confirmIfShown(const QString &title)
{
    if (const auto box = waitAndFocus(title, 1500)) {
        QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
        QTest::qWait(200);
    }
}

std::optional<WindowId> TestSetupE2E::windowOf(QProcess *program, const QString &title)
{
    QDeadlineTimer deadline(10000);
    do {
        const auto found = m_desktop->run(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"),
                QString::number(program->processId()), QStringLiteral("--name"), title });
        bool ok = false;
        const WindowId id = found.out.split('\n').first().trimmed().toULong(&ok);
        if (found.ok() && ok)
            return id;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

void TestSetupE2E::addEntry(WindowId main, const QString &description)
{
    QVERIFY(m_desktop->activate(main));
    QVERIFY(click(main, kSetup));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(main)->width(), (7170 - 90) / 15, 5000);
    QVERIFY(m_desktop->activate(main));
    type(description);
    QVERIFY(click(main, kUserId));
    type(QStringLiteral("id"));
    QVERIFY(click(main, kPass));
    type(QStringLiteral("pw"));
    key(QStringLiteral("Return"));
}

void TestSetupE2E::typedEntriesReachTheFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("Kvane"));
    QVERIFY(QFile::copy(QStringLiteral(KV_KVANE_PATH), program));
    QFile(program).setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // First run: agreement, password, question and answer.
    QProcess *kvane = m_desktop->start(program, {});
    QVERIFY(kvane);
    const auto agreement = waitAndFocus(kAgreementTitle);
    QVERIFY(agreement);
    QVERIFY(click(*agreement, kAgree));
    answer(QStringLiteral("^First Time Setup - Enter Password$"), QString::fromLatin1(kPassword));
    answer(QStringLiteral("^Keyvane$"), {});
    answer(QStringLiteral("^Password Recovery$"), QStringLiteral("Question?"));
    answer(QStringLiteral("^Answer to Question$"), QStringLiteral("Answer"));

    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    // The empty list gives its hint once it has the focus.
    confirmIfShown(QStringLiteral("^Keyvane$"));
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(click(*main, kSetup));
    answer(QStringLiteral("^Tip$"), {});
    QVERIFY(m_desktop->activate(*main));

    // The first entry: Enter in the password box adds it with the default script.
    type(QStringLiteral("Bank"));
    QVERIFY(click(*main, kUserId));
    type(QStringLiteral("me"));
    QVERIFY(click(*main, kPass));
    type(QStringLiteral("pw1"));
    key(QStringLiteral("Return"));

    // The second: the script view's default script, then ENTER from the command list by Space.
    type(QStringLiteral("Mail"));
    QVERIFY(click(*main, kUserId));
    type(QStringLiteral("box"));
    QVERIFY(click(*main, kPass));
    type(QStringLiteral("pw2"));
    QVERIFY(click(*main, kAdvanced));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->height(), (6900 - 375) / 15, 5000);
    // The script box holds the default script with the caret at its end; the first command
    // goes there.
    QVERIFY(click(*main, kFirstCommand));
    key(QStringLiteral("space"));
    QTest::qWait(300);
    const QString png = QStringLiteral(KV_SCREENSHOT_DIR "/setup-script-view.png");
    const auto shot = m_desktop->run(
        QStringLiteral("import"), { QStringLiteral("-window"), QString::number(*main), png });
    QVERIFY2(shot.ok(), shot.err.constData());
    QVERIFY(click(*main, kAdd));

    QVERIFY(click(*main, kClose));
    confirmIfShown(QStringLiteral("^Read Carefully Please$"));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), (3105 - 90) / 15, 5000);
    QVERIFY(click(*main, kExit));
    QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(10000));

    // What the next start reads.
    kv::Holders h;
    h.txtPath = folder.filePath(QStringLiteral("Pw.kvn")).toStdString();
    h.txtAdmin = kPassword;
    QVERIFY(QFile::exists(QString::fromStdString(h.txtPath.string())));
    QCOMPARE(int(kv::LoadPassFile(h)), int(kv::LoadResult::GoodPassword));
    const std::vector<std::string> expected = {
        kv::entryline::build({ "Bank", "me", "pw1", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P' }),
        kv::entryline::build(
            { "Mail", "box", "pw2", "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}", {}, 'P' }),
    };
    QCOMPARE(h.lstDesc, expected);

    // Next start, from the target window: unlock, pick "Mail" by its first letter, Enter, and
    // confirm the prompt to send.
    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    kvane = m_desktop->start(program, {});
    QVERIFY(kvane);
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kPassword));
    const auto again = waitAndFocus(kMainTitle);
    QVERIFY(again);
    QVERIFY(click(*again, kFirstRow));
    type(QStringLiteral("m"));
    key(QStringLiteral("Return"));
    answer(QStringLiteral("^Send\\?$"), {});
    QCOMPARE(target.waitForText(QStringLiteral("box\tpw2\n")), QStringLiteral("box\tpw2\n"));
    QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(10000));
}

// Two runs on one folder, each adding an entry: the first to close saves; the second is told the
// file changed and keeps its entry in a copy beside it. No entry is lost.
void TestSetupE2E::twoRunsOnOneFolderLoseNoEntry()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("Kvane"));
    QVERIFY(QFile::copy(QStringLiteral(KV_KVANE_PATH), program));
    QFile(program).setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::filesystem::path passFile = folder.filePath(QStringLiteral("Pw.kvn")).toStdString();
    kv::Holders h;
    h.txtAdmin = kPassword;
    h.lstDesc.push_back(kv::entryline::build({ "One", "u", "p", "{@USER@}", {}, 'P' }));
    SystemRandom random;
    kv::QtFileServices files;
    const kv::SaveResult saved = kv::SavePassFile(passFile, h, random, files);
    QVERIFY2(saved.ok, saved.error.c_str());

    QProcess *first = m_desktop->start(program, {});
    QVERIFY(first);
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kPassword));
    const auto firstMain = windowOf(first, kMainTitle);
    QVERIFY(firstMain);
    QProcess *second = m_desktop->start(program, {});
    QVERIFY(second);
    answer(QStringLiteral("^Keyvane$"), QString::fromLatin1(kPassword));
    const auto secondMain = windowOf(second, kMainTitle);
    QVERIFY(secondMain);

    addEntry(*firstMain, QStringLiteral("Alpha"));
    QVERIFY(click(*firstMain, kClose));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*firstMain)->width(), (3105 - 90) / 15, 5000);

    addEntry(*secondMain, QStringLiteral("Beta"));
    QVERIFY(click(*secondMain, kClose));
    const auto changed = waitAndFocus(QStringLiteral("^Password File Changed$"));
    if (!changed)
        m_desktop->screenshot(QStringLiteral(KV_SCREENSHOT_DIR "/two-runs-failed.png"));
    QVERIFY2(changed, "the second run is told");
    QTest::qWait(300);
    const QString png = QStringLiteral(KV_SCREENSHOT_DIR "/password-file-changed.png");
    QVERIFY(m_desktop->run(QStringLiteral("import"),
        { QStringLiteral("-window"), QString::number(*changed), png }).ok());
    key(QStringLiteral("alt+y")); // a copy beside it
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*secondMain)->width(), (3105 - 90) / 15, 5000);

    const std::pair<QProcess *, WindowId> runs[] = { { first, *firstMain }, { second, *secondMain } };
    for (const auto &[run, main] : runs) {
        QVERIFY(m_desktop->activate(main));
        QVERIFY(click(main, kExit));
        QVERIFY(run->state() == QProcess::NotRunning || run->waitForFinished(10000));
    }

    const auto descriptions = [](const std::filesystem::path &path) {
        kv::Holders read;
        read.txtPath = path;
        read.txtAdmin = kPassword;
        QStringList names;
        if (kv::LoadPassFile(read) == kv::LoadResult::GoodPassword)
            for (const std::string &line : read.lstDesc)
                names << QString::fromStdString(kv::entryline::decode(line).description);
        return names;
    };
    QCOMPARE(descriptions(passFile), QStringList({ "One", "Alpha" }));
    const QStringList copies
        = QDir(folder.path()).entryList({ QStringLiteral("Pw-copy-*.kvn") }, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(descriptions(folder.filePath(copies.first()).toStdString()),
        QStringList({ "One", "Beta" }));
}

QTEST_MAIN(TestSetupE2E)
#include "tst_setup_e2e.moc"
