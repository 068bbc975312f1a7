// The one decision of how this session types, guards the focus and registers the hotkey.

#include "core/platform/SessionKind.h"

#include <QtTest>

using namespace kv;

// The table uses these enums as column types, and Qt Test stores and fetches cells through Qt's
// meta-type system, so each has to be known there. The macros stand outside any namespace because
// they specialise a template in the global one.
Q_DECLARE_METATYPE(kv::SessionKind)
Q_DECLARE_METATYPE(kv::Desktop)
Q_DECLARE_METATYPE(kv::SenderKind)
Q_DECLARE_METATYPE(kv::FocusGuardKind)
Q_DECLARE_METATYPE(kv::HotkeyKind)

namespace {

// What the compositor and the session bus were found to offer.
enum Offers : int {
    Nothing = 0,
    Connected = 1,
    VirtualKeyboard = 2,
    Toplevels = 4,
    Portal = 8,
    ModuleMissing = 16, // the program's Wayland module could not be loaded
};

} // namespace

class TestSessionKind : public QObject {
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("swaySocket");
        QTest::addColumn<int>("offers");
        QTest::addColumn<SessionKind>("kind");
        QTest::addColumn<Desktop>("desktop");
        QTest::addColumn<SenderKind>("sender");
        QTest::addColumn<FocusGuardKind>("guard");
        QTest::addColumn<HotkeyKind>("hotkey");
        // Empty: the session gives no reason; else a text the reason must hold.
        QTest::addColumn<QString>("reasonHolds");
        // Whether the compositor must be asked: never on an X11 session, whose start-up must
        // not pay for a connection it does not use.
        QTest::addColumn<bool>("asksCompositor");

        const int wlroots = Connected | VirtualKeyboard | Toplevels;
        // X11 sessions: today's sender, guard and listener, whatever the desktop.
        QTest::newRow("X11") << ""
                             << "x11"
                             << ":0"
                             << ""
                             << "" << int(Nothing) << SessionKind::X11 << Desktop::Other
                             << SenderKind::XTest << FocusGuardKind::X11Focus
                             << HotkeyKind::Listener << "" << false;
        QTest::newRow("X11, no session type")
            << ""
            << ""
            << ":1"
            << "XFCE"
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Other << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::Listener << "" << false;
        QTest::newRow("GNOME on X11: its own keybinding, not the listener")
            << ""
            << "x11"
            << ":0"
            << "ubuntu:GNOME"
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Gnome << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::GSettings << "" << false;
        QTest::newRow("KDE on X11: its global shortcut, not the listener")
            << ""
            << "x11"
            << ":0"
            << "KDE"
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Kde << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::KGlobalAccel << "" << false;
        QTest::newRow("X11 session with a nested compositor's display")
            << "wayland-1"
            << "x11"
            << ":0"
            << ""
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Other << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::Listener << "" << false;
        QTest::newRow("no display at all: the X11 sender says it cannot type")
            << ""
            << ""
            << ""
            << ""
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Other << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::Listener << "" << false;
        QTest::newRow("stale Wayland display beside an X display")
            << "wayland-9"
            << ""
            << ":0"
            << ""
            << "" << int(Nothing) << SessionKind::X11 << Desktop::Other << SenderKind::XTest
            << FocusGuardKind::X11Focus << HotkeyKind::Listener << "" << true;

        // The wlroots family.
        QTest::newRow("sway started from a console")
            << "wayland-1"
            << "tty"
            << ":0"
            << ""
            << "/run/user/1000/sway-ipc.sock" << wlroots << SessionKind::WaylandVirtualKeyboard
            << Desktop::Sway << SenderKind::VirtualKeyboard << FocusGuardKind::ForeignToplevel
            << HotkeyKind::SwayBinding << "" << true;
        QTest::newRow("sway named by the login manager")
            << "wayland-1"
            << "wayland"
            << ""
            << "sway"
            << "" << wlroots << SessionKind::WaylandVirtualKeyboard << Desktop::Sway
            << SenderKind::VirtualKeyboard << FocusGuardKind::ForeignToplevel
            << HotkeyKind::SwayBinding << "" << true;
        QTest::newRow("Hyprland: the user binds the key")
            << "wayland-1"
            << "wayland"
            << ""
            << "Hyprland"
            << "" << wlroots << SessionKind::WaylandVirtualKeyboard << Desktop::Wlroots
            << SenderKind::VirtualKeyboard << FocusGuardKind::ForeignToplevel << HotkeyKind::None
            << "" << true;
        QTest::newRow("labwc listed after another name")
            << "wayland-0"
            << "wayland"
            << ""
            << "foo:labwc"
            << "" << wlroots << SessionKind::WaylandVirtualKeyboard << Desktop::Wlroots
            << SenderKind::VirtualKeyboard << FocusGuardKind::ForeignToplevel << HotkeyKind::None
            << "" << true;
        QTest::newRow("virtual keyboard without toplevels: no guard possible")
            << "wayland-0"
            << "wayland"
            << ""
            << ""
            << "" << int(Connected | VirtualKeyboard) << SessionKind::WaylandVirtualKeyboard
            << Desktop::Other << SenderKind::VirtualKeyboard << FocusGuardKind::None
            << HotkeyKind::None << "" << true;
        QTest::newRow("virtual keyboard wins over the portal")
            << "wayland-0"
            << "wayland"
            << ""
            << ""
            << "" << int(wlroots | Portal) << SessionKind::WaylandVirtualKeyboard << Desktop::Other
            << SenderKind::VirtualKeyboard << FocusGuardKind::ForeignToplevel << HotkeyKind::None
            << "" << true;

