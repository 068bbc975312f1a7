/*
 * Feeds keys to the list's search by typing and checks the selection after each one. In a row's
 * key string '|' calls timerFired, which ends the current run of keys. TypeAhead is given the
 * lines and the current selection with each key, so the test hands every result back to the next
 * call.
 */
#include "editor/TypeAhead.h"
#include "store/EntryLine.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::editor;
using kv::test::cp;

class TestTypeAhead : public QObject
{
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("selected"); // before the first key; -1 none
        QTest::addColumn<QString>("keys"); // '|' marks the timer running out
        QTest::addColumn<QList<int>>("expected"); // selection after each key

        const QStringList list { "Apple", "bank", "Bravo", "Bob", "Cat", "2nd" };
        QTest::newRow("quick prefix in any case") << list << -1 << "BR" << QList<int> { 1, 2 };
        QTest::newRow("same key after pauses cycles and wraps")
            << list << -1 << "B|B|B|B" << QList<int> { 1, 2, 3, 1 };
        QTest::newRow("same key quickly cycles too") << list << -1 << "BB" << QList<int> { 1, 2 };
        QTest::newRow("other key after a pause starts afresh")
            << list << -1 << "B|C" << QList<int> { 1, 4 };
        QTest::newRow("no match keeps the selection") << list << 0 << "BX" << QList<int> { 1, 1 };
        QTest::newRow("no match at all") << list << 4 << "Z" << QList<int> { 4 };
        // B selects 1 and BO selects 3. The second B repeats the run's first key, so it moves on
        // from 3 and wraps to 1 instead of searching for "BOB", which would stay at 3.
        QTest::newRow("first key again within a run cycles")
            << list << -1 << "BOB" << QList<int> { 1, 3, 1 };
        QTest::newRow("digits") << list << -1 << "2" << QList<int> { 5 };
        QTest::newRow("cycling without a selection changes nothing")
            << QStringList { "Apple", "Bob" } << -1 << "X|X" << QList<int> { -1, -1 };
        QTest::newRow("cycle with the only match stays")
            << QStringList { "Apple", "Bob" } << -1 << "B|B" << QList<int> { 1, 1 };
    }
    void search()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, selected);
        QFETCH(QString, keys);
        QFETCH(QList<int>, expected);

        std::vector<std::string> lines;
        for (const QString &d : entries)
            lines.push_back(
                entryline::build(Entry { cp(d.toUtf8().constData()), "u", "p", "{X}", "", 'P' }));
        std::optional<std::size_t> selection;
        if (selected >= 0)
            selection = std::size_t(selected);

        TypeAhead typeAhead;
        QList<int> seen;
        for (const QChar key : keys) {
            // A pause adds nothing to seen, so expected holds one number per real key: "B|C" has
            // two.
            if (key == '|') {
                typeAhead.timerFired();
                continue;
            }
            selection = typeAhead.key(char(key.unicode()), lines, selection);
            seen << (selection ? int(*selection) : -1);
        }
        QCOMPARE(seen, expected);
    }
};

QTEST_APPLESS_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
