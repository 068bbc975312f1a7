/*
 * Masks a line edit with stars by giving it a proxy of the application's style that changes one
 * hint and passes on the rest.
 */
#include "password/PasswordBoxStyle.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>

namespace kv
{

PasswordBoxStyle::PasswordBoxStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

void PasswordBoxStyle::maskWithStars(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    auto *stars = new PasswordBoxStyle;
    // setStyle does not take ownership, so the box is made the parent and deletes the style.
    stars->setParent(box);
    box->setStyle(stars);
}

int PasswordBoxStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace kv
