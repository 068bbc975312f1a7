/*
 * Clicks the print button of the settings window and checks each way the click can end: help text,
 * an empty list, a cancelled dialog, a printed list and printer errors. The scripted desktop
 * stands in for dialogs and printers and records what happened. A test queues its printer choice
 * or failure first, clicks, and then reads those records. Apart from the help case, the tests also
 * expect the focus to end up on cmdClose.
 */
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "settings/Defaults_frm.h"
#include "store/EntryLine.h"
#include "support/ScriptedDesktop.h"
#include "support/TestText.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kv::test::cp;
using kv::test::DesktopEvent;
using kv::test::ScriptedDesktop;

namespace {

// The settings window over a main window whose list holds the entries.
struct Fixture {
    // The order of the members matters: the desktop needs the folder's path and has to exist
    // before the windows. Members are destroyed in reverse, after the destructor's body, so both
    // outlive the windows.
    QTemporaryDir dir;
    ScriptedDesktop desk {dir.path().toStdString()};
    QPointer<Password_frm> main {new Password_frm};
    QPointer<Defaults_frm> settings;

    Fixture()
    {
        desk.setPrinters({"Office", "Keyvane_PDF"});
        settings = Defaults_frm::showWindow(*main);
        // A widget has the focus only while its window is active, so the focus checks would mean
        // nothing without this wait.
        QVERIFY(QTest::qWaitForWindowActive(settings));
        // The focus starts on the print button, so finding it on cmdClose later proves that the
        // click moved it.
        settings->cmdPrint->setFocus();
    }
    ~Fixture()
    {
        // The settings window goes first because it was opened over the main window. A QPointer
        // whose window is already gone is null, and deleting null does nothing.
        delete settings.data();
        delete main.data();
    }

    // Puts entries straight into the main window's holders, without a password file, and then
    // refreshes the list shown.
    void entries(const std::vector<Entry> &list)
    {
        for (const Entry &e : list)
            main->holders().lstDesc.push_back(entryline::build(e));
        main->refreshList();
    }
    void click() { settings->cmdPrint->click(); }
    int dialogs() const
    {
        return int(std::count_if(
            desk.timeline().begin(), desk.timeline().end(),
            [](const DesktopEvent &e) { return e.kind == DesktopEvent::Kind::PrintDialog; }));
    }
};

// The answer of a user who confirms the dialog. The two values of 2 fare differently: the copies
// must reach the printer, while the orientation is overruled, since the print test expects
// portrait.
PrintDialogAnswer ok(const QString &printer)
{
    return {.accepted = true,
            .flags = Printers::PD_NOSELECTION | Printers::PD_DISABLEPRINTTOFILE,
            .printer = {.deviceName = printer, .orientation = 2, .copies = 2}};
}

} // namespace

