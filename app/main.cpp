#include "core/Password_frm.h"
#include "core/platform/qt/QtPlatform.h"
#include "core/platform/x11/DisplayCheck.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto missing = kv::x11::missingDisplay()) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keyvane"));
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
