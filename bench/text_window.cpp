// The yardstick for Keyvane's password window: the smallest real window that shows text, with
// a label, a password box and two buttons in the toolkit's default look, so it starts the font
// system, text layout and the input machinery as every real window does. It exits once exposed
// (with --stay it stays up until ended).

#include "ExposeWatch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("text_window");
    window.setFixedSize(205, 83);
    QLabel label("Password:", &window);
    label.setGeometry(8, 16, 57, 17);
    QLineEdit password(&window);
    password.setEchoMode(QLineEdit::Password);
    password.setGeometry(72, 16, 121, 17);
    QPushButton forgot("I Forgot My Password", &window);
    forgot.setGeometry(8, 48, 121, 20);
    QPushButton ok("&OK", &window);
    ok.setGeometry(144, 48, 49, 20);
    ok.setDefault(true);
    password.setFocus();
    window.winId(); // creates the native window so its expose events can be watched
    ExposeWatch watch(sinceMain, app.arguments().contains(QStringLiteral("--stay")));
    window.windowHandle()->installEventFilter(&watch);
    window.show();
    return app.exec();
}
