// The main window's paint handler: the skin tiled over the whole window, and the emblem in the
// setup area. Nothing is kept between repaints.
#include "core/Password_frm.h"

#include "core/ToolkitColour.h"
#include "settings/SkinLayout.h"
#include "settings/SkinPictures.h"

#include <QListWidget>
#include <QPainter>

namespace kv {

void Password_frm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const char code = m_holders.txtSkin.empty() ? '0' : m_holders.txtSkin.front();
    const QPixmap picture = skins::picture(code);
    // A picture's size in twips is its size in pixels at 15 twips each.
    for (const TwipsPoint tile :
         skinTiles(picture.width() * 15, picture.height() * 15, m_widthTw, m_heightTw))
        painter.drawPixmap(tile.x / 15, tile.y / 15, picture);

    if (lstChoices->isVisible())
        return;
    for (const EmblemStroke &stroke : emblemStrokes()) {
        painter.setPen(QPen(toolkitColour(stroke.colour), 0));
        const QPoint from(twips(stroke.from.x), twips(stroke.from.y));
        if (stroke.isPoint())
            painter.drawPoint(from);
        else
            painter.drawLine(from, QPoint(twips(stroke.to.x), twips(stroke.to.y)));
    }
}

} // namespace kv
