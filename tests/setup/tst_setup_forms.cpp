/*
 * Opens the installer's agreement and setup windows, works their widgets as a user would, and
 * checks layout, texts, message boxes, focus and which window is left open. A test first tells the
 * fixture's desktop what to answer or which folder to choose, then clicks, then reads back the
 * boxes or the timeline that the desktop recorded. The functions ending in _data supply the rows
 * for the test of the same name. Windows are looked up by form name after a click that may have
 * closed them, so that no stale pointer is used.
 */
#include "SetupFixture.h"

#include "core/Globals.h"
#include "setup/Disclaimer_frm.h"
#include "support/WindowManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using kv::installer::Disclaimer_frm;
using kv::installer::Setup1_frm;
using kv::test::DesktopEvent;

class TestSetupForms : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row, not just around each function, so every
    // row starts with a newly made fixture.
    void init() { m_f = std::make_unique<kv::test::SetupFixture>(); }
    // Without this reset, the assignment in init would build the next fixture while the previous
    // one still exists, because make_unique finishes before the old object is deleted.
    void cleanup() { m_f.reset(); }

    void setupWindowAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Position and size are in twips, relative to the control's parent. That is how Label3 and
        // Label2 can both stand at 240, 120.
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Frame1") << "Frame1"
                                << "" << QRect(240, 360, 6495, 2415);
        QTest::newRow("Label3") << "Label3"
                                << "Select a location to install the Keyvane folder."
                                << QRect(240, 120, 6255, 255);
        QTest::newRow("Label1")
            << "Label1"
            << "NOTE:  You should be installing Keyvane as the user who will be using the "
               "program.  You MUST choose a directory that the user will ALWAYS have Read and "
               "Write access to."
            << QRect(240, 480, 6015, 735);
        QTest::newRow("cmdChangeLocation") << "cmdChangeLocation"
                                           << "&Change Location" << QRect(240, 1440, 1455, 375);
        QTest::newRow("txtPath") << "txtPath"
                                 << "" << QRect(1920, 1500, 4335, 285);
        QTest::newRow("Frame2") << "Frame2"
                                << "" << QRect(240, 2880, 6495, 495);
        QTest::newRow("Label2") << "Label2"
                                << "Select a Hotkey to bring up Keyvane       Ctrl  +  Alt  +"
                                << QRect(240, 120, 5295, 255);
        QTest::newRow("cboHotkey") << "cboHotkey"
                                   << "" << QRect(5640, 120, 615, 315);
        QTest::newRow("cmdExit") << "cmdExit"
                                 << "E&xit Setup" << QRect(240, 3720, 1095, 375);
        // The progress label is hidden when the window opens, yet findChild still finds it, so its
        // place and starting text are checked like the others.
        QTest::newRow("lblProgress")
            << "lblProgress"
            << "Installation Progress:  0%" << QRect(2280, 3720, 2655, 255);
        QTest::newRow("cmdOK") << "cmdOK"
                               << "&OK" << QRect(5640, 3720, 1095, 375);
    }
    void setupWindowAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        Setup1_frm *w = m_f->openSetup();
        QCOMPARE(w->windowTitle(), QStringLiteral("Keyvane Setup"));
        QCOMPARE(w->size(), QSize(kv::twips(6975), kv::twips(4305)));
        // The mask holds both hints, so the check fails if either button is offered.
        QVERIFY(
            !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *control = w->findChild<QWidget *>(name);
        QVERIFY(control);
        // Each of the four numbers is converted on its own. A layout that converted the right and
        // bottom edges and subtracted could differ where the conversion rounds.
        QCOMPARE(control->geometry(),
                 QRect(kv::twips(twips.x()), kv::twips(twips.y()), kv::twips(twips.width()),
                       kv::twips(twips.height())));
        // The caption column is read only for labels and push buttons. For a control of another
        // kind the cast gives null, and the empty caption in its row is never compared.
        if (auto *label = qobject_cast<QLabel *>(control))
            QCOMPARE(label->text(), caption);
        // The folder prompt is in the classic dialog font (or, where it is missing, its twin).
        if (name == QLatin1String("Label3"))
            QCOMPARE(control->font(), kv::classicDialogFont(9.75));
        // text() keeps the ampersand that marks the shortcut letter, so the rows spell it out, as
        // in "E&xit Setup".
        if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), caption);
    }

    void setupWindowStartsWithPAndKvaneInHome()
    {
        Setup1_frm *w = m_f->openSetup();
        QCOMPARE(w->cboHotkey->count(), 26);
        QCOMPARE(w->cboHotkey->itemText(0), QStringLiteral("A"));
        QCOMPARE(w->cboHotkey->itemText(25), QStringLiteral("Z"));
        QCOMPARE(w->cboHotkey->currentText(), QStringLiteral("P"));
        const QString home = QString::fromStdString(m_f->home().string());
        QCOMPARE(w->txtPath->text(), home + "/Kvane/");
        QCOMPARE(w->txtPath->toolTip(), home + "/Kvane/");
        // txtPath ends in a slash and txtJustPath holds the same folder without it; both must
        // change together when the location changes.
        QCOMPARE(w->txtJustPath->text(), home + "/Kvane");
        QVERIFY(w->txtPath->isReadOnly());
        // isHidden is about the widget itself: it would be false for a child that merely waits for
        // its window to appear.
        QVERIFY(w->lblProgress->isHidden());
        QVERIFY(w->txtJustPath->isHidden());
    }

    void hotkeyIsUpperCasedAsTyped()
    {
        Setup1_frm *w = m_f->openSetup();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->cmdOK->setFocus();
        // The box starts with P, which would otherwise stay in the text beside the typed letters.
        w->cboHotkey->lineEdit()->clear();
        QTest::keyClicks(w->cboHotkey->lineEdit(), QStringLiteral("q"));
        QCOMPARE(w->cboHotkey->currentText(), QStringLiteral("Q"));
        QTest::keyClicks(w->cboHotkey->lineEdit(), QStringLiteral("w"));
        // Typing changes the case but does not limit the length: a second letter is accepted here
        // and refused only when OK is clicked.
        QCOMPARE(w->cboHotkey->currentText(), QStringLiteral("QW"));
    }

    void invalidHotkeyIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two letters") << "qw";
        QTest::newRow("empty") << "";
        QTest::newRow("digit") << "7";
        // This is a letter and has an upper case form, so a check for letters in general would let
        // it through; only A to Z may pass.
        QTest::newRow("accented letter") << QString::fromUtf8("é");
    }
    void invalidHotkeyIsRefused()
    {
        QFETCH(QString, typed);
        Setup1_frm *w = m_f->openSetup();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The focus is moved off the hotkey box first, so that finding it there at the end proves
        // the refusal put it back. The window must be active, or hasFocus would be false in any
        // case.
        w->cmdOK->setFocus();
        w->cboHotkey->lineEdit()->clear();
        // Qt Test types ASCII keys only; other characters arrive as an input method would.
        if (typed.isEmpty() || typed.front().unicode() < 128)
            QTest::keyClicks(w->cboHotkey->lineEdit(), typed);
        else
            w->cboHotkey->lineEdit()->insert(typed);
        w->cmdOK->click();

        const auto boxes = m_f->desktop().messageBoxes();
        // A failed QCOMPARE leaves the function, so boxes[0] is read only when there is exactly
        // one box.
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("The Hotkey must be A through Z"));
        QCOMPARE(boxes[0].title, QStringLiteral("Invalid Hotkey"));
        QCOMPARE(boxes[0].icon, kv::MsgIcon::Information);
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::OK);
        // The refused text is replaced by the starting letter, also when the box had been emptied.
        QCOMPARE(w->cboHotkey->currentText(), QStringLiteral("P"));
        QVERIFY2(w->cboHotkey->hasFocus(), "the refused letter's box has the focus");
        QVERIFY(w->lblProgress->isHidden());
        QVERIFY(w->isVisible());
        QVERIFY(!std::filesystem::exists(m_f->installFolder()));
    }

    void changeLocation_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder gets Kvane") << "/srv/apps"
                                             << "/srv/apps/Kvane/";
        QTest::newRow("root") << "/"
                              << "/Kvane/";
        QTest::newRow("a Kvane folder is taken as it is") << "/srv/Kvane"
                                                          << "/srv/Kvane/";
        QTest::newRow("nothing chosen changes nothing") << ""
                                                        << "";
    }
    void changeLocation()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        Setup1_frm *w = m_f->openSetup();
        const QString before = w->txtPath->text();
        // An empty path in the row stands for the path shown before the click, which depends on
        // the fixture's home folder and so cannot be written in the table.
        if (path.isEmpty())
            path = before;
        // The choice has to be set before the click, because the folder browser is opened and
        // answered while click() runs.
        m_f->desktop().chooseFolder(chosen);
        w->cmdChangeLocation->click();

        const auto &timeline = m_f->desktop().timeline();
        QCOMPARE(timeline.back().kind, DesktopEvent::Kind::FolderBrowser);
        QCOMPARE(timeline.back().title,
                 QStringLiteral("Select location to create the Kvane folder"));
        QCOMPARE(w->txtPath->text(), path);
        QCOMPARE(w->txtPath->toolTip(), path);
        // Takes off the final slash: "/Kvane/" becomes "/Kvane". The size test would leave a lone
        // "/" whole.
        QCOMPARE(w->txtJustPath->text(), path.chopped(path.size() > 1 ? 1 : 0));
    }

    void exitAsksBeforeEnding_data()
    {
        QTest::addColumn<kv::MsgResult>("answer");
        QTest::newRow("No stays") << kv::MsgResult::No;
        QTest::newRow("Yes ends") << kv::MsgResult::Yes;
    }
    void exitAsksBeforeEnding()
    {
        QFETCH(kv::MsgResult, answer);
        Setup1_frm *w = m_f->openSetup();
        m_f->desktop().answer(answer);
        w->cmdExit->click();
        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, QStringLiteral("Do you want to Abort this Setup?"));
        QCOMPARE(boxes[0].title, QStringLiteral("Abort Setup?"));
        QCOMPARE(boxes[0].icon, kv::MsgIcon::Question);
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::YesNo);
        // Asked by name, since after Yes the window is no longer loaded and w must not be used.
        QCOMPARE(kv::IsFormLoaded(QStringLiteral("Setup1_frm")), answer == kv::MsgResult::No);
        QVERIFY(!std::filesystem::exists(m_f->installFolder()));
    }

    void agreementWindowAsDesigned()
    {
        auto *w = new Disclaimer_frm;
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Keyvane Setup"));
        QCOMPARE(w->size(), QSize(kv::twips(7440), kv::twips(5730)));
        QCOMPARE(w->Text1->geometry(),
                 QRect(kv::twips(120), kv::twips(120), kv::twips(7215), kv::twips(4935)));
        QVERIFY(w->Text1->isReadOnly());
        QVERIFY(w->Text1->toPlainText().contains(QStringLiteral("Pw.kvn")));
        QCOMPARE(w->cmdClose->text(), QStringLiteral("I &Disagree"));
        // For the two buttons only the top left corner is compared, so their sizes are left open
        // here.
        QCOMPARE(w->cmdClose->geometry().topLeft(), QPoint(kv::twips(240), kv::twips(5160)));
        QCOMPARE(w->cmdAgree->text(), QStringLiteral("I &Agree"));
        QCOMPARE(w->cmdAgree->geometry().topLeft(), QPoint(kv::twips(6240), kv::twips(5160)));
        QCOMPARE(w->Picture1->geometry(),
                 QRect(kv::twips(2880), kv::twips(5280), kv::twips(1475), kv::twips(230)));
        QVERIFY(!w->Picture1->pixmap().isNull());
    }

    void agreementAnswers_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("I Agree opens the setup window") << true;
        QTest::newRow("I Disagree ends") << false;
    }
    void agreementAnswers()
    {
        QFETCH(bool, agree);
        QPointer<Disclaimer_frm> w = new Disclaimer_frm;
        w->show();
        (agree ? w->cmdAgree : w->cmdClose)->click();
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        QCOMPARE(kv::IsFormLoaded(QStringLiteral("Setup1_frm")), agree);
        // Disagreeing ends at once, without the question that Exit asks in the setup window.
        QVERIFY(m_f->desktop().messageBoxes().empty());
    }

    // The setup window takes the agreement's place with the keyboard focus: shown while the
    // agreement still has the focus, which closes once the setup window has it. A second
    // "I Agree" meanwhile opens no second setup window.
    void setupWindowTakesTheFocusFromTheAgreement()
    {
        // The QPointer turns null if the agreement is deleted, which may happen before the checks
        // below look at it.
        QPointer<Disclaimer_frm> w = new Disclaimer_frm;
        w->show();
        // Activation comes from the window system some time after show(), so it is polled for.
        QTRY_VERIFY(w->isActiveWindow());
        bool agreementShown = false;
        // The lambda refers to local variables, so it must be disconnected before this function
        // returns; no check that could return early stands in between.
        const auto watch = connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow *now) {
            QWidget *setup = kv::FindForm(QStringLiteral("Setup1_frm"));
            // The signal also reports other windows, and null when no window has the focus; only
            // the setup window's turn counts.
            if (!setup || now != setup->windowHandle())
                return;
            // Noted before the second click, so that nothing this click does can affect the
            // answer.
            agreementShown = w && w->isVisible();
            if (w)
                QTest::mouseClick(w->cmdAgree, Qt::LeftButton);
        });
        // The watch ends right after this call, so the setup window has to receive the focus
        // before click() returns. Handing over later would leave agreementShown false.
        w->cmdAgree->click();
        disconnect(watch);
        QVERIFY2(agreementShown, "the agreement had closed before the setup window had the focus");
        QVERIFY(!w || !w->isVisible());
        // Counted over all top-level widgets, because a lookup by name gives one window even if a
        // second one had been opened.
        int setupWindows = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            setupWindows += window->objectName() == QLatin1String("Setup1_frm");
        QCOMPARE(setupWindows, 1);
        QVERIFY(kv::FindForm(QStringLiteral("Setup1_frm"))->isActiveWindow());
    }

    void agreementIgnoresTheWindowManagersClose()
    {
        auto *w = new Disclaimer_frm;
        w->show();
        kv::test::closeFromWindowManager(w);
        QVERIFY(kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
    }

private:
    std::unique_ptr<kv::test::SetupFixture> m_f;
};

// These tests create widgets and need the full application object, which the guiless main does not
// provide.
QTEST_MAIN(TestSetupForms)
#include "tst_setup_forms.moc"
