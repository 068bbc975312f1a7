// The listener's published status as `kvhotkey --status` reads it: any file name survives, and
// a property another client wrote in some other form is refused, never misread.

#include "HotkeyStatus.h"

#include <QtTest>

using namespace kv::hotkey;

class TestHotkeyStatus : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        ScanReport report;
        report.owner = 0x200001;
        // Tabs part the fields and newlines part the entries, so the second file name, with a tab,
        // a newline and a backslash, comes back only if the writer escapes all three.
        report.entries = {
            {"Keyvane.desktop", "fe00:1:2.3:4", "P", State::Grabbed, ""},
            {"tab\there\nnew\\line.desktop", "fe00:5:6.7:8", " ", State::Busy, ""},
            {"Twin.desktop", "fe00:9:1.2:3", "é", State::Taken, "Keyvane.desktop"},
            {"x.desktop", "fe00:9:1.2:4", "", State::NoHotkey, ""},
            {"y.desktop", "fe00:9:1.2:5", "", State::Invalid, ""},
            {"z.desktop", "fe00:9:1.2:6", "ß", State::NotOnKeyboard, ""},
        };
        const auto parsed = parseStatus(formatStatus(report));
        QVERIFY(parsed);
        QCOMPARE(parsed->owner, report.owner);
        // Compared before the loop, which indexes both lists by the length of the original.
        QCOMPARE(parsed->entries.size(), report.entries.size());
        for (size_t i = 0; i < report.entries.size(); ++i) {
            const auto &a = parsed->entries[i];
            const auto &b = report.entries[i];
            QCOMPARE(a.fileName, b.fileName);
            QCOMPARE(a.stamp, b.stamp);
            QCOMPARE(a.key, b.key);
            QCOMPARE(a.state, b.state);
            QCOMPARE(a.detail, b.detail);
        }
    }

    void foreignText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no owner line") << QByteArray("a.desktop\ts\tP\tok\t\n");
        QTest::newRow("owner not a number") << QByteArray("owner\t12x\n");
        // A number too large for the owner is refused, not cut down to one that fits.
        QTest::newRow("owner out of range") << QByteArray("owner\t99999999999999999999999\n");
        // All five fields are there, so the state word alone causes the refusal.
        QTest::newRow("unknown state") << QByteArray("owner\t1\na.desktop\ts\tP\tfine\t\n");
        // The tab before the detail is missing. An empty detail still needs it: "ok\t" is
        // complete, "ok" is not.
        QTest::newRow("missing field") << QByteArray("owner\t1\na.desktop\ts\tP\tok\n");
    }

    void foreignText()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!parseStatus(text.toStdString()));
    }

    void keyInWords()
    {
        QCOMPARE(describeKey("P"), std::string("Ctrl+Alt+P"));
        // A space would be invisible after the plus sign, so it is spelled out.
        QCOMPARE(describeKey(" "), std::string("Ctrl+Alt+Space"));
    }
};

QTEST_GUILESS_MAIN(TestHotkeyStatus)
#include "tst_hotkeystatus.moc"
