/*
 * Runs ChangePassword against a scripted desktop and checks what the user is shown and what is
 * left in Holders. Each row of chain_data gives the replies, the boxes expected in order, and the
 * password, question and answer that must be there afterwards. chain() queues the replies first,
 * because the boxes are answered from that queue while the call is still running. It then turns
 * the recorded events into lines of text and compares them with the expected list, so a missing,
 * extra or misplaced box fails the row.
 */
#include "store/FileKeys.h"
#include "support/DerivationWatch.h"
#include "password/ChangePassword.h"
#include "store/Holders.h"
#include "support/ScriptedDesktop.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace
{

// The boxes the change showed, one line each: kind, title and, for message boxes, the text.
QStringList shown(const ScriptedDesktop &desk)
{
    // The order of the timeline is kept and other kinds of event are left out. Icon and buttons
    // are written as plain integers, so the expected texts below hold numbers such as "icon 2
    // buttons 0".
    QStringList lines;
    for (const DesktopEvent &e : desk.timeline()) {
        if (e.kind == DesktopEvent::Kind::InputBox)
            lines << QStringLiteral("ask [%1] %2").arg(e.title, e.text);
        else if (e.kind == DesktopEvent::Kind::MessageBox)
            lines << QStringLiteral("tell [%1] icon %2 buttons %3 %4")
                         .arg(e.title)
                         .arg(int(e.icon))
                         .arg(int(e.buttons))
                         .arg(e.text);
    }
    return lines;
}

// These texts must match the format of shown() character by character, including the bracketed
// title. A change to that format means changing them all.
const QString kAskPassword = QStringLiteral("ask [Enter Password] Enter the Password you will use "
                                            "to run Keyvane\n\nThe password IS case sensitive!");
const QString kAskQuestion = QStringLiteral(
    "ask [Password Recovery] Enter a Question that only YOU know the answer to.\n\n( This "
    "question should have nothing to do with the password you entered in the previous step )\n\n"
    "The answer will be your way of recovering your Password entered in the previous step.\n\n"
    "Examples:\n   What was the name of my best friend's dog?\n   What was my nickname for "
    "Aunt Greta?\n\nEnter just the Question here - not the answer:");
const QString kAskAnswer = QStringLiteral("ask [Answer to Question] Enter the Answer to Your "
                                          "Question in the previous step.\n\nThe Answer WILL be "
                                          "Case Sensitive!");
const QString kExplained = QStringLiteral(
    "tell [Keyvane] icon 0 buttons 0 Password Recovery\n\nWe will now set up a question and "
    "answer that can be\nused to recover your Keyvane password if you\never forget it.");
const QString kChanged
    = QStringLiteral("tell [Password Changed] icon 1 buttons 0 Your password has been changed.");

// The length limit is part of the text, so a new minimum has to be changed here as well as in the
// rows that test it.
QString tooShort()
{
    return QStringLiteral(
        "tell [Password too Short] icon 2 buttons 0 Your Password must be at least 4 characters "
        "long!");
}
// The first arg() fills both places of %1, the title and the sentence. With ("Password", 40, 41)
// the title becomes "Password too Long", and the text names 40 as the limit and 41 as the length
// entered.
QString tooLong(const QString &field, int max, int length)
{
    return QStringLiteral("tell [%1 too Long] icon 2 buttons 0 Your %1 can't be longer than %2 "
                          "characters!\n\nYou entered %3 characters.")
        .arg(field)
        .arg(max)
        .arg(length);
}
// Both strings go into one arg() call, which replaces the two markers in a single pass, so text
// put in for %1 is not searched for %2. The word before "password" is a parameter because the box
// for the answer differs there from the other two.
QString cancelAfterEmpty(const QString &firstLine, const QString &you)
{
    return QStringLiteral("tell [Cancel Changes?] icon 4 buttons 2 %1\n\nDo you want to Cancel "
                          "changing %2 password?")
        .arg(firstLine, you);
}
const QString kEmptyPassword = cancelAfterEmpty(QStringLiteral("You must enter a Password."),
    QStringLiteral("your"));
const QString kEmptyQuestion = cancelAfterEmpty(QStringLiteral("You must enter a Question."),
    QStringLiteral("your"));
const QString kEmptyAnswer = cancelAfterEmpty(QStringLiteral("You must enter as Answer."),
    QStringLiteral("you"));

// chain() compares a reply with this marker and then accepts the box as it stands, so the marker
// itself can't be used as typed text.
const QString kShown = QStringLiteral("<shown>"); // OK on what the box opened with

} // namespace

// Qt Test calls chain_data() first and then runs chain() once for each row it added.
class ChangePasswordTest : public QObject
{
    Q_OBJECT
private slots:
    void chain_data();
    void chain();
};

