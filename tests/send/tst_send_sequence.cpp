// The send sequence against the scripted desktop: what it typed, started, opened, asked and
// waited for, in order, on one timeline. Hiding and showing the main window and giving the
// focus back go on the same timeline, so each row reads like the sequence's step list.
#include "core/Password_frm.h"
#include "send/HyperlinkLabel.h"
#include "send/SendSequence.h"
#include "store/EntryLine.h"
#include "store/PassFile.h"
#include "support/ScriptedDesktop.h"
#include "support/TestText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cerrno>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace kv;
using kv::test::cp;
using Kind = test::DesktopEvent::Kind;

namespace
{

// Where the focus was at start, in the focus-checks column beside the count of looks.
constexpr int kNoWindow = -2;
constexpr int kOwnWindow = -3;

class AnsweringLauncher : public Launcher
{
public:
    explicit AnsweringLauncher(test::ScriptedDesktop &d)
        : m_d(d)
    {
    }
    // The attempt is recorded before the result is decided, so a failed start shows on the
    // timeline too. Failure depends on the file name alone, which is why m_broken is called
    // "cannot-start".
    bool startProgram(const std::filesystem::path &program) override
    {
        m_d.record(test::desktopEvent(Kind::StartProgram, QString::fromStdString(program)));
        return program.filename() != "cannot-start";
    }
    OpenResult openAddress(const std::string &address) override
    {
        m_d.record(test::desktopEvent(Kind::OpenAddress, QString::fromStdString(address)));
        return openResult;
    }
    // Public, so that a row can choose the outcome before the send begins.
    OpenResult openResult = OpenResult::Opened;

private:
    test::ScriptedDesktop &m_d;
};

// Puts the main window's hide, show and close on the timeline.
class VisibilityLog : public QObject
{
public:
    explicit VisibilityLog(test::ScriptedDesktop &d)
        : m_d(d)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The first close ends the log. Without this, the hide that comes with closing a window
        // would follow "close" on the timeline.
        if (m_closed)
            return false;
        if (event->type() == QEvent::Hide)
            m_d.record(test::desktopEvent(Kind::Pump, "hide"));
        else if (event->type() == QEvent::Show)
            m_d.record(test::desktopEvent(Kind::Pump, "show"));
        else if (event->type() == QEvent::Close) {
            m_closed = true;
            m_d.record(test::desktopEvent(Kind::Pump, "close"));
        }
        // The event is only observed; returning false passes it on to the window.
        return false;
    }
    bool m_closed = false;

private:
    test::ScriptedDesktop &m_d;
};

// Any name other than "Cancel" means OK.
MsgResult toAnswer(const QString &name)
{
    return name == "Cancel" ? MsgResult::Cancel : MsgResult::OK;
}

} // namespace

