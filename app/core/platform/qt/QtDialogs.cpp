#include "core/platform/qt/QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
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

} // namespace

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
    // Escape answers like the last button, as a Windows box does; a lone OK answers OK.
    QPushButton *last = cancel ? cancel : second ? second : first;
    box.setEscapeButton(static_cast<QAbstractButton *>(last));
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
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

} // namespace kv
