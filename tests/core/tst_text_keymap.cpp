// The keymap the Wayland sender uploads: every character and key name of the keystroke
// notation reaches the client as exactly that symbol, whatever the client's lock state.

#include "core/platform/wayland/TextKeymap.h"
#include "core/platform/x11/KeyNotation.h"
#include "store/Cp1252.h"

#include <QtTest>

#include <xkbcommon/xkbcommon.h>

#include <memory>

using namespace kv;

namespace {

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;
using State = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

constexpr std::uint32_t kEvdevOffset = 8;

// The keymap compiled as a compositor and its clients compile it.
Keymap compile(const wayland::TextKeymap &map)
{
    const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    return Keymap(xkb_keymap_new_from_string(context.get(), map.text().c_str(),
                                             XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS),
                  &xkb_keymap_unref);
}

// What a client reads from one key: its symbol and its text, with Caps Lock locked or not.
struct Read {
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    QString text;
};

Read readKey(xkb_keymap *keymap, std::uint32_t key, bool capsLock)
{
    const State state(xkb_state_new(keymap), &xkb_state_unref);
    const xkb_mod_mask_t lock = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(state.get(), 0, 0, capsLock ? lock : 0, 0, 0, 0);
    char utf8[16] = {};
    xkb_state_key_get_utf8(state.get(), key + kEvdevOffset, utf8, sizeof utf8);
    return {xkb_state_key_get_one_sym(state.get(), key + kEvdevOffset), QString::fromUtf8(utf8)};
}

} // namespace

class TestTextKeymap : public QObject {
    Q_OBJECT
private slots:
    void everyCharacterArrivesExactly_data()
    {
        QTest::addColumn<bool>("capsLock");
        QTest::newRow("Caps Lock off") << false;
        QTest::newRow("Caps Lock on") << true;
    }
    void everyCharacterArrivesExactly()
    {
        QFETCH(bool, capsLock);
        const auto symbols = x11::everyKeysym();
        QVERIFY2(symbols.size() <= wayland::TextKeymap::kMaxSymbols,
                 qPrintable(QString::number(symbols.size())));
        const wayland::TextKeymap map(symbols);
        const Keymap keymap = compile(map);
        QVERIFY2(keymap, qPrintable(QString::fromStdString(map.text())));

        int characters = 0;
        for (int byte = 0x20; byte < 0x100; ++byte) {
            const auto stroke = x11::strokeForByte(static_cast<unsigned char>(byte));
            if (!stroke)
                continue; // the code page's unassigned bytes and DEL
            ++characters;
            const auto key = map.keyOf(stroke->keysym);
            QVERIFY2(key, qPrintable(QString::number(byte, 16)));
            const Read read = readKey(keymap.get(), *key, capsLock);
            const QString expected
                = QString::fromStdString(cp1252::toUtf8(std::string(1, char(byte))));
            QCOMPARE(read.keysym, stroke->keysym);
            QCOMPARE(read.text, expected);
        }
        QCOMPARE(characters, 218); // 0x20..0xFF less DEL and the five unassigned bytes

        const char *names[] = {"BKSP", "DELETE", "DOWN", "END",     "INSERT", "ENTER", "ESC",
                               "HELP", "HOME",   "LEFT", "NUMLOCK", "PGDN",   "PGUP",  "RIGHT",
                               "TAB",  "UP",     "F1",   "F2",      "F3",     "F4",    "F5",
                               "F6",   "F7",     "F8",   "F9",      "F10",    "F11",   "F12"};
        for (const char *name : names) {
            const auto keysym = x11::namedKeysym(name);
            QVERIFY2(keysym, name);
            const auto key = map.keyOf(*keysym);
            QVERIFY2(key, name);
            QCOMPARE(readKey(keymap.get(), *key, capsLock).keysym, *keysym);
        }
    }

    // "%{f}": the mask the sender says for Alt is the modifier clients read as Alt, the Alt
    // key is Alt_L, and the letter stays the letter under Alt.
    void altMaskIsAlt()
    {
        const wayland::TextKeymap map(x11::everyKeysym());
        const Keymap keymap = compile(map);
        QVERIFY(keymap);
        const State state(xkb_state_new(keymap.get()), &xkb_state_unref);
        QCOMPARE(
            xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE),
            0);
        xkb_state_update_mask(state.get(), wayland::TextKeymap::kAltMask, 0, 0, 0, 0, 0);
        QCOMPARE(
            xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE),
            1);
        QCOMPARE(xkb_state_key_get_one_sym(state.get(), map.altKey() + kEvdevOffset),
                 xkb_keysym_t(XKB_KEY_Alt_L));
        const auto f = map.keyOf(XKB_KEY_f);
        QVERIFY(f);
        QCOMPARE(xkb_state_key_get_one_sym(state.get(), *f + kEvdevOffset),
                 xkb_keysym_t(XKB_KEY_f));
        QVERIFY(!map.keyOf(XKB_KEY_Alt_L));
    }

    // More symbols than X's keycodes can hold are left off rather than put on keys that
    // XWayland cannot have.
    void symbolsBeyondTheRangeAreLeftOff()
    {
        std::vector<std::uint32_t> many;
        for (std::uint32_t i = 0; i < wayland::TextKeymap::kMaxSymbols + 3; ++i)
            many.push_back(0x01000100 + i);
        const wayland::TextKeymap map(many);
        QVERIFY(compile(map));
        QVERIFY(map.keyOf(many[wayland::TextKeymap::kMaxSymbols - 1]));
        QVERIFY(!map.keyOf(many.back()));
        QCOMPARE(map.altKey() + kEvdevOffset, 255u);
    }
};

QTEST_GUILESS_MAIN(TestTextKeymap)
#include "tst_text_keymap.moc"
