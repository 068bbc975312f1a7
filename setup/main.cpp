#include "core/platform/qt/DesktopHotkeyListener.h"
#include "core/platform/qt/DisplayCheck.h"
#include "core/platform/qt/QtPlatform.h"
#include "setup/Disclaimer_frm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kv::DisplayCheck display(argc, argv, "Keyvane Setup");
    if (kv::DisplayCheck::refuses(display.beforeStart()))
        return 1;
    QApplication app(display.argc(), display.argv());
    if (kv::DisplayCheck::refuses(display.afterStart()))
        return 1;
    QApplication::setApplicationName(QStringLiteral("Keyvane Setup"));
    // On Wayland the app id, which desktops such as GNOME show as the program's name while no
    // desktop entry names it; without it they show the file name "setup".
    QApplication::setDesktopFileName(QApplication::applicationName());
    const QString title = QStringLiteral("Keyvane Setup");
    kv::QtPlatform desktop(title);
    // The installer registers the hotkey with the desktop's own shortcut service where it has one.
    kv::DesktopHotkeyListener hotkeys(desktop.platform().session().hotkey);
    kv::Platform::Services services = desktop.platform().services();
    services.hotkeys = &hotkeys;
    kv::Platform installer(services, title);
    kv::setPlatform(&installer);

    (new kv::installer::Disclaimer_frm)->show();
    return app.exec();
}
