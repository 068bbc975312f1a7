#include "setup/Disclaimer_frm.h"

#include "core/FocusHandOver.h"
#include "core/MainLayout.h"
#include "setup/Setup1_frm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::installer {

namespace {

// The strip under the licence: the hotkey's three keys on a band that fades to the window grey.
QPixmap pictureStrip(QSize size)
{
    QPixmap strip(size);
    QPainter paint(&strip);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(192, 192, 192));
    paint.fillRect(strip.rect(), band);
    QFont small(QStringLiteral("Arial"));
    // Letters and caps follow the strip's height: a strip 15 pixels high gets 10-pixel letters on
    // caps 12 high.
    small.setPixelSize(size.height() - 5);
    small.setBold(true);
    paint.setFont(small);
    int x = 2;
    for (const QString &key :
         {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("P")}) {
        // Three pixels of room on either side of the label. A label 20 pixels wide gives a cap of
        // 26, and the next cap starts at 2 + 26 + 4 = 32.
        const int width = paint.fontMetrics().horizontalAdvance(key) + 6;
        const QRect cap(x, 1, width, size.height() - 3);
        paint.setPen(QColor(64, 64, 64));
        paint.setBrush(QColor(240, 240, 240));
        paint.drawRoundedRect(cap, 2, 2);
        paint.setPen(Qt::black);
        paint.drawText(cap, Qt::AlignCenter, key);
        x += width + 4;
    }
    return strip;
}

} // namespace

Disclaimer_frm::Disclaimer_frm(QWidget *parent)
    : Form(QStringLiteral("Disclaimer_frm"), parent)
{
    setFixedDialogLook(QStringLiteral("Keyvane Setup"), 7440, 5730);

    Text1 = addReadingBox("Text1", licenceText(), 120, 120, 7215, 4935);
    cmdClose = addButton("cmdClose", QStringLiteral("I &Disagree"), 240, 5160, 1095, 375);
    cmdAgree = addButton("cmdAgree", QStringLiteral("I &Agree"), 6240, 5160, 1095, 375);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    layout::place(Picture1, 2880, 5280, 1475, 230);
    // The strip is painted at the label's current size, so the label has to be placed first.
    Picture1->setPixmap(pictureStrip(Picture1->size()));

    connect(cmdAgree, &QPushButton::clicked, this, &Disclaimer_frm::agree);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_answered = true;
        close();
    });
    moveToScreenCentre();
}

QString Disclaimer_frm::licenceText()
{
    QFile file(QStringLiteral(":/texts/setup-licence.txt"));
    // qFatal ends the process, so nobody is asked to agree to an empty text.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Keyvane Setup: the licence text is missing from this build");
    return QString::fromUtf8(file.readAll());
}

void Disclaimer_frm::agree()
{
    m_answered = true;
    handover::replace(this, new Setup1_frm);
}

void Disclaimer_frm::closeEvent(QCloseEvent *event)
{
    // No close button: only the two answers lead out.
    if (!m_answered && event->spontaneous()) {
        // spontaneous() is true only for events from the window system, such as a close by
        // keyboard shortcut. A close() called by the program passes even without an answer.
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

} // namespace kv::installer
