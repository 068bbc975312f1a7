/*
 * Runs the first-time setup against scripted replies and checks which boxes appeared, what the
 * holders keep and that no password file is written. Each data row pairs a whole dialogue with the
 * values expected afterwards, so one test body covers the completed and the cancelled runs. The
 * flag for a completed run also decides whether keys must have been derived and a save requested.
 * A row works by order: the replies are queued first, then used up one after another by the setup.
 */
#include "Dialogue.h"
#include "PasswordFixture.h"
#include "store/FileKeys.h"
#include "support/DerivationWatch.h"
#include "password/StartupPassword.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace
{

// The ü and ß lie outside ASCII but inside Windows-1252, so the setup has to accept them.
const QString kPassword = QStringLiteral("Grüße-2026");
const QString kQuestion = QStringLiteral("Wie hieß mein erster Hund?");
const QString kAnswer = QStringLiteral("Bello");

// The chain as a user who gets every reply right at once goes through it.
Dialogue straightThrough(const QString &password, const QString &question, const QString &answer)
{
    // The steps start at the password prompt, so rows that fail at the password can append this
    // whole chain as their second attempt. Rows that fail later spell out their steps, because the
    // password is not asked for again.
    return { asks(msg::kEnterPassword, password), shows(msg::kRecoveryExplained),
        asks(msg::kEnterQuestion, question), asks(msg::kEnterAnswer, answer) };
}

} // namespace

class FirstTimeSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void setupChain_data();
    void setupChain();
};

void FirstTimeSetupTest::setupChain_data()
{
    QTest::addColumn<Dialogue>("dialogue");
    QTest::addColumn<bool>("completed");
    // The last three columns are what the holders must contain afterwards, not what was typed; a
    // cancelled row expects them empty.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");

    const QString four = QStringLiteral("abcd");
    // 39 letters and one sign make exactly 40, the longest password allowed; one more character
    // gives the 41 of the refusal row.
    const QString forty = QString(39, u'p') + u'!';
    // 80 characters, the limit for a question. Adding another question mark gives the 81 that
    // questionTooLong reports, and a80 does the same for the answer.
    const QString q80 = QString(79, u'q') + u'?';
    const QString a80 = QString(79, u'a') + u'.';

    QTest::newRow("every reply right at once") << straightThrough(kPassword, kQuestion, kAnswer)
                                               << true << kPassword << kQuestion << kAnswer;
    QTest::newRow("shortest password, longest question and answer")
        << straightThrough(four, q80, a80) << true << four << q80 << a80;
    // forty.mid(1) has 39 characters, so the leading space brings it back to 40. Trimming the
    // input would change the kept value and fail the row.
    QTest::newRow("longest password kept as typed, spaces and case included")
        << straightThrough(QStringLiteral(" ") + forty.mid(1), kQuestion, kAnswer) << true
        << QStringLiteral(" ") + forty.mid(1) << kQuestion << kAnswer;
    QTest::newRow("password too short, then too long, then right")
        << Dialogue { asks(msg::kEnterPassword, QStringLiteral("abc")),
               shows(msg::kPasswordTooShort), asks(msg::kEnterPassword, forty + u'x'),
               shows(msg::passwordTooLong(41)) }
            + straightThrough(kPassword, kQuestion, kAnswer)
        << true << kPassword << kQuestion << kAnswer;
    QTest::newRow("empty password, declining to cancel asks again")
        << Dialogue { asks(msg::kEnterPassword, QString()), shows(msg::kNoPassword, MsgResult::No) }
            + straightThrough(kPassword, kQuestion, kAnswer)
        << true << kPassword << kQuestion << kAnswer;
    // Ten characters, well within 4 to 40, so the refusal can come from the Ω alone, which
    // Windows-1252 lacks.
    QTest::newRow("password outside the code page is refused")
        << Dialogue { asks(msg::kEnterPassword, QStringLiteral("ΩmegaΩmega")),
               shows(msg::unsupportedCharacters(QStringLiteral("Password"))) }
            + straightThrough(kPassword, kQuestion, kAnswer)
        << true << kPassword << kQuestion << kAnswer;
    // The explanation appears twice here. A question that is too long, in the next row, leads
    // straight back to the prompt instead.
    QTest::newRow("empty question, declining shows the explanation again")
        << Dialogue { asks(msg::kEnterPassword, kPassword), shows(msg::kRecoveryExplained),
               asks(msg::kEnterQuestion, QString()), shows(msg::kNoQuestion, MsgResult::No),
               shows(msg::kRecoveryExplained), asks(msg::kEnterQuestion, kQuestion),
               asks(msg::kEnterAnswer, kAnswer) }
        << true << kPassword << kQuestion << kAnswer;
    QTest::newRow("question too long asks for the question only")
        << Dialogue { asks(msg::kEnterPassword, kPassword), shows(msg::kRecoveryExplained),
               asks(msg::kEnterQuestion, q80 + u'?'), shows(msg::questionTooLong(81)),
               asks(msg::kEnterQuestion, kQuestion), asks(msg::kEnterAnswer, kAnswer) }
        << true << kPassword << kQuestion << kAnswer;
    // Both kinds of bad answer return to the answer prompt; the question accepted before stays as
    // it is.
    QTest::newRow("empty answer declined, answer too long, then right")
        << Dialogue { asks(msg::kEnterPassword, kPassword), shows(msg::kRecoveryExplained),
               asks(msg::kEnterQuestion, kQuestion), asks(msg::kEnterAnswer, QString()),
               shows(msg::kNoAnswer, MsgResult::No), asks(msg::kEnterAnswer, a80 + u'.'),
               shows(msg::answerTooLong(81)), asks(msg::kEnterAnswer, kAnswer) }
        << true << kPassword << kQuestion << kAnswer;
    QTest::newRow("cancel at the password") << Dialogue { asks(msg::kEnterPassword, QString()),
        shows(msg::kNoPassword, MsgResult::Yes) }
                                            << false << QString() << QString() << QString();
    // A valid password was typed before the cancel, yet the expected values are empty: an
    // abandoned setup must leave nothing of it in the holders.
    QTest::newRow("cancel at the question")
        << Dialogue { asks(msg::kEnterPassword, kPassword), shows(msg::kRecoveryExplained),
               asks(msg::kEnterQuestion, QString()), shows(msg::kNoQuestion, MsgResult::Yes) }
        << false << QString() << QString() << QString();
    QTest::newRow("cancel at the answer") << Dialogue { asks(msg::kEnterPassword, kPassword),
        shows(msg::kRecoveryExplained), asks(msg::kEnterQuestion, kQuestion),
        asks(msg::kEnterAnswer, QString()), shows(msg::kNoAnswer, MsgResult::Yes) }
                                          << false << QString() << QString() << QString();
}

