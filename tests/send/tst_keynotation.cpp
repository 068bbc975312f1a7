// Reading the keystroke notation into key strokes: which keysym each form asks for.

#include "send/KeyNotation.h"

#include "support/TestText.h"

#include <QtTest>

#define XK_PUBLISHING // the typographic symbols: bullet, dashes, quotes
#include <X11/keysym.h>

using kv::notation::Stroke;
using Strokes = std::vector<Stroke>;
Q_DECLARE_METATYPE(Strokes)

namespace
{

constexpr std::uint32_t unicode(std::uint32_t codePoint)
{
    return 0x01000000 | codePoint;
}

} // namespace

namespace QTest
{
template <> char *toString(const Strokes &strokes)
{
    QString out;
    for (const Stroke &s : strokes)
        out += QStringLiteral("%1%2/%3 ")
                   .arg(s.alt ? "Alt+" : "")
                   .arg(s.keysym, 0, 16)
                   .arg(s.alternative, 0, 16);
    return qstrdup(qPrintable(out));
}
} // namespace QTest

class tst_KeyNotation : public QObject
{
    Q_OBJECT

private slots:
    void readsEachForm_data()
    {
        QTest::addColumn<QByteArray>("keys"); // code-page bytes
        QTest::addColumn<Strokes>("strokes");

        QTest::newRow("empty") << QByteArray() << Strokes {};
        QTest::newRow("braces as characters")
            << QByteArray("{{}{}}{ }")
            << Strokes { { XK_braceleft, unicode('{') }, { XK_braceright, unicode('}') },
                   { XK_space, unicode(' ') } };
        QTest::newRow("key name, any case") << QByteArray("{pgDn}") << Strokes { { XK_Next } };
        QTest::newRow("F12") << QByteArray("{F12}") << Strokes { { XK_F12 } };
        QTest::newRow("help") << QByteArray("{HELP}") << Strokes { { XK_Help } };
        QTest::newRow("Alt keeps the case")
            << QByteArray("%{F}") << Strokes { { XK_F, unicode('F'), true } };
        QTest::newRow("Latin-1 letter") << QByteArray(kv::test::cp("{Ç}").c_str())
                                        << Strokes { { XK_Ccedilla, unicode(0xC7) } };
        QTest::newRow("euro, bullet and dashes have legacy keysyms")
            << QByteArray(kv::test::cp("{€}{•}{–}{—}").c_str())
            << Strokes { { XK_EuroSign, unicode(0x20AC) },
                   { XK_enfilledcircbullet, unicode(0x2022) }, { XK_endash, unicode(0x2013) },
                   { XK_emdash, unicode(0x2014) } };
        QTest::newRow("modifier circumflex only a Unicode keysym")
            << QByteArray(kv::test::cp("{ˆ}").c_str()) << Strokes { { unicode(0x02C6) } };
        QTest::newRow("tab inside braces is the Tab key")
            << QByteArray("{\t}") << Strokes { { XK_Tab } };
    }

    void readsEachForm()
    {
        QFETCH(QByteArray, keys);
        QFETCH(Strokes, strokes);
        const auto read = kv::notation::parseKeys(keys.toStdString());
        QVERIFY(read);
        QCOMPARE(*read, strokes);
    }

    void refusesOtherTexts_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::newRow("bare text") << QByteArray("abc");
        QTest::newRow("word in braces") << QByteArray("{PAUSE}");
        QTest::newRow("two characters") << QByteArray("{ab}");
        QTest::newRow("run cut short") << QByteArray("{a}{b");
        QTest::newRow("Alt with two characters") << QByteArray("%{ab}");
        QTest::newRow("unassigned code") << QByteArray("{\x81}");
        QTest::newRow("control code") << QByteArray("{a}{\x01}");
    }

    void refusesOtherTexts()
    {
        QFETCH(QByteArray, keys);
        QVERIFY(!kv::notation::parseKeys(keys.toStdString()));
    }
};

QTEST_MAIN(tst_KeyNotation)
#include "tst_keynotation.moc"
