/*
 * Turns a skin code into a pixmap: the code becomes an index, the index a resource path, and the
 * path is both the key in Qt's pixmap cache and the file to read. On a cache miss the bytes go
 * through the decoder here, which checks the headers and sizes before it touches palette or
 * pixels. Whatever fails on the way ends as a null pixmap, so callers have one case to test.
 */
#include "settings/SkinPictures.h"

#include "settings/DefaultsString.h"

#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QtEndian>

namespace kv::skins
{

namespace
{

// Decodes the uncompressed Windows bitmaps the skins are stored as (24-bit colour, or 8-bit
// with a palette; rows bottom-up). The program's own decoder, not the image reader: the reader
// would load every image-format plugin on the system at the first picture of a start-up.
// A null image for anything else.
QImage decodeBitmap(const QByteArray &bytes)
{
    const auto u16 = [&bytes](int at) {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    };
    const auto u32 = [&bytes](int at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    const auto i32 = [&bytes](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    constexpr int kHeaders = 14 + 40;
    // The size test must stay first: the readers above check no bounds, and the header fields read
    // below end within these 54 bytes.
    if (bytes.size() < kHeaders || !bytes.startsWith("BM") || u32(14) < 40)
        return {};
    const qint64 offset = u32(10);
    const int width = i32(18);
    const int height = i32(22);
    const int bits = u16(28);
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || u16(26) != 1 || u32(30) != 0
        || (bits != 24 && bits != 8))
        return {};
    // Stored rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels has 15 bytes: 15 +
    // 3 = 18, rounded down to 16.
    const qint64 rowBytes = (qint64(width) * bits / 8 + 3) & ~qint64(3);
    if (offset + rowBytes * height > bytes.size())
        return {};

    QImage image;
    if (bits == 8) {
        // A colour count of 0 in the header stands for the full 256. The palette has to end before
        // the pixel data begins.
        const int colours = u32(46) ? int(u32(46)) : 256;
        const qint64 palette = 14 + qint64(u32(14));
        if (colours > 256 || palette + 4 * colours > offset)
            return {};
        image = QImage(width, height, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i) {
            const auto *entry = reinterpret_cast<const uchar *>(bytes.constData() + palette + 4 * i);
            // Palette entries are stored blue, green, red; the fourth byte is not used.
            table << qRgb(entry[2], entry[1], entry[0]);
        }
        image.setColorTable(table);
    } else {
        image = QImage(width, height, QImage::Format_RGB32);
    }
    for (int y = 0; y < height; ++y) {
        // The last stored row is the top one, so y = 0 reads row height - 1.
        const auto *row = reinterpret_cast<const uchar *>(
            bytes.constData() + offset + rowBytes * (height - 1 - y));
        if (bits == 8) {
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                if ((out[x] = row[x]) >= image.colorCount())
                    return {};
        } else {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }
    return image;
}

} // namespace

QString resourcePath(int index)
{
    return QStringLiteral(":/skins/Image%1.bmp").arg(QChar::fromLatin1(skinCode(index)));
}

QPixmap picture(char code)
{
    const auto index = skinIndex(code);
    if (!index || *index == 0)
        return {};
    const QString path = resourcePath(*index);
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        pixmap = QPixmap::fromImage(decodeBitmap(file.readAll()));
    // A failed read is not cached, so the next request tries the file again.
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

} // namespace kv::skins
