#include "settings/SkinPictures.h"

#include "settings/DefaultsString.h"

#include <QPixmapCache>

namespace kv::skins {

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
    if (!QPixmapCache::find(path, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

} // namespace kv::skins
