#include "core/platform/qt/QtPlatform.h"
#include "setup/Disclaimer_frm.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Keyvane Setup needs a desktop: no display is set (DISPLAY is empty).\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyvane Setup"));
    kv::QtPlatform desktop(QStringLiteral("Keyvane Setup"));
    kv::setPlatform(&desktop.platform());

    (new kv::installer::Disclaimer_frm)->show();
    return app.exec();
}
