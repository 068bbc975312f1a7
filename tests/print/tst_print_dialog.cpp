/*
 * Runs the page-number setters and ShowPrinter of clsPrintDialog and compares the results with
 * fixed expectations. For the setters, applySetters plays a short script on a new dialog and
 * pages() turns the four numbers into one string to compare. For ShowPrinter, a ScriptedDesktop
 * supplies the printers and the user's answer, and the tests then look at the request shown, the
 * desktop's current printer and the dialog's own fields. Printers and the answer have to be set up
 * before ShowPrinter is called.
 */
#include "print/clsPrintDialog.h"
#include "support/ScriptedDesktop.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kv::test::DesktopEvent;
using kv::test::ScriptedDesktop;

namespace {

// "Min=3 To=7 Max=5" -> the setters in that order.
void applySetters(clsPrintDialog &dialog, const QString &script)
{
    // An empty script gives no steps at all, so the row with "" looks at an untouched dialog.
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList pair = step.split(QLatin1Char('='));
        // Each step needs a "=", since at(1) asks for a second part. The number is narrowed to 16
        // bits before the setter sees it, so rows must stay within -32768 to 32767.
        const auto value = std::int16_t(pair.at(1).toInt());
        if (pair.at(0) == QLatin1String("Min"))
            dialog.setMin(value);
        else if (pair.at(0) == QLatin1String("From"))
            dialog.setFromPage(value);
        else if (pair.at(0) == QLatin1String("To"))
            dialog.setToPage(value);
        else if (pair.at(0) == QLatin1String("Max"))
            dialog.setMax(value);
        else
            QFAIL(qPrintable(step));
    }
}

// Puts the four numbers in the order of the invariant, so one comparison covers them all and a
// failure shows the whole state.
QString pages(const clsPrintDialog &d)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(d.Min())
        .arg(d.FromPage())
        .arg(d.ToPage())
        .arg(d.Max());
}

} // namespace

// Each test makes its own dialog, and those that show it make their own desktop, so no printer or
// page number carries over; only the folder is shared.
class TestPrintDialog : public QObject {
    Q_OBJECT
private slots:
    // Each setter keeps Min <= FromPage <= ToPage <= Max by moving the others, never itself.
    void clamping_data()
    {
        QTest::addColumn<QString>("setters");
        QTest::addColumn<QString>("minFromToMax");
        QTest::newRow("all start at 0") << ""
                                        << "0 0 0 0";
        QTest::newRow("Min raises the rest") << "Min=4"
                                             << "4 4 4 4";
        QTest::newRow("Max alone") << "Max=9"
                                   << "0 0 0 9";
        QTest::newRow("From raises To and Max") << "From=5"
                                                << "0 5 5 5";
        // To=6 passes the Max of 2 and pulls it up to 6, while Min and From, already below, stay
        // at 0.
        QTest::newRow("To raises Max only") << "Max=2 To=6"
                                            << "0 0 6 6";
        // Max goes first to make room. The state runs 0 0 0 9, then 1 1 1 9, 1 2 2 9 and 1 2 8 9,
        // so no value given in the script is changed by a later step.
        QTest::newRow("in order, nothing moves") << "Max=9 Min=1 From=2 To=8"
                                                 << "1 2 8 9";
        // Before the last step the state is 5 6 8 9; Max=3 is below all the other three, so each
        // comes down to 3.
        QTest::newRow("Max lowers To, From and Min") << "Max=9 Min=5 From=6 To=8 Max=3"
                                                     << "3 3 3 3";
        QTest::newRow("Max lowers only what is larger") << "Max=9 From=2 To=8 Max=5"
                                                        << "0 2 5 5";
        QTest::newRow("To lowers From and Min") << "Max=9 Min=4 From=6 To=2"
                                                << "2 2 2 9";
        // The state before From=3 is 5 5 6 9. Min comes down to 3, and To stays at 6 because it is
        // already above the new From.
        QTest::newRow("From lowers Min, raises To") << "Max=9 Min=5 To=6 From=3"
                                                    << "3 3 6 9";
        QTest::newRow("From raises To past Max") << "Max=9 To=4 From=12"
                                                 << "0 12 12 12";
        QTest::newRow("Min raises From and To") << "Max=9 From=2 To=3 Min=7"
                                                << "7 7 7 9";
        QTest::newRow("negative Min is 0") << "Max=5 Min=-3"
                                           << "0 0 0 5";
        QTest::newRow("negative Max is 0, lowers all") << "Min=4 Max=-1"
                                                       << "0 0 0 0";
        QTest::newRow("negative To is 0") << "Max=9 From=3 To=-7"
                                          << "0 0 0 9";
        // From=-2 is taken as 0 and pulls Min down from 2 to 0. To keeps the 2 that Min=2 had
        // raised it to.
        QTest::newRow("negative From is 0") << "Max=9 Min=2 From=-2"
                                            << "0 0 2 9";
        // The largest 16-bit value must pass through and raise To without wrapping to a negative
        // number.
        QTest::newRow("16-bit top") << "Max=32767 From=32767"
                                    << "0 32767 32767 32767";
    }
    void clamping()
    {
        QFETCH(QString, setters);
        QFETCH(QString, minFromToMax);
        clsPrintDialog dialog;
        applySetters(dialog, setters);
        QCOMPARE(pages(dialog), minFromToMax);
        QCOMPARE(dialog.Flags, 0u);
    }

