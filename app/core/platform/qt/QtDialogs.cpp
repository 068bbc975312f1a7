#include "core/platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Room in a title bar beside the title: the window icon and the bar's buttons with margins.
constexpr int kTitleBarControls = 120;

// A Yes/No box has no way to back out: like the system's own boxes it ignores Escape and its
// close box, so only a button answers it.
class AnswerByButtonOnly : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int QtDialogs::titleBarWidth(const QString &title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarControls;
}

MsgResult QtDialogs::messageBox(const MessageBoxRequest &request)
{
    QMessageBox box(toQt(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    QPushButton *cancel = nullptr;
    switch (request.buttons) {
    case MsgButtons::OK:
        first = box.addButton(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        cancel = box.addButton(QMessageBox::Cancel);
        break;
    }
    if (cancel)
        box.setDefaultButton(cancel);
    else
        box.setDefaultButton(request.secondIsDefault && second ? second : first);
    // Escape answers Cancel, or OK on a lone OK; a Yes/No box waits for a button.
    AnswerByButtonOnly buttonsOnly;
    if (request.buttons == MsgButtons::YesNo)
        box.installEventFilter(&buttonsOnly);
    else
        box.setEscapeButton(static_cast<QAbstractButton *>(cancel ? cancel : second ? second : first));
    // The box sizes itself to its text; a short text under a long title would cut the title.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(request.title), 0, QSizePolicy::Minimum,
                          QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    const bool pressedFirst = clicked == static_cast<QAbstractButton *>(first);
    switch (request.buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::OKCancel:
        return pressedFirst ? MsgResult::OK : MsgResult::Cancel;
    case MsgButtons::YesNoCancel:
        if (clicked == static_cast<QAbstractButton *>(cancel) || !clicked)
            return MsgResult::Cancel;
        break;
    case MsgButtons::YesNo:
        break;
    }
    return pressedFirst ? MsgResult::Yes : MsgResult::No;
}

QString QtDialogs::inputBox(const QString &prompt, const QString &title,
                            const QString &defaultText)
{
    QInputDialog box(QApplication::activeWindow());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // As a message box: a short prompt under a long title would cut the title. The box keeps
    // to its layout's size, so the prompt's room sets its width.
    if (auto *prompt = box.findChild<QLabel *>()) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        prompt->setMinimumWidth(titleBarWidth(title) - margins.left() - margins.right());
    }
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace kv
