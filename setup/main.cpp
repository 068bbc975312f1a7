#include "core/platform/hotkey/HotkeyRegistrars.h"
#include "core/platform/hotkey/QtListenerClient.h"
#include "core/platform/posix/TeardownBound.h"
#include "core/platform/qt/DisplayCheck.h"
#include "core/platform/qt/QtPlatform.h"
#include "setup/Disclaimer_frm.h"
#include "setup/InstallSequence.h"
#include "setup/LibraryAutostart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kv::DisplayCheck display(argc, argv, "Keyvane Setup");
    if (kv::DisplayCheck::refuses(display.beforeStart()))
        return 1;
    // Outlives the toolkit, whose teardown at the end of the run it bounds.
    kv::posix::TeardownBound teardown;
    QApplication app(display.argc(), display.argv());
    if (kv::DisplayCheck::refuses(display.afterStart()))
        return 1;
    QApplication::setApplicationName(QStringLiteral("Keyvane Setup"));
    // On Wayland the app id, which desktops such as GNOME show as the program's name while no
    // desktop entry names it; without it they show the file name "setup".
    QApplication::setDesktopFileName(QApplication::applicationName());
    const QString title = QStringLiteral("Keyvane Setup");
    kv::QtPlatform desktop(title);
    // The installer's one hotkey registrar, of the kind the session decision chose.
    kv::QtListenerClient listener;
    kv::installer::LibraryAutostart autostart;
    using kv::installer::InstallSequence;
    const auto hotkey = kv::makeHotkeyRegistrar(
        desktop.platform().session(),
        {desktop.platform().files(), listener, autostart, InstallSequence::kListener,
         InstallSequence::kShortcutEntry});
    kv::Platform::Services services = desktop.platform().services();
    services.hotkey = hotkey.get();
    kv::Platform installer(services, title);
    kv::setPlatform(&installer);

    (new kv::installer::Disclaimer_frm)->show();
    const int code = app.exec();
    teardown.arm(code);
    return code;
}
