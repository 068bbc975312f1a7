#include "core/platform/portal/PortalKeystrokeSender.h"

#include "core/platform/FocusGuard.h"
#include "core/platform/portal/PortalRequest.h"
#include "core/platform/posix/AtomicFile.h"
#include "core/platform/posix/ReadFile.h"
#include "core/platform/wayland/KeymapReader.h"
#include "send/KeyNotation.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <xkbcommon/xkbcommon.h>

namespace kv::portal {

namespace {

using Outcome = PortalRequest::Answer::Outcome;
using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr std::uint32_t kKeyboard = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kLeftShift = 42; // the throw-away key
// How long the focused program is given to handle the keys so far before a composed character.
constexpr auto kSettleTime = 50ms;
// The portal's own steps need no answer from the user.
constexpr auto kStepTimeout = 30s;
// The longest restore token read back; the portal's are far shorter.
constexpr std::size_t kTokenLimit = 4096;

// The own-window refusal, where the desktop cannot say which window has the focus.
const char *const kOtherKeyvaneText
    = "Keyvane does not type into its own windows: another Keyvane was open when this one was "
      "started, and this desktop does not tell Keyvane which window has the keyboard focus.\n"
      "Nothing was typed.\n\n"
      "Close the other Keyvane, click into the program or web page, then start Keyvane with its "
      "shortcut key.";

// For failures found before any key of the text has gone out; a send that breaks off midway is
// reported by sendKeys() returning false instead.
std::string nothingTyped(const QString &why)
{
    return (why + QStringLiteral("\nNothing was typed.")).toStdString();
}

QString sessionPath(const QVariant &value)
{
    // Portals answer with a string; a few with an object path.
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The token file's content, when it is a small regular file of ours (never a link or a FIFO);
// empty otherwise.
std::string readToken(const std::filesystem::path &file)
{
    if (file.empty())
        return {};
    FileContents read = posix::readRegularFile(file, kTokenLimit,
                                               {.refuseLinks = true, .ownedByUser = true});
    if (read.status != FileContents::Status::Read)
        return {};
    std::string &token = read.bytes;
    while (!token.empty() && (token.back() == '\n' || token.back() == '\0'))
        token.pop_back();
    return token;
}

// The presses of a stroke: its key (with Alt where the stroke holds it), or a dead key and a
// second key composed into its character.
std::optional<std::vector<wayland::KeyPress>> placement(const wayland::KeymapReader &keymap,
                                                        const notation::Stroke &stroke)
{
    auto presses = keymap.findTyping(stroke.keysym);
    if (!presses && stroke.alternative != 0)
        presses = keymap.findTyping(stroke.alternative);
    if (presses && stroke.alt) {
        const auto alt = keymap.modifierKey("Mod1");
        if (!alt || presses->size() != 1)
            return std::nullopt; // Alt with a composed character is no shortcut
        presses->front().modifiers.insert(presses->front().modifiers.begin(), *alt);
    }
    return presses;
}

QString nameOf(const notation::Stroke &stroke)
{
    const char32_t character = xkb_keysym_to_utf32(stroke.keysym);
    if (character >= 0x20 && character != 0x7f)
        return QStringLiteral("the character \"%1\"").arg(QString::fromUcs4(&character, 1));
    char name[64] = {};
    xkb_keysym_get_name(stroke.keysym, name, sizeof name);
    return QStringLiteral("the key %1").arg(QString::fromLatin1(name));
}

} // namespace

PortalKeystrokeSender::PortalKeystrokeSender(Settings settings)
    : m_settings(std::move(settings))
    , m_bus(QDBusConnection::sessionBus())
{
}

PortalKeystrokeSender::~PortalKeystrokeSender()
{
    endSend();
}

// Doubles as the test for a usable portal: nullopt when the service does not answer or offers no
// keyboard. Only a success is cached, so a portal that starts later is found by the next call.
std::optional<std::uint32_t> PortalKeystrokeSender::interfaceVersion()
{
    if (m_version)
        return m_version;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kObject, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    get.setArguments({kRemoteDesktop});
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    // The device types are a bit mask: 3 includes the keyboard bit 1, while 2 does not and counts
    // as unavailable.
    if ((properties.value(QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboard) == 0)
        return std::nullopt;
    m_version = properties.value(QStringLiteral("version")).toUInt();
    return m_version;
}

KeystrokeSender::Availability PortalKeystrokeSender::available()
{
    if (m_bus.isConnected() && interfaceVersion().has_value())
        return {true, {}};
    return {false,
            "The desktop portal's remote desktop service (xdg-desktop-portal) does not answer or "
            "offers no keyboard, so Keyvane cannot type into other programs."};
}

std::string PortalKeystrokeSender::unproducible(const wayland::KeymapReader &keymap,
                                                const std::vector<std::string> &keyTexts)
{
    for (const std::string &keys : keyTexts) {
        const auto strokes = notation::parseKeys(keys);
        if (!strokes)
            continue; // not typed at all: send refuses it
        for (const notation::Stroke &stroke : *strokes) {
            if (placement(keymap, stroke))
                continue;
            if (keymap.onlyLayoutUnknown(stroke.keysym)
                || (stroke.alternative != 0 && keymap.onlyLayoutUnknown(stroke.alternative)))
                return nothingTyped(
                    QStringLiteral("Keyvane cannot type %1: it is on different keys in your "
                                   "keyboard layouts, and the desktop does not tell Keyvane "
                                   "which layout is in use.")
                        .arg(nameOf(stroke)));
            return nothingTyped(
                QStringLiteral("Keyvane cannot type %1: the current keyboard layout has no key "
                               "for it.")
                    .arg(stroke.alt && keymap.find(stroke.keysym) ? QStringLiteral("the Alt key")
                                                                  : nameOf(stroke)));
        }
    }
    return {};
}

std::string PortalKeystrokeSender::beginSend(const std::vector<std::string> &keyTexts)
{
    endSend();
    if (!m_settings.focusKnown && m_settings.otherKeyvaneRunning)
        return kOtherKeyvaneText;
    const auto seat = m_settings.readKeymap ? m_settings.readKeymap() : std::nullopt;
    std::optional<std::uint32_t> layout = seat ? seat->layout : std::nullopt;
    if (seat && !layout && m_settings.activeLayout)
        layout = m_settings.activeLayout();
    auto keymap = seat
        ? wayland::KeymapReader::fromText(seat->keymap, layout,
                                          m_settings.lastLayoutForShortcutsOnly
                                              ? wayland::KeymapReader::LastLayout::ShortcutsOnly
                                              : wayland::KeymapReader::LastLayout::MayBeInUse)
        : std::nullopt;
    if (!keymap)
        return nothingTyped(
            QStringLiteral("Keyvane cannot type: the desktop did not tell it the keyboard "
                           "layout."));
    m_keymap = std::make_unique<wayland::KeymapReader>(std::move(*keymap));
    if (std::string refused = unproducible(*m_keymap, keyTexts); !refused.empty())
        return refused;
    std::optional<wayland::KeyPress> capsLockKey;
    if (m_settings.capsLocked && m_settings.capsLocked().value_or(false)) {
        capsLockKey = m_keymap->find(XKB_KEY_Caps_Lock);
        if (!capsLockKey)
            return nothingTyped(
                QStringLiteral("Keyvane cannot type while Caps Lock is on: the keyboard layout "
                               "has no Caps Lock key to turn it off with."));
    }
    if (!m_settings.focusKnown && !waitForOwnWindowsGone())
        return nothingTyped(
            QStringLiteral("Keyvane cannot type while one of its own windows is still showing."));
    std::string failure = openSession();
    if (!failure.empty()) {
        endSend();
        return failure;
    }
    // The compositor makes its virtual keyboard at the first key, and that key is lost: a
    // Shift tap goes first, and the keyboard is given a moment to reach the focused window.
    press(kLeftShift, true);
    press(kLeftShift, false);
    QEventLoop pause;
    QTimer::singleShot(50ms, &pause, &QEventLoop::quit);
    pause.exec();
    if (capsLockKey && type(*capsLockKey))
        m_capsLockKey = capsLockKey;
    return {};
}

std::string PortalKeystrokeSender::openSession()
{
    const auto version = interfaceVersion();
    if (!version)
        return nothingTyped(QStringLiteral(
            "Keyvane cannot type: the desktop's remote desktop service is not available."));
    const auto failed = [](const PortalRequest::Answer &answer) {
        return nothingTyped(
            QStringLiteral("Keyvane cannot type: the desktop's remote desktop service failed "
                           "(%1).")
                .arg(answer.error.isEmpty() ? QStringLiteral("no answer") : answer.error));
    };

    const auto created = PortalRequest::run(
        m_bus, kRemoteDesktop, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"),
          QStringLiteral("keyvane%1").arg(QRandomGenerator::system()->generate())}},
        kStepTimeout);
    if (created.outcome != Outcome::Granted)
        return failed(created);
    m_session = sessionPath(created.results.value(QStringLiteral("session_handle")));
    const QVariant session = QVariant::fromValue(QDBusObjectPath(m_session));

