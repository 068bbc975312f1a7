#include "core/Disclaimer_frm.h"

#include "core/InstallerTemp.h"
#include "core/platform/Platform.h"
#include "store/Holders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

Disclaimer_frm::Disclaimer_frm(Holders &holders, QWidget *parent)
    : Form(QStringLiteral("Disclaimer_frm"), parent)
    , m_holders(holders)
{
    // The designed size holds the controls with their margins: it is the client area here.
    setFixedDialogLook(QStringLiteral("Keyvane  -  Version 1.52"), 7440, 5655);

    Text1 = addReadingBox("Text1", agreementText(), 120, 120, 7215, 4935);
    cmdClose = addButton("cmdClose", QStringLiteral("&Close"), 240, 5160, 1095, 375);
    cmdClose->setDefault(true);
    cmdDisagree = addButton("cmdDisagree", QStringLiteral("I &Disagree"), 3840, 5160, 1695, 375);
    cmdAgree = addButton("cmdAgree", QStringLiteral("I &Agree"), 5640, 5160, 1695, 375);

    const bool firstRun = m_holders.chkFistTimeSetup;
    cmdClose->setVisible(!firstRun);
    cmdDisagree->setVisible(firstRun);
    cmdAgree->setVisible(firstRun);

    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAgree, &QPushButton::clicked, this, &Disclaimer_frm::agree);
    connect(cmdDisagree, &QPushButton::clicked, this, &Disclaimer_frm::disagree);

    moveToScreenCentre();
}

Disclaimer_frm *Disclaimer_frm::showWindow(Holders &holders)
{
    Disclaimer_frm *window = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *open = qobject_cast<Disclaimer_frm *>(w);
        if (open && !open->isClosed())
            window = open;
    }
    if (!window)
        window = new Disclaimer_frm(holders);
    bringToFront(window);
    return window;
}

QString Disclaimer_frm::agreementText()
{
    QFile file(QStringLiteral(":/texts/agreement.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Keyvane: the agreement text is missing from this build");
    return QString::fromUtf8(file.readAll());
}

void Disclaimer_frm::agree()
{
    m_holders.chkFistTimeSetup = false;
    installer::ClearInstallerTemp();
    platform().events().pumpEvents();
    m_answered = true;
    close();
}

void Disclaimer_frm::disagree()
{
    m_answered = true;
    emit disagreed();
    close();
}

void Disclaimer_frm::keyPressEvent(QKeyEvent *event)
{
    // The viewer's default button: Enter closes it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && cmdClose->isVisible()) {
        cmdClose->click();
        return;
    }
    Form::keyPressEvent(event);
}

void Disclaimer_frm::closeEvent(QCloseEvent *event)
{
    // On the first run only the two answers lead out: a close from the window manager would let
    // setup go on with the terms neither accepted nor refused. The program itself may still
    // close the window (when it ends).
    if (m_holders.chkFistTimeSetup && !m_answered && event->spontaneous()) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

} // namespace kv
