/*
 * Checks the settings string and the drawing data for skins without opening a window. Texts are
 * read into settings and written back in their six-character form, which must then read back the
 * same. The other tests cover the mapping between skin codes and indexes, the grid of tiles that
 * covers a window, and the bounds and colours of the emblem's strokes.
 */
#include "settings/DefaultsString.h"
#include "settings/SkinLayout.h"

#include <QtTest>

using namespace kv;

class DefaultsStringTest : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void skinCodes();
    void tiles_data();
    void tiles();
    void emblemStaysInItsBox();
};

void DefaultsStringTest::read_data()
{
    // By position, counted from 1, the string holds: prompt, long list, no password, skin, colour,
    // large description.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // what OK writes back without a change
    QTest::addColumn<char>("skin");
    QTest::addColumn<int>("colour");

    QTest::newRow("default") << "100000" << "100000" << '0' << 0;
    // An empty text is replaced by the default as a whole. Read position by position it would give
    // "110000", since a missing second position counts as set.
    QTest::newRow("empty is the default") << "" << "100000" << '0' << 0;
    QTest::newRow("every setting on") << "111B41" << "111B41" << 'B' << 4;
    QTest::newRow("skin A, white") << "000A20" << "000A20" << 'A' << 2;
    QTest::newRow("skin 9, system text colour") << "010931" << "010931" << '9' << 3;
    // Positions 1 and 2 are set unless they hold "0"; a missing position counts as set. Only
    // a "1" turns the password off: start-up asks for one otherwise.
    QTest::newRow("one character") << "0" << "010000" << '0' << 0;
    // The missing third position leaves the password required, unlike a missing first or second
    // one, which turns its setting on.
    QTest::newRow("two characters") << "10" << "100000" << '0' << 0;
    QTest::newRow("three characters") << "100" << "100000" << '0' << 0;
    QTest::newRow("four characters") << "0005" << "000500" << '5' << 0;
    // Invalid skin, colour and large-description values keep the design-time choices.
    QTest::newRow("odd characters") << "x0Zb9?" << "100000" << '0' << 0;
    // Only the skin falls back to "0"; the valid colour after it is still used.
    QTest::newRow("lower-case skin code") << "100a1" << "100010" << '0' << 1;
    // The colour position holds a space, so the colour becomes 0. The 5 lands in the sixth
    // position, where it doesn't turn the large description on, and the seventh character is
    // dropped.
    QTest::newRow("colour out of range") << "1003 51" << "100300" << '3' << 0;
    // Reading stops after six characters, so the "1" in seventh place has no effect.
    QTest::newRow("longer than six") << "0107301extra" << "010730" << '7' << 3;
}

void DefaultsStringTest::read()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(char, skin);
    QFETCH(int, colour);

    const DefaultsString d = DefaultsString::read(text.toStdString());
    QCOMPARE(d.skin, skin);
    QCOMPARE(d.colour, colour);
    // The written form has six characters whatever the length of the input, so short and overlong
    // strings are repaired by one read and write.
    const std::string out = d.text();
    QCOMPARE(QString::fromStdString(out), written);
    QCOMPARE(out.size(), std::size_t(6));
    // What was written reads back as the same settings.
    QCOMPARE(DefaultsString::read(out).text(), out);
}

void DefaultsStringTest::skinCodes()
{
    // Each index must survive the way to its code and back, which also proves that no two skins
    // share a code.
    for (int index = 0; index < DefaultsString::kSkinCount; ++index)
        QCOMPARE(skinIndex(skinCode(index)), std::optional<int>(index));
    QCOMPARE(skinCode(10), 'A');
    QCOMPARE(skinCode(11), 'B');
    // These are the near misses: '/' and ':' stand directly before '0' and after '9' in ASCII, 'C'
    // follows the last code, and '\0' is what defaultsAt() returns for a missing position.
    for (char code : { 'C', 'a', 'b', ' ', '\0', '/', ':' })
        QVERIFY2(!skinIndex(code), std::string(1, code).c_str());
    // Positions count from 1, so 3 is the last character of "123" and 4 is past the end.
    QCOMPARE(defaultsAt("123", 3), '3');
    QCOMPARE(defaultsAt("123", 4), '\0');
    QCOMPARE(listColour(0), 0x800000u);
    QCOMPARE(listColour(3), kButtonTextColour);
    QCOMPARE(listColour(4), 0x80u);
}

void DefaultsStringTest::tiles_data()
{
    // w and h are the size of the picture, width and height that of the window.
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    // The expected counts are window size divided by picture size, rounded down, plus one: 3105 /
    // 1875 gives 1 + 1 = 2 columns, 4025 / 1770 gives 2 + 1 = 3 rows.
    QTest::newRow("send window, skin B") << 1875 << 1770 << 3105 << 4025 << 2 << 3;
    QTest::newRow("width a multiple: a column at the right edge") << 1000 << 1000 << 3000 << 2500
                                                                  << 4 << 3;
    QTest::newRow("height a multiple: a row at the bottom edge") << 1000 << 500 << 2500 << 2000
                                                                 << 3 << 5;
    QTest::newRow("picture larger than the window") << 5000 << 5000 << 3105 << 4025 << 1 << 1;
    // A picture with no extent must give an empty list, not a division by zero.
    QTest::newRow("zero width paints nothing") << 0 << 345 << 3105 << 4025 << 0 << 0;
    QTest::newRow("zero height paints nothing") << 615 << 0 << 3105 << 4025 << 0 << 0;
}

void DefaultsStringTest::tiles()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, columns);
    QFETCH(int, rows);

    const auto tiles = skinTiles(w, h, width, height);
    // A wrong size ends the test here, which keeps the indexing below within the list.
    QCOMPARE(int(tiles.size()), columns * rows);
    // Tiles are listed column by column. In the first row of data, column 1 and row 2 are at index
    // 1 * 3 + 2 = 5, at the point (1875, 3540).
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            QCOMPARE(tiles[std::size_t(c * rows + r)], (TwipsPoint { c * w, r * h }));
}

void DefaultsStringTest::emblemStaysInItsBox()
{
    const auto &strokes = emblemStrokes();
    // An empty list would leave the bounds at their starting values and make front() and back()
    // undefined.
    QVERIFY(!strokes.empty());
    // The bounds start inside out, so the first point replaces all four.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const EmblemStroke &s : strokes)
        for (const TwipsPoint p : { s.from, s.to }) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    // The bounds are exact, so a stroke that moves inwards from an edge can fail the test as well
    // as one that leaves the box.
    QCOMPARE(left, 6340);
    QCOMPARE(top, 4200);
    QCOMPARE(right, 6950);
    QCOMPARE(bottom, 4760);
    // Drawn in the order blue, white, grey, black.
    QCOMPARE(strokes.front().colour, 0xFF0000u);
    // The order matters where strokes cross, since a later one covers an earlier one.
    QCOMPARE(strokes.back().colour, 0x000000u);
}

// No application object is created: the functions tested here need neither widgets nor an event
// loop.
QTEST_APPLESS_MAIN(DefaultsStringTest)
#include "tst_defaults_string.moc"
