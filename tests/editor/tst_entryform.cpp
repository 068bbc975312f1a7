/*
 * Runs the entry form's rules on a plain EntryForm, with no window involved. Each slot whose name
 * ends in _data fills a table, and the slot of the same name runs once per row and fetches the
 * columns by name. Form text passes through u() on its way in, the function under test works on
 * the form or returns a value, and the result is compared with text that took the same route. Each
 * run builds its own form, so rows don't influence one another. Order matters only in the key
 * test, where boxKeyDown must come before afterBoxKey on the same form.
 */
#include "editor/EntryForm.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::editor;
using kv::test::cp;

namespace
{

// Rows hold Unicode text, while the form holds byte strings. Inputs and expected values both go
// through here, so a comparison is always between bytes made the same way.
std::string u(const QString &s)
{
    return cp(s.toUtf8().constData());
}

} // namespace

class TestEntryForm : public QObject
{
    Q_OBJECT
private slots:
    void removeCarriage_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << "Bank\r\n"
                               << "Bank";
        // One call takes off one line break: of the two at the end of "Bank\r\n\r\n" the first
        // must survive.
        QTest::newRow("only one of two") << "Bank\r\n\r\n"
                                         << "Bank\r\n";
        // A bare LF counts as a line break too, so one character goes here where the CR LF row
        // loses two.
        QTest::newRow("lone LF of the toolkit") << "Bank\n"
                                                << "Bank";
        QTest::newRow("inner break stays") << "Ba\r\nnk"
                                           << "Ba\r\nnk";
        // A CR without its LF is not a line break. Code that stripped any trailing CR would fail
        // on this row.
        QTest::newRow("trailing CR alone stays") << "Bank\r"
                                                 << "Bank\r";
        // An empty description has no last character to look at and must come back empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void removeCarriage()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        EntryForm form;
        form.description = u(description);
        RemoveCarriage(form);
        QCOMPARE(form.description, u(expected));
    }

    void isAdvanced_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("advanced");
        // A script is advanced when it differs from the default for the boxes that hold text. With
        // only a password that default is {@PASSWORD@}, and the next row shows that letter case is
        // ignored.
        QTest::newRow("password only, default") << ""
                                                << "p"
                                                << "{@PASSWORD@}" << false;
        QTest::newRow("password only, small letters") << ""
                                                      << "p"
                                                      << "{@password@}" << false;
        QTest::newRow("password only, more") << ""
                                             << "p"
                                             << "{@PASSWORD@}  {ENTER}" << true;
        QTest::newRow("user only, default") << "u"
                                            << ""
                                            << "{@User@}" << false;
        // This is the default when both boxes are filled, yet it counts as advanced here because
        // the password is empty. The filled boxes choose the default, not the script.
        QTest::newRow("user only, full default") << "u"
                                                 << ""
                                                 << "{@USER@}  {TAB}  {@PASSWORD@}" << true;
        QTest::newRow("both, default") << "u"
                                       << "p"
                                       << "{@user@}  {tab}  {@password@}" << false;
        // Blanks are part of the comparison: one blank instead of two before {TAB} is enough to
        // make the script advanced.
        QTest::newRow("both, one blank less") << "u"
                                              << "p"
                                              << "{@USER@} {TAB}  {@PASSWORD@}" << true;
        QTest::newRow("both, user only") << "u"
                                         << "p"
                                         << "{@USER@}" << true;
        // With neither a user ID nor a password the answer is false, whatever the script holds.
        QTest::newRow("neither, anything") << ""
                                           << ""
                                           << "{ENTER}" << false;
    }
    void isAdvanced()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, script);
        QFETCH(bool, advanced);
        EntryForm form;
        form.userId = u(user);
        form.password = u(password);
        form.script = u(script);
        // The namespace is needed: inside this class the plain name finds the test slot, which
        // takes no arguments, and the call would not compile.
        QCOMPARE(editor::isAdvanced(form), advanced);
    }

    void spacingRule_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // The gap between two commands ends up as two blanks, whether it started with none, one or
        // five.
        QTest::newRow("touching") << "{A}{B}{C}"
                                  << "{A}  {B}  {C}";
        QTest::newRow("one blank") << "{A} {B}"
                                   << "{A}  {B}";
        QTest::newRow("five blanks") << "{A}     {B}"
                                     << "{A}  {B}";
        // Before plain text a gap of three blanks still shrinks to two, but the next row shows
        // that a single blank there is not widened. Only a following command makes a short gap
        // grow.
        QTest::newRow("three blanks before text") << "{A}   x"
                                                  << "{A}  x";
        QTest::newRow("one blank before text") << "{A} x"
                                               << "{A} x";
        QTest::newRow("already two") << "{A}  {B}"
                                     << "{A}  {B}";
        // Gaps of none, one and five blanks in one script, so the rule has to carry on correctly
        // after it has changed the length of the text.
        QTest::newRow("mixed") << "{A}{B} {C}     {D}"
                               << "{A}  {B}  {C}  {D}";
        // Blanks at the very end are cut as well, from four to two, with nothing following them.
        QTest::newRow("trailing blanks") << "{A}    "
                                         << "{A}  ";
    }
    void spacingRule()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(applySpacingRule(u(script)), u(expected));
    }

    void encodeBoxText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("refusedBox"); // empty: accepted
        // The euro sign and the Y with diaeresis exist in Windows-1252 but not in Latin-1, so
        // encoding as Latin-1 would fail here.
        QTest::newRow("Western letters and signs") << "Café € ¥ Ÿ" << int(FormBox::Password) << "";
        QTest::newRow("CJK in the user ID") << "日本" << int(FormBox::UserId) << "User ID";
        // The emoji lies beyond the 16-bit range and takes two units in a QString, so it also
        // covers characters that aren't one unit long.
        QTest::newRow("emoji in the description")
            << "Bank 🙂" << int(FormBox::Description) << "Description";
        QTest::newRow("arrow in the script") << "{→}" << int(FormBox::Script) << "keystroke script";
    }
    void encodeBoxText()
    {
        QFETCH(QString, typed);
        QFETCH(int, box);
        QFETCH(QString, refusedBox);
        // The typed text goes in as UTF-8 and the accepted bytes are compared with what u() makes
        // of it. The box is an int in the table and is cast back here.
        const BoxText text = editor::encodeBoxText(typed.toStdString(), FormBox(box));
        if (refusedBox.isEmpty()) {
            QCOMPARE(text.bytes, std::optional<std::string>(u(typed)));
            QVERIFY(!text.refusal);
            return;
        }
        // Nothing is passed on with a replacement character in place of the refused one.
        QVERIFY(!text.bytes);
        // A result carries either bytes or a refusal. Checking that the refusal exists first also
        // guards the dereferences below, as a failed check leaves the test.
        QVERIFY(text.refusal);
        QCOMPARE(text.refusal->title, std::string("Invalid Character"));
        QCOMPARE(text.refusal->icon, Message::Icon::Exclamation);
        QCOMPARE(text.refusal->text,
            "Your " + u(refusedBox)
                + " holds a character that Keyvane can't store.\r\n\r\n"
                  "Use only the letters, digits and signs of the Western (Windows-1252) "
                  "character set.");
    }

    void keys_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("change"); // change state
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("effects"); // S swallow, A Add/OK, G generator
        QTest::addColumn<int>("closeEnabled"); // -1 untouched
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<bool>("lockedAfter");
        QTest::addColumn<QString>("scriptAfter");

        const int d = int(FormBox::Description), uid = int(FormBox::UserId),
                  pw = int(FormBox::Password);
        const QString full = "{@USER@}  {TAB}  {@PASSWORD@}";
        // An ordinary key with text in the description starts the entry: the lock on the script
        // goes and Close is switched off (0).
        QTest::newRow("typing with a description starts the entry")
            << d << int(BoxKey::Other) << false << "Bank" << true << ""
            << "" << 0 << false << false << "";
        // The description is still empty when the key is handled, so the script stays locked and
        // Close is left as it was.
        QTest::newRow("first key of the description starts nothing")
            << d << int(BoxKey::Other) << false << "" << true << ""
            << "" << -1 << false << true << "";
        // The test fills both user ID and password, so an empty script becomes the full default
        // with {TAB} between the two. The first row has the same empty script but types in the
        // description, and gets no default.
        QTest::newRow("user ID box: default script follows the typing")
            << uid << int(BoxKey::Other) << false << "Bank" << true << ""
            << "" << 0 << false << false << full;
        // The default goes only into an empty script; here {X} is the user's own and must not be
        // overwritten.
        QTest::newRow("user ID box: a typed script stays")
            << uid << int(BoxKey::Other) << false << "Bank" << false << "{X}"
            << "" << 0 << false << false << "{X}";
        // While an existing entry is being changed, an empty script stays empty, though the same
        // key in Add state would fill it.
        QTest::newRow("change state: no default script")
            << pw << int(BoxKey::Other) << true << "Bank" << false << ""
            << "" << 0 << false << false << "";
        // Enter is swallowed as well as acted on, and Close is not touched. The default script is
        // in place at the end for this key too.
        QTest::newRow("Enter runs Add/OK")
            << uid << int(BoxKey::Enter) << false << "Bank" << false << ""
            << "SA" << -1 << false << false << full;
        // F1 opens the generator without being swallowed and without starting the entry: the
        // script stays locked, although the default has been filled in.
        QTest::newRow("F1 in the password box opens the generator")
            << pw << int(BoxKey::F1) << false << "Bank" << true << ""
            << "G" << -1 << false << true << full;
        // In any box but the password box F1 has no meaning of its own. In the description it
        // unlocks the script and switches Close off, as a letter would.
        QTest::newRow("F1 elsewhere is any key")
            << d << int(BoxKey::F1) << false << "Bank" << true << "{X}"
            << "" << 0 << false << false << "{X}";
        QTest::newRow("arrows do nothing")
            << d << int(BoxKey::Passive) << false << "Bank" << true << "{X}"
            << "" << -1 << false << true << "{X}";
        // Esc clears the three boxes and the script and switches Close back on (1). From the
        // description it also locks the script, which was unlocked before.
        QTest::newRow("Esc in the description empties and locks")
            << d << int(BoxKey::Escape) << false << "Bank" << false << "{X}"
            << "" << 1 << true << true << "";
        // The same clearing, but the lock stays off. The script must also end up empty, so the
        // follow-up step may not put a default back into an emptied form.
        QTest::newRow("Esc in the user ID box leaves the script editable")
            << uid << int(BoxKey::Escape) << false << "Bank" << false << "{X}"
            << "" << 1 << true << false << "";
        // Esc must not wipe an entry that is being changed, so text, script, lock and Close all
        // stay as they were.
        QTest::newRow("Esc in change state does nothing")
            << d << int(BoxKey::Escape) << true << "Bank" << false << "{X}"
            << "" << -1 << false << false << "{X}";
    }
    void keys()
    {
        QFETCH(int, box);
        QFETCH(int, key);
        QFETCH(bool, change);
        QFETCH(QString, description);
        QFETCH(bool, locked);
        QFETCH(QString, script);
        QFETCH(QString, effects);
        QFETCH(int, closeEnabled);
        QFETCH(bool, emptied);
        QFETCH(bool, lockedAfter);
        QFETCH(QString, scriptAfter);

        // User ID and password start filled in every row. The default script is therefore the full
        // one, and the emptied column can only turn true if the key cleared these boxes.
        EntryForm form;
        form.description = u(description);
        form.userId = "me";
        form.password = "pw";
        form.script = u(script);
        form.scriptLocked = locked;
        form.state = change ? FormState::Change : FormState::Add;

        // The key is handled first and the follow-up step second, on the same form. The effect
        // comes from the first call alone, while script, lock and texts are checked after both and
        // so show their joint result.
        const BoxKeyEffect effect = boxKeyDown(form, FormBox(box), BoxKey(key));
        afterBoxKey(form, FormBox(box));

        QCOMPARE(effect.swallow, effects.contains('S'));
        QCOMPARE(effect.runAddAction, effects.contains('A'));
        QCOMPARE(effect.openGenerator, effects.contains('G'));
        // The table's -1 stands for an effect without a value, 0 for switching Close off and 1 for
        // switching it on. Once this comparison has passed, the dereference below has a value to
        // read.
        QCOMPARE(effect.closeEnabled.has_value(), closeEnabled >= 0);
        if (closeEnabled >= 0)
            QCOMPARE(*effect.closeEnabled, closeEnabled == 1);
        QCOMPARE(form.description.empty() && form.userId.empty() && form.password.empty(), emptied);
        QCOMPARE(form.scriptLocked, lockedAfter);
        QCOMPARE(form.script, u(scriptAfter));
    }

    // The description alone decides: the refusal disappears as soon as it holds text, even though
    // user ID and password are still empty.
    void generatorNeedsADescription()
    {
        EntryForm form;
        QCOMPARE(generatorRefusal(form),
            std::optional<Message>(Message { "Description?", "Please enter a Description first.",
                Message::Icon::Exclamation, Message::Buttons::OK }));
        form.description = "Bank";
        QVERIFY(!generatorRefusal(form));
    }
};

// No application object is created, so what is tested here must not depend on one.
QTEST_APPLESS_MAIN(TestEntryForm)
#include "tst_entryform.moc"
