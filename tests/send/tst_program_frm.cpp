// The program or web page window on the scripted desktop: its load, the two layouts, Browse,
// Clear, and what Close lets through into the main window's target holders.
#include "send/Program_frm.h"
#include "store/Holders.h"
#include "support/ScriptedDesktop.h"
#include "support/TestText.h"
#include "support/WindowManager.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

using namespace kv;
using kv::test::cp;
using Kind = test::DesktopEvent::Kind;

namespace
{

// These repeat the label's wording in the two layouts, so a change to either prompt in the window
// has to be made here too.
const QString kProgramPrompt = "Select a program to load";
const QString kWebPrompt = "Type in or Paste in a web page address";

} // namespace

// Rows share this one object, so init() renews the desktop and the holders before each row. A row
// opens its window through open(), works its widgets directly, and then compares both the widgets
// and m_holders, because much of what is checked is when a value reaches the holders: the kind at
// the click of an option, the path at Close.
class TestProgramFrm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Supplies the answers to file dialogs and records the message boxes. It is renewed for every
    // row, so counts of boxes and timeline events start at zero.
    std::unique_ptr<test::ScriptedDesktop> m_desktop;
    Holders m_holders;
    // A QPointer turns null when the window is destroyed, whoever destroys it. closeChecks()
    // relies on that to tell a window that is already gone from one that stayed open.
    QPointer<Program_frm> m_window;

    // The holders are filled before the constructor runs, because the window takes its first
    // layout and text from them. The caller must delete an earlier window before calling this
    // again, since m_window is simply overwritten.
    Program_frm &open(const std::string &kind, const std::string &path)
    {
        m_holders.txtProgOrWeb = kind;
        m_holders.txtProgPath = path;
        m_window = new Program_frm(m_holders);
        m_window->show();
        return *m_window;
    }

    // Layout of the window: which option is on, the prompt, whether the box can be typed in.
    static void checkLayout(Program_frm &w, bool web)
    {
        // Index 1 is the web page option and index 0 the program option. Both are compared, so a
        // state with neither or both switched on fails too.
        QCOMPARE(w.optProgOrWeb[1]->isChecked(), web);
        QCOMPARE(w.optProgOrWeb[0]->isChecked(), !web);
        QCOMPARE(w.lblProgOrWeb->text(), web ? kWebPrompt : kProgramPrompt);
        // A program path can't be typed, it comes from Browse. A web address is the reverse: the
        // box is writable and Browse is disabled.
        QCOMPARE(w.txtProgram->isReadOnly(), !web);
        QCOMPARE(w.cmdBrowse->isEnabled(), !web);
    }