void ChangePasswordTest::chain_data()
{
    // The values of a row are matched to these columns by position, so both must keep the same
    // order and types.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<MsgResult>>("buttons"); // answers to the "Cancel Changes?" boxes
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");

    const QString p4 = QStringLiteral("abcd");
    // The last character differs from the rest, so a value cut short by even one character no
    // longer matches: 39 + 1 = 40 here, 79 + 1 = 80 below.
    const QString p40 = QString(39, u'p') + u'!';
    const QString q80 = QString(79, u'q') + u'?';
    const QString a80 = QString(79, u'a') + u'.';
    const QList<MsgResult> none;
    const QList<MsgResult> yes { MsgResult::Yes };
    // Queued answers go to the message boxes in turn. The OK is for the explanation box, which
    // comes before the cancel question; without it the Yes would be spent too early.
    const QList<MsgResult> okYes { MsgResult::OK, MsgResult::Yes };

    // Four characters is the shortest password accepted. Accepting the question box unchanged
    // keeps the old question.
    QTest::newRow("4 characters, question kept as shown")
        << QStringList { p4, kShown, QStringLiteral("Rex") } << none
        << QStringList { kAskPassword, kExplained, kAskQuestion, kAskAnswer, kChanged } << true
        << p4 << "Old question?" << "Rex";
    // All three values are exactly at their upper limits and must be stored whole.
    QTest::newRow("40 characters, 80-character question and answer")
        << QStringList { p40, q80, a80 } << none
        << QStringList { kAskPassword, kExplained, kAskQuestion, kAskAnswer, kChanged } << true
        << p40 << q80 << a80;
    // One character below and one above the limits: 3 and 40 + 1 = 41. Each refusal leads back to
    // the password box, and the explanation appears only once a password has been accepted.
    QTest::newRow("3 and 41 refused, then asked again")
        << QStringList { "abc", p40 + u'x', p4, "Pet?", "Rex" } << none
        << QStringList { kAskPassword, tooShort(), kAskPassword, tooLong("Password", 40, 41),
               kAskPassword, kExplained, kAskQuestion, kAskAnswer, kChanged }
        << true << p4 << "Pet?" << "Rex";
    // A refusal repeats its own step only: the accepted password and question are not asked for
    // again.
    QTest::newRow("81-character question and answer refused")
        << QStringList { p4, q80 + u'x', "Pet?", a80 + u'x', "Rex" } << none
        << QStringList { kAskPassword, kExplained, kAskQuestion, tooLong("Question", 80, 81),
               kAskQuestion, kAskAnswer, tooLong("Answer", 80, 81), kAskAnswer, kChanged }
        << true << p4 << "Pet?" << "Rex";
    // The four answers go, in order, to the empty password, the explanation, the empty question
    // and the empty answer. The closing message has no queued answer, as in the rows with none.
    QTest::newRow("empty replies, not cancelled, asked again without a new explanation")
        << QStringList { "", p4, "", "Pet?", "", "Rex" }
        << QList<MsgResult> { MsgResult::No, MsgResult::OK, MsgResult::No, MsgResult::No }
        << QStringList { kAskPassword, kEmptyPassword, kAskPassword, kExplained, kAskQuestion,
               kEmptyQuestion, kAskQuestion, kAskAnswer, kEmptyAnswer, kAskAnswer, kChanged }
        << true << p4 << "Pet?" << "Rex";
    QTest::newRow("cancelled at the password")
        << QStringList { "" } << yes << QStringList { kAskPassword, kEmptyPassword } << false
        << "secret1" << "Old question?" << "Old answer";
    // The new password was already accepted, yet the old one must remain: giving up at a later
    // step undoes the whole change.
    QTest::newRow("cancelled at the question after a valid password")
        << QStringList { p4, "" } << okYes
        << QStringList { kAskPassword, kExplained, kAskQuestion, kEmptyQuestion } << false
        << "secret1" << "Old question?" << "Old answer";
    // "Pet?" was accepted too and must be dropped along with the password, so that question and
    // answer never end up from different sets.
    QTest::newRow("cancelled at the answer after a new question")
        << QStringList { p4, "Pet?", "" } << okYes
        << QStringList { kAskPassword, kExplained, kAskQuestion, kAskAnswer, kEmptyAnswer }
        << false << "secret1" << "Old question?" << "Old answer";
}

void ChangePasswordTest::chain()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<MsgResult>, buttons);
    QFETCH(QStringList, boxes);
    QFETCH(bool, changed);
    QFETCH(QString, password);
    QFETCH(QString, question);
    QFETCH(QString, answer);

    // Declared before the desktop that uses its path, so the directory is removed only after the
    // desktop is gone.
    QTemporaryDir dir;
    ScriptedDesktop desk(dir.path().toStdString());
    for (const QString &t : typed)
        t == kShown ? desk.acceptShown() : desk.type(t);
    for (MsgResult b : buttons)
        desk.answer(b);
    // These are the values that the cancelled rows expect to find unchanged.
    Holders holders;
    holders.txtAdmin = "secret1";
    holders.txtQuestion = "Old question?";
    holders.txtAnswer = "Old answer";

    DerivationWatch watch;
    QCOMPARE(ChangePassword(holders), changed);
    // The keys are made under the wait cursor; a change given up derives nothing.
    QCOMPARE(watch.allShown(), changed);
    // Both checks equal the result of the call, so allShown() has to be false when nothing was
    // derived.
    QCOMPARE(watch.derivations() > 0, changed);
    QCOMPARE(shown(desk), boxes);
    QCOMPARE(QString::fromStdString(holders.txtAdmin), password);
    QCOMPARE(QString::fromStdString(holders.txtQuestion), question);
    QCOMPARE(QString::fromStdString(holders.txtAnswer), answer);
    // A changed password comes with its keys: the save that writes it derives nothing.
    QCOMPARE(holders.keys != nullptr && keysFit(holders), changed);
    // A reply left over would mean that a box the row counted on never appeared.
    QCOMPARE(desk.pendingAnswers(), 0);
    // The question box always opens with the question in use.
    for (const DesktopEvent &e : desk.timeline())
        if (e.kind == DesktopEvent::Kind::InputBox && e.title == QStringLiteral("Password Recovery"))
            QCOMPARE(e.defaultText, QStringLiteral("Old question?"));
}

// The moc include has to follow the class, because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(ChangePasswordTest)
#include "tst_change_password.moc"
