/*
 * Builds the tips window and swaps the text in its box when another topic is picked. A topic's
 * number ties three things together: its caption, its place in the button array and its text, so
 * the three must keep the same order. A click makes the window look up the checked button and show
 * that topic's lines. Closing involves the main window as well: its "Show Tips Screen" box is
 * unticked, and its description box receives the focus once the close is accepted.
 */
#include "settings/Tips_frm.h"

#include "core/Password_frm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

namespace kv
{

namespace
{

// Takes its numbers in twips and converts each of the four on its own, so callers must pass them
// unconverted.
void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// The constructor reads one caption for each place in Option1, so there must be at least as many
// captions as buttons. They are decoded as Latin-1.
const char *const kTopicCaptions[] = {
    "Sending Passwords to your programs",
    "Setting up new Passwords",
    "Editing existing entries",
    "Using Advanced Options",
    "Getting:    Ctrl  Alt  P",
    "Additional Features",
};

// The topics, line by line.
const std::array<QStringList, 6> &topics()
{
    // Built on the first call and shared from then on. An empty element {} becomes an empty line
    // when the topic is joined: the third topic has five elements, the third of them empty, and so
    // shows two lines, a gap and two more lines.
    static const std::array<QStringList, 6> texts {
        QStringList {
            QStringLiteral("Once you have set up your passwords."),
            QStringLiteral("Close Keyvane"),
            {},
            QStringLiteral("Go into your program or web page and place the cursor where you want "
                           "your User ID and/or Password sent."),
            {},
            QStringLiteral("Press    Ctrl Alt P   to bring up Keyvane"),
            QStringLiteral("Select the appropriate entry and click on 'Send'"),
            QStringLiteral("You may also double click on your selection"),
            {},
            QStringLiteral("Keyvane will disappear and send your password to the location your "
                           "cursor was placed."),
            {},
            QStringLiteral("Other text and commands besides User ID and Password can be sent to "
                           "your programs by setting up your passwords using the advanced option"),
        },
        QStringList {
            QStringLiteral("Enter a Description and Password then click on"),
            QStringLiteral("'Add to List'"),
            {},
            QStringLiteral("If you want the User ID and Password sent to your program, enter the "
                           "User ID also."),
            {},
            QStringLiteral("If both User ID and Password are filled in, the User ID and Password "
                           "will be sent to your program with a tab between them."),
            {},
            QStringLiteral("Other text and commands besides User ID and Password can be sent to "
                           "your programs by setting up your passwords using the advanced "
                           "option."),
        },
        QStringList {
            QStringLiteral("Select an entry from the list and click on 'Edit'"),
            QStringLiteral("You may also double click on an entry to edit it"),
            {},
            QStringLiteral("Change the Description, User ID and Password as needed"),
            QStringLiteral("Click on 'OK' or press enter to accept your changes and add the entry "
                           "back into the list"),
        },
        QStringList {
            QStringLiteral("Select an item from the list and click on 'Edit'"),
            {},
            QStringLiteral("Click on the   'Advanced >>>'   button"),
            {},
            QStringLiteral("Each entry should be wrapped in { }"),
            {},
            QStringLiteral("The {@USER@} and {@PASSWORD@} are variables that get filled in from "
                           "the UserID and Password above."),
            {},
            QStringLiteral("You may select other commands and text to be sent to your program"),
            {},
            QStringLiteral("Clicking on 'Default' will erase the text and set it back to the "
                           "defaults based on User ID and Password entered above.  -  When "
                           "finished press the  'OK' or 'Add to List   button."),
        },
        QStringList {
            QStringLiteral("Keyvane must be started with a Windows shortcut key ( Ctrl Alt P ) in "
                           "order to work properly."),
            {},
            QStringLiteral("To MAKE or CHANGE a shortcut key to start the program:"),
            {},
            QStringLiteral("1. On the Start Menu find the Keyvane Icon"),
            QStringLiteral("2. Right click on the icon and choose properties."),
            QStringLiteral("3. On the Shortcut tab, place your cursor after the last character in "
                           "the Shortcut Key text field and press Back Space key to delete what "
                           "is there. It should now say: None"),
            QStringLiteral("4. Now press the letter  P  on your keyboard (or any other letter). "
                           "Ctrl + Alt + P should now be displayed."),
            QStringLiteral("5. Click on the Ok button to accept your changes."),
            QStringLiteral("6. You now bring up Keyvane by pressing  Ctrl Alt P ( Assuming you "
                           "choose P as your shortcut key )"),
        },
        QStringList {
            QStringLiteral("Random passwords:"),
            QStringLiteral("   Generate by placing your cursor in the password text box and "
                           "pressing F1 or by double clicking on the password text box."),
            {},
            {},
            QStringLiteral("The following Items can be set under the  'Settings & Defaults'  "
                           "button:"),
            QStringLiteral("   - Saving and Importing passwords"),
            QStringLiteral("   - Printing out you password list"),
            QStringLiteral("   - Changing the Background and text Color"),
            QStringLiteral("   - Changing the Keyvane password"),
        },
    };
    return texts;
}

} // namespace

Tips_frm::Tips_frm(QWidget *parent)
    : Form(QStringLiteral("Tips_frm"), parent)
{
    setFixedDialogLook(QStringLiteral("Keyvane Tips"), 4575, 6090);
    // Not centred: it stands beside the centred main window.
    move(twips(120), twips(405));

    // The window is the parent of the button, as it is of the frame and the text box below, so Qt
    // deletes them with it.
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    place(cmdClose, 120, 120, 975, 375);
    connect(cmdClose, &QPushButton::clicked, this, &Tips_frm::onCloseClicked);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 1170, 60, 3345, 2400);
    // The buttons share one object name, so the index in Option1 is what tells them apart. Having
    // the same parent makes them exclude each other, which is Qt's default for radio buttons.
    for (int n = 0; n < int(Option1.size()); ++n) {
        auto *option = new QRadioButton(QString::fromLatin1(kTopicCaptions[n]), Frame1);
        option->setObjectName(QStringLiteral("Option1"));
        // Rows are 315 twips apart. Buttons 0 to 4 take rows 0 to 4, row 5 is left free for
        // Label1, and the last button goes to row 6, at 120 + 6 * 315 = 2010.
        place(option, 90, 120 + (n < 5 ? n : 6) * 315, 3225, 255);
        connect(option, &QRadioButton::clicked, this, &Tips_frm::showSelectedTopic);
        Option1[std::size_t(n)] = option;
    }
    // Second line of the fifth button's caption, which ends in "Ctrl  Alt  P". It stands in the
    // free row at 120 + 5 * 315 = 1695, further right than the buttons. As a plain label it does
    // not select the topic when clicked.
    Label1 = new QLabel(QStringLiteral("to start Keyvane"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 390, 120 + 5 * 315, 2535, 255);
    // Checking a button from code does not emit clicked, so this does not run showSelectedTopic.
    // That matters here, because txtTips has not been created yet.
    Option1[0]->setChecked(true);

    txtTips = new QPlainTextEdit(this);
    txtTips->setObjectName(QStringLiteral("txtTips"));
    txtTips->setReadOnly(true);
    // With both bars off, nothing shows the user that a text goes on below the edge. Check a
    // longer topic against the height of the box.
    txtTips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Background and text colour are set as a pair. With the white base alone, a dark desktop
    // theme could leave light text on it.
    QPalette white = txtTips->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    txtTips->setPalette(white);
    place(txtTips, 120, 2580, 4335, 3375);

    // Fills the box with the first topic, since no click has happened yet. It needs both the
    // checked button and txtTips, so it stays last.
    showSelectedTopic();
}

// Needs no window, being static. A topic outside 0 to 5 makes at() throw std::out_of_range; a
// negative number does too, as it turns into a very large index.
QString Tips_frm::topicText(int topic)
{
    return topics().at(std::size_t(topic)).join(QLatin1Char('\n'));
}

void Tips_frm::showSelectedTopic()
{
    // Looks for the checked button instead of being told which one was clicked, so the same method
    // serves the clicks and the first fill. If none is checked, the text stays as it is.
    for (int n = 0; n < int(Option1.size()); ++n)
        if (Option1[std::size_t(n)]->isChecked()) {
            txtTips->setPlainText(topicText(n));
            return;
        }
}

void Tips_frm::onCloseClicked()
{
    // The box's own handler closes this window and gives the description box the focus.
    if (Password_frm *main = Password_frm::instance())
        main->chkShowTips->setChecked(false);
    // Still needed after the untick: there may be no main window, and unticking a box that is
    // already unticked changes nothing and emits no toggled signal.
    close();
}

void Tips_frm::closeEvent(QCloseEvent *event)
{
    // A close from the window manager is "&Close": "Show Tips Screen" is unticked with it.
    if (runWayOutOnWindowManagerClose(event, [this] { onCloseClicked(); }))
        return;
    Form::closeEvent(event);
    // The base class decides first. If it refuses the close, the window stays open and the focus
    // is left alone.
    if (!event->isAccepted())
        return;
    // The main window may be gone by now, and a hidden or disabled description box is passed over.
    Password_frm *main = Password_frm::instance();
    if (main && main->txtDescription->isVisible() && main->txtDescription->isEnabled())
        main->txtDescription->setFocus();
}

} // namespace kv
