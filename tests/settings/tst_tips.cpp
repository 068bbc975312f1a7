/*
 * Drives the tips window as a user would, through the check box and buttons, and checks its texts,
 * its look and the two-way link between the box and the window. Each test, and each row of the
 * topic table, starts from the new folder, scripted desktop and main window that init makes. The
 * tips window belongs to no field here: tests tick the box and look the window up by form name,
 * and a null result from that lookup stands for a closed window. Tests that compare focus depend
 * on init having made the main window active.
 */
#include "core/Globals.h"
#include "core/Password_frm.h"
#include "settings/Tips_frm.h"
#include "support/ScriptedDesktop.h"
#include "support/WindowManager.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kv;
using namespace kv::test;

class TipsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void topics_data();
    void topics();
    void window();
    void openedAndClosedThroughTheCheckBox();
    void closedByTheWindowManager();

private:
    // Looks the form up anew on each call, because the window goes away and comes back within a
    // test and an old pointer would dangle. The result is null both when no such form is found and
    // when the form found is of another type.
    static Tips_frm *tips()
    {
        return qobject_cast<Tips_frm *>(FindForm(QStringLiteral("Tips_frm")));
    }

    // The order of these three fields matters: members are destroyed in reverse, so the window
    // goes first, then the desktop, then the folder they work in.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDesktop> m_desk;
    std::unique_ptr<Password_frm> m_main;
};

void TipsTest::init()
{
    // cleanup does not touch m_dir, so the folder of the previous test is removed here, when the
    // new one takes its place.
    m_dir = std::make_unique<QTemporaryDir>();
    // Made before the main window and reset after it in cleanup, so the form lives entirely within
    // the desktop's lifetime.
    m_desk = std::make_unique<ScriptedDesktop>(m_dir->path().toStdString());
    m_main = std::make_unique<Password_frm>();
    m_main->ShowSetup();
    m_main->show();
    // hasFocus is false for the widgets of an inactive window, so the focus checks need this wait.
    // If it fails, QtTest does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TipsTest::cleanup()
{
    // Some tests end with the tips window open, and a failed check can leave it open in the
    // others. It is deleted while the main window, whose box controls it, still exists.
    if (Tips_frm *w = tips())
        delete w;
    m_main.reset();
    m_desk.reset();
}

// Each row pins a text at both ends and by its line count, so a line lost or added in the middle
// shows too. The comparison is exact: spacing and punctuation in these strings are part of what is
// expected.
void TipsTest::topics_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Empty lines count as well, since the split in topics keeps them.
    QTest::addColumn<int>("lines");

    // The last line has no full stop here but has one in the next row, so the two strings cannot
    // share a constant.
    QTest::newRow("sending") << 0 << "Sending Passwords to your programs"
                             << "Once you have set up your passwords."
                             << "Other text and commands besides User ID and Password can be sent "
                                "to your programs by setting up your passwords using the advanced "
                                "option"
                             << 12;
    QTest::newRow("new") << 1 << "Setting up new Passwords"
                         << "Enter a Description and Password then click on"
                         << "Other text and commands besides User ID and Password can be sent to "
                            "your programs by setting up your passwords using the advanced option."
                         << 8;
    QTest::newRow("editing") << 2 << "Editing existing entries"
                             << "Select an entry from the list and click on 'Edit'"
                             << "Click on 'OK' or press enter to accept your changes and add the "
                                "entry back into the list"
                             << 5;
    QTest::newRow("advanced") << 3 << "Using Advanced Options"
                              << "Select an item from the list and click on 'Edit'"
                              << "Clicking on 'Default' will erase the text and set it back to the "
                                 "defaults based on User ID and Password entered above.  -  When "
                                 "finished press the  'OK' or 'Add to List   button."
                              << 11;
    QTest::newRow("shortcut") << 4 << "Getting:    Ctrl  Alt  P"
                              << "Keyvane must be started with a Windows shortcut key ( Ctrl Alt P "
                                 ") in order to work properly."
                              << "6. You now bring up Keyvane by pressing  Ctrl Alt P ( Assuming "
                                 "you choose P as your shortcut key )"
                              << 10;
    QTest::newRow("features") << 5 << "Additional Features" << "Random passwords:"
                              << "   - Changing the Keyvane password" << 9;
}

