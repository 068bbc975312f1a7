#include "editor/TitleMatch.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;

class TestTitleMatch : public QObject {
    Q_OBJECT
private slots:
    void bestMatch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<int>("expected");

        const QStringList mail {"Bank", "Mail", "Example Mail", "Gmail"};
        QTest::newRow("browser tab: the longest of several matches")
            << "Inbox – Example Mail – Mozilla Firefox" << mail << 2;
        QTest::newRow("Chrome's suffix") << "Gmail - Inbox (3) - Google Chrome" << mail << 3;
        QTest::newRow("Mail is no word of Gmail")
            << "Gmail - Inbox - Chromium" << QStringList {"Bank", "Mail"} << 0;
        QTest::newRow("word inside a word is no match")
            << "Bankruptcy news - Chromium" << QStringList {"Mail", "Bank"} << 0;
        QTest::newRow("terminal: user and host around punctuation")
            << "alice@build-host: ~/src" << QStringList {"Bank", "build-host", "alice@build"} << 2;
        QTest::newRow("mail program alone")
            << "Thunderbird" << QStringList {"Bank", "thunderbird"} << 1;
        QTest::newRow("case and accents on both sides")
            << "CAFÉ CRÈME – Online Shop" << QStringList {"Bank", "Cafe creme"} << 1;
        QTest::newRow("accented description, plain title")
            << "Societe Generale - Mozilla Firefox" << QStringList {"Bank", "Société Générale"}
            << 1;
        QTest::newRow("letters outside the code page fold too")
            << "Łódź Miasto – Portal" << QStringList {"Bank", "Lodz miasto"} << 1;
        QTest::newRow("ß and Æ become two letters")
            << "Strasse der Aegis" << QStringList {"Bank", "Straße der Ægis"} << 1;
        QTest::newRow("runs of space are one")
            << "Example   Mail\t– Browser" << QStringList {"Bank", "Example Mail"} << 1;
        QTest::newRow("hint after a dash matches by its first part")
            << "Inbox - Work Mail - Thunderbird" << QStringList {"Bank", "Work Mail - office"} << 1;
        QTest::newRow("hint after an en dash")
            << "Work Mail" << QStringList {"Bank", "Work Mail – old"} << 1;
        QTest::newRow("hint in brackets, title with an em dash")
            << "Online Bank — Login" << QStringList {"Mail", "Bank (joint)"} << 1;
        QTest::newRow("a whole description beats its shorter part")
            << "Mail - work - Thunderbird" << QStringList {"Mail - home", "Mail - work"} << 1;
        QTest::newRow("equals: the first in list order")
            << "Online Bank — Login" << QStringList {"Mail", "Bank (joint)", "Bank"} << 1;
        QTest::newRow("a dash without spaces is no hint")
            << "Work Portal" << QStringList {"Bank", "Work-Mail"} << 0;
        QTest::newRow("no match: the first entry") << "Untitled Document 1 - gedit" << mail << 0;
        QTest::newRow("no title: the first entry") << "" << mail << 0;
        QTest::newRow("a title of spaces only") << "   " << mail << 0;
        QTest::newRow("emoji and symbols separate words")
            << "🔒Bank™ – Secure" << QStringList {"Mail", "Bank"} << 1;
        QTest::newRow("other scripts are letters") << "ЖBank" << QStringList {"Mail", "Bank"} << 0;
        QTest::newRow("digits are part of words")
            << "Server2 console" << QStringList {"Server", "Server2"} << 1;
        QTest::newRow("the match may start the title or end it")
            << "Bank" << QStringList {"Mail", "bank"} << 1;
        QTest::newRow("an empty list") << "Bank" << QStringList {} << 0;
    }
    void bestMatch()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, descriptions);
        QFETCH(int, expected);
        std::vector<std::string> bytes;
        for (const QString &d : descriptions)
            bytes.push_back(cp(d.toUtf8().constData()));
        const std::vector<std::string_view> views(bytes.begin(), bytes.end());
        QCOMPARE(int(editor::bestTitleMatch(title.toStdString(), views)), expected);
    }

    void malformedTitle_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("expected");
        // Broken bytes separate words; the readable parts still match.
        QTest::newRow("stray continuation byte") << QByteArray("Bank\x80 Login") << 1;
        QTest::newRow("cut off sequence at the end") << QByteArray("Bank \xE2\x80") << 1;
        QTest::newRow("overlong form hides no letter") << QByteArray("\xC1\x81"
                                                                     "Bank")
                                                       << 1;
        QTest::newRow("Latin-1 byte glued to the word") << QByteArray("Bank\xE9") << 1;
    }
    void malformedTitle()
    {
        QFETCH(QByteArray, title);
        QFETCH(int, expected);
        const std::vector<std::string_view> lines {"Mail", "Bank"};
        QCOMPARE(int(editor::bestTitleMatch(title.toStdString(), lines)), expected);
    }
};

QTEST_GUILESS_MAIN(TestTitleMatch)
#include "tst_title_match.moc"