class TestPrintButton : public QObject {
    Q_OBJECT
private slots:
    void helpModeShowsHelpOnly()
    {
        Fixture f;
        // With an entry in the list there would be something to print, so the test shows that help
        // mode comes before printing.
        f.entries({{"Bank", "jo", "pw", "{@USER@}", {}, 'P'}});
        setHelpPointer(f.settings, true);
        f.click();
        const auto boxes = f.desk.messageBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].title, QStringLiteral("Help for Print Passwords"));
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Brings up a printer selection box to allow\n"
                                "you to print your passwords."));
        QCOMPARE(f.dialogs(), 0);
        QVERIFY(f.desk.printJobs().empty());
        // Help mode serves one click only and must be off afterwards.
        QVERIFY(!isHelpPointer(f.settings));
    }

    void emptyListNothingToPrint()
    {
        Fixture f;
        f.click();
        const auto boxes = f.desk.messageBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("No passwords have been entered."));
        QCOMPARE(boxes[0].title, QStringLiteral("Nothing to Print!"));
        QCOMPARE(boxes[0].icon, MsgIcon::Exclamation);
        // The empty list is noticed before any printer dialog is opened.
        QCOMPARE(f.dialogs(), 0);
        QVERIFY(f.desk.printJobs().empty());
        QVERIFY(f.settings->cmdClose->hasFocus());
    }

    void cancelPrintsNothing()
    {
        Fixture f;
        f.entries({{"Bank", "jo", "pw", "{@USER@}", {}, 'P'}});
        // No printer was chosen beforehand, so the dialog comes back as cancelled.
        f.click();
        QCOMPARE(f.dialogs(), 1);
        QCOMPARE(f.desk.lastPrintDialog().flags,
                 Printers::PD_NOSELECTION | Printers::PD_DISABLEPRINTTOFILE);
        QVERIFY(f.desk.messageBoxes().empty());
        QVERIFY(f.desk.printJobs().empty());
        QVERIFY(f.settings->cmdClose->hasFocus());
    }

    // OK: the whole list on the chosen printer, Letter portrait "Times New Roman" 10 pt whatever
    // the dialog said, and the document ended.
    void okPrintsListOnChosenPrinter()
    {
        Fixture f;
        // The second entry has no user name and must still print its "UserID:" line, without a
        // trailing space. Its web address must not appear on the page.
        f.entries({{cp("Bänk"), "jo", "pw1", "{@USER@}", {}, 'P'},
                   {"Mail", "", "pw2", "{@PASSWORD@}", "https://x.test", 'W'}});
        f.desk.choosePrinter(ok(QStringLiteral("Keyvane_PDF")));
        f.click();
        QVERIFY(f.desk.messageBoxes().empty());
        QCOMPARE(f.desk.currentPrinter().deviceName, QStringLiteral("Keyvane_PDF"));
        QCOMPARE(f.desk.currentPrinter().copies, 2);
        const PageSetup &setup = f.desk.lastPageSetup();
        QCOMPARE(setup.paper, QPageSize::Letter);
        QCOMPARE(setup.orientation, QPageLayout::Portrait);
        QCOMPARE(setup.fontName, QStringLiteral("Times New Roman"));
        QCOMPARE(setup.fontSize, 10.0);
        QCOMPARE(f.desk.printJobs().size(), std::size_t(1));
        const auto &job = *f.desk.printJobs()[0];
        QVERIFY(job.ended());
        QCOMPARE(job.texts(),
                 (std::vector<std::string> {cp("• Bänk"), "    UserID: jo", "    Password: pw1",
                                            cp("• Mail"), "    UserID:", "    Password: pw2"}));
        QVERIFY(f.settings->cmdClose->hasFocus());
    }

    // Failures are told, never passed over: a printer that cannot be opened, and a failure part
    // way, after which the pages printed are still handed to the printer.
    void failuresAreTold()
    {
        Fixture f;
        // Each entry prints three lines, so 80 of them make 240, far more than a Letter page holds
        // at 10 pt. The second half of the test needs this to reach page 2.
        f.entries(std::vector<Entry>(80, Entry {"Same", "u", "p", "{@USER@}", {}, 'P'}));
        f.desk.choosePrinter(ok(QStringLiteral("Office")));
        // The printer fails on opening, so there is a message but no print job at all.
        f.desk.failNextPrintDocument({482, "Printer error: Office cannot be opened"});
        f.click();
        auto boxes = f.desk.messageBoxes();
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Printer error: Office cannot be opened. Error 482 "
                                "occured in module Reports, procedure "
                                "SummaryRptLines."));
        QCOMPARE(boxes[0].title, QStringLiteral("An error has occured..."));
        QCOMPARE(boxes[0].icon, MsgIcon::Critical);
        QVERIFY(f.desk.printJobs().empty());

        // A choice serves one dialog, so the second click needs its own.
        f.desk.choosePrinter(ok(QStringLiteral("Office")));
        // This time the printer opens and fails when page 2 is begun.
        f.desk.onNextPrintDocument([](kv::test::RecordingPrinter &p) { p.failNewPageAt(2); });
        f.click();
        boxes = f.desk.messageBoxes();
        // The desktop keeps the box from the first click, so the new one is the second.
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(boxes[1].text,
                 QStringLiteral("Printer error. Error 482 occured in module "
                                "Reports, procedure SummaryRptLines."));
        QCOMPARE(boxes[1].title, QStringLiteral("An error has occured..."));
        QCOMPARE(f.desk.printJobs().size(), std::size_t(1));
        const auto &job = *f.desk.printJobs()[0];
        QVERIFY(job.ended());
        QVERIFY(!job.lines().empty());
        // The last recorded line is on page 1: what was printed before the failure is kept, and
        // nothing follows it.
        QCOMPARE(job.lines().back().page, 1);
        QVERIFY(f.settings->cmdClose->hasFocus());
    }
};

QTEST_MAIN(TestPrintButton)
#include "tst_print_button.moc"
