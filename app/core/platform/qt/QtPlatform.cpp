#include "core/platform/qt/QtPlatform.h"

#include "core/platform/SessionProbe.h"
#include "core/platform/UnusableSender.h"
#include "core/platform/portal/CapsLockWatch.h"
#include "core/platform/portal/KWinFocusGuard.h"
#include "core/platform/portal/KWinKeyboardLayout.h"
#include "core/platform/portal/PortalKeystrokeSender.h"
#include "core/platform/qt/LazyPrinters.h"
#include "core/platform/qt/QtDialogs.h"
#include "core/platform/qt/QtEventPump.h"
#include "core/platform/qt/QtFileDialogs.h"
#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtFolderBrowser.h"
#include "core/platform/qt/QtLauncher.h"
#include "core/platform/qt/QtSystemRestart.h"
#include "core/platform/wayland/WaylandModule.h"
#include "core/platform/x11/X11KeystrokeSender.h"
#include "core/platform/x11/XkbCapsLock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

namespace kv {

namespace {

class SystemRandom : public RandomSource {
public:
    double uniform() override { return QRandomGenerator::system()->generateDouble(); }
};

class ExecutableFolder : public ProgramFolder {
public:
    std::filesystem::path programFolder() override
    {
        // The folder of the running executable (/proc/self/exe), not the working folder.
        return QCoreApplication::applicationDirPath().toStdString();
    }
};

// On an X11 session keystrokes go through X11 where a display is named; without one the sender
// reports itself unavailable, which makes the program show its unsupported-system window.
std::optional<std::string> x11Display()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")
        || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::string();
    return std::nullopt;
}

// The toolkit's own connection, when it runs on X11: the sender asks what it must know before
// the first window shows over it, instead of opening one more connection first.
xcb_connection_t *toolkitConnection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The app id the compositor knows this program's windows by: the toolkit gives them the
// desktop file name, else the executable's name.
std::string ownAppId()
{
    const QString name = QGuiApplication::desktopFileName();
    if (!name.isEmpty())
        return name.toStdString();
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName().toStdString();
}

// The focus guard the portal's sender asks, where the desktop can tell the active window.
std::unique_ptr<portal::FocusGuard> makeGuard(const Session &session)
{
    if (session.sender == SenderKind::Portal && session.focusGuard == FocusGuardKind::KWinScript)
        return std::make_unique<portal::KWinFocusGuard>();
    return nullptr;
}

// Caps Lock as the toolkit's own windows see it: the X server's keyboard state where they are
// X windows, the program's own key events on Wayland (watched from the start: the keys that
// unlock Keyvane tell the state).
std::unique_ptr<CapsLockState> makeCapsLock()
{
    if (const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return std::make_unique<x11::XkbCapsLock>(x11->display());
    return std::make_unique<portal::CapsLockWatch>();
}

// The sender the session decision names. A sender this build does not have reports itself
// unavailable with the session's reason, so the user learns why nothing can be typed here.
std::unique_ptr<KeystrokeSender> makeSender(const Session &session, ProgramFolder &folder,
                                            portal::FocusGuard *guard, bool otherKeyvaneRunning,
                                            CapsLockState &capsLock)
{
    switch (session.sender) {
    case SenderKind::XTest:
        return std::make_unique<x11::X11KeystrokeSender>(x11Display(), toolkitConnection());
    case SenderKind::VirtualKeyboard: {
        // The session was decided with the module loaded.
        const auto &module = wayland_module::load(folder.programFolder());
        return std::unique_ptr<KeystrokeSender>(
            module.makeSender(environmentFacts().waylandDisplay.c_str(), ownAppId().c_str()));
    }
    case SenderKind::Portal:
        // The user's consent, where the portal can keep it, beside the password file: the
        // program folder is the user's own and private.
        return std::make_unique<portal::PortalKeystrokeSender>(
            portal::PortalKeystrokeSender::Options {
                .tokenFile = folder.programFolder() / "RemoteDesktop.token",
                .guard = guard,
                .readKeymap =
                    [programFolder = folder.programFolder()] {
                        return wayland_module::readSeatKeymap(programFolder,
                                                              environmentFacts().waylandDisplay);
                    },
                .activeLayout = session.desktop == Desktop::Kde
                    ? std::function(portal::kwinActiveLayout)
                    : nullptr,
                .lastLayoutForShortcutsOnly = session.desktop == Desktop::Gnome,
                .capsLocked = [&capsLock] { return capsLock.capsLocked(); },
                .otherKeyvaneRunning = otherKeyvaneRunning});
    case SenderKind::None:
        break;
    }
    return std::make_unique<UnusableSender>(session.unusableReason);
}

} // namespace

struct QtPlatform::Impl {
    explicit Impl(bool others)
        : otherKeyvaneRunning(others)
    {
    }
    bool otherKeyvaneRunning;
    QtEventPump events;
    QtDialogs dialogs;
    SystemRandom random;
    QtFileServices files;
    ExecutableFolder folder;
    QtLauncher launcher;
    QtFileDialogs fileDialogs;
    LazyPrinters printers {folder, dialogs};
    QtFolderBrowser folderBrowser;
    QtSystemRestart restart;
    Session session = probeSession(folder.programFolder());
    std::unique_ptr<portal::FocusGuard> focusGuard = makeGuard(session);
    std::unique_ptr<CapsLockState> capsLock = makeCapsLock();
    std::unique_ptr<KeystrokeSender> keys
        = makeSender(session, folder, focusGuard.get(), otherKeyvaneRunning, *capsLock);
};

QtPlatform::QtPlatform(const QString &programTitle, bool otherKeyvaneRunning)
    : m_impl(std::make_unique<Impl>(otherKeyvaneRunning))
{
    m_platform
        = std::make_unique<Platform>(Platform::Services {.events = &m_impl->events,
                                                         .dialogs = &m_impl->dialogs,
                                                         .random = &m_impl->random,
                                                         .files = &m_impl->files,
                                                         .folder = &m_impl->folder,
                                                         .keys = m_impl->keys.get(),
                                                         .launcher = &m_impl->launcher,
                                                         .fileDialogs = &m_impl->fileDialogs,
                                                         .folderBrowser = &m_impl->folderBrowser,
                                                         .restart = &m_impl->restart,
                                                         .printers = &m_impl->printers,
                                                         .session = &m_impl->session,
                                                         .capsLock = m_impl->capsLock.get()},
                                     programTitle);
}

QtPlatform::~QtPlatform() = default;

} // namespace kv
