/*
 * Checks the help messages from lookup to display: a window name, a control name and a mode select
 * a text, showing it produces a message box, and the scripted desktop records that box for the
 * comparison. The table tests call the lookup directly with names. The click tests build small
 * windows, turn help mode on, and click controls whose handlers ask kv::helpTest first whether to
 * act. A new desktop is made before every table row, so the box counts refer to that row alone.
 */
#include "core/HelpTexts.h"
#include "support/ScriptedDesktop.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kv::HelpUndo;
using kv::HelpWhen;
using kv::MsgIcon;
using kv::test::DesktopEvent;

// The test tables carry these enums through Qt's metatype system, which addColumn and QFETCH rely
// on. The macro specialises a Qt template, so it has to stay at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(HelpWhen)
Q_DECLARE_METATYPE(MsgIcon)

namespace {

// Joins the parts with a line feed between them and none at the end, so a single part comes back
// unchanged and an empty part makes a blank line: { "a", "", "b" } gives "a\n\nb".
QString lines(std::initializer_list<const char *> parts)
{
    QStringList all;
    // The parts are read as Latin-1, so a UTF-8 letter outside ASCII would turn into two
    // characters and fail the comparison.
    for (const char *p : parts)
        all << QString::fromLatin1(p);
    return all.join(QLatin1Char('\n'));
}

// A window of the given name holding controls of the given names, as the real windows do.
struct Window {
    // The object name is what ties a widget to its help text: kv::helpTest is handed nothing but
    // the control, so the names must be on the widgets themselves.
    explicit Window(const char *name)
    {
        widget = std::make_unique<QWidget>();
        widget->setObjectName(QLatin1String(name));
    }
    // The control becomes a child of the window, which deletes it. The returned pointer is for use
    // only while the Window lives and must not be deleted by the caller.
    template <typename T> T *add(const char *name)
    {
        auto *control = new T(widget.get());
        control->setObjectName(QLatin1String(name));
        return control;
    }
    // A top-level widget has no parent to delete it, hence the owning pointer. It is never shown,
    // as the clicks are made in code.
    std::unique_ptr<QWidget> widget;
};

} // namespace

