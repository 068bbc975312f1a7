#pragma once

#include <QProxyStyle>

class QLineEdit;

namespace kv {

// The application's style, with a password box that masks each character as "*" (the
// program's look) instead of the style's dot.
class PasswordBoxStyle : public QProxyStyle
{
    Q_OBJECT
public:
    PasswordBoxStyle();

    // Makes the box a password box that masks with "*".
    static void maskWithStars(QLineEdit *box);

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override;
};

} // namespace kv
