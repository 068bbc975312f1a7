#include "password/PasswordBoxStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace kv
{

PasswordBoxStyle::PasswordBoxStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

int PasswordBoxStyle::styleHint(StyleHint hint, const QStyleOption *option,
    const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace kv
