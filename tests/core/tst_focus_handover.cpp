#include "core/FocusHandOver.h"
#include "core/Form.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

using namespace kv;

class TestFocusHandOver : public QObject {
    Q_OBJECT
private slots:
    // A message box shown while a window leaves takes that window, the active one, for its
    // parent: the box has the focus, and the leaving window stays as long as the box is open
    // (closing it would take the box with it). The window that takes its place then closes it.
    void leavingWindowStaysWhileItsBoxIsOpen()
    {
        QPointer<Form> leaving = new Form(QStringLiteral("Leaving_frm"));
        leaving->show();
        QTRY_VERIFY(leaving->isActiveWindow());
        leaving->leaveForNext();
        QVERIFY(leaving->isClosed());

        QPointer<QDialog> box = new QDialog(leaving);
        box->show();
        QTRY_VERIFY(box->isActiveWindow());
        QTest::qWait(100);
        QVERIFY(leaving && leaving->isVisible());
        QVERIFY(box && box->isVisible());
        box->close();
        leaving->activateWindow();
        QTRY_VERIFY(leaving->isActiveWindow());

        auto *next = new Form(QStringLiteral("Next_frm"));
        handover::showInPlace(next);
        QVERIFY(next->isActiveWindow());
        QTRY_VERIFY(!leaving);
        delete next;
    }
};

QTEST_MAIN(TestFocusHandOver)
#include "tst_focus_handover.moc"