    QVariantMap devices {{QStringLiteral("types"), kKeyboard}};
    const std::string token = readToken(m_settings.tokenFile);
    if (*version >= 2) {
        devices.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!token.empty())
            devices.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
    }
    const auto selected = PortalRequest::run(m_bus, kRemoteDesktop, QStringLiteral("SelectDevices"),
                                             {session}, devices, kStepTimeout);
    if (selected.outcome != Outcome::Granted)
        return failed(selected);

    const auto started = PortalRequest::run(m_bus, kRemoteDesktop, QStringLiteral("Start"),
                                            {session, QString()}, {}, m_settings.consentTimeout);
    switch (started.outcome) {
    case Outcome::Granted:
        break;
    case Outcome::Declined:
    case Outcome::Ended:
        return nothingTyped(QStringLiteral(
            "Keyvane was not allowed to type: the request to control the keyboard was "
            "declined."));
    case Outcome::TimedOut:
        return nothingTyped(
            QStringLiteral("Keyvane was not allowed to type: the request to control the "
                           "keyboard was not answered within %1 seconds.")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_settings.consentTimeout)
                         .count()));
    case Outcome::Failed:
        return failed(started);
    }
    if ((started.results.value(QStringLiteral("devices")).toUInt() & kKeyboard) == 0)
        return nothingTyped(QStringLiteral(
            "Keyvane was not allowed to type: the desktop did not grant the keyboard."));
    const QString restore = started.results.value(QStringLiteral("restore_token")).toString();
    if (!restore.isEmpty() && !m_settings.tokenFile.empty() && restore.toStdString() != token)
        posix::writeFileAtomically(m_settings.tokenFile, restore.toStdString(), nullptr);
    return {};
}