    // The dialog is pre-set to the current printer with the object's flags and pages.
    void showPrinterPresetsDialog()
    {
        ScriptedDesktop desk(m_dir.path().toStdString());
        desk.setPrinters({"Office", "Keyvane_PDF"});
        clsPrintDialog dialog;
        dialog.Flags = Printers::PD_NOSELECTION | Printers::PD_DISABLEPRINTTOFILE;
        dialog.setMax(9);
        dialog.setMin(1);
        dialog.setFromPage(2);
        dialog.setToPage(4);
        // No answer was given with choosePrinter, so the desktop acts as if the user cancelled and
        // ShowPrinter returns false. The request is recorded all the same.
        QVERIFY(!dialog.ShowPrinter());
        const PrintDialogRequest &shown = desk.lastPrintDialog();
        // The two flags combined, 0x80000 and 0x4, written as a number so that the values of the
        // constants are checked too.
        QCOMPARE(shown.flags, 0x80004u);
        QCOMPARE(shown.minPage, 1);
        QCOMPARE(shown.fromPage, 2);
        QCOMPARE(shown.toPage, 4);
        QCOMPARE(shown.maxPage, 9);
        QCOMPARE(shown.printer.deviceName, QStringLiteral("Office"));
        // The dialog is the last event recorded, so a cancelled dialog is not followed by a
        // message box.
        QCOMPARE(desk.timeline().back().kind, DesktopEvent::Kind::PrintDialog);
    }

    // Cancel changes nothing: not the current printer, not the object.
    void cancelChangesNothing()
    {
        ScriptedDesktop desk(m_dir.path().toStdString());
        desk.setPrinters({"Office", "Keyvane_PDF"});
        clsPrintDialog dialog;
        dialog.Flags = Printers::PD_NOSELECTION;
        dialog.setMax(5);
        QVERIFY(!dialog.ShowPrinter());
        QCOMPARE(desk.currentPrinter().deviceName, QStringLiteral("Office"));
        QCOMPARE(desk.currentPrinter().copies, 1);
        QCOMPARE(dialog.Flags, Printers::PD_NOSELECTION);
        QCOMPARE(pages(dialog), QStringLiteral("0 0 0 5"));
    }

    // OK makes the chosen printer current (its name compared without regard to case), with the
    // copies, duplex and orientation chosen; a setting the printer refuses is skipped.
    void okAppliesChoice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("duplexSupported");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("duplex");
        QTest::newRow("other printer") << "Keyvane_PDF" << true << "Keyvane_PDF" << 2;
        QTest::newRow("name in other case") << "KEYVANE_pdf" << true << "Keyvane_PDF" << 2;
        // Only the duplex setting is lost: it stays at 1, while copies and orientation are still
        // expected to change.
        QTest::newRow("duplex refused") << "Keyvane_PDF" << false << "Keyvane_PDF" << 1;
        // With no printer of that name Office stays current, yet it still receives the chosen
        // copies, orientation and duplex.
        QTest::newRow("unknown printer: current stays") << "Gone" << true << "Office" << 2;
    }
    void okAppliesChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, duplexSupported);
        QFETCH(QString, current);
        QFETCH(int, duplex);
        ScriptedDesktop desk(m_dir.path().toStdString());
        desk.setPrinters({"Office", "Keyvane_PDF"});
        desk.setDuplexSupported(duplexSupported);
        // The answer has to be in place before ShowPrinter asks for it. Its flags add PD_PAGENUMS
        // to those the dialog starts with, which shows below that the object takes its flags back
        // from the answer.
        desk.choosePrinter(
            {.accepted = true,
             .flags = Printers::PD_NOSELECTION | Printers::PD_PAGENUMS,
             .fromPage = 2,
             .toPage = 3,
             .printer = {.deviceName = chosen, .orientation = 2, .duplex = 2, .copies = 3}});
        clsPrintDialog dialog;
        dialog.Flags = Printers::PD_NOSELECTION;
        dialog.setMax(4);
        QVERIFY(dialog.ShowPrinter());
        QCOMPARE(desk.currentPrinter().deviceName, current);
        QCOMPARE(desk.currentPrinter().copies, 3);
        QCOMPARE(desk.currentPrinter().orientation, 2);
        QCOMPARE(desk.currentPrinter().duplex, duplex);
        QCOMPARE(dialog.Flags, Printers::PD_NOSELECTION | Printers::PD_PAGENUMS);
        // QCOMPARE wants the same type on both sides, hence the cast to the getter's 16-bit type.
        QCOMPARE(dialog.FromPage(), std::int16_t(2));
        QCOMPARE(dialog.ToPage(), std::int16_t(3));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"
