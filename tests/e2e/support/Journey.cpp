/*
 * Drives Keyvane's windows from outside and makes the files that journeys need. Small steps find a
 * window by title, focus it and send clicks or keys through XDesktop; the longer ones, from first
 * run to sending an entry, are built from these. type() and key() name no window, so the right one
 * must have the focus before they are called. Short pauses after input give the program time to
 * react.
 */
#include "Journey.h"

#include "core/platform/RandomSource.h"
#include "core/platform/qt/PrintModule.h"
#include "core/platform/qt/QtFileServices.h"
#include "core/platform/wayland/WaylandModule.h"
#include "store/Cp1252.h"
#include "store/LegacyPassFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace kv::e2e {

using namespace screen;

std::optional<WindowId> Journey::waitAndFocus(const QString &title, int ms) const
{
    const auto window = m_desktop.waitForWindow(title, XDesktop::Match::Name, ms);
    // A window that came but could not take the focus counts as not found, so a caller that gets
    // an id may type at once.
    if (window && !m_desktop.activate(*window))
        return std::nullopt;
    return window;
}

std::optional<WindowId> Journey::waitForOther(const QString &title, WindowId other) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        // The search may keep finding the excluded window, so each round asks anew. The ten
        // seconds are checked between rounds only, and the last round can run past them.
        const auto window = m_desktop.waitForWindow(title, XDesktop::Match::Name, 1000);
        if (window && *window != other && m_desktop.activate(*window))
            return window;
        QTest::qWait(100);
    }
    return std::nullopt;
}

std::optional<WindowId> Journey::windowOf(QProcess *program, const QString &title) const
{
    QDeadlineTimer deadline(10000);
    do {
        // Without --all, xdotool accepts a window that meets either condition, and another
        // program's window with the same title would match.
        const auto found = m_desktop.run(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--all"),
                                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(program->processId()),
                                          QStringLiteral("--name"), title});
        bool ok = false;
        // Empty output is no number: ok becomes false and the search is tried again.
        const WindowId id = found.out.split('\n').first().trimmed().toULong(&ok);
        if (found.ok() && ok)
            return id;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool Journey::click(WindowId window, QPoint position) const
{
    m_desktop.run(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    const bool clicked = m_desktop.click(window, position);
    QTest::qWait(200);
    return clicked;
}

void Journey::type(const QString &text) const
{
    QVERIFY(m_desktop.typeText(text));
    QTest::qWait(150);
}

void Journey::key(const QString &key) const
{
    QVERIFY(m_desktop.pressKeys({key}));
    QTest::qWait(150);
}

void Journey::answer(const QString &title, const QString &text) const
{
    const auto box = waitAndFocus(title);
    QVERIFY2(box, qPrintable(title));
    // With an empty text Return alone is pressed, which accepts the box as it stands.
    if (!text.isEmpty())
        QVERIFY(m_desktop.typeText(text));
    QVERIFY(m_desktop.pressKeys({QStringLiteral("Return")}));
    QTest::qWait(300);
}

void Journey::confirmIfShown(const QString &title) const
{
    // When no box comes this costs the full 1.5 seconds and is no failure.
    if (waitAndFocus(title, 1500)) {
        QVERIFY(m_desktop.pressKeys({QStringLiteral("Return")}));
        QTest::qWait(200);
    }
}

void Journey::shoot(WindowId window, const QString &name) const
{
    QTest::qWait(300); // let the window finish painting
    // The first journey to take a picture in a fresh build makes the folder.
    QVERIFY(QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR)));
    const QString png = QStringLiteral(KV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    const auto shot = m_desktop.run(QStringLiteral("import"),
                                    {QStringLiteral("-window"), QString::number(window), png});
    QVERIFY2(shot.ok(), shot.err.constData());
}

bool Journey::finished(QProcess *program)
{
    // waitForFinished() returns false for a process that has already ended, so that state is
    // tested first.
    return program->state() == QProcess::NotRunning || program->waitForFinished(10000);
}

void Journey::firstRun(const QString &password) const
{
    const auto agreement = waitAndFocus(kAgreementTitle, 15000);
    QVERIFY2(agreement, "the agreement window did not come");
    QVERIFY(click(*agreement, kAgree));
    answer(QStringLiteral("^First Time Setup - Enter Password$"), password);
    answer(kKeyvaneTitle, {});
    answer(QStringLiteral("^Password Recovery$"), QStringLiteral("Question?"));
    answer(QStringLiteral("^Answer to Question$"), QStringLiteral("Answer"));
}

std::optional<WindowId> Journey::firstRunIntoSetupMode(const QString &password) const
{
    firstRun(password);
    const auto main = m_desktop.waitForWindow(kMainTitle);
    if (!main)
        return std::nullopt;
    // The empty list gives its hint once it has the focus.
    confirmIfShown(kKeyvaneTitle);
    enterSetupMode(*main);
    return main;
}

void Journey::enterSetupMode(WindowId main) const
{
    QVERIFY(m_desktop.activate(main));
    QVERIFY(click(main, kSetup));
    confirmIfShown(QStringLiteral("^Tip$"));
    // The width tells the layouts apart: setup mode is (7170 - 90) / 15 = 472 pixels wide, the
    // list 201. Waiting for it keeps later clicks from coming before the form is there.
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.geometry(main)->width(), kSetupWidth, 5000);
    // The tip box may have taken the focus, and addEntry() types the description without clicking
    // its field first.
    QVERIFY(m_desktop.activate(main));
}

