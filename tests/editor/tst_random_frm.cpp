// The password generator window: its controls, what each length button makes for each class,
// delivery into the entry form's password box with the replace question, and Cancel.
#include "EditFormsFixture.h"

#include "editor/Random_frm.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>

using namespace kv;
using namespace kv::test;

namespace
{

// F1 in the password box opens the generator. The entry form is left with a description and an
// empty password box, so a test that wants the replace question must fill the box itself.
Random_frm *openGenerator(SetupWindow &s)
{
    s.type(s.w.txtDescription, QStringLiteral("Bank"));
    QTest::keyClick(s.w.txtPass, Qt::Key_F1);
    return MainFixture::findWindow<Random_frm>("Random_frm");
}

} // namespace

class TestRandomFrm : public QObject
{
    Q_OBJECT
private slots:
    void opensAsDesigned();
    void lengthButtonsMakeThatClass_data();
    void lengthButtonsMakeThatClass();
    void filledBoxAsksBeforeReplacing_data();
    void filledBoxAsksBeforeReplacing();
    void cancelChangesNothing();
    void openTwiceKeepsOneWindow();
};

void TestRandomFrm::opensAsDesigned()
{
    SetupWindow s;
    Random_frm *r = openGenerator(s);
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Generate Random Password"));
    QVERIFY(r->Option1[0]->isChecked());
    QCOMPARE(r->Option1[0]->text(), QStringLiteral("&Letters only"));
    QCOMPARE(r->Option1[1]->text(), QStringLiteral("Letters and &Numbers"));
    QCOMPARE(r->Option1[2]->text(), QStringLiteral("Include &Special Characters"));
    QCOMPARE(r->Label1->text(), QStringLiteral("Select # of Characters"));
    QCOMPARE(r->cmdCancel->text(), QStringLiteral("&Cancel"));
    // cmdLength is indexed by the password length itself, not from zero, so cmdLength[5] is the
    // button labelled 5.
    for (int n = 5; n <= 12; ++n)
        QCOMPARE(r->cmdLength[std::size_t(n)]->text(), QString::number(n));
    QCOMPARE(r->size(), QSize(twips(4665), twips(2250)));
    // Direct children only, because geometry() is relative to the parent. The position of a button
    // nested in a group box couldn't be compared with the window's rectangle.
    for (QWidget *c : r->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(r->rect().contains(c->geometry()), qPrintable(c->objectName()));
}

void TestRandomFrm::lengthButtonsMakeThatClass_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pattern");
    const QString letters = QStringLiteral("^[a-z]{%1}$");
    // The lookahead demands at least one digit, so a result of letters alone fails although each
    // character is allowed. For length 5 the pattern becomes ^(?=.*[0-9])[a-z0-9]{5}$.
    const QString digits = QStringLiteral("^(?=.*[0-9])[a-z0-9]{%1}$");
    // A special character is required here, but a digit is merely allowed. The % inside the
    // brackets survives arg() because no digit follows it.
    const QString specials = QStringLiteral("^(?=.*[!#$%&*.<>@^])[a-z0-9!#$%&*.<>@^]{%1}$");
    for (int length : { 5, 8, 12 }) {
        QTest::addRow("letters, %d", length) << 0 << length << letters.arg(length);
        QTest::addRow("digits, %d", length) << 1 << length << digits.arg(length);
        QTest::addRow("specials, %d", length) << 2 << length << specials.arg(length);
    }
}

void TestRandomFrm::lengthButtonsMakeThatClass()
{
    QFETCH(int, option);
    QFETCH(int, length);
    QFETCH(QString, pattern);
    const QRegularExpression expected(pattern);
    // Several windows in a row: every draw of the secure source must fit the class.
    for (int round = 0; round < 20; ++round) {
        // A new fixture in each round starts with an empty password box, so the password is
        // delivered without a question.
        SetupWindow s;
        Random_frm *r = openGenerator(s);
        QVERIFY(r);
        // The class has to be chosen first, since clicking a length makes the password and closes
        // the window at once.
        r->Option1[std::size_t(option)]->click();
        r->cmdLength[std::size_t(length)]->click();
        const QString made = s.w.txtPass->text();
        QVERIFY2(expected.match(made).hasMatch(), qPrintable(made));
        QVERIFY(!IsFormLoaded(QStringLiteral("Random_frm")));
        QCOMPARE(s.shown(), QStringList());
    }
}

void TestRandomFrm::filledBoxAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces") << int(MsgResult::Yes);
    QTest::newRow("No keeps") << int(MsgResult::No);
}

void TestRandomFrm::filledBoxAsksBeforeReplacing()
{
    QFETCH(int, answer);
    SetupWindow s;
    Random_frm *r = openGenerator(s);
    // Typed after the generator opened, so this also shows that the box is read when the length
    // button is clicked.
    s.type(s.w.txtPass, QStringLiteral("old pw"));
    // Must be set before the click, because the question is asked and answered while the click is
    // being handled.
    s.f.desk.answer(MsgResult(answer));
    r->cmdLength[7]->click();

    const QStringList shown = s.shown();
    QCOMPARE(shown.size(), 1);
    // The expected box text ends with a closing character after the message. It is chopped off
    // before comparing, because in the real text the offered password stands between the message
    // and that character.
    const QString prefix = box("Replace Current Password?", MsgIcon::Question, MsgButtons::YesNo,
        "The password is currently: old pw\n\n"
        "Do you want to replace it with the following new password?\n");
    QVERIFY2(shown.front().startsWith(prefix.chopped(1)), qPrintable(shown.front()));
    // The offered password closes the text.
    const QString offered = shown.front().mid(prefix.size() - 1).chopped(1);
    QVERIFY2(QRegularExpression("^[a-z]{7}$").match(offered).hasMatch(), qPrintable(offered));
    // Yes must deliver exactly the password shown in the question, not a newly drawn one.
    QCOMPARE(s.w.txtPass->text(),
        MsgResult(answer) == MsgResult::Yes ? offered : QStringLiteral("old pw"));
    // The generator closes after either answer, so No doesn't offer another try in the same
    // window.
    QVERIFY(!IsFormLoaded(QStringLiteral("Random_frm")));
}

void TestRandomFrm::cancelChangesNothing()
{
    SetupWindow s;
    Random_frm *r = openGenerator(s);
    r->cmdLength[5]->setFocus();
    r->cmdCancel->click();
    QVERIFY(!IsFormLoaded(QStringLiteral("Random_frm")));
    QVERIFY(s.w.txtPass->text().isEmpty());
    QCOMPARE(s.shown(), QStringList());
}

void TestRandomFrm::openTwiceKeepsOneWindow()
{
    SetupWindow s;
    Random_frm *first = openGenerator(s);
    // Option 2 differs from the choice a new window starts with, so a window that was rebuilt or
    // reset would show here.
    first->Option1[2]->click();
    // A double click is the second way to open the generator, and it must find the window that F1
    // already opened.
    QTest::mouseDClick(s.w.txtPass, Qt::LeftButton);
    QCOMPARE(MainFixture::findWindow<Random_frm>("Random_frm"), first);
    QVERIFY2(first->Option1[2]->isChecked(), "the open window keeps its choice");
}

// Creates a full application object, which the widgets in these tests need.
QTEST_MAIN(TestRandomFrm)
#include "tst_random_frm.moc"