class TestSendSequence : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<test::ScriptedDesktop> m_desktop;
    bool m_traceGuard = false; // each text says whether the sender was guarding the focus
    std::unique_ptr<AnsweringLauncher> m_launcher;
    std::unique_ptr<Platform> m_platform;
    Session m_session; // an X11 session unless a row says otherwise
    std::unique_ptr<VisibilityLog> m_visibility;
    // The window can be destroyed through its own close, after which this is null. Tests that look
    // at it after a send have to check for that.
    QPointer<Password_frm> m_form;
    QString m_program; // an existing file that stands for a program
    QString m_broken; // an existing file the launcher fails to start

    // The main window in send mode, holding these entries, the first one selected.
    Password_frm &window(const std::vector<Entry> &entries)
    {
        m_form = new Password_frm;
        // Connects the send sequence to this window. stopsBeforeSending() later fetches it with
        // SendSequence::of().
        SendSequence::attach(*m_form);
        Holders &h = m_form->holders();
        // Where a pending save would be written. init() removes the file, so its presence after a
        // send means that this row saved.
        h.txtPath = m_folder.filePath("Pw.kvn").toStdString();
        for (const Entry &e : entries)
            h.lstDesc.push_back(entryline::build(e));
        // The entries were put straight into the holders, so the visible list has to be rebuilt
        // before an entry can be selected.
        m_form->refreshList();
        m_form->selectEntry(0);
        m_form->show();
        // Installed after show(), so the first appearance of the window isn't logged and the
        // timeline begins with the send.
        m_form->installEventFilter(m_visibility.get());
        return *m_form;
    }

    // The timeline as lines; plain pumps are left out, boxes show title, text and answer.
    QStringList timeline() const
    {
        QStringList lines;
        for (const auto &e : m_desktop->timeline()) {
            switch (e.kind) {
            case Kind::Wait:
                lines << QString("wait %1").arg(e.ms);
                break;
            case Kind::Keys:
                lines << "keys " + e.text
                        + (m_traceGuard ? e.guarded ? " (guarded)" : " (unguarded)" : "")
                        + (e.sent != KeystrokeSender::Sent::All ? " (stopped)" : "");
                break;
            case Kind::StartProgram:
                lines << "start " + e.text;
                break;
            case Kind::OpenAddress:
                lines << "open " + e.text;
                break;
            case Kind::MessageBox:
                lines << "box " + e.title + ": " + e.text + " -> " + e.answer;
                break;
            case Kind::Pump:
                if (!e.text.isEmpty())
                    lines << e.text;
                break;
            default:
                lines << "other " + e.text;
                break;
            }
        }
        return lines;
    }

    static Entry entry(const QString &user, const QString &password, const QString &script)
    {
        // The description is the same for all entries, since no test here depends on it. Target
        // fields keep their defaults unless a test sets them.
        Entry e;
        e.description = "Mail";
        e.userId = cp(user.toUtf8().constData());
        e.password = cp(password.toUtf8().constData());
        e.keystrokes = cp(script.toUtf8().constData());
        return e;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The file is never run, because the launcher is a double. It only has to exist, since a
        // missing program is reported before any start is recorded.
        m_program = m_folder.filePath("login-tool");
        std::ofstream(m_program.toStdString()) << "#!/bin/sh\n";
        m_broken = m_folder.filePath("cannot-start");
        std::ofstream(m_broken.toStdString()) << "not a program\n";
    }

    void init()
    {
        m_platform.reset();
        m_desktop = std::make_unique<test::ScriptedDesktop>(m_folder.path().toStdString());
        m_traceGuard = false;
        m_launcher = std::make_unique<AnsweringLauncher>(*m_desktop);
        m_visibility = std::make_unique<VisibilityLog>(*m_desktop);
        Platform &p = m_desktop->platform();
        Platform::Services services = p.services();
        services.launcher = m_launcher.get();
        m_session = {};
        services.session = &m_session;
        m_platform = std::make_unique<Platform>(services, p.programTitle());
        setPlatform(m_platform.get());
        resetUrlFailed();
        QFile::remove(m_folder.filePath("Pw.kvn"));
    }

    void cleanup()
    {
        // The window is destroyed while the platform is still set, then the global pointer is
        // cleared, and only then are the platform and desktop released. Another order would leave
        // a pointer to a destroyed object.
        delete m_form.data();
        setPlatform(nullptr);
        m_platform.reset();
        m_desktop.reset();
    }

    // One send from the button to the end of the program (the window's close ends every row).
    // "target" is "line K path" for a target stored in the entry line, "held K path" for the
    // holders' contents before the send (a line without a target leaves them alone); $PROG stands
    // for an existing file.
    void sendsInOrder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("urlFound");
        QTest::addColumn<QString>("answer"); // to the "Waiting ..." question
        // Focus checks passed before the focus moves; -1 never; kNoWindow: no window had the
        // focus when Keyvane started; kOwnWindow: a Keyvane window had it.
        QTest::addColumn<int>("focusChecks");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("default script, both fields")
            << "me"
            << "pw"
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << "" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {m}{e}", "wait 350",
                   "wait 350", "keys {TAB}", "wait 350", "wait 350", "keys {p}{w}", "wait 350" };
        QTest::newRow("empty user ID: tab and password only")
            << ""
            << "pw"
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << "" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {TAB}", "wait 350",
                   "wait 350", "keys {p}{w}", "wait 350" };
        QTest::newRow("alt keeps case, key item as written, F5")
            << ""
            << ""
            << "{@alt:f@}  {tab}  {F5}  {@ALT:Xy@}"
            << "" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys %{f}", "wait 350",
                   "wait 350", "keys {tab}", "wait 350", "wait 350", "keys {F5}", "wait 350",
                   "wait 350", "keys %{X}", "wait 350" };
        QTest::newRow("text items: inner braces, spaces, accents")
            << ""
            << ""
            << "{a}b}  {x y}  {é€}"
            << "" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {a}{}}{b}", "wait 350",
                   "wait 350", "keys {x}{ }{y}", "wait 350", "wait 350", "keys {é}{€}",
                   "wait 350" };
        QTest::newRow("pause only: nothing hidden, nothing typed")
            << "u"
            << ""
            << "{PAUSE}"
            << "" << true << "" << -1 << QStringList { "wait 1000", "wait 350" };
        QTest::newRow("pause between items")
            << "u"
            << "p"
            << "{@USER@}  {PAUSE}  {@PASSWORD@}"
            << "" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {u}", "wait 350",
                   "wait 1000", "wait 350", "wait 350", "keys {p}", "wait 350" };
        QTest::newRow("program started while still shown, then its window is the target")
            << "u"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "line P $PROG" << true << "" << -1
            << QStringList { "start $PROG", "wait 1500", "wait 350", "hide", "wait 350", "keys {u}",
                   "wait 350" };
        QTest::newRow("web page") << "u"
                                  << ""
                                  << "{@PROGRAM@}  {@USER@}"
                                  << "line W www.example.com" << true << "" << -1
                                  << QStringList { "open www.example.com", "wait 3000", "wait 350",
                                         "hide", "wait 350", "keys {u}", "wait 350" };
        QTest::newRow("line without target uses the held one")
            << "u"
            << ""
            << "{@PROGRAM@}"
            << "held W https://held.example" << true << "" << -1
            << QStringList { "open https://held.example", "wait 3000", "wait 350" };
        QTest::newRow("held web page with empty path: nothing opened")
            << "u"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "held W " << true << "" << -1
            << QStringList { "wait 350", "hide", "restore focus", "wait 350", "keys {u}",
                   "wait 350" };
        QTest::newRow("wait question answered OK")
            << "u"
            << "p"
            << "{@USER@}  {@PROGRAM@}  {@MSG_BOX@}  {@PASSWORD@}"
            << "line W ftp.x" << true << "OK" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {u}", "wait 350",
                   "open ftp.x", "wait 3000", "wait 350", "show",
                   "box Waiting ...: Waiting for web page to load.\n\nPress OK when you are "
                   "ready to continue\nsending keystrokes from Keyvane.. -> OK",
                   "hide", "wait 350", "wait 350", "keys {p}", "wait 350" };
        QTest::newRow("wait question cancelled: nothing more typed")
            << "u"
            << "p"
            << "{@PROGRAM@}  {@MSG_BOX@}  {@PASSWORD@}"
            << "line P $PROG" << true << "Cancel" << -1
            << QStringList { "start $PROG", "wait 1500", "wait 350",
                   "box Waiting ...: Waiting for program to load.\n\nPress OK when you are "
                   "ready to continue\nsending keystrokes from Keyvane.. -> Cancel" };
        QTest::newRow("program missing: stop after the message")
            << "u"
            << "p"
            << "{@USER@}  {@PROGRAM@}  {@PASSWORD@}"
            << "line P /no/such/prog" << true << "" << -1
            << QStringList { "hide", "restore focus", "wait 350", "keys {u}", "wait 350",
                   "box Program can't be started!: Program doesn't exist at\n/no/such/prog\n\n"
                   "No other keystrokes will be sent. -> OK" };
        QTest::newRow("held program with empty path: empty line in the message")
            << "u"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "held P " << true << "" << -1
            << QStringList { "box Program can't be started!: Program doesn't exist at\n\n\n"
                             "No other keystrokes will be sent. -> OK" };
        QTest::newRow("web address not found: stop after the message")
            << "u"
            << "p"
            << "{@PROGRAM@}  {@PASSWORD@}"
            << "line W www.nowhere.invalid" << false << "" << -1
            << QStringList { "open www.nowhere.invalid",
                   "box URL?: Not a valid web page URL! -> OK" };
        QTest::newRow("focus taken by another window: stop before the password")
            << "me"
            << "pw"
            << "{@USER@}  {PAUSE}  {@PASSWORD@}"
            << "" << true << "" << 1
            << QStringList { "hide", "restore focus", "wait 350", "keys {m}{e}", "wait 350",
                   "wait 1000", "wait 350", "wait 350",
                   "box Keyvane: " + QString::fromLatin1(SendSequence::kFocusLostText) + " -> OK" };
        QTest::newRow("no window had the focus at start: nothing typed")
            << "me"
            << "pw"
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << "" << true << "" << kNoWindow
            << QStringList {"hide", "restore focus", "wait 350",
                            "box Keyvane: " + QString::fromLatin1(SendSequence::kNoFocusText)
                                + " -> OK"};
        QTest::newRow("focus moved while the list was open: nothing typed, and said so")
            << "me"
            << "pw"
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << "" << true << "" << 0
            << QStringList {"hide", "restore focus", "wait 350",
                            "box Keyvane: "
                                + QString::fromLatin1(SendSequence::kFocusLostBeforeTypingText)
                                + " -> OK"};
        QTest::newRow("a Keyvane window had the focus at start: nothing typed")
            << "me"
            << "pw"
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << "" << true << "" << kOwnWindow
            << QStringList {"hide", "restore focus", "wait 350",
                            "box Keyvane: " + QString::fromLatin1(SendSequence::kOwnWindowText)
                                + " -> OK"};
        QTest::newRow("no window had the focus, but the started program has it")
            << "me"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "line P $PROG" << true << "" << kNoWindow
            << QStringList { "start $PROG", "wait 1500", "wait 350", "hide", "wait 350",
                   "keys {m}{e}", "wait 350" };
        QTest::newRow("a program that fails to start leaves the focus checked")
            << "me"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "line P $BROKEN" << true << "" << 0
            << QStringList {"start $BROKEN",
                            "wait 1500",
                            "wait 350",
                            "hide",
                            "restore focus",
                            "wait 350",
                            "box Keyvane: "
                                + QString::fromLatin1(SendSequence::kFocusLostBeforeTypingText)
                                + " -> OK"};
        QTest::newRow("focus not checked once the user's program is the target")
            << "me"
            << ""
            << "{@PROGRAM@}  {@USER@}"
            << "line P $PROG" << true << "" << 0
            << QStringList { "start $PROG", "wait 1500", "wait 350", "hide", "wait 350",
                   "keys {m}{e}", "wait 350" };
    }
    void sendsInOrder()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, script);
        QFETCH(QString, target);
        QFETCH(bool, urlFound);
        QFETCH(QString, answer);
        QFETCH(int, focusChecks);
        QFETCH(QStringList, expected);

        Entry e = entry(user, password, script);
        const QStringList t
            = target.replace("$PROG", m_program).replace("$BROKEN", m_broken).split(' ');
        if (t[0] == "line") {
            e.targetKind = t[1].at(0).toLatin1();
            e.targetPath = t[2].toStdString();
        }
        Password_frm &form = window({ e });
        if (t[0] == "held") {
            form.holders().txtProgOrWeb = t[1].toStdString();
            form.holders().txtProgPath = t[2].toStdString();
        }
        m_launcher->openResult = urlFound ? OpenResult::Opened : OpenResult::NotFound;
        if (!answer.isEmpty())
            m_desktop->answer(toAnswer(answer));
        if (focusChecks == kNoWindow)
            m_desktop->setRememberedFocus(test::RememberedFocus::NoWindow);
        else if (focusChecks == kOwnWindow)
            m_desktop->setRememberedFocus(test::RememberedFocus::OwnWindow);
        else
            m_desktop->setFocusChecksBeforeLoss(focusChecks);

        form.cmdOK->click();

        expected.replaceInStrings("$PROG", m_program);
        expected.replaceInStrings("$BROKEN", m_broken);
        expected << "close";
        QCOMPARE(timeline(), expected);
        QVERIFY(!QFile::exists(m_folder.filePath("Pw.kvn"))); // nothing pending, nothing saved
    }

    // The sender is handed every text of the send once, before the first key, and is told
    // when the send ends; its refusal types nothing and is shown to the user.
    void asksTheSenderBeforeTheFirstKey_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("expected");

        const QString refusal
            = "Keyvane cannot type the character \"é\".\nNothing was typed.";
        QTest::newRow("all texts once, then each item")
            << "{@USER@}  {TAB}  {@PASSWORD@}" << "" << ""
            << QStringList { "hide", "restore focus", "wait 350", "begin {m}{e}|{TAB}|{p}{w}",
                   "keys {m}{e}", "wait 350", "wait 350", "keys {TAB}", "wait 350", "wait 350",
                   "keys {p}{w}", "wait 350", "close", "end" };
        QTest::newRow("refused: nothing typed, the user told")
            << "{@USER@}  {TAB}  {@PASSWORD@}" << "" << refusal
            << QStringList { "hide", "restore focus", "wait 350", "begin {m}{e}|{TAB}|{p}{w}",
                   "box Keyvane: " + refusal + " -> OK", "close", "end" };
        QTest::newRow("a program started first: asked at the first key")
            << "{@PROGRAM@}  {@USER@}" << "line P $PROG" << ""
            << QStringList { "start $PROG", "wait 1500", "wait 350", "hide", "wait 350",
                   "begin {m}{e}", "keys {m}{e}", "wait 350", "close", "end" };
        QTest::newRow("nothing to type: never asked")
            << "{@PROGRAM@}" << "line P $PROG" << ""
            << QStringList { "start $PROG", "wait 1500", "wait 350", "close" };
    }
    void asksTheSenderBeforeTheFirstKey()
    {
        QFETCH(QString, script);
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QFETCH(QStringList, expected);

        Entry e = entry("me", "pw", script);
        if (!target.isEmpty()) {
            const QStringList t = target.replace("$PROG", m_program).split(' ');
            e.targetKind = t[1].at(0).toLatin1();
            e.targetPath = t[2].toStdString();
        }
        Password_frm &form = window({ e });
        m_desktop->traceSends(true);
        m_desktop->setSendRefusal(refusal.toStdString());

        form.cmdOK->click();

        expected.replaceInStrings("$PROG", m_program);
        QCOMPARE(timeline(), expected);
    }

    // The sender guards the focus stroke by stroke for keys meant for the remembered window,
    // and no longer once the user's program is the target or the send is over.
    void guardsTheSenderWhileTheFocusIsChecked_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("every item for the remembered window")
            << "{@USER@}  {TAB}  {@PASSWORD@}"
            << QStringList {"keys {m}{e} (guarded)", "keys {TAB} (guarded)",
                   "keys {p}{w} (guarded)"};
        QTest::newRow("not after the program started")
            << "{@USER@}  {@PROGRAM@}  {@PASSWORD@}"
            << QStringList {"keys {m}{e} (guarded)", "keys {p}{w} (unguarded)"};
    }
    void guardsTheSenderWhileTheFocusIsChecked()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, keys);
        Entry e = entry("me", "pw", script);
        e.targetKind = 'P';
        e.targetPath = m_program.toStdString();
        Password_frm &form = window({e});
        m_traceGuard = true;

        form.cmdOK->click();

        QCOMPARE(timeline().filter(QRegularExpression("^keys ")), keys);
        QVERIFY(m_form->programEnded());
    }

    // The sender stops inside an item: because the keys could not be typed (the desktop's
    // keyboard service went away) or because the remembered window lost the focus between two
    // strokes. Nothing after it is typed, the box says which, and a pending save is still
    // written on the way out.
    void stopsWhenTheSenderStops_data()
    {
        QTest::addColumn<int>("sendsBefore");
        QTest::addColumn<bool>("forFocus");
        QTest::addColumn<bool>("wayland"); // the focus is guarded through the compositor
        QTest::addColumn<QStringList>("expected");

        const QString notTyped
            = "box Keyvane: " + QString::fromLatin1(SendSequence::kNotTypedText) + " -> OK";
        const QString focusLost
            = "box Keyvane: " + QString::fromLatin1(SendSequence::kFocusLostText) + " -> OK";
        const QString focusLostInFlight = "box Keyvane: "
            + QString::fromLatin1(SendSequence::kFocusLostInFlightText) + " -> OK";
        QTest::newRow("keys not taken in the password: no Enter, no user ID after it")
            << 2 << false << false
            << QStringList {"hide", "restore focus", "wait 350", "keys {m}{e}", "wait 350",
                   "wait 350", "keys {TAB}", "wait 350", "wait 350", "keys {p}{w} (stopped)",
                   notTyped};
        QTest::newRow("keys not taken in the first item")
            << 0 << false << false
            << QStringList {"hide", "restore focus", "wait 350", "keys {m}{e} (stopped)",
                   notTyped};
        QTest::newRow("focus lost between strokes of the password")
            << 2 << true << false
            << QStringList {"hide", "restore focus", "wait 350", "keys {m}{e}", "wait 350",
                   "wait 350", "keys {TAB}", "wait 350", "wait 350", "keys {p}{w} (stopped)",
                   focusLost};
        QTest::newRow("focus lost between strokes on Wayland: the key in flight may have reached it")
            << 2 << true << true
            << QStringList {"hide", "restore focus", "wait 350", "keys {m}{e}", "wait 350",
                   "wait 350", "keys {TAB}", "wait 350", "wait 350", "keys {p}{w} (stopped)",
                   focusLostInFlight};
    }
    void stopsWhenTheSenderStops()
    {
        QFETCH(int, sendsBefore);
        QFETCH(bool, forFocus);
        QFETCH(bool, wayland);
        QFETCH(QStringList, expected);
        if (wayland)
            m_session.focusGuard = FocusGuardKind::ForeignToplevel;
        Password_frm &form
            = window({entry("me", "pw", "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}  {@USER@}")});
        form.holders().chkSaveChanges = true;
        form.holders().txtAdmin = "admin";
        m_desktop->stopSendAfter(sendsBefore,
                                 forFocus ? KeystrokeSender::Sent::FocusLost
                                          : KeystrokeSender::Sent::NotTaken);

        form.cmdOK->click();

        expected << "close";
        QCOMPARE(timeline(), expected);
        QCOMPARE(m_desktop->messageBoxes().at(0).icon, MsgIcon::Exclamation);
        QVERIFY(QFile::exists(m_folder.filePath("Pw.kvn")));
    }

    // Steps that stop before anything is loaded leave the program running as it was.
    void stopsBeforeSending_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("box"); // title of the one message, empty for none
        QTest::newRow("no selection") << "none selected"
                                      << "Nothing Selected";
        QTest::newRow("help mode, even without a selection") << "help"
                                                             << "Help for Send Button";
        QTest::newRow("setup mode edits the entry") << "setup"
                                                    << "";
    }
    void stopsBeforeSending()
    {
        QFETCH(QString, situation);
        QFETCH(QString, box);
        Password_frm &form = window({ entry("me", "pw", "{@USER@}") });
        // Setup mode keeps the selection, because it passes the entry on to Edit. The other two
        // situations start without one; in help mode the help text must win over the complaint
        // about a missing selection.
        if (situation != "setup")
            form.selectEntry(-1);
        if (situation == "help")
            form.setHelpMode(true);
        if (situation == "setup")
            form.holders().chkSend = false;
        // Setup mode acts through the Edit button, so counting its clicks shows whether Send
        // passed the entry on.
        QSignalSpy edit(form.cmdEdit, &QPushButton::clicked);

        SendSequence::of(form)->Send();

        const auto boxes = m_desktop->messageBoxes();
        QCOMPARE(boxes.size(), std::size_t(box.isEmpty() ? 0 : 1));
        // Without a box the list is empty and must not be indexed.
        if (!box.isEmpty())
            QCOMPARE(boxes[0].title, box);
        if (situation == "none selected") {
            QCOMPARE(boxes[0].text, QString("No entry was selected"));
            QCOMPARE(boxes[0].icon, MsgIcon::Exclamation);
        }
        QCOMPARE(edit.count(), situation == "setup" ? 1 : 0);
        // Help covers one click: showing the message has to switch the mode off again.
        QVERIFY(!form.helpMode());
        QVERIFY(form.holders().lstCommands.empty());
        // Only the Edit command fills the entry form, and nothing was queued to send.
        QCOMPARE(form.txtPass->text(), QString(situation == "setup" ? "pw" : ""));
        // A stop leaves the window as it was, neither hidden nor closed, so the user can choose an
        // entry and try again.
        QVERIFY(form.isVisible());
        QVERIFY(!form.programEnded());
        for (const auto &e : m_desktop->timeline())
            QVERIFY(e.kind != Kind::Keys && e.kind != Kind::Wait);
    }

    // A pending save is written on the way out, also when the user stopped the send.
    void savesPendingChanges_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answer");
        QTest::newRow("after sending") << "{@USER@}"
                                       << "";
        QTest::newRow("after Cancel in the wait question") << "{@MSG_BOX@}  {@USER@}"
                                                           << "Cancel";
    }
    void savesPendingChanges()
    {
        QFETCH(QString, script);
        QFETCH(QString, answer);
        // The second entry isn't sent. It is there to show that the whole list is written, not
        // only the selected line.
        Password_frm &form = window({ entry("me", "pw", script), entry("you", "x", "{@USER@}") });
        form.holders().chkSaveChanges = true;
        form.holders().txtAdmin = "admin";
        // Copied before the click, because the window and its holders may be destroyed by the end
        // of the send.
        const std::vector<std::string> lines = form.holders().lstDesc;
        if (!answer.isEmpty())
            m_desktop->answer(toAnswer(answer));

        form.cmdOK->click();

        // If the window is already destroyed, the pointer is null and there is nothing more to ask
        // it.
        QVERIFY(!m_form || m_form->programEnded());
        // The file is read back into fresh holders with the same master password, so the
        // comparison shows what was really written.
        Holders back;
        back.txtPath = m_folder.filePath("Pw.kvn").toStdString();
        back.txtAdmin = "admin";
        QCOMPARE(LoadPassFile(back), LoadResult::GoodPassword);
        QCOMPARE(back.lstDesc, lines);
    }

    // The user ends the program while the sequence waits: nothing more is typed, and the
    // window goes away only once the sequence has returned.
    void userEndsProgramWhileWaiting()
    {
        Password_frm &form = window({ entry("me", "pw", "{@USER@}  {@PASSWORD@}") });
        // The first wait comes after the window is hidden and before the first keys. Exit is
        // clicked inside it, while Send() is still running.
        m_desktop->atNextWait([&form] { form.cmdExit->click(); });

        form.cmdOK->click();

        // The window must still exist here, since the sequence was using it when Exit was clicked.
        // Destroying it at once would leave the rest of Send() working on a deleted object.
        QVERIFY(m_form);
        QVERIFY(form.programEnded());
        QCOMPARE(timeline(), QStringList({ "hide", "restore focus", "wait 350", "close" }));
        // The macro keeps processing events until the condition holds, which lets the postponed
        // deletion take place.
        QTRY_VERIFY(!m_form);
    }

    // A save that fails at the end keeps the program and the changes, with the sent entry's
    // fields and target cleared, so the user can put things right and exit again.
    void failedSaveKeepsProgram()
    {
        // The entry has both a password and a target of its own, so the checks below can show that
        // each is cleared.
        Entry sent = entry("me", "secret", "{@PROGRAM@}  {@PASSWORD@}");
        sent.targetKind = 'W';
        sent.targetPath = "www.example.org";
        Password_frm &form = window({ sent });
        form.holders().chkSaveChanges = true;
        // Makes the save on the way out fail as if the disk were full.
        m_desktop->failNextSave(ENOSPC);

        form.cmdOK->click();

        // The null check stands first, so a window that was wrongly destroyed gives a failed test
        // and not a crash.
        QVERIFY(m_form && !form.programEnded());
        QVERIFY(form.isVisible());
        // The flag has to stay set, otherwise the next exit would drop the changes without trying
        // to save them.
        QVERIFY(form.holders().chkSaveChanges);
        QVERIFY(form.txtPass->text().isEmpty());
        QVERIFY(form.holders().lstCommands.empty());
        // A later entry without a target of its own must not inherit this one's.
        QCOMPARE(form.holders().txtProgPath, std::string());
        // The kind goes back to "P" as well, although the entry just sent had a web page.
        QCOMPARE(form.holders().txtProgOrWeb, std::string("P"));
        const auto boxes = m_desktop->messageBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].icon, MsgIcon::Critical);
        // The send itself was complete. Only the save after it failed, so the keys are on the
        // timeline as usual.
        QVERIFY(timeline().contains("keys {s}{e}{c}{r}{e}{t}"));
    }
};

// The main window is a widget and its deletion waits for the event loop, so the tests run with a
// full application object.
QTEST_MAIN(TestSendSequence)
#include "tst_send_sequence.moc"
