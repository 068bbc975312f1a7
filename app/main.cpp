#include "core/platform/qt/QtPlatform.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyvane"));
    kv::QtPlatform desktop;
    kv::setPlatform(&desktop.platform());

    // Until the main window lands, the program shows where its password file lives.
    QLabel window(QStringLiteral("Keyvane\nProgram folder: %1")
                      .arg(QString::fromStdString(desktop.platform().folder().programFolder())));
    window.setObjectName(QStringLiteral("Password_frm"));
    window.setWindowTitle(QStringLiteral("Keyvane  -  V. 1.52"));
    window.setMargin(20);
    window.show();
    return app.exec();
}
