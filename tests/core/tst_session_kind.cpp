// The one decision of how this session types, guards the focus, registers the hotkey and reads
// the desktop's layout.

#include "core/platform/SessionKind.h"

#include <QtTest>

using namespace kv;

namespace {

// What the environment says.
struct Environment {
    const char *waylandDisplay;
    const char *sessionType;
    const char *display;
    const char *currentDesktop;
    const char *swaySocket = "";
};

// What the compositor and the session bus were found to offer.
enum Offers : int {
    Nothing = 0,
    Connected = 1,
    VirtualKeyboard = 2,
    Toplevels = 4,
    Portal = 8,
    ModuleMissing = 16, // the program's Wayland module could not be loaded
};

struct Decided {
    SenderKind sender;
    FocusGuardKind guard;
    HotkeyKind hotkey;
    LayoutSource layout;
    bool titleKnown;
    // Empty: the session gives no reason; else a text the reason must hold.
    const char *reasonHolds;
    // Whether the compositor must be asked: never on an X11 session, whose start-up must not
    // pay for a connection it does not use.
    bool asksCompositor;
};

SessionFacts factsOf(const Environment &environment, int offers)
{
    SessionFacts facts;
    facts.waylandDisplay = environment.waylandDisplay;
    facts.sessionType = environment.sessionType;
    facts.x11Display = environment.display;
    facts.currentDesktop = environment.currentDesktop;
    facts.swaySocket = environment.swaySocket;
    facts.waylandConnected = offers & Connected;
    facts.virtualKeyboard = offers & VirtualKeyboard;
    facts.foreignToplevels = offers & Toplevels;
    facts.remoteDesktopPortal = offers & Portal;
    if (offers & ModuleMissing)
        facts.waylandModuleError = "Keyvane's Wayland module cannot be loaded";
    return facts;
}

constexpr int kWlroots = Connected | VirtualKeyboard | Toplevels;
constexpr auto kSeat = LayoutSource::KeymapGroup;
// An X11 session: today's sender, guard and listener.
constexpr Decided kX11 {
    SenderKind::XTest, FocusGuardKind::X11Focus, HotkeyKind::Listener, kSeat, true, "", false};

} // namespace

Q_DECLARE_METATYPE(Environment)
Q_DECLARE_METATYPE(Decided)

class TestSessionKind : public QObject {
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<int>("offers");
        QTest::addColumn<Decided>("decided");
        using S = SenderKind;
        using G = FocusGuardKind;
        using H = HotkeyKind;
        Decided x11 = kX11;

        QTest::newRow("X11") << Environment {"", "x11", ":0", ""} << int(Nothing) << x11;
        QTest::newRow("X11, no session type")
            << Environment {"", "", ":1", "XFCE"} << int(Nothing) << x11;
        QTest::newRow("X11 session with a nested compositor's display")
            << Environment {"wayland-1", "x11", ":0", ""} << int(Nothing) << x11;
        QTest::newRow("no display at all: the X11 sender says it cannot type")
            << Environment {"", "", "", ""} << int(Nothing) << x11;
        QTest::newRow("sway named on an X11 session: the listener")
            << Environment {"", "x11", ":0", "sway"} << int(Nothing) << x11;
        x11.asksCompositor = true;
        QTest::newRow("stale Wayland display beside an X display")
            << Environment {"wayland-9", "", ":0", ""} << int(Nothing) << x11;
        x11.asksCompositor = false;
        x11.hotkey = H::GSettings;
        QTest::newRow("GNOME on X11: its own keybinding, not the listener")
            << Environment {"", "x11", ":0", "ubuntu:GNOME"} << int(Nothing) << x11;
        x11.hotkey = H::KGlobalAccel;
        QTest::newRow("KDE on X11: its global shortcut, not the listener")
            << Environment {"", "x11", ":0", "KDE"} << int(Nothing) << x11;

        // The wlroots family.
        const Decided sway {
            S::VirtualKeyboard, G::ForeignToplevel, H::SwayBinding, kSeat, true, "", true};
        QTest::newRow("sway started from a console")
            << Environment {"wayland-1", "tty", ":0", "", "/run/user/1000/sway-ipc.sock"}
            << kWlroots << sway;
        QTest::newRow("sway named by the login manager")
            << Environment {"wayland-1", "wayland", "", "sway"} << kWlroots << sway;
        const Decided wlroots {
            S::VirtualKeyboard, G::ForeignToplevel, H::None, kSeat, true, "", true};
        QTest::newRow("Hyprland: the user binds the key")
            << Environment {"wayland-1", "wayland", "", "Hyprland"} << kWlroots << wlroots;
        QTest::newRow("labwc listed after another name")
            << Environment {"wayland-0", "wayland", "", "foo:labwc"} << kWlroots << wlroots;
        QTest::newRow("virtual keyboard wins over the portal")
            << Environment {"wayland-0", "wayland", "", ""} << int(kWlroots | Portal) << wlroots;
        QTest::newRow("virtual keyboard without toplevels: no guard possible, no title")
            << Environment {"wayland-0", "wayland", "", ""} << int(Connected | VirtualKeyboard)
            << Decided {S::VirtualKeyboard, G::None, H::None, kSeat, false, "", true};