private slots:
    void init()
    {
        m_desktop = std::make_unique<test::ScriptedDesktop>(m_folder.path().toStdString());
        m_holders = Holders {};
    }
    void cleanup()
    {
        // The window is destroyed while the scripted desktop still exists. If the window has
        // already gone, the pointer is null and the delete does nothing.
        delete m_window.data();
        m_desktop.reset();
    }

    void opensAsHeld_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("program, design look") << "P"
                                              << "/usr/bin/xterm";
        QTest::newRow("web page keeps its address") << "W"
                                                    << "www.bank.example/login";
        QTest::newRow("nothing held") << "P"
                                      << "";
    }
    void opensAsHeld()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        Program_frm &w = open(kind.toStdString(), path.toStdString());
        QCOMPARE(w.windowTitle(), QString("Select a Program or Web Site"));
        QCOMPARE(w.txtProgram->text(), path);
        checkLayout(w, kind == "W");
        // The program layout is the design's: grey, not yet the lighter read-only grey.
        const QColor box = w.txtProgram->palette().color(QPalette::Base);
        // Opening as a program gives 0xC0 grey. The 0xE0 grey appears only after the program
        // option has been clicked, which optionSwitchesKind() checks.
        QCOMPARE(box, kind == "W" ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
        // Loading must not write the kind back changed. For "nothing held" the kind stays "P" with
        // an empty path.
        QCOMPARE(m_holders.txtProgOrWeb, kind.toStdString());
    }

    // Clicking an option sets the kind at once; switching kinds empties the box.
    void optionSwitchesKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("program to web page") << "P" << 1 << true;
        QTest::newRow("web page to program") << "W" << 0 << true;
        // Clicking the option that is already on must keep the text. This row still expects the
        // lighter 0xE0 grey afterwards, so the click itself applies it, not the change of kind.
        QTest::newRow("program again") << "P" << 0 << false;
        QTest::newRow("web page again") << "W" << 1 << false;
    }
    void optionSwitchesKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, clicked);
        QFETCH(bool, emptied);
        // The same address is held for both kinds. A program row therefore starts with text that
        // looks like a web address, which shows that emptying depends on the change of kind and
        // not on what the box holds.
        Program_frm &w = open(kind.toStdString(), "www.held.example");
        w.optProgOrWeb[std::size_t(clicked)]->click();
        // The kind is compared while the window is still open, so it has to be stored by the click
        // and not by Close.
        QCOMPARE(m_holders.txtProgOrWeb, std::string(clicked == 0 ? "P" : "W"));
        QCOMPARE(w.txtProgram->text().isEmpty(), emptied);
        checkLayout(w, clicked == 1);
        if (clicked == 0)
            QCOMPARE(w.txtProgram->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        // The path itself changes only when the window closes.
        QCOMPARE(m_holders.txtProgPath, std::string("www.held.example"));
    }

    // Close: the address check, the mends (code page, length), the trimmed path stored.
    void closeChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // title of the refusal, empty when it closes
        QTest::addColumn<QString>("stored");
        QTest::newRow("www") << "W"
                             << "www.bank.example"
                             << ""
                             << "www.bank.example";
        // The scheme is recognised whatever its letter case, and the address is stored as typed,
        // not lowered.
        QTest::newRow("scheme in capitals") << "W"
                                            << "HTTPS://bank.example"
                                            << ""
                                            << "HTTPS://bank.example";
        QTest::newRow("ftp, anything after") << "W"
                                             << "ftp"
                                             << ""
                                             << "ftp";
        // Only the end is trimmed before storing. A space at the start makes the address fail the
        // check instead, as the "leading space counts" row shows.
        QTest::newRow("trailing spaces trimmed") << "W"
                                                 << "www.x.example   "
                                                 << ""
                                                 << "www.x.example";
        QTest::newRow("empty address closes") << "W"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("local document refused") << "W"
                                                << "/home/me/page.html"
                                                << "URL?"
                                                << "old";
        QTest::newRow("leading space counts") << "W"
                                              << " www.x.example"
                                              << "URL?"
                                              << "old";
        QTest::newRow("bare host refused") << "W"
                                           << "bank.example"
                                           << "URL?"
                                           << "old";
        // The space inside the path survives, and the text would be refused as a web address, so
        // this row fails if the check ever runs for programs.
        QTest::newRow("program path not checked as an address") << "P"
                                                                << "/opt/app run"
                                                                << ""
                                                                << "/opt/app run";
        QTest::newRow("accented address kept in the code page") << "W"
                                                                << "www.café.example"
                                                                << ""
                                                                << "www.café.example";
        QTest::newRow("character outside the code page") << "W"
                                                         << "www.例.example"
                                                         << "Unsupported Characters"
                                                         << "old";
        const QString longest = "www." + QString(int(Program_frm::kMaxTargetLength) - 4, 'a');
        QTest::newRow("longest address") << "W" << longest << "" << longest;
        QTest::newRow("one character too long") << "W" << longest + "a"
                                                << "Too Long"
                                                << "old";
    }
    void closeChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        // The window manager's close button (which the window asks not to have) is "&Close".
        for (const bool byWindowManager : {false, true}) {
            // Both ways of closing run on the same desktop, and its list of boxes keeps growing.
            // The count taken here lets the second round ignore the box from the first.
            const std::size_t seen = m_desktop->messageBoxes().size();
            // The holders start each round with "old", so a refused close can be told from one
            // that stored the typed text.
            Program_frm &w = open(kind.toStdString(), "old");
            w.txtProgram->setText(typed);
            if (byWindowManager) {
                // The call is expected to return false even in rows where the window does close.
                // The close is finished only once the pending events have been processed.
                QVERIFY(!test::closeFromWindowManager(&w));
                QCoreApplication::processEvents();
            } else {
                w.cmdClose->click();
            }

            auto boxes = m_desktop->messageBoxes();
            // After this, boxes holds just the messages of the current round, so index 0 is this
            // round's refusal.
            boxes.erase(boxes.begin(), boxes.begin() + std::ptrdiff_t(seen));
            QCOMPARE(boxes.size(), std::size_t(refusal.isEmpty() ? 0 : 1));
            // A closed window may already be destroyed, so the null test has to come first. A
            // refused close must leave it alive and open.
            QCOMPARE(!m_window || m_window->isClosed(), refusal.isEmpty());
            QCOMPARE(m_holders.txtProgPath, cp(stored.toUtf8().constData()));
            // The next round opens a window of its own and overwrites m_window, so this one has to
            // go first. After a refusal it is still open.
            delete m_window.data();
            // An accepted row has no box, so boxes[0] below would be out of range.
            if (refusal.isEmpty())
                continue;
            QCOMPARE(boxes[0].title, refusal);
            QCOMPARE(boxes[0].icon, MsgIcon::Exclamation);
            if (refusal == "URL?")
                QCOMPARE(boxes[0].text,
                         QString("It appears that your URL isn't formatted properly.\n\n"
                                 "Examples of some valid URL's:\n\n"
                                 "    www.example.com\n"
                                 "    https://www.example.com/login"));
        }
    }

    // Browse takes an existing chosen file; a cancel or a vanished file changes nothing.
    void browse_data()
    {
        // The "gone" row names a file that is never created in the folder, so the dialog is
        // accepted but the file doesn't exist.
        QTest::addColumn<QString>("chosen"); // "$DIR" stands for an existing folder
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("taken");
        QTest::newRow("existing program") << "$DIR/tool" << true << true;
        QTest::newRow("cancelled") << "" << false << false;
        QTest::newRow("file gone meanwhile") << "$DIR/gone" << true << false;
    }
    void browse()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, accepted);
        QFETCH(bool, taken);
        // The temporary stream is closed at the end of this statement, so the file is on disk
        // before Browse looks for it.
        std::ofstream(m_folder.filePath("tool").toStdString()) << "x";
        chosen.replace("$DIR", m_folder.path());
        Program_frm &w = open("P", "/usr/bin/previous");
        // The answer has to be queued before the click, because click() runs the whole Browse
        // handler before it returns.
        m_desktop->chooseFile(FileDialogAnswer { accepted, chosen, 1 });

        w.cmdBrowse->click();

        QCOMPARE(w.txtProgram->text(), taken ? chosen : QString("/usr/bin/previous"));
        const auto &t = m_desktop->timeline();
        // Exactly one event means that a vanished file is passed over without a message box.
        QCOMPARE(t.size(), std::size_t(1));
        QCOMPARE(t[0].kind, Kind::FileDialog);
        QCOMPARE(t[0].title, QString("Select a Program"));
        QVERIFY(!w.isClosed());
        // Even a file that was taken is only in the box so far. The holders keep the previous path
        // until the window closes.
        QCOMPARE(m_holders.txtProgPath, std::string("/usr/bin/previous"));
    }

    void clearKeepsKind()
    {
        Program_frm &w = open("W", "www.x.example");
        w.cmdClear->click();
        QVERIFY(w.txtProgram->text().isEmpty());
        QCOMPARE(m_holders.txtProgOrWeb, std::string("W"));
        // An emptied box is no malformed address, so Close accepts it and stores the empty path
        // over the held one.
        w.cmdClose->click();
        QVERIFY(w.isClosed());
        QCOMPARE(m_holders.txtProgPath, std::string());
    }

    // Switching to a program and closing with an empty box leaves the entry without a target.
    void switchThenCloseEmpty()
    {
        Program_frm &w = open("W", "www.x.example");
        w.optProgOrWeb[0]->click();
        w.cmdClose->click();
        QVERIFY(w.isClosed());
        QCOMPARE(m_holders.txtProgOrWeb, std::string("P"));
        QCOMPARE(m_holders.txtProgPath, std::string());
    }

    void showModalReturnsWhenClosed()
    {
        m_holders.txtProgOrWeb = "W";
        // showModal() doesn't return until the window is closed, so the steps that close it are
        // queued first and run inside its event loop.
        QTimer::singleShot(0, this, [] {
            auto *w = qobject_cast<Program_frm *>(QApplication::activeModalWidget());
            QVERIFY(w);
            w->txtProgram->setText("www.modal.example");
            w->cmdClose->click();
        });
        Program_frm::showModal(m_holders);
        QCOMPARE(m_holders.txtProgPath, std::string("www.modal.example"));
    }
};

// The window is a widget, so the tests need the application object that this macro creates.
QTEST_MAIN(TestProgramFrm)
#include "tst_program_frm.moc"
