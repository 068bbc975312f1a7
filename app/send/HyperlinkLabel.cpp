#include "send/HyperlinkLabel.h"

#include "core/platform/Platform.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>

namespace kv
{

namespace
{
bool g_urlFailed = false;
}

OpenResult HyperlinkLabel(QLabel *label, int state, QWidget *owner)
{
    Q_UNUSED(owner);
    if (!label || state != HyperlinkOpen)
        return OpenResult::Failed;
    // The open handles window events while it waits for the opener: the label's window may
    // close meanwhile.
    const QPointer<QLabel> shown(label);
    const OpenResult result = platform().launcher().openAddress(label->text().toStdString());
    if (result == OpenResult::NotFound) {
        platform().msgBox(QStringLiteral("Not a valid web page URL!"), MsgButtons::OK,
            MsgIcon::Exclamation, QStringLiteral("URL?"));
        g_urlFailed = true;
    }
    if (!shown)
        return result;
    QPalette visited = label->palette();
    visited.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
    label->setPalette(visited);
    return result;
}

bool UrlFailed()
{
    return g_urlFailed;
}

void resetUrlFailed()
{
    g_urlFailed = false;
}

} // namespace kv