void TipsTest::topics()
{
    QFETCH(int, topic);
    QFETCH(QString, caption);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, lines);

    // Ticking the box must open the window before setChecked returns, as the lookup follows with
    // no turn of the event loop.
    m_main->chkShowTips->setChecked(true);
    Tips_frm *w = tips();
    QVERIFY(w);
    QCOMPARE(w->Option1[std::size_t(topic)]->text(), caption);
    w->Option1[std::size_t(topic)]->click();
    // n line breaks give n + 1 parts, so the 12 lines of the first row mean 11 breaks. A break at
    // the very end of the text would make the last part empty and fail the check of the last line.
    const QStringList shown = w->txtTips->toPlainText().split(u'\n');
    QCOMPARE(shown.size(), lines);
    QCOMPARE(shown.first(), first);
    QCOMPARE(shown.last(), last);
    // Ties what the widget shows to the static text, so the other tests can compare with topicText
    // alone.
    QCOMPARE(w->txtTips->toPlainText(), Tips_frm::topicText(topic));
}

void TipsTest::window()
{
    m_main->chkShowTips->setChecked(true);
    Tips_frm *w = tips();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Keyvane Tips"));
    QCOMPARE(w->pos(), QPoint(twips(120), twips(405)));
    QVERIFY(w->txtTips->isReadOnly());
    QCOMPARE(w->txtTips->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w->txtTips->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The spacing inside the lines is kept.
    w->Option1[5]->click();
    // Three line breaks in a row are two empty lines before the sentence. The double spaces inside
    // it must come through as well.
    QVERIFY(w->txtTips->toPlainText().contains(
        QStringLiteral("\n\n\nThe following Items can be set under the  'Settings & Defaults'  ")));
    // Typing into the text changes nothing.
    w->txtTips->setFocus();
    // The keys go straight to the text widget, so it is the read-only state that has to turn them
    // away.
    QTest::keyClicks(w->txtTips, QStringLiteral("xyz"));
    QCOMPARE(w->txtTips->toPlainText(), Tips_frm::topicText(5));
}

void TipsTest::openedAndClosedThroughTheCheckBox()
{
    m_main->chkShowTips->setChecked(true);
    Tips_frm *w = tips();
    QVERIFY(w);
    QCOMPARE(w->txtTips->toPlainText(), Tips_frm::topicText(0));
    // Leaves topic 0 on purpose: otherwise the check after reopening could not tell a fresh start
    // from a remembered choice.
    w->Option1[3]->click();

    w->cmdClose->click();
    // Checked without waiting, so the form must be out of reach of FindForm by the time the click
    // returns. From here on w must not be used until it is looked up again.
    QVERIFY(!tips());
    QVERIFY(!m_main->chkShowTips->isChecked());
    // Focus may arrive only after the windowing system has activated the main window again, hence
    // the retries.
    QTRY_VERIFY(m_main->txtDescription->hasFocus());

    // Opened again, it starts at topic 0.
    m_main->chkShowTips->setChecked(true);
    w = tips();
    QVERIFY(w);
    QVERIFY(w->Option1[0]->isChecked());
    QCOMPARE(w->txtTips->toPlainText(), Tips_frm::topicText(0));

    // Unchecking the box closes it, and the description box has the focus.
    m_main->cmdAddToList->setFocus();
    // The focus was moved to another button first, because the description box got it at the first
    // closing and the check below could pass without any move.
    m_main->chkShowTips->setChecked(false);
    QVERIFY(!tips());
    QTRY_VERIFY(m_main->txtDescription->hasFocus());
}

// The window has no close box, but window managers offer one: it closes as "&Close" does,
// unticking "Show Tips Screen".
void TipsTest::closedByTheWindowManager()
{
    m_main->chkShowTips->setChecked(true);
    Tips_frm *w = tips();
    QVERIFY(w);
    m_main->cmdAddToList->setFocus();
    // The helper's result must be false, and yet the window has to disappear. That may need the
    // event loop, so the next check retries where the test of the close button does not.
    QVERIFY(!closeFromWindowManager(w));
    QTRY_VERIFY(!tips());
    QVERIFY(!m_main->chkShowTips->isChecked());
    // focusWidget names the widget that holds the window's focus even while the window is not
    // active, so no wait for activation is needed here.
    QCOMPARE(m_main->focusWidget(), m_main->txtDescription);
}

// Makes the QApplication that widgets need before the test object runs.
QTEST_MAIN(TipsTest)
#include "tst_tips.moc"
