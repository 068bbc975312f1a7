#include "core/Password_frm.h"
#include "core/platform/posix/ProcessHardening.h"
#include "core/platform/qt/DisplayCheck.h"
#include "core/platform/qt/QtPlatform.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before anything else, so no secret can ever reach a core file. A refusal (which no
    // supported system gives) leaves the run as safe as the system's own settings make it.
    kv::posix::hardenProcess();
    kv::DisplayCheck display(argc, argv);
    if (const auto missing = display.beforeStart()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    QApplication app(display.argc(), display.argv());
    if (const auto missing = display.afterStart()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("Keyvane"));
    // The windows' app id on Wayland: the desktop entry the installer writes, by which the
    // compositor names them, and by which the focus guard knows them as Keyvane's own.
    QGuiApplication::setDesktopFileName(QStringLiteral("Keyvane"));
    // The program ends only through its own ways out (exit, end of a send, the start-up's
    // stops), which close the main window; a send hides every window for a while, and the last
    // visible box closing then must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    kv::QtPlatform desktop;
    kv::setPlatform(&desktop.platform());

    // The window that had the focus when the shortcut started us is where a send types; note it
    // before any window of ours can take the focus.
    desktop.platform().keys().rememberFocus();

    // The window attaches its editing and Send handlers itself, once the start-up sequence
    // needs them.
    auto *window = new kv::Password_frm(nullptr, kv::Password_frm::Controls::WhenNeeded);
    if (!window->load())
        return 0;
    return app.exec();
}
