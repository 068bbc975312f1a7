/*
 * Checks how the main window and the password window paint a chosen skin, by rendering them into
 * images and comparing single pixels with the skin's own picture. QtTest runs init() and cleanup()
 * around each test and each data row, so every row starts with a new folder, desktop and shown
 * main window. The tests set a one-character skin code and sample points from drawn(); the
 * password window instead takes its code from a password file saved beforehand. The picture check
 * comes first and compares the decoded pictures, which later tests use as their reference, with
 * the stored ones.
 */
#include "core/Form.h"
#include "core/Password_frm.h"
#include "password/AdminPass_frm.h"
#include "settings/SkinPictures.h"
#include "store/PassFile.h"
#include "support/ScriptedDesktop.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kv;
using namespace kv::test;

namespace
{

const QColor kGrey(192, 192, 192);
// The emblem's blue, which must match exactly: the checks compare whole colours without tolerance.
const QColor kBlue(0, 0, 255);

// A point of the emblem's table in window pixels.
QPoint px(int x, int y)
{
    // Goes through the same twips() conversion for both axes, so coordinates can be written as in
    // the drawing table and pixel offsets added afterwards.
    return { twips(x), twips(y) };
}

} // namespace

class SkinPaintTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void picturesHaveTheirSizes_data();
    void picturesHaveTheirSizes();
    void tilesFromTheTopLeftCorner();
    void emblem_data();
    void emblem();
    void noEmblemUnderTheCommandList();
    void codeWithoutPicture();
    void passwordWindowTilesTheChosenSkin_data();
    void passwordWindowTilesTheChosenSkin();

private:
    // The window's own drawing (background and paint handler) without its controls.
    QImage drawn() const
    {
        QImage image(m_main->size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels. With black underneath, a spot the window fails to
        // paint comes out black and cannot pass for the grey background.
        image.fill(Qt::black);
        // Passing DrawWindowBackground alone replaces the default flags, which also include
        // DrawChildren; that is what keeps labels and lists from covering the sampled points.
        m_main->render(&image, {}, {}, QWidget::DrawWindowBackground);
        return image;
    }

    // Members are destroyed in reverse order: window, then desktop, then the folder the desktop
    // was given.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDesktop> m_desk;
    std::unique_ptr<Password_frm> m_main;
};

void SkinPaintTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The desktop is built on the temporary folder's path, so the folder must exist first, and the
    // window is made only once the desktop stands.
    m_desk = std::make_unique<ScriptedDesktop>(m_dir->path().toStdString());
    m_main = std::make_unique<Password_frm>();
    m_main->ShowSetup();
    m_main->show();
}

void SkinPaintTest::cleanup()
{
    // The window goes before the desktop it ran on. The folder stays until init() replaces it or
    // the test object ends.
    m_main.reset();
    m_desk.reset();
}

void SkinPaintTest::picturesHaveTheirSizes_data()
{
    QTest::addColumn<char>("code");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("depth");
    const struct {
        char code;
        int w, h;
    } skins[] = { { '1', 41, 23 }, { '2', 54, 35 }, { '3', 33, 32 }, { '4', 62, 32 },
        { '5', 34, 36 }, { '6', 60, 58 }, { '7', 46, 40 }, { '8', 48, 54 }, { '9', 44, 34 },
        { 'A', 58, 40 }, { 'B', 125, 118 } };
    // Only 'A' is expected as an 8-bit picture with a palette; the other ten rows expect 24.
    for (const auto &s : skins)
        QTest::newRow(qPrintable(QStringLiteral("Image%1").arg(s.code)))
            << s.code << QSize(s.w, s.h) << (s.code == 'A' ? 8 : 24);
}

