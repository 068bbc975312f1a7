// The real message boxes: how Escape and the close box answer, and that a box is wide enough
// for its title.
#include "core/platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace kv;

// Lets the enums travel through QVariant, which addColumn and QFETCH need for their values.
Q_DECLARE_METATYPE(kv::MsgButtons)
Q_DECLARE_METATYPE(kv::MsgResult)

namespace
{

// Runs `act` on the box once it is up, then presses its first button if it is still open.
void whenShown(const std::function<void(QMessageBox &)> &act, int *widthSeen = nullptr)
{
    // messageBox() blocks in its own event loop, so the action has to be queued before the call.
    // The zero timer fires inside that loop, once the box is the active modal widget.
    QTimer::singleShot(0, [act, widthSeen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Read before the action runs, since the action may close the box.
        if (widthSeen)
            *widthSeen = box->width();
        act(*box);
        // Queued behind the action so that an Escape or a close takes effect first. The QPointer
        // turns null if the box has been destroyed by then. For a box that ignored the action,
        // this click is what lets messageBox() return.
        QTimer::singleShot(0, [box = QPointer<QMessageBox>(box)] {
            if (box && box->isVisible())
                box->buttons().constFirst()->click();
        });
    });
}

} // namespace

// The boxes are real Qt dialogs, so each test queues its own answer before opening one; otherwise
// the call would wait for a user.
class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void escapeAndCloseBox_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<bool>("closeBox"); // the title bar's close box instead of Escape
        QTest::addColumn<MsgResult>("answer"); // the first button when the box ignored it
        QTest::newRow("OK: Escape answers OK") << MsgButtons::OK << false << MsgResult::OK;
        QTest::newRow("OK/Cancel: Escape answers Cancel")
            << MsgButtons::OKCancel << false << MsgResult::Cancel;
        QTest::newRow("OK/Cancel: close box answers Cancel")
            << MsgButtons::OKCancel << true << MsgResult::Cancel;
        // Escape leaves the box open, so the fallback in whenShown clicks its first button, and
        // the result is Yes. A box that did react would answer something else or not return
        // through that click.
        QTest::newRow("Yes/No: Escape is ignored") << MsgButtons::YesNo << false << MsgResult::Yes;
        QTest::newRow("Yes/No: close box is ignored")
            << MsgButtons::YesNo << true << MsgResult::Yes;
    }
    void escapeAndCloseBox()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(bool, closeBox);
        QFETCH(MsgResult, answer);
        whenShown([closeBox](QMessageBox &box) {
            if (closeBox) {
                box.close();
            } else {
                // The key goes to the widget that has the focus, as a real key press would, and to
                // the box itself when nothing has it.
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : &box, Qt::Key_Escape);
            }
        });
        QtDialogs dialogs;
        const MsgResult result = dialogs.messageBox(
            { QStringLiteral("Incorrect Password: Do you want to try again?"),
                QStringLiteral("Incorrect Password"), buttons, MsgIcon::Critical, false });
        QCOMPARE(result, answer);
    }

    // Titles of real boxes whose text is shorter than the title.
    void boxIsAsWideAsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("recovered password")
            << "Password Recovery" << "Your Password is:\n\nabcd";
        QTest::newRow("help") << "Help for the Alphabetize Button" << "Sorts the list.";
    }
    void boxIsAsWideAsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        int width = 0;
        // The empty action leaves the box open, so only its width is noted before the fallback
        // click closes it.
        whenShown([](QMessageBox &) { }, &width);
        QtDialogs().messageBox({ text, title, MsgButtons::OK, MsgIcon::Information, false });
        // Makes sure that the required width leaves room beyond the bare title text; otherwise the
        // next check would prove too little.
        QVERIFY(QtDialogs::titleBarWidth(title) > QFontMetrics(QApplication::font()).horizontalAdvance(title));
        QVERIFY2(width >= QtDialogs::titleBarWidth(title),
            qPrintable(QStringLiteral("%1 < %2").arg(width).arg(QtDialogs::titleBarWidth(title))));
    }

    // Input boxes whose prompt is narrower than their title.
    void inputBoxIsAsWideAsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("first run") << "First Time Setup - Enter Password"
                                   << "Password:";
        QTest::newRow("answer") << "Answer to Question"
                                << "Answer:";
    }
    void inputBoxIsAsWideAsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        // Stays 0 if the box never comes up, which fails the width check below.
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            // Accepting the dialog with this text also shows that inputBox() hands back what was
            // typed.
            box->setTextValue(QStringLiteral("typed"));
            box->accept();
        });
        QCOMPARE(QtDialogs().inputBox(prompt, title, QString()), QStringLiteral("typed"));
        QVERIFY2(
            width >= QtDialogs::titleBarWidth(title),
            qPrintable(QStringLiteral("%1 < %2").arg(width).arg(QtDialogs::titleBarWidth(title))));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
