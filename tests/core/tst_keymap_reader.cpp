// Which key and modifier keys type a symbol on a real layout, and the refusal of a text with a
// character the layout cannot produce.

#include "core/platform/portal/PortalKeystrokeSender.h"
#include "core/platform/wayland/KeymapReader.h"

#include "support/TestText.h"

#include <QtTest>

#include <xkbcommon/xkbcommon.h>

using kv::wayland::KeymapReader;

namespace {

// The level-one symbol names of evdev key codes on a layout: the reader's answer read back
// through the layout's own description, not through the reader.
QStringList symbolNames(const std::string &layout, const std::string &variant,
                        const std::vector<std::uint32_t> &keys)
{
    // Without this flag, layout settings in the tester's environment could influence the keymap.
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    // The fields are, in order, rules, model, layout, variant and options.
    const xkb_rule_names names {"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    QStringList out;
    for (const std::uint32_t key : keys) {
        const xkb_keysym_t *syms = nullptr;
        char name[64] = {};
        // XKB key codes are the evdev codes plus 8, so evdev 30 is looked up as 38. The two zeros
        // are the first layout and the first level. A key with no symbol or several there leaves
        // the name empty.
        if (xkb_keymap_key_get_syms_by_level(keymap, key + 8, 0, 0, &syms) == 1)
            xkb_keysym_get_name(syms[0], name, sizeof name);
        // Appended even when the name is empty, so the result has one entry per key, in the same
        // order.
        out << QString::fromLatin1(name);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return out;
}

// A keymap in XKB's text form with the layouts given ("us,de"), as a compositor hands it out.
std::string keymapOf(const std::string &layouts)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    const xkb_rule_names names {"evdev", "pc105", layouts.c_str(), "", ""};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The library hands over a malloc'd string that the caller must release with free, so it is
    // copied into a std::string first.
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string out(text);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return out;
}

} // namespace

// The tables name symbols and modifiers in words and keys as evdev codes. Readers are built in two
// ways: from layout names, and from keymap text with a layout index or with none where the layout
// in use is unknown.
class tst_KeymapReader : public QObject {
    Q_OBJECT

private slots:
    void placesSymbols_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("symbol"); // a keysym name
        QTest::addColumn<int>("key"); // evdev code, 0: the layout has no key for it
        QTest::addColumn<QStringList>("modifiers"); // the held keys' level-one symbols

        // The expected modifiers are the symbols on the modifier keys themselves, so the rows do
        // not depend on which key codes the layout uses for them.
        const QStringList none;
        const QStringList shift {"Shift_L"};
        const QStringList altGr {"ISO_Level3_Shift"};
        QTest::newRow("us plain letter") << "us"
                                         << ""
                                         << "a" << 30 << none;
        QTest::newRow("us capital: Shift") << "us"
                                           << ""
                                           << "A" << 30 << shift;
        QTest::newRow("us @ on 2") << "us"
                                   << ""
                                   << "at" << 3 << shift;
        QTest::newRow("us Tab") << "us"
                                << ""
                                << "Tab" << 15 << none;
        QTest::newRow("us Return, not the keypad's") << "us"
                                                     << ""
                                                     << "Return" << 28 << none;
        QTest::newRow("us has no é") << "us"
                                     << ""
                                     << "eacute" << 0 << none;
        QTest::newRow("us has no €") << "us"
                                     << ""
                                     << "EuroSign" << 0 << none;
        // The only row with a variant: plain us has no é, as an earlier row checks, while this
        // variant has it on the e key.
        QTest::newRow("altgr-intl é: AltGr") << "us"
                                             << "altgr-intl"
                                             << "eacute" << 18 << altGr;
        QTest::newRow("de z on the y key") << "de"
                                           << ""
                                           << "z" << 21 << none;
        QTest::newRow("de ß on its own key") << "de"
                                             << ""
                                             << "ssharp" << 12 << none;
        QTest::newRow("de @: AltGr+Q") << "de"
                                       << ""
                                       << "at" << 16 << altGr;
        QTest::newRow("de €: AltGr+E") << "de"
                                       << ""
                                       << "EuroSign" << 18 << altGr;
        // Needs both modifiers. The lists are compared in order, so Shift has to come before the
        // level-three key in the reader's answer.
        QTest::newRow("de ¿: level four")
            << "de"
            << ""
            << "questiondown" << 12 << QStringList {"Shift_L", "ISO_Level3_Shift"};
        // find looks for a single key press and does not compose. The same letter on the same
        // layout is typed with two keys in composesWithDeadKeys.
        QTest::newRow("de é only by a dead key") << "de"
                                                 << ""
                                                 << "eacute" << 0 << none;
        QTest::newRow("fr é on 2") << "fr"
                                   << ""
                                   << "eacute" << 3 << none;
        QTest::newRow("fr A on the q key") << "fr"
                                           << ""
                                           << "A" << 16 << shift;
    }

