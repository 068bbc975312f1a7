#include "core/platform/qt/QtPlatform.h"

#include "core/platform/NoFocusGuard.h"
#include "core/platform/SessionProbe.h"
#include "core/platform/UnusableSender.h"
#include "core/platform/kde/KWinFocusGuard.h"
#include "core/platform/kde/KWinKeyboardLayout.h"
#include "core/platform/portal/CapsLockWatch.h"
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
#include "core/platform/x11/X11Connection.h"
#include "core/platform/x11/X11FocusGuard.h"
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
std::optional<std::string> x11Display(const Session &session)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") || !session.x11Display.empty())
        return session.x11Display;
    return std::nullopt;
}

// The toolkit's own connection, when it runs on X11: the sender and the guard ask what they must
// know before the first window shows over it, instead of opening one more connection first.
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

// The sender and the focus guard the session decision names, made together: where the two need
// one connection (X11, the Wayland module's compositor connection), they share it. Members go in
// reverse order, so the connection outlives both.
struct Typing {
    std::unique_ptr<x11::X11Connection> x11;
    std::unique_ptr<FocusGuard> focus;
    std::unique_ptr<KeystrokeSender> keys;
};

std::unique_ptr<FocusGuard> makeGuard(const Session &session, x11::X11Connection *x11)
{
    switch (session.focusGuard) {
    case FocusGuardKind::X11Focus:
        if (x11)
            return std::make_unique<x11::X11FocusGuard>(*x11);
        break;
    case FocusGuardKind::KWinScript:
        return std::make_unique<kde::KWinFocusGuard>();
    case FocusGuardKind::ForeignToplevel: // made with its sender, in the Wayland module
    case FocusGuardKind::None:
        break;
    }
    return std::make_unique<NoFocusGuard>();
}

std::unique_ptr<KeystrokeSender> makePortalSender(const Session &session, ProgramFolder &folder,
                                                  bool otherKeyvaneRunning,
                                                  CapsLockState &capsLock)
{
    // The user's consent, where the portal can keep it, beside the password file: the program
    // folder is the user's own and private.
    return std::make_unique<portal::PortalKeystrokeSender>(portal::PortalKeystrokeSender::Settings {
        .tokenFile = folder.programFolder() / "RemoteDesktop.token",
        .focusKnown = session.focusGuard == FocusGuardKind::KWinScript,
        .readKeymap =
            [programFolder = folder.programFolder(), display = session.waylandDisplay] {
                return wayland_module::readSeatKeymap(programFolder, display);
            },
        .activeLayout = session.layout == LayoutSource::KWinActive
            ? std::function(kde::kwinActiveLayout)
            : nullptr,
        .lastLayoutForShortcutsOnly = session.layout == LayoutSource::LastForShortcutsOnly,
        .capsLocked = [&capsLock] { return capsLock.capsLocked(); },
        .otherKeyvaneRunning = otherKeyvaneRunning});
}

// A sender this build does not have reports itself unavailable with the session's reason, so
// the user learns why nothing can be typed here.
Typing makeTyping(const Session &session, ProgramFolder &folder, bool otherKeyvaneRunning,
                  CapsLockState &capsLock)
{
    Typing typing;
    if (session.sender == SenderKind::XTest || session.focusGuard == FocusGuardKind::X11Focus)
        typing.x11 = std::make_unique<x11::X11Connection>(x11Display(session), toolkitConnection());
    typing.focus = makeGuard(session, typing.x11.get());
    switch (session.sender) {
    case SenderKind::XTest:
        typing.keys = std::make_unique<x11::X11KeystrokeSender>(*typing.x11);
        break;
    case SenderKind::VirtualKeyboard: {
        // The session was decided with the module loaded.
        auto made = wayland_module::load(folder.programFolder())
                        .makeSenderAndGuard(session.waylandDisplay, ownAppId());
        typing.keys = std::move(made.sender);
        if (session.focusGuard == FocusGuardKind::ForeignToplevel)
            typing.focus = std::move(made.guard);
        break;
    }
    case SenderKind::Portal:
        typing.keys = makePortalSender(session, folder, otherKeyvaneRunning, capsLock);
        break;
    case SenderKind::None:
        typing.keys = std::make_unique<UnusableSender>(session.unusableReason);
        break;
    }
    return typing;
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
    std::unique_ptr<CapsLockState> capsLock = makeCapsLock();
    Typing typing = makeTyping(session, folder, otherKeyvaneRunning, *capsLock);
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
                                                         .keys = m_impl->typing.keys.get(),
                                                         .focus = m_impl->typing.focus.get(),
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
