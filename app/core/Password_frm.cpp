#include "core/Password_frm.h"

#include "core/EntryListModel.h"
#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/MainLayout.h"
#include "core/platform/Platform.h"
#include "editor/EditorHandlers.h"
#include "send/SendSequence.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace kv
{

namespace
{
Password_frm *s_instance = nullptr;
}

Password_frm::Password_frm(QWidget *parent, Controls controls)
    : Form(QStringLiteral("Password_frm"), parent)
{
    s_instance = this;
    // A fixed dialog frame without control box, minimize or maximize buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Keyvane  -  V. 1.52"));
    setFormLook();

    m_model = new EntryListModel(m_holders.lstDesc, this);
    setFormSizeTwips(layout::kSendWidth, layout::kSendHeight);
    if (controls == Controls::Now)
        buildWindow();
}

void Password_frm::buildWindow()
{
    if (lstDesc)
        return;
    layout::buildControls(*this);
    connectHandlers();
    EditorHandlers::attach(*this);
    SendSequence::attach(*this);
}

Password_frm::~Password_frm()
{
    // The editing handlers watch the controls through event filters and reach the window's
    // members: they go while the window is whole, before its controls are torn down.
    delete EditorHandlers::of(*this);
    if (s_instance == this)
        s_instance = nullptr;
}

Password_frm *Password_frm::instance()
{
    return s_instance;
}

void Password_frm::refreshList()
{
    const int current = currentEntry();
    m_model->reload();
    if (current >= 0 && current < int(m_holders.lstDesc.size()))
        selectEntry(current);
}

int Password_frm::currentEntry() const
{
    const QModelIndex index = lstDesc->currentIndex();
    if (!index.isValid() || !lstDesc->selectionModel()->isSelected(index))
        return -1;
    return index.row();
}

void Password_frm::selectEntry(int index)
{
    if (index < 0 || index >= int(m_holders.lstDesc.size())) {
        lstDesc->selectionModel()->clear();
        return;
    }
    const QModelIndex item = m_model->index(index);
    lstDesc->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    lstDesc->scrollTo(item);
}

bool Password_frm::helpMode() const
{
    return isHelpPointer(this);
}

void Password_frm::setHelpMode(bool on)
{
    setHelpPointer(this, on);
}

void Password_frm::setFormSizeTwips(int width, int height)
{
    m_widthTw = width;
    m_heightTw = height;
    setFixedSize(twips(width - layout::kFrameWidth), twips(height - layout::kFrameHeight));
}

void Password_frm::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - twips(m_widthTw)) / 2,
        area.y() + (area.height() - twips(m_heightTw)) / 2);
}

std::filesystem::path Password_frm::defaultPassFilePath()
{
    // The folder and the name joined by exactly one separator, also at the root.
    return platform().folder().programFolder() / "Pw.kvn";
}

void Password_frm::connectHandlers()
{
    connect(cmdHelp, &QPushButton::clicked, this, &Password_frm::onHelpClicked);
    connect(cmdExit, &QPushButton::clicked, this, &Password_frm::onExitClicked);
    connect(cmdSetup, &QPushButton::clicked, this, &Password_frm::onSetupClicked);
    connect(cmdExit2, &QPushButton::clicked, this, &Password_frm::onCloseSetupClicked);
    connect(cmdDefaults, &QPushButton::clicked, this, &Password_frm::onDefaultsClicked);
    connect(chkShowTips, &QCheckBox::stateChanged, this, &Password_frm::onShowTipsChanged);
    lblShowTips->installEventFilter(this);
    lblCopyright1->installEventFilter(this);
    chkShowTips->installEventFilter(this);
}

bool Password_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == chkShowTips) {
        // The box itself is tiny: the dotted frame round its label is the visible focus mark.
        if (event->type() == QEvent::FocusIn)
            Border1->show();
        else if (event->type() == QEvent::FocusOut)
            Border1->hide();
        return false;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblShowTips && press) {
            onShowTipsLabelClicked();
            return true;
        }
        if (watched == lblCopyright1) {
            onCopyrightClicked(doubleClick);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void Password_frm::onHelpClicked()
{
    setHelpMode(!helpMode());
}

void Password_frm::keyPressEvent(QKeyEvent *event)
{
    // cmdAddToList is the window's default button: Enter that no control took adds the entry
    // (or ends the change), unless another button has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)
        && !qobject_cast<QPushButton *>(focusWidget()) && cmdAddToList->isVisible()
        && cmdAddToList->isEnabled()) {
        cmdAddToList->click();
        return;
    }
    Form::keyPressEvent(event);
}

void Password_frm::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous()) {
        // The window has no close box; a close request from the window manager counts as
        // "E&xit" in send mode and is refused in setup mode, whose only way out is "&Close".
        event->ignore();
        if (m_holders.chkSend && !m_loading)
            QMetaObject::invokeMethod(
                this, [this] { exitProgram(); }, Qt::QueuedConnection);
        return;
    }
    if (m_loading) {
        // Closed while the start-up sequence is still on the stack: it ends the run itself
        // once control comes back to it, so the window must outlive this request.
        m_ended = true;
        event->ignore();
        return;
    }
    m_ended = true;
    closeOtherWindows();
    Form::closeEvent(event);
    QCoreApplication::quit();
}

void Password_frm::closeOtherWindows()
{
    static const char *const kOthers[]
        = { "Tips_frm", "Defaults_frm", "Disclaimer_frm", "Program_frm", "Random_frm",
              "PasswordImport_frm" };
    for (const char *name : kOthers) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (window != this
                && window->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                window->close();
    }
}

void Password_frm::endProgram()
{
    m_ended = true;
    if (!m_loading)
        close();
}

} // namespace kv