void FirstTimeSetupTest::setupChain()
{
    QFETCH(Dialogue, dialogue);
    QFETCH(bool, completed);
    QFETCH(QString, password);
    QFETCH(QString, question);
    QFETCH(QString, answer);

    PasswordFixture f;
    // Must come before the setup runs, since its boxes and prompts take their replies from this
    // queue.
    script(f.desk, dialogue);
    // Created before the run so that it sees the derivations made during it.
    DerivationWatch watch;
    QCOMPARE(RunFirstTimeSetup(*f.main), completed);
    QCOMPARE(watch.allShown(), completed);
    // A cancelled setup must derive no key at all, which is also why allShown is expected to be
    // false for it.
    QCOMPARE(watch.derivations() > 0, completed);

    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    // A reply left over would mean that the setup ended earlier than the dialogue says.
    QCOMPARE(f.desk.pendingAnswers(), 0);
    const Holders &h = f.holders();
    QCOMPARE(h.txtAdmin, cp(password.toUtf8().constData()));
    QCOMPARE(h.txtQuestion, cp(question.toUtf8().constData()));
    QCOMPARE(h.txtAnswer, cp(answer.toUtf8().constData()));
    // Only a finished setup asks for a save; nothing is written to disk either way.
    QCOMPARE(h.chkSaveChanges, completed);
    // The keys of the new password are made here, so the first save derives nothing.
    QCOMPARE(h.keys != nullptr && keysFit(h), completed);
    // Holds for completed runs too: the setup just fills the holders and sets the save flag, and
    // the file comes with a later save.
    QVERIFY(!std::filesystem::exists(f.passFile));
}

QTEST_MAIN(FirstTimeSetupTest)
#include "tst_first_time_setup.moc"