    void placesSymbols()
    {
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QFETCH(QString, symbol);
        QFETCH(int, key);
        QFETCH(QStringList, modifiers);

        const auto reader = KeymapReader::fromNames(layout.toStdString(), variant.toStdString());
        QVERIFY(reader);
        const xkb_keysym_t keysym
            = xkb_keysym_from_name(symbol.toLatin1().constData(), XKB_KEYSYM_NO_FLAGS);
        // Catches a misspelt symbol name in the table. Without it, a row expecting no key could
        // pass merely because the name meant nothing.
        QVERIFY(keysym != XKB_KEY_NoSymbol);
        const auto press = reader->find(keysym);
        // In the table 0 stands for "no key", so the reader must return nothing, and there is no
        // placement left to compare.
        if (key == 0) {
            QVERIFY2(!press, "a placement for a symbol the layout lacks");
            return;
        }
        QVERIFY(press);
        // The reader answers in evdev codes, for the key as well as for the modifiers. For @ on de
        // that is key 16 with one modifier, which symbolNames turns into ISO_Level3_Shift.
        QCOMPARE(int(press->key), key);
        QCOMPARE(symbolNames(layout.toStdString(), variant.toStdString(), press->modifiers),
                 modifiers);
    }

    // A character no key has, typed as a dead key and a second key, which the program with
    // the focus composes; the keys named by their level-one symbols.
    void composesWithDeadKeys_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text"); // one character
        // The order matters: the dead key has to be pressed before the letter it modifies.
        QTest::addColumn<QStringList>("keys"); // empty: no way to type it

