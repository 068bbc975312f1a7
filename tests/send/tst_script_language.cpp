/*
 * Checks how a send script and an entry's two fields become typed items, which script is proposed
 * for an entry, and how text is replaced within a string. Tests are tables of QString rows;
 * bytes() turns each value into the program's code page before the call, and results are compared
 * either as code-page bytes or, for items, as readable "kind:keys" strings. The functions under
 * test take all their input as arguments, so rows share no state and can run in any order.
 */
#include "send/ScriptLanguage.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;

namespace
{

// The conversion reads a C string, so test text ends at its first null character. The UTF-8 array
// is a temporary that lives until the call has returned.
std::string bytes(const QString &utf8)
{
    return cp(utf8.toUtf8().constData());
}

// The switch has no default, so a compiler can warn when a new kind isn't handled here. Text
// leaves the switch and shares the last return, which also catches values outside the enumeration.
QString kindName(script::ItemKind kind)
{
    switch (kind) {
    case script::ItemKind::Alt:
        return QStringLiteral("alt");
    case script::ItemKind::Key:
        return QStringLiteral("key");
    case script::ItemKind::Pause:
        return QStringLiteral("pause");
    case script::ItemKind::Program:
        return QStringLiteral("program");
    case script::ItemKind::MsgBox:
        return QStringLiteral("msgbox");
    case script::ItemKind::Text:
        break;
    }
    return QStringLiteral("text");
}

} // namespace

// The item rows pin one order of work: split the script at runs of two or more spaces, strip the
// outer characters, recognise keys and commands, and only then put the fields in. Changing that
// order would let the contents of a field act as a key or as a new item.
class TestScriptLanguage : public QObject
{
    Q_OBJECT
private slots:
    // Each row: a script and the entry's fields, and what the send sequence gets from it, one
    // "kind:keys" per item in order, where keys is exactly what the keystroke sender receives.
    void itemsAndKeystrokes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("expected");

