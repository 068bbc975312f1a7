/*
 * Checks how HyperlinkLabel reacts to the result of opening an address, and how QtLauncher
 * resolves addresses and judges the outcome of opening them. For the label tests initTestCase()
 * installs a platform that shares the scripted desktop's services except for the launcher, which
 * gives queued answers; message boxes therefore still land in the desktop's timeline. init()
 * clears the URL-failed flag, the recorded addresses and the unread boxes before each run. The
 * later tests use the real launcher, either through a temporary platform or directly, with a shell
 * script standing in for xdg-open where the exit status matters.
 */
#include "core/platform/qt/QtLauncher.h"
#include "send/HyperlinkLabel.h"
#include "support/ScriptedDesktop.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>

#include <signal.h>
#include <sys/wait.h>

using namespace kv;
using Kind = test::DesktopEvent::Kind;

// Needed for OpenResult as a column type in the data-driven tests.
Q_DECLARE_METATYPE(kv::OpenResult)

namespace
{

// Answers each open with the next queued result and keeps the addresses it was given.
class AnsweringLauncher : public Launcher
{
public:
    bool startProgram(const std::filesystem::path &) override { return true; }
    OpenResult openAddress(const std::string &address) override
    {
        opened.push_back(address);
        // With nothing queued the open succeeds. The front is copied before it is removed, and the
        // second check is needed because pop_front() on an empty deque is undefined.
        const OpenResult r = results.empty() ? OpenResult::Opened : results.front();
        if (!results.empty())
            results.pop_front();
        return r;
    }
    std::deque<OpenResult> results;
    // In order of the calls and exactly as received, so tests can see both how often an open was
    // tried and what was passed.
    std::vector<std::string> opened;
};

} // namespace

class TestHyperlink : public QObject
{
    Q_OBJECT
public:
    TestHyperlink()
        : m_desktop(std::filesystem::path(QDir::tempPath().toStdString()))
    {
    }

private:
    test::ScriptedDesktop m_desktop;
    AnsweringLauncher m_launcher;
    // Built from pointers to the desktop's services and to m_launcher. Declared after both, it is
    // destroyed before them.
    std::unique_ptr<Platform> m_platform;
    std::size_t m_seen = 0; // timeline events of earlier tests

    // Returns the message boxes shown since the last call and moves m_seen past the events read,
    // other kinds included. A second call in a row gives an empty list, so a test has to keep the
    // result.
    std::vector<test::DesktopEvent> newBoxes()
    {
        std::vector<test::DesktopEvent> boxes;
        const auto &t = m_desktop.timeline();
        for (; m_seen < t.size(); ++m_seen)
            if (t[m_seen].kind == Kind::MessageBox)
                boxes.push_back(t[m_seen]);
        return boxes;
    }

private slots:
    void initTestCase()
    {
        // The scripted desktop with the launcher swapped for one that can fail.
        Platform &p = m_desktop.platform();
        Platform::Services services = p.services();
        // Only the local copy of the services is changed; the desktop's own platform keeps its
        // launcher, and noHandlerIsReported() starts from that one again.
        services.launcher = &m_launcher;
        m_platform = std::make_unique<Platform>(services, p.programTitle());
        setPlatform(m_platform.get());
    }
    // QtTest calls this before each test function and each data row. The flag is not cleared by a
    // later successful open, so without the reset one failing row would spoil the next.
    void init()
    {
        resetUrlFailed();
        m_launcher.opened.clear();
        // The result is dropped on purpose: the call only skips boxes left over from earlier
        // tests.
        newBoxes();
    }