        QTest::newRow("de é: ´ then e") << "de"
                                        << "é" << QStringList {"dead_acute", "e"};
        // On this layout the character is itself a dead key, so it appears only once a space
        // follows.
        QTest::newRow("de ^: ^ then space") << "de"
                                            << "^" << QStringList {"dead_circumflex", "space"};
        QTest::newRow("fr ê: ^ then e") << "fr"
                                        << "ê" << QStringList {"dead_circumflex", "e"};
        // findTyping returns a single press when the character has its own key; composing is only
        // the way out when it has none.
        QTest::newRow("de ß: its own key, no composing") << "de"
                                                         << "ß" << QStringList {"ssharp"};
        QTest::newRow("de ñ: no dead tilde") << "de"
                                             << "ñ" << QStringList {};
        QTest::newRow("us é: no dead keys at all") << "us"
                                                   << "é" << QStringList {};
    }
    void composesWithDeadKeys()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(QStringList, keys);

        const auto reader = KeymapReader::fromNames(layout.toStdString());
        QVERIFY(reader);
        // The text is one character, so its first code point is all of it; é is U+00E9 and becomes
        // the symbol eacute.
        const auto presses = reader->findTyping(xkb_utf32_to_keysym(text.toUcs4().at(0)));
        if (keys.isEmpty()) {
            QVERIFY(!presses);
            return;
        }
        QVERIFY(presses);
        std::vector<std::uint32_t> pressed;
        for (const auto &press : *presses) {
            // The expected keys are named by their level-one symbols, which would not tell a
            // shifted press from a plain one. So the rows use unshifted keys only, and this line
            // holds the reader to it.
            QVERIFY(press.modifiers.empty());
            pressed.push_back(press.key);
        }
        QCOMPARE(symbolNames(layout.toStdString(), "", pressed), keys);
    }

    // Looks a modifier up by its XKB name, Mod1, and reads the returned key back through the
    // layout, where it must be the left Alt key.
    void findsTheAltKey()
    {
        const auto reader = KeymapReader::fromNames("us");
        QVERIFY(reader);
        const auto alt = reader->modifierKey("Mod1");
        QVERIFY(alt);
        QCOMPARE(symbolNames("us", "", {*alt}), QStringList {"Alt_L"});
    }

    void refusesTextsTheLayoutCannotType_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("texts"); // keystroke notation, as the user wrote it
        // Holds part of the message, not the whole of it. An empty value means that the texts can
        // be typed and no message comes back.
        QTest::addColumn<QString>("named"); // what the message names; empty: nothing refused

        QTest::newRow("all on de")
            << "de" << QStringList {"{u}{s}{@}", "{TAB}", "{€}{ß}", "%{f}"} << "";
        // The offending character sits in the second text, so checking only the first would miss
        // it. The é before it is not the one named, since this layout can compose it with a dead
        // key.
        QTest::newRow("ñ on de, in the second text")
            << "de" << QStringList {"{u}", "{p}{é}{ñ}{ß}"} << "the character \"ñ\"";
        // Neither ß nor € is on this layout; the message must name the one that comes first in the
        // text.
        QTest::newRow("the first missing one is named")
            << "us" << QStringList {"{a}{ß}{€}"} << "the character \"ß\"";
        QTest::newRow("€ on us") << "us" << QStringList {"{€}"} << "the character \"€\"";
        QTest::newRow("all on fr") << "fr" << QStringList {"{é}{€}{@}{A}"} << "";
    }

    void refusesTextsTheLayoutCannotType()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, texts);
        QFETCH(QString, named);

        const auto reader = KeymapReader::fromNames(layout.toStdString());
        QVERIFY(reader);
        std::vector<std::string> keyTexts;
        for (const QString &text : texts)
            keyTexts.push_back(kv::test::cp(text.toStdString().c_str()));
        // All the texts go in together, and the answer is one message, empty when every character
        // can be typed.
        const QString message = QString::fromStdString(
            kv::portal::PortalKeystrokeSender::unproducible(*reader, keyTexts));
        if (named.isEmpty()) {
            QCOMPARE(message, QString());
            return;
        }
        // Only fragments are checked, so the rest of the wording is free to change; on failure the
        // full message is printed.
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.contains("Nothing was typed."), qPrintable(message));
    }

    void readsAKeymapInTextForm()
    {
        // The compositor hands its keymap as text; the layout index picks among its groups.
        const std::string keymapText = keymapOf("us,de");
        const auto us = KeymapReader::fromText(keymapText, 0);
        const auto de = KeymapReader::fromText(keymapText, 1);
        // Both readers are checked before they are dereferenced below.
        QVERIFY(us && de);
        // z is the plainest difference between the two layouts: evdev key 44 on us, 21 on de. A
        // layout index that was ignored would give the same number twice.
        QCOMPARE(int(us->find(XKB_KEY_z)->key), 44);
        QCOMPARE(int(de->find(XKB_KEY_z)->key), 21);
        QVERIFY(!us->find(XKB_KEY_EuroSign));
        QVERIFY(de->find(XKB_KEY_EuroSign));
        // Text that does not parse must give no reader at all.
        QVERIFY(!KeymapReader::fromText("xkb_keymap { not a keymap", 0));
    }

    // Where the desktop does not say which of several layouts is in use, a key is used only
    // when it types the same in every one of them; what differs is refused, saying why.
    void unknownLayoutUsesOnlyKeysAllLayoutsShare_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("text"); // keystroke notation
        QTest::addColumn<QString>("named"); // empty: typed; else what the refusal names
        // Separates two refusals that name the character alike: the layouts disagree about it, or
        // no layout has it.
        QTest::addColumn<bool>("differs"); // refused because the layouts differ

        QTest::newRow("us,de: letters and digits in common") << "us,de"
                                                             << "{a}{B}{1}{TAB}"
                                                             << "" << false;
        // a passes because it is on the same key in both layouts; z is on key 44 in one and 21 in
        // the other, so it is the one named.
        QTest::newRow("us,de: z is on another key in de") << "us,de"
                                                          << "{a}{z}"
                                                          << "the character \"z\"" << true;
        // The modifiers count as well as the key: us types @ with Shift and key 3, de with AltGr
        // and key 16.
        QTest::newRow("us,de: @ takes other keys") << "us,de"
                                                   << "{@}"
                                                   << "the character \"@\"" << true;
        // A character that only some of the layouts have counts as differing, since it would be
        // typed right on one and wrong on another.
        QTest::newRow("us,de: € only on de") << "us,de"
                                             << "{€}"
                                             << "the character \"€\"" << true;
        QTest::newRow("us,ru: no Latin letter in common") << "us,ru"
                                                          << "{q}"
                                                          << "the character \"q\"" << true;
        QTest::newRow("us,ru: digits in common") << "us,ru"
                                                 << "{1}{2}"
                                                 << "" << false;
        QTest::newRow("one layout: as before") << "de"
                                               << "{z}{€}"
                                               << "" << false;
        // With a single layout there is nothing to disagree about, so the message must not blame
        // the layouts.
        QTest::newRow("one layout lacking ñ: not a layout question")
            << "de"
            << "{ñ}"
            << "the character \"ñ\"" << false;
    }
    void unknownLayoutUsesOnlyKeysAllLayoutsShare()
    {
        QFETCH(QString, layouts);
        QFETCH(QString, text);
        QFETCH(QString, named);
        QFETCH(bool, differs);

        // Passing no index tells the reader that the layout in use is not known.
        const auto reader = KeymapReader::fromText(keymapOf(layouts.toStdString()), std::nullopt);
        QVERIFY(reader);
        const QString message
            = QString::fromStdString(kv::portal::PortalKeystrokeSender::unproducible(
                *reader, {kv::test::cp(text.toStdString().c_str())}));
        if (named.isEmpty()) {
            QCOMPARE(message, QString());
            return;
        }
        QVERIFY2(message.contains(named), qPrintable(message));
        // Compared in both directions: the explanation has to be there when the layouts differ and
        // absent when the character is simply missing.
        QCOMPARE(message.contains("different keys in your keyboard layouts"), differs);
        QVERIFY2(message.contains("Nothing was typed."), qPrintable(message));
    }

    // GNOME Shell's keymap: the user's layouts, then the layout of the user's language for
    // shortcuts, which is never the one in use.
    void lastLayoutForShortcutsOnly_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("zKey"); // where z is typed; 0: refused
        // Setting the last layout aside leaves de alone, so z is on 21 even though us would put it
        // on 44.
        QTest::newRow("one layout of the user's: known") << "de,us" << 21;
        // Two equal layouts come down to one, and z stays on 44.
        QTest::newRow("the same as the language's") << "us,us" << 44;
        // Only the last entry is dropped. That leaves de and us, which place z on 21 and 44, so
        // there is no answer.
        QTest::newRow("two of the user's: must agree") << "de,us,us" << 0;
    }
    void lastLayoutForShortcutsOnly()
    {
        QFETCH(QString, layouts);
        QFETCH(int, zKey);
        const auto reader = KeymapReader::fromText(keymapOf(layouts.toStdString()), std::nullopt,
                                                   KeymapReader::LastLayout::ShortcutsOnly);
        QVERIFY(reader);
        const auto z = reader->find(XKB_KEY_z);
        // No placement is turned into 0 so that refusals and key codes fit in one column.
        QCOMPARE(z ? int(z->key) : 0, zKey);
    }

    // Reads one keymap twice, with the layout known and unknown, to show that the strictness comes
    // from the missing index and not from the number of layouts.
    void knownLayoutOfSeveralIsUsed()
    {
        const std::string keymap = keymapOf("us,de");
        const auto de = KeymapReader::fromText(keymap, 1);
        const auto unknown = KeymapReader::fromText(keymap, std::nullopt);
        QVERIFY(de && unknown);
        QCOMPARE(int(de->find(XKB_KEY_z)->key), 21);
        QVERIFY(!unknown->find(XKB_KEY_z));
        // True means that a layout does have the symbol and only the uncertainty prevents its use;
        // this is what separates z here from é below.
        QVERIFY(unknown->onlyLayoutUnknown(XKB_KEY_z));
        // A shared key keeps its placement: the same press in both layouts.
        QCOMPARE(unknown->find(XKB_KEY_a), de->find(XKB_KEY_a));
        // € is on de's keys only; é on neither layout's, which is no question of the layout.
        QVERIFY(unknown->onlyLayoutUnknown(XKB_KEY_EuroSign));
        QVERIFY(!unknown->onlyLayoutUnknown(XKB_KEY_eacute));
    }
};

// The reader and the check for untypable text are called without any window, so a main without a
// GUI is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_KeymapReader)
#include "tst_keymap_reader.moc"
