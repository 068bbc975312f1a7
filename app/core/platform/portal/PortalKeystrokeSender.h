#pragma once

#include "core/platform/KeystrokeSender.h"
#include "core/platform/wayland/KeymapReader.h"
#include "core/platform/wayland/SeatKeymap.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::portal {

// Types keystrokes through the desktop portal's RemoteDesktop interface, keyboard only, for
// desktops (GNOME, KDE Plasma on Wayland) that give an ordinary program no other way.
//
// A send is one portal session: beginSend opens it, the desktop may ask the user to agree,
// and endSend closes it. Every character is looked up on the compositor's live keymap and sent
// as its key with the modifier keys that reach it, since the portal's keysym call types only
// what the layout holds and mistypes some levels. A text with a character the layout cannot
// produce is refused before the first key. Where the portal can keep the user's consent
// (interface version 2 and later) its restore token is kept in a private file, so the next
// send asks nothing.
//
// Where the session's focus guard can tell the active window (KWin), the guard given in the
// options is asked before every stroke; the key then still travels through the portal to the
// compositor, which may move the focus meanwhile.
class PortalKeystrokeSender : public KeystrokeSender {
public:
    struct Settings {
        // Where the restore token is kept (its folder must already exist and be private).
        std::filesystem::path tokenFile;
        // How long the user's answer to the consent question is waited for.
        std::chrono::milliseconds consentTimeout {std::chrono::minutes(2)};
        // The session's focus guard can tell the active window (KDE). Where it cannot (GNOME),
        // keys are typed only once no window of ours shows.
        bool focusKnown = false;
        // Reads the compositor's live keymap at each send (the Wayland client library lives in
        // the Wayland module, loaded only on Wayland sessions); nullopt when it cannot be read.
        std::function<std::optional<wayland::SeatKeymap>()> readKeymap;
        // The layout in effect, where the desktop tells it to a program without the keyboard
        // focus (KDE); without it, only keys that type the same in every layout are used.
        std::function<std::optional<std::uint32_t>()> activeLayout;
        // The keymap's last layout is the desktop's own, for shortcuts, never the one in use
        // (GNOME Shell's way).
        bool lastLayoutForShortcutsOnly = false;
        // Whether Caps Lock is on, where it is known. When it is, the send turns it off for its
        // keys and on again after them, so the text keeps its case.
        std::function<std::optional<bool>()> capsLocked;
        // Another Keyvane was running when this one started. Where the focus is not known
        // nothing tells whether its windows have it, so then nothing is typed at all.
        bool otherKeyvaneRunning = false;
    };

    explicit PortalKeystrokeSender(Settings settings);
    ~PortalKeystrokeSender() override;

    Availability available() override;
    std::string beginSend(const std::vector<std::string> &keyTexts) override;
    // Keys typed outside a send (the editor's own corrections) make a session of their own.
    // Held keys are the user's own keyboard's: there is nothing to wait for.
    Sent send(std::string_view keys, const Options &options) override;
    void endSend() override;

    // The message naming the first character (or key) of the texts that the keymap cannot
    // produce; empty when it produces them all.
    static std::string unproducible(const wayland::KeymapReader &keymap,
                                    const std::vector<std::string> &keyTexts);

private:
    std::optional<std::uint32_t> interfaceVersion();
    std::string openSession();
    bool press(std::uint32_t key, bool down);
    bool type(const wayland::KeyPress &press);
    bool waitForOwnWindowsGone();
    void settle();

    Settings m_settings;
    QDBusConnection m_bus;
    std::optional<std::uint32_t> m_version;
    std::unique_ptr<wayland::KeymapReader> m_keymap;
    QString m_session; // the open session's object path, empty between sends
    std::optional<wayland::KeyPress> m_capsLockKey; // pressed again at the end of the send
};

} // namespace kv::portal