    void openReportsOnlyNotFound_data()
    {
        QTest::addColumn<OpenResult>("result");
        QTest::addColumn<bool>("reported");
        QTest::newRow("opened") << OpenResult::Opened << false;
        QTest::newRow("not found") << OpenResult::NotFound << true;
        // What a launcher answers for an address nothing handles is "not found" (see
        // noHandlerIsReported); any other failure is not reported.
        QTest::newRow("a failure other than not found") << OpenResult::Failed << false;
    }
    void openReportsOnlyNotFound()
    {
        QFETCH(OpenResult, result);
        QFETCH(bool, reported);
        // The é checks that the address reaches the launcher as UTF-8 and not yet percent-encoded;
        // the encoding is done by QtLauncher, as openerStatusDecides() shows.
        QLabel label(QStringLiteral("https://example.org/login?user=é"));
        QWidget owner;
        m_launcher.results = { result };
        HyperlinkLabel(&label, HyperlinkOpen, &owner);

        QCOMPARE(
            m_launcher.opened, std::vector<std::string> { "https://example.org/login?user=é" });
        const auto boxes = newBoxes();
        QCOMPARE(boxes.size(), std::size_t(reported ? 1 : 0));
        if (reported) {
            QCOMPARE(boxes[0].text, QString("Not a valid web page URL!"));
            QCOMPARE(boxes[0].title, QString("URL?"));
            QCOMPARE(boxes[0].icon, MsgIcon::Exclamation);
            QCOMPARE(boxes[0].buttons, MsgButtons::OK);
        }
        QCOMPARE(UrlFailed(), reported);
        // Shown as visited, whatever the outcome.
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x80));
    }

    // The first open fails and the second succeeds, yet the flag must still be set, so a good link
    // opened afterwards cannot hide the earlier failure.
    void failedFlagStaysSet()
    {
        QLabel label(QStringLiteral("nowhere"));
        m_launcher.results = { OpenResult::NotFound, OpenResult::Opened };
        HyperlinkLabel(&label, HyperlinkOpen, nullptr);
        HyperlinkLabel(&label, HyperlinkOpen, nullptr);
        QCOMPARE(m_launcher.opened.size(), std::size_t(2));
        QVERIFY(UrlFailed());
    }

    void otherStatesDoNothing()
    {
        QLabel label(QStringLiteral("www.example.org"));
        const QColor before = label.palette().color(QPalette::WindowText);
        for (int state : { 0, 1, 3 })
            HyperlinkLabel(&label, state, nullptr);
        QVERIFY(m_launcher.opened.empty());
        QCOMPARE(label.palette().color(QPalette::WindowText), before);
    }

    // What the real launcher opens for an address, or "not found".
    void resolveAddress_data()
    {
        QTest::addColumn<QString>("address"); // %D stands for the working folder
        QTest::addColumn<QString>("expected"); // URL, with %D likewise
        QTest::newRow("full web address") << "https://example.com/a?b=1"
                                          << "https://example.com/a?b=1";
        QTest::newRow("bare www host") << "www.example.com/x"
                                       << "http://www.example.com/x";
        // The prefix is recognised in any letter case, and the host comes out in lower case, as is
        // normal for URLs.
        QTest::newRow("bare ftp host, any case") << "FTP.Example.com"
                                                 << "ftp://ftp.example.com";
        QTest::newRow("www host with a port") << "www.example.com:8080/login"
                                              << "http://www.example.com:8080/login";
        QTest::newRow("ftp host with a port") << "ftp.example.com:2121"
                                              << "ftp://ftp.example.com:2121";
        QTest::newRow("any scheme resolves; its handler is looked for on opening") << "htt://x"
                                                                     << "htt://x";
        QTest::newRow("mail address") << "mailto:a@example.com"
                                      << "mailto:a@example.com";
        QTest::newRow("existing file") << "%D/doc.txt"
                                       << "file://%D/doc.txt";
        QTest::newRow("relative name in the working folder") << "doc.txt"
                                                             << "file://%D/doc.txt";
        QTest::newRow("file URL of an existing file") << "file://%D/doc.txt"
                                                      << "file://%D/doc.txt";
        // Having a scheme is not enough for a file URL: the file must exist as well.
        QTest::newRow("file URL of a missing file") << "file://%D/gone.txt"
                                                    << "not found";
        QTest::newRow("missing file") << "%D/gone.txt"
                                      << "not found";
        QTest::newRow("plain words") << "not a web address"
                                     << "not found";
        QTest::newRow("scheme without its colon") << "http//example.com"
                                                  << "not found";
        // The drive letter with its colon looks like a one-letter scheme, but must not be resolved
        // as one.
        QTest::newRow("windows path") << "C:\\Program Files\\app.exe"
                                      << "not found";
        QTest::newRow("empty") << ""
                               << "not found";
        QTest::newRow("spaces") << "   "
                                << "not found";
    }
    void resolveAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile doc(dir.filePath("doc.txt"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        // The folder's name is known only while the row runs, so the data uses %D and both strings
        // are filled in here.
        address.replace("%D", dir.path());
        expected.replace("%D", dir.path());
        // The folder is passed in as the working folder, so the relative "doc.txt" is found
        // without changing the process's own directory. An empty result is turned into the words
        // used in the table.
        const auto url = QtLauncher::resolve(address, dir.path());
        QCOMPARE(url ? url->toString() : QString("not found"), expected);
    }

    // An address no program on this desktop handles, through the real launcher: reported, and
    // the URL-failed flag that stops a send is set.
    void noHandlerIsReported()
    {
        QtLauncher real;
        Platform::Services services = m_desktop.platform().services();
        services.launcher = &real;
        Platform withRealLauncher(services, m_desktop.platform().programTitle());
        setPlatform(&withRealLauncher);
        QLabel label(QStringLiteral("kvnohandler:nothing"));
        QWidget owner;
        const OpenResult result = HyperlinkLabel(&label, HyperlinkOpen, &owner);
        // The platform in use must be set back before the first check. A failing QCOMPARE returns
        // at once, and the global pointer would then refer to a local object that no longer
        // exists.
        setPlatform(m_platform.get());
        QCOMPARE(result, OpenResult::NotFound);
        const auto boxes = newBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QString("Not a valid web page URL!"));
        QVERIFY(UrlFailed());
    }

    // The opener's exit status decides: one that fails (xdg-open exits 4 when its handler is
    // missing) is "not found", so the send stops before a key; one still running at the time
    // limit runs the handler it chose and has opened the address, and is left running. The
    // address is its one argument, and window events go on while it is waited for.
    void openerStatusDecides_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<OpenResult>("result");
        QTest::newRow("exits 0") << "exit 0" << OpenResult::Opened;
        QTest::newRow("exits 4, a moment later") << "/bin/sleep 0.3; exit 4"
                                                 << OpenResult::NotFound;
        QTest::newRow("killed by a signal") << "kill -9 $$" << OpenResult::NotFound;
        QTest::newRow("still running") << "exec /bin/sleep 30" << OpenResult::Opened;
    }
    void openerStatusDecides()
    {
        QFETCH(QString, ending);
        QFETCH(OpenResult, result);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script notes the number of its arguments, the first argument and its process id,
        // then ends as the row says. With exec the sleep takes over the shell's process, so the
        // noted id is that of the program still running.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$#:$1\" > \"%1\"; echo $$ > \"%2\"\n%3\n")
                         .arg(bin.filePath("args"), bin.filePath("pid"), ending)
                         .toUtf8());
        // Closing writes out the buffer, and Linux refuses to execute a file that is still open
        // for writing.
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // PATH holds nothing but this folder, so no installed xdg-open can be found. That is why
        // the rows call /bin/sleep by its full path.
        qputenv("PATH", QFile::encodeName(bin.path()));

        bool pumped = false;
        QTimer pump; // gone with this row, so it never fires into a later one
        pump.setSingleShot(true);
        connect(&pump, &QTimer::timeout, [&] { pumped = true; });
        pump.start(100);
        // The limit of one second lies between the two sleeping rows: 0.3 s ends in time and its
        // exit status counts, while 30 s runs past the limit.
        QtLauncher launcher(std::chrono::milliseconds(1000));
        const OpenResult opened = launcher.openAddress("https://example.org/log in?a=1&b=é");
        // Restored before the checks, since a failing one would leave the function with the
        // changed PATH in force.
        qputenv("PATH", path);

        QCOMPARE(opened, result);
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The leading 1 proves that the address arrived as a single argument despite its space,
        // which became %20; é became the two UTF-8 bytes %C3%A9.
        QCOMPARE(args.readAll().trimmed(), QByteArray("1:https://example.org/log%20in?a=1&b=%C3%A9"));
        // The timer is due after 100 ms and the opener takes 300 ms, so it can have fired only if
        // events were handled during the wait. The rows that exit at once may be over before that.
        if (ending.startsWith("/bin/sleep"))
            QVERIFY(pumped);
        if (ending.startsWith("exec")) {
            QFile pidFile(bin.filePath("pid"));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const pid_t pid = pidFile.readAll().trimmed().toInt();
            QVERIFY(pid > 0);
            // Signal 0 delivers nothing and only tests that the process exists. The sleeper is
            // then killed, so it does not run on for its 30 seconds after the test.
            QCOMPARE(::kill(pid, 0), 0); // left running
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void realLauncher()
    {
        QtLauncher launcher;
        QCOMPARE(launcher.openAddress("no such page"), OpenResult::NotFound);
        // A scheme no program on this desktop handles opens nothing.
        QCOMPARE(launcher.openAddress("kvnohandler:nothing"), OpenResult::NotFound);
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(launcher.startProgram("/bin/true"));
        // The file exists but was created without permission to execute, so starting it must fail
        // just as for the missing one below.
        QVERIFY(!launcher.startProgram(dir.filePath("plain").toStdString()));
        QVERIFY(!launcher.startProgram(dir.filePath("missing").toStdString()));
    }
};

QTEST_MAIN(TestHyperlink)
#include "tst_hyperlink.moc"