        // Desktops reached through the portal.
        QTest::newRow("GNOME") << "wayland-0"
                               << "wayland"
                               << ":0"
                               << "GNOME"
                               << "" << int(Connected | Portal) << SessionKind::WaylandPortal
                               << Desktop::Gnome << SenderKind::Portal << FocusGuardKind::None
                               << HotkeyKind::GSettings << "" << true;
        QTest::newRow("Ubuntu's GNOME")
            << "wayland-0"
            << "wayland"
            << ":0"
            << "ubuntu:GNOME"
            << "" << int(Connected | Portal) << SessionKind::WaylandPortal << Desktop::Gnome
            << SenderKind::Portal << FocusGuardKind::None << HotkeyKind::GSettings << "" << true;
        QTest::newRow("KDE Plasma")
            << "wayland-0"
            << "wayland"
            << ":1"
            << "KDE"
            << "" << int(Connected | Portal) << SessionKind::WaylandPortal << Desktop::Kde
            << SenderKind::Portal << FocusGuardKind::KWinScript << HotkeyKind::KGlobalAccel << ""
            << true;

        // Nothing usable: the reason is the user's explanation.
        QTest::newRow("weston") << "wayland-1"
                                << ""
                                << ""
                                << ""
                                << "" << int(Connected) << SessionKind::WaylandUnusable
                                << Desktop::Other << SenderKind::None << FocusGuardKind::None
                                << HotkeyKind::None << "no virtual keyboard" << true;
        QTest::newRow("GNOME without its portal")
            << "wayland-0"
            << "wayland"
            << ":0"
            << "GNOME"
            << "" << int(Connected) << SessionKind::WaylandUnusable << Desktop::Gnome
            << SenderKind::None << FocusGuardKind::None << HotkeyKind::GSettings
            << "no desktop portal" << true;
        QTest::newRow("Wayland display out of reach")
            << "wayland-7"
            << "wayland"
            << ""
            << "sway"
            << "" << int(Nothing) << SessionKind::WaylandUnusable << Desktop::Sway
            << SenderKind::None << FocusGuardKind::None << HotkeyKind::SwayBinding
            << "\"wayland-7\"" << true;
        QTest::newRow("Wayland support not loaded, even beside an X display")
            << "wayland-1"
            << "wayland"
            << ":0"
            << "sway"
            << "" << int(ModuleMissing) << SessionKind::WaylandUnusable << Desktop::Sway
            << SenderKind::None << FocusGuardKind::None << HotkeyKind::SwayBinding << "module"
            << true;
        QTest::newRow("Wayland session naming no display")
            << ""
            << "wayland"
            << ""
            << ""
            << "" << int(Nothing) << SessionKind::WaylandUnusable << Desktop::Other
            << SenderKind::None << FocusGuardKind::None << HotkeyKind::None << "\"wayland-0\""
            << true;
    }
    void decision()
    {
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, display);
        QFETCH(QString, currentDesktop);
        QFETCH(QString, swaySocket);
        QFETCH(int, offers);
        QFETCH(SessionKind, kind);
        QFETCH(Desktop, desktop);
        QFETCH(SenderKind, sender);
        QFETCH(FocusGuardKind, guard);
        QFETCH(HotkeyKind, hotkey);
        QFETCH(QString, reasonHolds);
        QFETCH(bool, asksCompositor);

        SessionFacts facts;
        facts.waylandDisplay = waylandDisplay.toStdString();
        facts.sessionType = sessionType.toStdString();
        facts.x11Display = display.toStdString();
        facts.currentDesktop = currentDesktop.toStdString();
        facts.swaySocket = swaySocket.toStdString();
        facts.waylandConnected = offers & Connected;
        facts.virtualKeyboard = offers & VirtualKeyboard;
        facts.foreignToplevels = offers & Toplevels;
        facts.remoteDesktopPortal = offers & Portal;
        if (offers & ModuleMissing)
            facts.waylandModuleError = "Keyvane's Wayland module cannot be loaded";

        const Session session = decideSession(facts);
        QCOMPARE(session.kind, kind);
        QCOMPARE(session.desktop, desktop);
        QCOMPARE(session.sender, sender);
        QCOMPARE(session.focusGuard, guard);
        QCOMPARE(session.hotkey, hotkey);
        QCOMPARE(session.swaySocket, facts.swaySocket);
        const QString reason = QString::fromStdString(session.unusableReason);
        if (reasonHolds.isEmpty())
            QCOMPARE(reason, QString());
        else
            QVERIFY2(reason.contains(reasonHolds), qPrintable(reason));
        QCOMPARE(isWaylandSession(facts), asksCompositor);
    }
};

// The decision works on plain values, so a core application is enough and the test runs without
// any display.
QTEST_GUILESS_MAIN(TestSessionKind)
#include "tst_session_kind.moc"