        // Desktops reached through the portal.
        const Decided gnome {S::Portal, G::None, H::GSettings, LayoutSource::LastForShortcutsOnly,
                             false,     "",      true};
        QTest::newRow("GNOME") << Environment {"wayland-0", "wayland", ":0", "GNOME"}
                               << int(Connected | Portal) << gnome;
        QTest::newRow("Ubuntu's GNOME")
            << Environment {"wayland-0", "wayland", ":0", "ubuntu:GNOME"} << int(Connected | Portal)
            << gnome;
        QTest::newRow("GNOME Classic")
            << Environment {"wayland-0", "wayland", ":0", "GNOME-Classic"}
            << int(Connected | Portal) << gnome;
        QTest::newRow("KDE Plasma")
            << Environment {"wayland-0", "wayland", ":1", "KDE"} << int(Connected | Portal)
            << Decided {S::Portal, G::KWinScript, H::KGlobalAccel, LayoutSource::KWinActive, true,
                        "",        true};

        // Nothing usable: the reason is the user's explanation.
        QTest::newRow("weston") << Environment {"wayland-1", "", "", ""} << int(Connected)
                                << Decided {S::None, G::None, H::None,
                                            kSeat,   false,   "no virtual keyboard",
                                            true};
        QTest::newRow("GNOME without its portal")
            << Environment {"wayland-0", "wayland", ":0", "GNOME"} << int(Connected)
            << Decided {S::None, G::None, H::GSettings, kSeat, false, "no desktop portal", true};
        QTest::newRow("Wayland display out of reach")
            << Environment {"wayland-7", "wayland", "", "sway"} << int(Nothing)
            << Decided {S::None, G::None, H::SwayBinding, kSeat, false, "\"wayland-7\"", true};
        QTest::newRow("Wayland support not loaded, even beside an X display")
            << Environment {"wayland-1", "wayland", ":0", "sway"} << int(ModuleMissing)
            << Decided {S::None, G::None, H::SwayBinding, kSeat, false, "module", true};
        QTest::newRow("Wayland session naming no display")
            << Environment {"", "wayland", "", ""} << int(Nothing)
            << Decided {S::None, G::None, H::None, kSeat, false, "\"wayland-0\"", true};
    }
    void decision()
    {
        QFETCH(Environment, environment);
        QFETCH(int, offers);
        QFETCH(Decided, decided);
        const SessionFacts facts = factsOf(environment, offers);
        const Session session = decideSession(facts);
        QCOMPARE(session.sender, decided.sender);
        QCOMPARE(session.focusGuard, decided.guard);
        QCOMPARE(session.hotkey, decided.hotkey);
        QCOMPARE(session.layout, decided.layout);
        QCOMPARE(session.titleKnown, decided.titleKnown);
        const QString reason = QString::fromStdString(session.unusableReason);
        if (!*decided.reasonHolds)
            QCOMPARE(reason, QString());
        else
            QVERIFY2(reason.contains(QLatin1String(decided.reasonHolds)), qPrintable(reason));
        QCOMPARE(isWaylandSession(facts), decided.asksCompositor);
    }

    // The displays and the sway socket later code opens come from the session: a Wayland
    // display only where the session is a Wayland one.
    void displaysAsTheSessionNamesThem_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<int>("offers");
        QTest::addColumn<QString>("x11Display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::newRow("X11 beside a nested compositor")
            << Environment {"wayland-1", "x11", ":0", ""} << int(kWlroots) << ":0"
            << "";
        QTest::newRow("stale Wayland display")
            << Environment {"wayland-9", "", ":2", ""} << int(Nothing) << ":2"
            << "";
        QTest::newRow("sway with Xwayland")
            << Environment {"wayland-1", "wayland", ":1", "sway", "/run/user/1000/sway.sock"}
            << int(kWlroots) << ":1"
            << "wayland-1";
        QTest::newRow("unusable Wayland")
            << Environment {"wayland-3", "wayland", "", ""} << int(Connected) << ""
            << "wayland-3";
    }
    void displaysAsTheSessionNamesThem()
    {
        QFETCH(Environment, environment);
        QFETCH(int, offers);
        QFETCH(QString, x11Display);
        QFETCH(QString, waylandDisplay);
        const Session session = decideSession(factsOf(environment, offers));
        QCOMPARE(QString::fromStdString(session.x11Display), x11Display);
        QCOMPARE(QString::fromStdString(session.waylandDisplay), waylandDisplay);
        QCOMPARE(QString::fromStdString(session.swaySocket),
                 QString::fromLatin1(environment.swaySocket));
    }
};

QTEST_GUILESS_MAIN(TestSessionKind)
#include "tst_session_kind.moc"