// The folder lives as long as the test object, while the desktop is replaced for every test
// function and every table row.
class TestHelpTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each row of its table. A failed check
    // here keeps that test from running at all.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_desktop = std::make_unique<kv::test::ScriptedDesktop>(m_folder.path().toStdString());
    }
    // Runs after failed rows too. Dropping the desktop here means the old one is gone before init
    // builds the next; the assignment in init alone would construct the new one while the old
    // still existed.
    void cleanup() { m_desktop.reset(); }

    // The values of a row are streamed in the order of the columns and must match their types;
    // plain C strings are accepted for QString columns.
    void texts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<HelpWhen>("when");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MsgIcon>("icon");
        const auto info = MsgIcon::Information;
        // Rows for the main window default to a text that applies in either mode and to the
        // information icon, so just the exceptions, lstDesc and lstChoices, name more.
        auto main = [&](const char *control, const char *title, const QString &text,
                        HelpWhen when = HelpWhen::Always, MsgIcon icon = MsgIcon::Information) {
            // The suffix keeps the row names apart where one control has two texts: lstDesc gives
            // "main lstDesc setup" and "main lstDesc".
            QTest::addRow("main %s%s", control, when == HelpWhen::SetupMode ? " setup" : "")
                << "Password_frm" << control << when << title << text << icon;
        };
        // Rows for the settings window have no mode or icon parameter, because none of them
        // departs from Always and Information.
        auto settings = [&](const char *control, const char *title, const QString &text) {
            QTest::addRow("settings %s", control)
                << "Defaults_frm" << control << HelpWhen::Always << title << text << info;
        };
        main("cmdSetup", "Help for Setup Button",
            lines({ "Opens Setup form for entering/changing passwords" }));
        main("cmdExit", "Help for Exit Button", lines({ "Exits Keyvane" }));
        main("cmdExit2", "Help for Close Button",
            lines({ "Closes setup screen and saves changes" }));
        main("cmdDefaults", "Help for Defaults Button",
            lines({ "Settings for Default program behavior" }));
        main("cmdAddToList", "Help for Add Button",
            lines({ "Adds your Entry/Changes to the List" }));
        main("cmdAdvanced", "Help for Advanced Button",
            lines({ "Allows entering additional keystrokes", "to be sent to your program" }));
        main("cmdAlphabetize", "Help for Alphabetize Button", lines({ "Alphabetizes all Items" }));
        main("cmdDefault", "Help for Default Button",
            lines({ "Sets Default keystrokes for UserID and Password" }));
        main("cmdDelete", "Help for Delete Button", lines({ "Deletes selected Item" }));
        main("cmdUP", "Help for Up Arrow Button", lines({ "Moves selection Up one position" }));
        main("cmdDown", "Help for Down Arrow Button",
            lines({ "Moves selection Down one position" }));
        main("cmdEdit", "Help for Edit Button", lines({ "Edit selected Item" }));
        main("chkShowTips", "Help for show tips", lines({ "Displays the tips screen" }));
        main("lblRandom", "Random Password Generator",
            lines({ "Double clicking will bring up a random password generator." }));
        main("txtDescription", "Help for Description", lines({ "Add/Edit Description" }));
        // The same control has a second row below under SendMode. This pair is why the mode is
        // part of the lookup, and why asking for lstDesc with Always is expected to find nothing.
        main("lstDesc", "Help for Password Box", lines({ "Double click selection to Edit" }),
            HelpWhen::SetupMode);
        main("cmdOK", "Help for Send Button",
            lines({ "Sends UserID and/or Password to your program", "",
                "Place Cursor in your program where you want to send UserID/Password", "",
                "Press Ctrl ALT P to bring up Keyvane", "",
                "Make your selection then press Enter (or double click on selection)" }));
        // Close to the cmdOK text but not equal to it: the full stops and the line about the
        // shortcut differ. Whole strings are compared, so the two cannot share one constant.
        main("lstDesc", "Help for Password Box",
            lines({ "Place Cursor in your program where you want to send UserID/Password.", "",
                "Press Ctrl ALT P to bring up Keyvane.",
                "(assuming you used  'P'  as your shortcut during installation)", "",
                "Make your selection then press Enter (or double click on selection)",
                "to send UserID and Password to your program." }),
            HelpWhen::SendMode);
        main("txtUserID", "Help for UserID",
            lines({ "Add/Edit UserID to be sent to your Program", "",
                "If just UserID is filled in without a Password",
                "Just the UserID is sent to your Program.", "",
                "If both UserID and Password are filled in",
                "the UserID then TAB then Password will be sent to your program", "",
                "This behavior can be changed by selecting the Advanced button." }));
        main("txtPass", "Help for Password",
            lines({ "Add/Edit Password to be sent to your Program", "",
                "If just Password is filled in without a UserID then",
                "Just the Password is sent to your Program.", "",
                "If both UserID and Password are filled in",
                "the UserID then TAB then Password will be sent to your program", "",
                "This behavior can be changed by selecting the Advanced button.", "",
                "Double clicking will bring up a random password generator." }));
        main("txtCommands", "Help for the Keystrokes to be Sent",
            lines({ "Keystrokes to be sent.", "", "Each entry should be wrapped in { }", "",
                "The {@USER@} and {@PASSWORD@} are variables that",
                "get filled in from the UserID and Password above.",
                "(You may remove these if you wish other text to be sent)", "",
                "Anything besides the Default will send what you enter.", "",
                "( For more help on specific commands, use the ? on the",
                "commands list box at the bottom right. )" }));
        // Two literals with no comma between them form one line of the message, as in "... text
        // box on " "the left."; a comma added there would put a line break into the expected text.
        // This is also the one row that expects no icon.
        main("lstChoices", "Help for the Commands",
            lines({ "Commands and Text to be sent to your program.", "",
                "Double clicking an entry will add that Command to the Keystroke text box on "
                "the left.",
                "",
                "DEFAULT will set up the Keystrokes according to User ID & Password filled in "
                "above.",
                "", "PAUSE will add a 1 second wait between two Commands,",
                "(Some programs work best if a PAUSE is placed between each Command sent).", "",
                "@USER@  is a variable that will send the UserID from Above.", "",
                "@PASSWORD@  is a variable that will send the Password from Above.", "",
                "@PROGRAM@  allows you to open a Program or Web Page.", "",
                "@MSG_BOX@  is a Message Box that waits for user input before continuing,",
                "( Especially useful following a @PROGRAM@ command to allow a",
                "Program or Web Page to open. )", "",
                "@ALT: @  allows an ALT and Letter combination to be sent.",
                "Example: to open the File menu in most programs, you would use ALT F like "
                "this,",
                "@ALT:F@" }),
            HelpWhen::Always, MsgIcon::None);

        settings("cmdClose", "Help for Close Button", lines({ "Closes settings screen." }));
        settings("chkLargeDescription", "Help for large description area",
            lines({ "Shows a larger password description edit area." }));
        settings("chkLargePassList", "Help for enable long password screen",
            lines({ "Keyvane displays 11 descriptions at startup.",
                "You may change this to display 25 at startup." }));
        // Control names and wording are compared character by character, so a change of spelling
        // here has to go together with the same change in the help table.
        settings("chkPromtToSend", "Help for prompt to send..",
            lines({ "Enables or disables conformation to send passwords when you",
                "double click on them, or press enter to send them." }));
        settings("cmdChangePass", "Help for Change Password",
            lines({ "Allows you to change the startup password for", "Keyvane." }));
        settings("cmdImport", "Help for Import Passwords",
            lines({ "Opens up an import dialog box to allow you to",
                "import passwords from another Keyvane file." }));
        settings("cmdLicenseAgree", "Help for License Agreement Button",
            lines({ "Displays the License Agreement form" }));
        settings("cmdPrint", "Help for Print Passwords",
            lines(
                { "Brings up a printer selection box to allow", "you to print your passwords." }));
        settings("cmdSave", "Help for backup password file",
            lines({ "Opens up a save dialog box to allow you to", "backup your password file." }));
        settings("Option1", "Help for Skins",
            lines({ "Allows you to choose a background for Keyvane" }));
        settings("Option2", "Help for Text Color",
            lines({ "Choose a text color for the password description." }));
        // The same check box is clicked in checkBoxClickIsTakenBack, which needs it to have a
        // text.
        settings("chkNoPassword", "Help for Don't require a password",
            lines({ "Keyvane requires a password each time you open it.",
                "If you don't want to type in a password, check the",
                "'Don't require a password to open Keyvane'", "",
                "NOTE: Keyvane will not be secure if you don't", "require a password." }));
    }
    // The message each control shows, exactly as the user reads it.
    void texts()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(HelpWhen, when);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(MsgIcon, icon);

        // The lookup gives a null pointer when nothing matches. QVERIFY leaves the function at
        // that point, so the dereference below is reached only with a text in hand.
        const kv::HelpText *help = kv::helpFor(window, control, when);
        QVERIFY(help);
        kv::showHelp(*help);
        const auto boxes = m_desktop->messageBoxes();
        // The count is checked before the first element is used. The size_t cast is there because
        // QCOMPARE wants both sides to be of one type.
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].title, title);
        QCOMPARE(boxes[0].text, text);
        QCOMPARE(boxes[0].icon, icon);
        // A fixed value rather than a column: every help message is expected to offer OK alone.
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::OK);
    }

    // Each row misses by one part of the key: the mode, the control, the window, or the case of a
    // letter.
    void lookupsWithoutText_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<HelpWhen>("when");
        // lstDesc has texts for SetupMode and SendMode only, and the lookup must not fall back to
        // either of them when asked for Always.
        QTest::newRow("list without its mode") << "Password_frm"
                                               << "lstDesc" << HelpWhen::Always;
        QTest::newRow("control without text") << "Password_frm"
                                              << "cmdHelp" << HelpWhen::Always;
        // cmdExit has a text under Password_frm, so a lookup that ignored the window would find it
        // and fail here.
        QTest::newRow("other window's control") << "Defaults_frm"
                                                << "cmdExit" << HelpWhen::Always;
        QTest::newRow("names are exact") << "Password_frm"
                                         << "cmdexit" << HelpWhen::Always;
    }
    void lookupsWithoutText()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(HelpWhen, when);
        QCOMPARE(kv::helpFor(window, control, when), nullptr);
    }

    // "?" then a click: the message instead of the action, and help mode ends.
    void helpClickShowsTextInstead()
    {
        Window main("Password_frm");
        auto *exit = main.add<QPushButton>("cmdExit");
        int exits = 0;
        // This is the shape of a guarded handler: ask helpTest first and act only when it returns
        // false. A true result means the click has been used up by the help message.
        connect(exit, &QPushButton::clicked, exit, [&] {
            if (!kv::helpTest(exit))
                ++exits;
        });

        kv::setHelpPointer(main.widget.get(), true);
        // click() runs the connected handler before it returns, so the results can be checked at
        // once without an event loop.
        exit->click();
        QCOMPARE(exits, 0);
        QCOMPARE(m_desktop->messageBoxes().size(), size_t(1));
        QCOMPARE(m_desktop->messageBoxes()[0].text, QStringLiteral("Exits Keyvane"));
        QVERIFY(!kv::isHelpPointer(main.widget.get()));

        // The same button again, now out of help mode: the action runs, exits goes from 0 to 1,
        // and the box count stays at 1.
        exit->click();
        QCOMPARE(exits, 1);
        QCOMPARE(m_desktop->messageBoxes().size(), size_t(1));
    }

    // A control without a help text acts normally and leaves the window in help mode; the help
    // mode of one window does not reach another.
    void helpModeStaysWhereNoTextApplies()
    {
        Window main("Password_frm");
        Window settings("Defaults_frm");
        auto *help = main.add<QPushButton>("cmdHelp");
        auto *close = settings.add<QPushButton>("cmdClose");
        kv::setHelpPointer(main.widget.get(), true);

        // Both calls return false, for different reasons. cmdHelp sits in the window in help mode
        // but has no text; cmdClose has a text but its own window is not in help mode.
        QVERIFY(!kv::helpTest(help));
        QVERIFY(!kv::helpTest(close));
        // Help mode is still on, so the user can go on to click a control that does have a text.
        QVERIFY(kv::isHelpPointer(main.widget.get()));
        QVERIFY(!kv::isHelpPointer(settings.widget.get()));
        QVERIFY(m_desktop->messageBoxes().empty());
    }

    // A help click on a check box changed its value; the help test takes that back.
    void checkBoxClickIsTakenBack_data()
    {
        // In every row "after" equals "before", because the click must leave no trace. Both
        // starting values are covered, so a version that simply cleared the box would fail the
        // last row.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("show tips") << "Password_frm"
                                   << "chkShowTips" << false << false;
        QTest::newRow("settings box was clear") << "Defaults_frm"
                                                << "chkLargePassList" << false << false;
        QTest::newRow("settings box was set") << "Defaults_frm"
                                              << "chkNoPassword" << true << true;
    }
    void checkBoxClickIsTakenBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(bool, before);
        QFETCH(bool, after);

        // The temporary byte array lives until the end of this statement, which is enough because
        // the constructor copies the name into the object name.
        Window w(window.toLatin1().constData());
        auto *box = w.add<QCheckBox>(control.toLatin1().constData());
        // setChecked does not emit clicked, and the handler is not connected yet, so the starting
        // value cannot count as an action.
        box->setChecked(before);
        int actions = 0;
        // Qt flips the box before it emits clicked, so helpTest meets the changed value and has to
        // turn it back. For a box that was set, the click makes it false and helpTest makes it
        // true again.
        connect(box, &QCheckBox::clicked, box, [&] {
            if (!kv::helpTest(box))
                ++actions;
        });
        kv::setHelpPointer(w.widget.get(), true);

        box->click();
        QCOMPARE(box->isChecked(), after);
        // Were the value put back in a way that emits clicked again, the handler would run twice
        // and show up here as an action or below as a second box.
        QCOMPARE(actions, 0);
        QCOMPARE(m_desktop->messageBoxes().size(), size_t(1));
        QVERIFY(!kv::isHelpPointer(w.widget.get()));
    }

private:
    // Declared before the desktop that is given its path, so that it is destroyed after it.
    QTemporaryDir m_folder;
    std::unique_ptr<kv::test::ScriptedDesktop> m_desktop;
};

// This main creates the GUI application object, without which no QWidget can be constructed.
QTEST_MAIN(TestHelpTexts)
#include "tst_help_texts.moc"
