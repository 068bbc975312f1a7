// The keymaps the Wayland sender uploads: every character and key name of the keystroke
// notation reaches the client as exactly that symbol, whatever the client's lock state, and
// from a key where a keyboard has such a key: characters only on ordinary character keys.

#include "core/platform/wayland/TextKeymap.h"
#include "send/KeyNotation.h"
#include "store/Cp1252.h"

#include <QtTest>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <map>
#include <memory>
#include <set>

using namespace kv;
using wayland::TextKeymap;

namespace {

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;
using State = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

constexpr std::uint32_t kEvdevOffset = 8;

// The keymap compiled as a compositor and its clients compile it.
Keymap compile(const std::string &text)
{
    const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    return Keymap(xkb_keymap_new_from_string(context.get(), text.c_str(),
                                             XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS),
                  &xkb_keymap_unref);
}

std::vector<Keymap> compileAll(const TextKeymap &map)
{
    std::vector<Keymap> keymaps;
    for (std::size_t k = 0; k < map.count(); ++k)
        keymaps.push_back(compile(map.text(k)));
    return keymaps;
}

// What a client reads from one key with the modifiers the sender says are held (real
// modifier masks), Caps Lock locked or not.
struct Read {
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    QString text;
};

Read readKey(xkb_keymap *keymap, const TextKeymap::Key &key, bool capsLock)
{
    const State state(xkb_state_new(keymap), &xkb_state_unref);
    const xkb_mod_mask_t lock = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(state.get(), key.modifiers, 0, capsLock ? lock : 0, 0, 0, 0);
    char utf8[16] = {};
    const xkb_keycode_t code = key.key + kEvdevOffset;
    xkb_state_key_get_utf8(state.get(), code, utf8, sizeof utf8);
    return {xkb_state_key_get_one_sym(state.get(), code), QString::fromUtf8(utf8)};
}

// The keymaps a key's symbol is in.
std::vector<xkb_keymap *> keymapsOf(const std::vector<Keymap> &keymaps, const TextKeymap::Key &key)
{
    if (key.keymap == TextKeymap::kEveryKeymap) {
        std::vector<xkb_keymap *> all;
        for (const Keymap &k : keymaps)
            all.push_back(k.get());
        return all;
    }
    return {keymaps.at(key.keymap).get()};
}

const char *const kNames[] = {"BKSP", "DELETE", "DOWN", "END",     "INSERT", "ENTER", "ESC",
                              "HELP", "HOME",   "LEFT", "NUMLOCK", "PGDN",   "PGUP",  "RIGHT",
                              "TAB",  "UP",     "F1",   "F2",      "F3",     "F4",    "F5",
                              "F6",   "F7",     "F8",   "F9",      "F10",    "F11",   "F12"};

// Positions that give characters in every common layout.
const std::set<std::uint32_t> kCharacterKeys = [] {
    std::set<std::uint32_t> keys {KEY_GRAVE, KEY_BACKSLASH, KEY_102ND, KEY_SPACE};
    for (std::uint32_t k = KEY_1; k <= KEY_EQUAL; ++k)
        keys.insert(k);
    for (std::uint32_t k = KEY_Q; k <= KEY_RIGHTBRACE; ++k)
        keys.insert(k);
    for (std::uint32_t k = KEY_A; k <= KEY_APOSTROPHE; ++k)
        keys.insert(k);
    for (std::uint32_t k = KEY_Z; k <= KEY_SLASH; ++k)
        keys.insert(k);
    return keys;
}();

// Every other key that may be used, with the one symbol that belongs there.
const std::map<std::uint32_t, xkb_keysym_t> kOwnKeys = {
    {KEY_ESC, XKB_KEY_Escape},        {KEY_BACKSPACE, XKB_KEY_BackSpace},
    {KEY_TAB, XKB_KEY_Tab},           {KEY_ENTER, XKB_KEY_Return},
    {KEY_F1, XKB_KEY_F1},             {KEY_F2, XKB_KEY_F2},
    {KEY_F3, XKB_KEY_F3},             {KEY_F4, XKB_KEY_F4},
    {KEY_F5, XKB_KEY_F5},             {KEY_F6, XKB_KEY_F6},
    {KEY_F7, XKB_KEY_F7},             {KEY_F8, XKB_KEY_F8},
    {KEY_F9, XKB_KEY_F9},             {KEY_F10, XKB_KEY_F10},
    {KEY_F11, XKB_KEY_F11},           {KEY_F12, XKB_KEY_F12},
    {KEY_NUMLOCK, XKB_KEY_Num_Lock},  {KEY_HOME, XKB_KEY_Home},
    {KEY_UP, XKB_KEY_Up},             {KEY_PAGEUP, XKB_KEY_Prior},
    {KEY_LEFT, XKB_KEY_Left},         {KEY_RIGHT, XKB_KEY_Right},
    {KEY_END, XKB_KEY_End},           {KEY_DOWN, XKB_KEY_Down},
    {KEY_PAGEDOWN, XKB_KEY_Next},     {KEY_INSERT, XKB_KEY_Insert},
    {KEY_DELETE, XKB_KEY_Delete},     {KEY_HELP, XKB_KEY_Help},
    {KEY_LEFTSHIFT, XKB_KEY_Shift_L}, {KEY_RIGHTALT, XKB_KEY_ISO_Level3_Shift},
    {KEY_LEFTALT, XKB_KEY_Alt_L},
};

// Every key of a compiled keymap: characters only on character keys; anything else only on
// the key it belongs to, as its only symbol.
QString misplaced(xkb_keymap *keymap)
{
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
        const std::uint32_t key = code - kEvdevOffset;
        for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, code, 0);
             ++level) {
            const xkb_keysym_t *syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
            for (int i = 0; i < n; ++i) {
                if (kCharacterKeys.count(key) && xkb_keysym_to_utf32(syms[i]) >= 0x20)
                    continue;
                const auto own = kOwnKeys.find(key);
                if (own == kOwnKeys.end() || own->second != syms[i] || level != 0)
                    return QStringLiteral("key %1 level %2 holds %3")
                        .arg(key)
                        .arg(level + 1)
                        .arg(syms[i], 0, 16);
            }
        }
    }
    return {};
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
        const TextKeymap map(notation::everyKeysym());
        const std::vector<Keymap> keymaps = compileAll(map);
        for (std::size_t k = 0; k < keymaps.size(); ++k)
            QVERIFY2(keymaps[k], map.text(k).c_str());

        int characters = 0;
        for (int byte = 0x20; byte < 0x100; ++byte) {
            const auto stroke = notation::strokeForByte(static_cast<unsigned char>(byte));
            if (!stroke)
                continue; // the code page's unassigned bytes and DEL
            ++characters;
            const auto key = map.keyOf(stroke->keysym);
            QVERIFY2(key, qPrintable(QString::number(byte, 16)));
            const QString expected
                = QString::fromStdString(cp1252::toUtf8(std::string(1, char(byte))));
            for (xkb_keymap *keymap : keymapsOf(keymaps, *key)) {
                const Read read = readKey(keymap, *key, capsLock);
                // Beyond Latin-1 the Unicode keysym, which every client reads by one rule.
                QCOMPARE(read.keysym,
                         stroke->alternative && expected.at(0).unicode() >= 0x100
                             ? stroke->alternative
                             : stroke->keysym);
                QCOMPARE(read.text, expected);
            }
        }
        QCOMPARE(characters, 218); // 0x20..0xFF less DEL and the five unassigned bytes

        for (const char *name : kNames) {
            const auto keysym = notation::namedKeysym(name);
            QVERIFY2(keysym, name);
            const auto key = map.keyOf(*keysym);
            QVERIFY2(key, name);
            QCOMPARE(key->keymap, TextKeymap::kEveryKeymap);
            for (xkb_keymap *keymap : keymapsOf(keymaps, *key))
                QCOMPARE(readKey(keymap, *key, capsLock).keysym, *keysym);
        }
    }

    // Programs that read a key's position (X programs, a browser's page) must never see a
    // character come from Escape, a modifier, a function or keypad key.
    void noCharacterOnAnotherKindOfKey()
    {
        const TextKeymap map(notation::everyKeysym());
        const std::vector<Keymap> keymaps = compileAll(map);
        for (std::size_t k = 0; k < keymaps.size(); ++k) {
            QVERIFY(keymaps[k]);
            const QString wrong = misplaced(keymaps[k].get());
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        // ASCII sits where the us layout has it: a page reading the position sees KeyS for s.
        QCOMPARE(map.keyOf('s'), (TextKeymap::Key {TextKeymap::kEveryKeymap, KEY_S, 0}));
        QCOMPARE(map.keyOf('S'),
                 (TextKeymap::Key {TextKeymap::kEveryKeymap, KEY_S, TextKeymap::kShiftMask}));
        // The letters of Western Europe share the first keymap with ASCII: typing them needs
        // no change of keymap.
        for (std::uint32_t keysym = 0xA0; keysym <= 0xFF; ++keysym) {
            const auto key = map.keyOf(keysym);
            QVERIFY(key);
            QCOMPARE(key->keymap, std::size_t(0));
        }
    }

    // More symbols than one keymap holds go on to further keymaps, each with ASCII and the
    // named keys in the same places, and every one on an allowed key.
    void symbolsSpillIntoFurtherKeymaps()
    {
        std::vector<std::uint32_t> many {'a', XKB_KEY_Return};
        for (std::uint32_t i = 0; i < 300; ++i)
            many.push_back(0x01000100 + i);
        const TextKeymap map(many);
        QVERIFY(map.count() >= 2);
        const std::vector<Keymap> keymaps = compileAll(map);
        for (const Keymap &keymap : keymaps) {
            QVERIFY(keymap);
            QVERIFY(misplaced(keymap.get()).isEmpty());
        }
        for (std::uint32_t keysym : many) {
            const auto key = map.keyOf(keysym);
            QVERIFY2(key, qPrintable(QString::number(keysym, 16)));
            for (xkb_keymap *keymap : keymapsOf(keymaps, *key))
                QCOMPARE(readKey(keymap, *key, false).keysym, keysym);
        }
        QCOMPARE(map.keyOf(many.back())->keymap, map.count() - 1);
        QVERIFY(!map.keyOf(0x01000100 + 300));
    }

    // "%{f}": the mask the sender says for Alt is the modifier clients read as Alt, the Alt
    // key is Alt_L, and the letter stays the letter under Alt; the third level's mask is the
    // modifier that AltGr is.
    void modifierMasksAreTheirModifiers()
    {
        const TextKeymap map(notation::everyKeysym());
        const Keymap keymap = compile(map.text(0));
        QVERIFY(keymap);
        const State state(xkb_state_new(keymap.get()), &xkb_state_unref);
        QCOMPARE(
            xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE),
            0);
        xkb_state_update_mask(state.get(), TextKeymap::kAltMask, 0, 0, 0, 0, 0);
        QCOMPARE(
            xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE),
            1);
        QCOMPARE(xkb_state_key_get_one_sym(state.get(), TextKeymap::kAltKey + kEvdevOffset),
                 xkb_keysym_t(XKB_KEY_Alt_L));
        const auto f = map.keyOf(XKB_KEY_f);
        QVERIFY(f);
        QCOMPARE(xkb_state_key_get_one_sym(state.get(), f->key + kEvdevOffset),
                 xkb_keysym_t(XKB_KEY_f));
        QVERIFY(!map.keyOf(XKB_KEY_Alt_L));

        // Pressing the AltGr key gives the mask the sender says for the third level.
        const State pressed(xkb_state_new(keymap.get()), &xkb_state_unref);
        xkb_state_update_key(pressed.get(), TextKeymap::kLevel3Key + kEvdevOffset, XKB_KEY_DOWN);
        QCOMPARE(xkb_state_serialize_mods(pressed.get(), XKB_STATE_MODS_DEPRESSED),
                 TextKeymap::kLevel3Mask);
        xkb_state_update_key(pressed.get(), TextKeymap::kShiftKey + kEvdevOffset, XKB_KEY_DOWN);
        QCOMPARE(xkb_state_serialize_mods(pressed.get(), XKB_STATE_MODS_DEPRESSED),
                 TextKeymap::kLevel3Mask | TextKeymap::kShiftMask);
    }
};

QTEST_GUILESS_MAIN(TestTextKeymap)
#include "tst_text_keymap.moc"
