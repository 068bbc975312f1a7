#include "core/Password_frm.h"
#include "core/platform/OwnWindows.h"
#include "core/platform/posix/InstanceLock.h"
#include "core/platform/posix/ProcessHardening.h"
#include "core/platform/posix/TeardownBound.h"
#include "core/platform/posix/UserFolders.h"
#include "core/platform/qt/DisplayCheck.h"
#include "core/platform/qt/QtPlatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything else, so no secret can ever reach a core file. A refusal (which no
    // supported system gives) leaves the run as safe as the system's own settings make it.
    kv::posix::hardenProcess();
    kv::DisplayCheck display(argc, argv);
    if (kv::DisplayCheck::refuses(display.beforeStart()))
        return 1;
    // Outlives the toolkit, whose teardown at the end of the run it bounds.
    kv::posix::TeardownBound teardown;
    QApplication app(display.argc(), display.argv());
    if (kv::DisplayCheck::refuses(display.afterStart()))
        return 1;
    // The name is also the class of every window (on Wayland, through the desktop file name, their
    // app id), by which any running Keyvane knows a window of Keyvane's own and never types into it.
    const QString windowClass = QString::fromLatin1(kv::kKeyvaneWindowClass.data(),
                                                    qsizetype(kv::kKeyvaneWindowClass.size()));
    QApplication::setApplicationName(windowClass);
    QApplication::setDesktopFileName(windowClass);
    // The program ends only through its own ways out (exit, end of a send, the start-up's
    // stops), which close the main window; a send hides every window for a while, and the last
    // visible box closing then must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Held for the whole run: a Keyvane started after this one learns that this one runs.
    const kv::posix::InstanceLock instances(kv::posix::runtimeFolder());
    kv::QtPlatform desktop(QStringLiteral("Keyvane"), instances.othersRunning());
    kv::setPlatform(&desktop.platform());

    // The window that had the focus when the shortcut started us is where a send types; note it
    // before any window of ours can take the focus.
    desktop.platform().focus().remember();

    // The window attaches its editing and Send handlers itself, once the start-up sequence
    // needs them.
    auto *window = new kv::Password_frm(nullptr, kv::Password_frm::Controls::WhenNeeded);
    const int code = window->load() ? app.exec() : 0;
    teardown.arm(code);
    return code;
}