void Journey::addEntry(WindowId main, const QString &description, const QString &user,
                       const QString &password) const
{
    type(description);
    QVERIFY(click(main, kUserId));
    type(user);
    QVERIFY(click(main, kPass));
    type(password);
    key(QStringLiteral("Return"));
}

void Journey::leaveSetupMode(WindowId main) const
{
    QVERIFY(m_desktop.activate(main));
    QVERIFY(click(main, kClose));
    confirmIfShown(QStringLiteral("^Read Carefully Please$"));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.geometry(main)->width(), kListWidth, 5000);
}

void Journey::unlockAndSend(const QString &password, const QString &letter) const
{
    answer(kKeyvaneTitle, password);
    const auto main = waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY(click(*main, kFirstRow));
    type(letter);
    key(QStringLiteral("Return"));
    answer(QStringLiteral("^Send\\?$"), {});
}

QString copyProgram(const QTemporaryDir &folder, const QString &program)
{
    const QString copy = folder.filePath(QStringLiteral("Kvane"));
    if (!QFile::copy(program, copy))
        return {};
    // Both modules are looked for beside the source program. If one is missing the copy counts as
    // failed, though files copied before it stay in the folder.
    for (const char *module : {print_module::kFileName, wayland_module::kFileName}) {
        if (!QFile::copy(QFileInfo(program).dir().filePath(QLatin1String(module)),
                         folder.filePath(QLatin1String(module))))
            return {};
    }
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner);
    return copy;
}

namespace {

class SystemRandom : public RandomSource {
public:
    double uniform() override { return QRandomGenerator::system()->generateDouble(); }
};

} // namespace

SaveResult writeOldPassFile(const QString &path, const Holders &holders)
{
    SystemRandom random;
    return QtFileServices().writeFile(QFile::encodeName(path).toStdString(),
                                      LegacyPassFileBytes(holders, random));
}

SaveResult writePassFile(const QString &path, const Holders &holders)
{
    QtFileServices files;
    return SavePassFile(QFile::encodeName(path).toStdString(), holders, files);
}

QString passwordCharacters()
{
    std::string bytes;
    // The counter is an int because a one-byte type could not pass 255 to end the loop. Seven of
    // the 224 codes are skipped, which leaves 217 characters.
    for (int code = 32; code <= 255; ++code) {
        if (code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90
            || code == 0x9D || code == 0xA5)
            continue;
        bytes += char(code);
    }
    return QString::fromStdString(cp1252::toUtf8(bytes));
}

std::string codePageBytes(const QString &text)
{
    // value() throws when the conversion gave no result, so a text outside the code page cannot
    // pass unnoticed.
    return cp1252::fromUtf8(text.toStdString()).value();
}

int processOf(const QString &program)
{
    const QDir proc(QStringLiteral("/proc"));
    // Folders that are no process, and links that cannot be read, give a target that does not
    // match. Among several matches the first by name wins, so 1000 comes before 999.
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(proc.filePath(pid) + QStringLiteral("/exe")) == program)
            return pid.toInt();
    return 0;
}

} // namespace kv::e2e