        // Two spaces separate items; a single space belongs to the item it stands in.
        const QString defaultScript = "{@USER@}  {TAB}  {@PASSWORD@}";
        // Split at the double spaces this gives three items. The variable items become the field's
        // text with each character in its own braces, so "me" is sent as {m}{e}, while {TAB} is
        // passed on whole as a key.
        QTest::newRow("default script, both fields")
            << defaultScript << "me"
            << "pw" << QStringList { "text:{m}{e}", "key:{TAB}", "text:{p}{w}" };
        // The item disappears altogether instead of staying as an empty text item. Compare the
        // empty script further down, which does give one.
        QTest::newRow("unfilled user ID is dropped")
            << defaultScript << ""
            << "pw" << QStringList { "key:{TAB}", "text:{p}{w}" };
        QTest::newRow("unfilled password is dropped")
            << defaultScript << "me"
            << "" << QStringList { "text:{m}{e}", "key:{TAB}" };
        QTest::newRow("key name in lower case keeps its case")
            << "{tab}  {Enter}  {f12}"
            << "u"
            << "" << QStringList { "key:{tab}", "key:{Enter}", "key:{f12}" };
        // clang-format off
        const QStringList allKeys{"{BKSP}", "{DELETE}", "{DOWN}", "{END}", "{INSERT}", "{ENTER}",
                                  "{ESC}", "{HELP}", "{HOME}", "{LEFT}", "{NUMLOCK}", "{PGDN}",
                                  "{PGUP}", "{RIGHT}", "{TAB}", "{UP}", "{F1}", "{F2}", "{F3}",
                                  "{F4}", "{F5}", "{F6}", "{F7}", "{F8}", "{F9}", "{F10}",
                                  "{F11}", "{F12}"};
        // clang-format on
        QStringList allKeyItems;
        // Every name must come back unchanged and as a key. A name missing from the parser's list
        // would show up as text, with its letters in separate braces.
        for (const QString &key : allKeys)
            allKeyItems << "key:" + key;
        QTest::newRow("every key name") << allKeys.join("  ") << "u"
                                        << "" << allKeyItems;
        // Only exact names count as keys. "{F13}" is typed as three characters, and the space in
        // "{TAB }" is enough to make it text.
        QTest::newRow("not a key name: F13, inner space")
            << "{F13}  {TAB }"
            << "u"
            << "" << QStringList { "text:{F}{1}{3}", "text:{T}{A}{B}{ }" };
        QTest::newRow("alt keeps the letter case of its character")
            << "{@alt:f@}  {@ALT:F@}"
            << "u"
            << "" << QStringList { "alt:%{f}", "alt:%{F}" };
        QTest::newRow("alt uses only the first character after the colon")
            << "{@ALT:xyz@}"
            << "u"
            << "" << QStringList { "alt:%{x}" };
        // The rule "first character after the colon" is applied without looking for the end of the
        // item, so the @ that would close it is the character taken.
        QTest::newRow("alt without a character sends the closing @")
            << "{@ALT:@}"
            << "u"
            << "" << QStringList { "alt:%{@}" };
        // Nothing is left after the colon, so the item keeps its kind but has no keys.
        QTest::newRow("alt prefix alone names no character") << "{@ALT:"
                                                             << "u"
                                                             << "" << QStringList { "alt:" };
        QTest::newRow("pause and commands type nothing, any case")
            << "{pause}  {@Program@}  {@msg_box@}"
            << "u"
            << "" << QStringList { "pause:", "program:", "msgbox:" };
        // Only the upper-case form is dropped when its field is empty. The lower-case form stays
        // in the script, and its seven characters are typed.
        QTest::newRow("lower-case variable with an empty field is typed as text")
            << "{@user@}  {@PASSWORD@}"
            << ""
            << "p" << QStringList { "text:{@}{u}{s}{e}{r}{@}", "text:{p}" };
        QTest::newRow("lower-case variable with a filled field is replaced")
            << "{@user@}  {@Password@}"
            << "me"
            << "pw" << QStringList { "text:{m}{e}", "text:{p}{w}" };
        // The variable is found in the middle of an item: the inner text "x@USER@y" becomes
        // "xmey".
        QTest::newRow("variable replaced wherever it stands")
            << "{x@USER@y}"
            << "me"
            << "" << QStringList { "text:{x}{m}{e}{y}" };
        // The user ID itself contains the variable. It is put in once and left alone; searching
        // the result again would never end.
        QTest::newRow("inserted text is not searched again")
            << "{@USER@}"
            << "@user@!"
            << "" << QStringList { "text:{@}{u}{s}{e}{r}{@}{!}" };
        // Fields are typed as the characters they hold, never obeyed as keys or commands.
        QTest::newRow("user ID that reads like a key name is typed")
            << defaultScript << "Tab"
            << "enter" << QStringList { "text:{T}{a}{b}", "key:{TAB}", "text:{e}{n}{t}{e}{r}" };
        QTest::newRow("fields that read like commands are typed")
            << "{@USER@}  {@PASSWORD@}"
            << "@program@"
            << "pause" << QStringList { "text:{@}{p}{r}{o}{g}{r}{a}{m}{@}", "text:{p}{a}{u}{s}{e}" };
        QTest::newRow("user ID starting with @ALT: is typed")
            << "{@USER@}"
            << "@alt:q"
            << "" << QStringList { "text:{@}{a}{l}{t}{:}{q}" };
        QTest::newRow("two spaces in a field are typed, not split")
            << "{@USER@}"
            << "ab  cd"
            << "" << QStringList { "text:{a}{b}{ }{ }{c}{d}" };
        // Splitting the script after filling it in would make two items here, the second an ENTER
        // key. The expected result is one text item, with the field's own braces typed as {}} and
        // {{}.
        QTest::newRow("a user ID holding braces and spaces cannot open new items")
            << "{@USER@}"
            << "x}  {ENTER"
            << "" << QStringList { "text:{x}{}}{ }{ }{{}{E}{N}{T}{E}{R}" };
        QTest::newRow("Alt item takes the first character of the field")
            << "{@ALT:@USER@}"
            << "me"
            << "" << QStringList { "alt:%{m}" };
        // The first and last characters are removed whatever they are, so "{}" and the
        // one-character "x" leave nothing, and "{a}" leaves "a".
        QTest::newRow("short items type nothing")
            << "{}  x  {a}"
            << "u"
            << "" << QStringList { "text:", "text:", "text:{a}" };
        QTest::newRow("item without braces loses its first and last character")
            << "abc"
            << "u"
            << "" << QStringList { "text:{b}" };
        // Only the outer pair is removed: "{a}b}" leaves "a}b", and the brace inside is typed as
        // {}}.
        QTest::newRow("inner braces are typed literally") << "{a}b}"
                                                          << "u"
                                                          << "" << QStringList { "text:{a}{}}{b}" };
        // One space doesn't split, so the outer characters of the whole string are removed and "a}
        // {b" is typed.
        QTest::newRow("single space joins items into one text item")
            << "{a} {b}"
            << "u"
            << "" << QStringList { "text:{a}{}}{ }{{}{b}" };
        QTest::newRow("runs of spaces separate, outer spaces trimmed")
            << "   {a}     {b}   "
            << "u"
            << "" << QStringList { "text:{a}", "text:{b}" };
        QTest::newRow("empty script gives one empty item") << ""
                                                           << "u"
                                                           << "" << QStringList { "text:" };
        QTest::newRow("spaces only give one empty item") << "     "
                                                         << "u"
                                                         << "" << QStringList { "text:" };
        // Signs such as + ^ % ~ and parentheses get braces like any letter. An Alt item, by
        // contrast, sends % outside the braces, as in %{f}.
        QTest::newRow("code-page characters and signs are typed one by one")
            << "{Çé+^%~()}"
            << "u"
            << "" << QStringList { "text:{Ç}{é}{+}{^}{%}{~}{(}{)}" };
    }
    void itemsAndKeystrokes()
    {
        QFETCH(QString, script);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, expected);

        const auto items = script::parse(bytes(script), bytes(user), bytes(password));
        QStringList got;
        // Kinds that type nothing return empty keystrokes, which gives entries such as "pause:".
        // Keys are turned back into UTF-8 so that accented characters can be compared.
        for (const auto &item : items)
            got << kindName(item.kind) + ':'
                    + QString::fromStdString(cp1252::toUtf8(script::keystrokes(item)));
        QCOMPARE(got, expected);
    }

    void defaultScript_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "u"
                              << "p"
                              << "{@USER@}  {TAB}  {@PASSWORD@}";
        QTest::newRow("user only") << "u"
                                   << ""
                                   << "{@USER@}";
        // A single field gets no {TAB}, since there is no second field to move to.
        QTest::newRow("password only") << ""
                                       << "p"
                                       << "{@PASSWORD@}";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void defaultScript()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(DefaultScript(bytes(user), bytes(password)), bytes(expected));
    }

    void replaceText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case ignored") << "aXbxc"
                                      << "x"
                                      << "-" << false << "a-b-c";
        QTest::newRow("case must match") << "aXbxc"
                                         << "x"
                                         << "-" << true << "aXb-c";
        // Each x is replaced once, so two of them become four. The search goes on after the
        // inserted text; starting again inside it would never finish.
        QTest::newRow("replacement holding the find text") << "xx"
                                                           << "x"
                                                           << "xx" << false << "xxxx";
        // The match at position 0 uses up two characters, and the single "a" left over can't
        // match, which gives "ba".
        QTest::newRow("no overlapping matches") << "aaa"
                                                << "aa"
                                                << "b" << true << "ba";
        QTest::newRow("longer replacement, case kept around it") << "Ab@uSeR@Cd"
                                                                 << "@user@"
                                                                 << "LONG" << false << "AbLONGCd";
        QTest::newRow("empty replacement") << "a--b"
                                           << "-"
                                           << "" << true << "ab";
        // An empty search text would match everywhere, so it is treated as nothing to replace.
        QTest::newRow("empty find leaves the text") << "abc"
                                                    << ""
                                                    << "x" << false << "abc";
        // Ignoring case covers only the plain letters. "é" doesn't match "É" although matchCase is
        // false.
        QTest::newRow("code-page letters match exactly") << "éÉ"
                                                         << "é"
                                                         << "e" << false << "eÉ";
    }
    void replaceText()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(QString, expected);
        QCOMPARE(
            ReplaceText(bytes(text), bytes(find), bytes(replacement), matchCase), bytes(expected));
    }
};

// Only strings are handled here, so no application object is created.
QTEST_APPLESS_MAIN(TestScriptLanguage)
#include "tst_script_language.moc"