void SkinPaintTest::picturesHaveTheirSizes()
{
    QFETCH(char, code);
    QFETCH(QSize, size);
    QFETCH(int, depth);
    // Turns the code into the resource number: '9' gives 9, 'A' gives 10 and 'B' gives 11. The
    // comparison works because digits come before capital letters in the character set.
    const int index = code <= '9' ? code - '0' : code - 'A' + 10;
    const QImage stored(skins::resourcePath(index));
    QCOMPARE(stored.size(), size);
    // Only Indexed8 counts as 8 bits; any other format the reader delivers is taken as 24.
    QCOMPARE(stored.format() == QImage::Format_Indexed8 ? 8 : 24, depth);
    if (depth == 8)
        QCOMPARE(stored.colorCount(), 256);
    // The program's own decoder gives the same pixels as the image reader.
    const QImage decoded = skins::picture(code).toImage();
    // Sizes are compared before the pixel loops, so no pixel outside the decoded image is asked
    // for. QColor built from a pixel value ignores alpha, so only red, green and blue are
    // compared.
    QCOMPARE(decoded.size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(QColor(decoded.pixel(x, y)), QColor(stored.pixel(x, y)));
    // Dark, so the light label colours stay legible: the average brightness is low.
    double brightness = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            brightness += qGray(stored.pixel(x, y)) / 255.0;
    // The sum is divided by the number of pixels, giving 0 for black and 1 for white. The limit of
    // 0.45 is a mean grey of about 115 out of 255.
    QVERIFY(brightness / (size.width() * size.height()) < 0.45);
}

void SkinPaintTest::tilesFromTheTopLeftCorner()
{
    m_main->setSkin('B');
    const QImage tile = skins::picture('B').toImage();
    QCOMPARE(tile.size(), QSize(125, 118));
    // The fixed points below need a window more than 375 pixels wide and more than 236 high.
    const QImage image = drawn();
    // Across the seams of the top row and of the left column, and inside a later tile.
    for (int x : { 0, 1, 124, 125, 126, 249, 250, 251, 375, image.width() - 1 })
        QCOMPARE(image.pixel(x, 2), tile.pixel(x % 125, 2));
    for (int y : { 0, 117, 118, 119, 235, 236, image.height() - 1 })
        QCOMPARE(image.pixel(2, y), tile.pixel(2, y % 118));
    // Here the expected point in the tile is (50, 82), since 300 - 2 * 125 = 50 and 200 - 118 =
    // 82.
    QCOMPARE(image.pixel(300, 200), tile.pixel(300 % 125, 200 % 118));

    // "None" takes the picture away: the background colour shows.
    m_main->setSkin('0');
    // A second rendering is needed because the first image does not change with the skin.
    const QImage plain = drawn();
    for (const QPoint p : { QPoint(2, 2), QPoint(125, 2), QPoint(300, 200) })
        QCOMPARE(QColor(plain.pixel(p)), kGrey);
}

void SkinPaintTest::emblem_data()
{
    QTest::addColumn<char>("skin");
    QTest::newRow("no skin") << '0';
    QTest::newRow("skin B") << 'B';
}

void SkinPaintTest::emblem()
{
    QFETCH(char, skin);
    // The emblem must look the same over the plain background and over a tiled one, so both rows
    // share every check below.
    m_main->setSkin(skin);
    const QImage image = drawn();
    const auto at = [&image](QPoint p) { return QColor(image.pixel(p)); };

    // The two white right edges: (6630, 4200) by (280, 280) and (6630, 4740) by (280, -280).
    for (int i : { 1, 9, 17 }) {
        // White and black lines both start at (6630, 4740), so the samples skip offset 0, where
        // they share a pixel.
        QCOMPARE(at(px(6630, 4200) + QPoint(i, i)), QColor(Qt::white));
        QCOMPARE(at(px(6630, 4740) + QPoint(i, -i)), QColor(Qt::white));
    }
    // The black shadow: three lines from (6630, 4740), (6630, 4750), (6620, 4760) by (-280, -280).
    for (int i : { 2, 10, 16 }) {
        QCOMPARE(at(px(6630, 4740) - QPoint(i, i)), QColor(Qt::black));
        QCOMPARE(at(px(6620, 4760) - QPoint(i, i)), QColor(Qt::black));
    }
    // The first blue streak at 4250 runs to 6950, with its white streak at 4260 under it.
    QCOMPARE(at({ twips(6900), twips(4250) }), kBlue);
    // The two streaks are only 10 twips apart, so this also needs them to land on different pixel
    // rows.
    QCOMPARE(at({ twips(6900), twips(4260) }), QColor(Qt::white));
    // The hatched left half is blue inside, and nothing is drawn left of the box.
    QCOMPARE(at(px(6520, 4470)), kBlue);
    QCOMPARE(at(px(6620, 4300)), kBlue);
    // With skin B this point shows the tile, whose colour is not fixed here, so only the emblem's
    // blue and black are ruled out.
    const QColor outside = at(px(6300, 4470));
    QVERIFY(outside != kBlue && outside != QColor(Qt::black));
}

void SkinPaintTest::noEmblemUnderTheCommandList()
{
    // One of the points that emblem() finds white, so grey here can only mean that the emblem was
    // left out.
    const QPoint whiteEdge = px(6630, 4200) + QPoint(9, 9);
    m_main->lstChoices->show();
    QCOMPARE(QColor(drawn().pixel(whiteEdge)), kGrey);
    // Hiding the list must bring the emblem back in the next rendering, with no other call in
    // between.
    m_main->lstChoices->hide();
    QCOMPARE(QColor(drawn().pixel(whiteEdge)), QColor(Qt::white));
}

void SkinPaintTest::codeWithoutPicture()
{
    // The background falls back to grey as with '0', but the labels keep the light colours of a
    // skin: they follow the code, not whether a picture exists.
    m_main->setSkin('Z');
    QCOMPARE(QColor(drawn().pixel(2, 2)), kGrey);
    QCOMPARE(m_main->lblPass->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(m_main->lblCopyright1->palette().color(QPalette::WindowText), QColor(224, 224, 224));
}

void SkinPaintTest::passwordWindowTilesTheChosenSkin_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QColor>("label");
    // The skin code is the fourth character: "100B00" gives 'B' and "1001" gives '1'. An invalid
    // QSize marks the rows where no picture is expected.
    QTest::newRow("no skin") << "100000" << QSize() << QColor(Qt::black);
    QTest::newRow("skin B") << "100B00" << QSize(125, 118) << QColor(Qt::white);
    QTest::newRow("skin 1") << "1001" << QSize(41, 23) << QColor(Qt::white);
    QTest::newRow("code without picture") << "100Z00" << QSize() << QColor(Qt::white);
    // With no fourth character the label is white, as for an unknown code, and not black as for
    // '0'.
    QTest::newRow("too short for a skin code") << "100" << QSize() << QColor(Qt::white);
}

void SkinPaintTest::passwordWindowTilesTheChosenSkin()
{
    QFETCH(QString, defaults);
    QFETCH(QSize, tile);
    QFETCH(QColor, label);

    Holders h;
    h.txtAdmin = "secret1";
    h.txtDefaults = defaults.toStdString();
    const std::filesystem::path file = m_dir->filePath(QStringLiteral("Pw.kvn")).toStdString();
    QVERIFY(SavePassFile(file, h, m_desk->platform().files()).ok);
    // The password window is given only the main window, so the file's path has to be in its
    // holders before load().
    m_main->holders().txtPath = file;

    AdminPass_frm window(*m_main);
    window.load();
    QCOMPARE(window.Label1->palette().color(QPalette::WindowText), label);
    QImage image(window.size(), QImage::Format_RGB32);
    window.render(&image, {}, {}, QWidget::DrawWindowBackground);
    if (tile.isValid()) {
        // Index 3 exists here because the rows with a valid tile size have at least four
        // characters.
        const QImage picture = skins::picture(h.txtDefaults[3]).toImage();
        // For skin 1 (41 by 23) the seam points (41, 1) and (3, 23) map back to (0, 1) and (3, 0).
        // Points outside a window smaller than the tile are skipped.
        QCOMPARE(picture.size(), tile);
        // From the corner, and across the seams that fall inside the window.
        for (const QPoint p : { QPoint(0, 0), QPoint(tile.width(), 1), QPoint(3, tile.height()),
                 QPoint(image.width() - 1, image.height() - 1) })
            if (image.rect().contains(p))
                QCOMPARE(image.pixel(p), picture.pixel(p.x() % tile.width(), p.y() % tile.height()));
    } else {
        QCOMPARE(QColor(image.pixel(1, 1)), kGrey);
        QCOMPARE(QColor(image.pixel(150, 60)), kGrey);
    }
}

QTEST_MAIN(SkinPaintTest)
#include "tst_skin_paint.moc"
