/*
 * Hands raw title bytes and their encoding to titleText and compares the UTF-8 that comes back
 * with the expected text. An encoding or character set the function does not read gives an empty
 * string, not a guess at the letters.
 */
#include "core/platform/x11/WindowTitle.h"

#include <QtTest>

using kv::x11::TitleEncoding;

// Needed for the enum to travel as a test data column and be fetched again by type.
Q_DECLARE_METATYPE(TitleEncoding)

class TestWindowTitle : public QObject {
    Q_OBJECT
private slots:
    void decodes_data()
    {
        QTest::addColumn<TitleEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8 as it is")
            << TitleEncoding::Utf8 << QString("Inbox – Café ✓").toUtf8() << "Inbox – Café ✓";
        QTest::newRow("Latin-1 made UTF-8")
            << TitleEncoding::Latin1 << QByteArray("Caf\xe9 \xdc\xff") << "Café Üÿ";
        QTest::newRow("compound text in its Latin-1 set")
            << TitleEncoding::CompoundText << QByteArray("Caf\xe9") << "Café";
        QTest::newRow("compound text that switches sets is unknown")
            << TitleEncoding::CompoundText << QByteArray("Mail \x1b$)A\xc4\xe3") << "";
        QTest::newRow("another encoding is unknown")
            << TitleEncoding::Other << QByteArray("Mail") << "";
        // The length 11 is 4 + 1 + 6 bytes; without it the array would end at the zero byte and
        // the row would test plain "Mail".
        QTest::newRow("a list of texts: the first")
            << TitleEncoding::Latin1 << QByteArray("Mail\0second", 11) << "Mail";
    }
    void decodes()
    {
        QFETCH(TitleEncoding, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const std::string text = kv::x11::titleText(encoding, bytes.toStdString());
        QCOMPARE(QString::fromStdString(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowTitle)
#include "tst_window_title.moc"