// Without a session this returns at once, so repeated calls and the destructor's call are
// harmless. The order matters: the Caps Lock tap needs m_session, and so does the Close call, so
// the path is cleared last.
void PortalKeystrokeSender::endSend()
{
    if (m_session.isEmpty())
        return;
    if (m_capsLockKey)
        type(*m_capsLockKey); // the user's Caps Lock, as it was
    m_capsLockKey.reset();
    // Closing the session removes the compositor's virtual keyboard: the last keys are given a
    // moment to be handled first.
    QEventLoop pause;
    QTimer::singleShot(100ms, &pause, &QEventLoop::quit);
    pause.exec();
    m_bus.call(QDBusMessage::createMethodCall(kService, m_session,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::NoBlock);
    m_session.clear();
}

void PortalKeystrokeSender::settle()
{
    // A program composes a character as soon as its second key arrives, while it may still
    // hold earlier keys in its queue (Qt's Wayland clients do): the composed character would
    // overtake them. The earlier keys are given time to be handled first.
    QEventLoop pause;
    QTimer::singleShot(kSettleTime, &pause, &QEventLoop::quit);
    pause.exec();
}

// Waits for the portal's reply before returning, so keys go out one after another. The casts fix
// the D-Bus types: the method takes a signed key code and an unsigned state, 1 for down and 0 for
// up.
bool PortalKeystrokeSender::press(std::uint32_t key, bool down)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kRemoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), int(key),
                       uint(down ? 1 : 0)});
    return m_bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// press() stands left of && on purpose: with ok first, one failure would skip the calls after it,
// releases included, and could leave a modifier held down.
bool PortalKeystrokeSender::type(const wayland::KeyPress &keyPress)
{
    bool ok = true;
    for (const std::uint32_t modifier : keyPress.modifiers)
        ok = press(modifier, true) && ok;
    ok = press(keyPress.key, true) && ok;
    ok = press(keyPress.key, false) && ok;
    for (auto it = keyPress.modifiers.rbegin(); it != keyPress.modifiers.rend(); ++it)
        ok = press(*it, false) && ok;
    return ok;
}

KeystrokeSender::Sent PortalKeystrokeSender::send(std::string_view keys, const Options &options)
{
    const auto strokes = notation::parseKeys(keys);
    if (!strokes)
        return Sent::NotTaken;
    if (strokes->empty())
        return Sent::All;
    const bool ownSession = m_session.isEmpty();
    if (ownSession && !beginSend({std::string(keys)}).empty())
        return Sent::NotTaken;
    Sent sent = m_keymap ? Sent::All : Sent::NotTaken;
    for (const notation::Stroke &stroke : *strokes) {
        if (sent != Sent::All)
            break;
        if (options.guard && !options.guard->stillThere()) {
            sent = Sent::FocusLost;
            break;
        }
        const auto presses = placement(*m_keymap, stroke);
        if (!presses) {
            sent = Sent::NotTaken;
            break;
        }
        if (presses->size() > 1)
            settle();
        for (std::size_t i = 0; sent == Sent::All && i < presses->size(); ++i)
            sent = type((*presses)[i]) ? Sent::All : Sent::NotTaken;
    }
    if (ownSession)
        endSend();
    return sent;
}

bool PortalKeystrokeSender::waitForOwnWindowsGone()
{
    // With no way to learn the active window, the keys must at least not land in one of ours:
    // they wait until none shows (bounded; the message boxes of a send close before it types).
    const auto anyShown = [] {
        // A program without windows (a plain QCoreApplication) has none to wait for.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        const auto windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWindow *w) { return w->isVisible(); });
    };
    const QDeadlineTimer deadline(2s);
    while (anyShown() && !deadline.hasExpired()) {
        // Windows can only finish closing while events are handled, so each 20 ms wait runs an
        // event loop rather than sleeping.
        QEventLoop pause;
        QTimer::singleShot(20ms, &pause, &QEventLoop::quit);
        pause.exec();
    }
    // Looks once more instead of trusting the deadline: windows that closed during the last wait
    // still count as gone.
    return !anyShown();
}

} // namespace kv::portal
