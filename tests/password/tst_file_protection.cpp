// The unlock cycle on what the protected format adds: a file of an earlier build converted (its
// recovery answer asked once), a damaged body, settings that claim no password is needed,
// recovery, and the wait for the key derivation. A changed header is in tst_unlock_cycle.

#include "Dialogue.h"
#include "PasswordFixture.h"
#include "password/AdminPass_frm.h"
#include "password/PassFileHeader.h"
#include "password/StartupPassword.h"
#include "store/FileKeys.h"
#include "store/FixedValues.h"
#include "support/DerivationWatch.h"
#include "support/TestText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>


using namespace kv;
using namespace kv::test;

namespace
{

const std::string kPassword = "Secret-Pass1";
const QString kQuestion = QStringLiteral("Wie hieß mein erster Hund?");
const QString kAnswer = QStringLiteral("Bello");
const std::string kNoPassword(fixed::kNoPasswordKey);

AdminPass_frm *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<AdminPass_frm *>(w); form && !form->isClosed())
            return form;
    return nullptr;
}

// The user types into the password window at the cycle's next wait and presses OK (or the
// window's recovery button).
void typeWhenAsked(ScriptedDesktop &desk, const QString &password, bool forgot = false)
{
    desk.atNextWait([password, forgot] {
        AdminPass_frm *w = openWindow();
        QVERIFY2(w && w->isVisible(), "the password window shows");
        w->txtAdminPass->setText(password);
        (forgot ? w->cmdForgot : w->cmdOK)->click();
    });
}

QString path(const PasswordFixture &f)
{
    return QString::fromStdString(f.passFile.string());
}

// Overwrites bytes of the file from `at` on.
void patch(const std::filesystem::path &file, std::size_t at, const std::string &bytes)
{
    std::string all = PasswordFixture::bytesOf(file);
    QVERIFY(at + bytes.size() <= all.size());
    all.replace(at, bytes.size(), bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << all;
}

} // namespace

class FileProtectionTest : public QObject
{
    Q_OBJECT
private slots:
    void oldFileIsConverted_data();
    void oldFileIsConverted();
    void settingsClaimingNoPassword();
    void damagedBodyOffersAFreshStart();
    void noiseIsNotConverted();
    void recoveryOfAFileWithoutIt();
    void recoveryShowsThePassword();
    void derivationShownInTheWindow();
};

void FileProtectionTest::oldFileIsConverted_data()
{
    QTest::addColumn<std::string>("password");
    QTest::addColumn<QString>("question");
    QTest::addColumn<Dialogue>("dialogue");
    QTest::addColumn<bool>("recovery");

    const auto told = shows(msg::conversionTold(true));
    const auto prompt = msg::oldAnswerPrompt(kQuestion);
    const auto without = shows(msg::kConvertedWithoutRecovery);
    QTest::newRow("right answer") << kPassword << kQuestion
                                  << Dialogue { told, asks(prompt, kAnswer) } << true;
    QTest::newRow("wrong answer, then right")
        << kPassword << kQuestion
        << Dialogue { told, asks(prompt, QStringLiteral("Rex")),
               shows(msg::kOldAnswerWrong, MsgResult::Yes), asks(prompt, kAnswer) }
        << true;
    QTest::newRow("answer in another letter case, given up")
        << kPassword << kQuestion
        << Dialogue { told, asks(prompt, kAnswer.toUpper()),
               shows(msg::kOldAnswerWrong, MsgResult::No), without }
        << false;
    QTest::newRow("answer cancelled") << kPassword << kQuestion
                                      << Dialogue { told, asks(prompt, QString()), without }
                                      << false;
    QTest::newRow("no question stored: nothing asked")
        << kPassword << QString() << Dialogue { shows(msg::conversionTold(false)), without }
        << false;
    // Nothing to recover: the file opens without a password.
    QTest::newRow("kept without a password")
        << kNoPassword << kQuestion << Dialogue { shows(msg::conversionTold(false)) } << false;
}

// An old file unlocks as it did; the run then holds new keys (its old recovery line dropped), the
// save flag is set, and the next save writes a protected file that keeps every holder and entry
// and gives the password back only for the answer checked here.
void FileProtectionTest::oldFileIsConverted()
{
    QFETCH(std::string, password);
    QFETCH(QString, question);
    QFETCH(Dialogue, dialogue);
    QFETCH(bool, recovery);

    PasswordFixture f;
    const std::string defaults = password == kNoPassword ? "101A20" : "100A20";
    f.writeOldPassFile(password, cp(question.toUtf8().constData()),
        cp(kAnswer.toUtf8().constData()), defaults, { "first", "second" });
    const std::string oldBytes = PasswordFixture::bytesOf(f.passFile);
    if (password != kNoPassword)
        typeWhenAsked(f.desk, QString::fromStdString(password));
    script(f.desk, dialogue);

    {
        // The new keys are made under the wait cursor.
        DerivationWatch watch;
        QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);
        QVERIFY(watch.allShown());
    }

    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    QCOMPARE(f.desk.pendingAnswers(), 0);
    Holders &h = f.holders();
    QVERIFY(h.chkOldFormat);
    QVERIFY(h.chkSaveChanges);
    QVERIFY2(h.keys && keysFit(h), "the keys are made before any save");
    QVERIFY(h.txtEncryptedAdmin.empty());
    QCOMPARE(hasRecovery(h), recovery);
    // Nothing is written before the run's save.
    QCOMPARE(PasswordFixture::bytesOf(f.passFile), oldBytes);

    QVERIFY(SavePassFile(f.passFile, h, f.desk.platform().files()).ok);
    const auto header = readStoredHeader(f.passFile);
    QVERIFY(header && header->isProtected);
    QCOMPARE(header->hasRecovery, recovery);
    Holders again;
    again.txtPath = f.passFile;
    again.txtAdmin = password;
    QCOMPARE(LoadPassFile(again), LoadResult::GoodPassword);
    QVERIFY(!again.chkOldFormat);
    QCOMPARE(again.lstDesc, h.lstDesc);
    QCOMPARE(again.txtQuestion, h.txtQuestion);
    QCOMPARE(again.txtDefaults, defaults);
    QCOMPARE(again.reserved, h.reserved);
    const Recovery recovered = recoverPassword(f.passFile, cp(kAnswer.toUtf8().constData()));
    QCOMPARE(recovered.result,
        recovery ? Recovery::Result::Recovered : Recovery::Result::NoRecovery);
    if (recovery)
        QCOMPARE(recovered.password, password);
}

// A file of an earlier build whose settings were changed to say that no password is needed: it
// does not open so, and asking whether to try again would try the same forever. The window asks
// for the password, which opens it (such a file has no check of its settings).
void FileProtectionTest::settingsClaimingNoPassword()
{
    PasswordFixture f;
    f.writeOldPassFile(kPassword, "Pet?", "Rex", "101000", { "first" });
    typeWhenAsked(f.desk, QString::fromStdString(kPassword));
    // The answers are queued, so that a retry question in their place ends the run at once.
    const Dialogue dialogue { shows(msg::kNeedsPasswordAfterAll),
        shows(msg::conversionTold(true)), asks(msg::oldAnswerPrompt(QStringLiteral("Pet?")),
            QStringLiteral("Rex")) };
    script(f.desk, dialogue);

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);

    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    QCOMPARE(f.desk.pendingAnswers(), 0);
    QCOMPARE(f.holders().txtAdmin, kPassword);
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(1));
}

// The old check line lets some wrong passwords through (a long password's tail is not checked
// at all), and the entries then read as noise: lines that hold the field marker but are no entry
// the entry form could have built. Such a file is not converted (the noise would be sealed under
// that password for good, and the old file gone), nothing is set to be saved, and the user is
// told. The noise is stood for by such a line stored under the right password.
void FileProtectionTest::noiseIsNotConverted()
{
    PasswordFixture f;
    f.writeOldPassFile(kPassword, "Pet?", "Rex", "100000", { "first" });
    {
        std::ofstream out(f.passFile, std::ios::binary | std::ios::app);
        out << EncryptText("\x95 n\xF6ise\xA5 of a wrong key", kPassword, 0, f.desk.platform().random())
            << "\r\n";
    }
    const std::string before = PasswordFixture::bytesOf(f.passFile);
    typeWhenAsked(f.desk, QString::fromStdString(kPassword));
    const Dialogue dialogue { shows(msg::kNotConverted) };
    script(f.desk, dialogue);

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);

    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(2));
    QVERIFY(!f.holders().chkSaveChanges);
    QVERIFY(!f.holders().keys);
    QCOMPARE(PasswordFixture::bytesOf(f.passFile), before);
}

// A body that fails its check is damage whatever the password: "Corrupt File" and its choice,
// without the old format's advice about a wrong password.
void FileProtectionTest::damagedBodyOffersAFreshStart()
{
    PasswordFixture f;
    f.writePassFile(kPassword, "Pet?", "Rex", "100000", { "first" });
    const std::string bytes = PasswordFixture::bytesOf(f.passFile);
    patch(f.passFile, bytes.size() - 20, std::string(1, char(bytes[bytes.size() - 20] ^ 0x01)));
    typeWhenAsked(f.desk, QString::fromStdString(kPassword));
    f.desk.answer(MsgResult::Yes);
    f.desk.answer(MsgResult::OK);

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::FileRemoved);

    const QString keptAs = path(f) + QStringLiteral(".damaged");
    QCOMPARE(shownBoxes(f.desk),
        describe(Dialogue { shows(msg::corruptFile(path(f)), MsgResult::Yes),
            shows(msg::damagedFileKeptProtected(keptAs)) }));
    QVERIFY(!std::filesystem::exists(f.passFile));
}

// A protected file without a recovery slot says so at "I Forgot My Password", and asks nothing.
void FileProtectionTest::recoveryOfAFileWithoutIt()
{
    PasswordFixture f;
    f.writePassFile(kPassword, "Pet?", "", "100000", { "first" });
    typeWhenAsked(f.desk, QString(), true);
    typeWhenAsked(f.desk, QString::fromStdString(kPassword));

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);
    QCOMPARE(shownBoxes(f.desk), describe(Dialogue { shows(msg::kNoRecoverySlot) }));
}

// Recovery on a protected file gives the password back and fills it in, its derivations under
// the wait cursor; the password then unlocks.
void FileProtectionTest::recoveryShowsThePassword()
{
    PasswordFixture f;
    f.writePassFile(kPassword, cp(kQuestion.toUtf8().constData()), cp(kAnswer.toUtf8().constData()),
        "100000", { "first" });
    QString filledIn;
    f.desk.atNextWait([&filledIn] {
        AdminPass_frm *w = openWindow();
        QVERIFY(w);
        w->cmdForgot->click();
        filledIn = w->txtAdminPass->text();
        w->cmdOK->click();
    });
    const Dialogue dialogue { asks(msg::recoveryPrompt(kQuestion), kAnswer),
        shows(msg::passwordRecovered(QString::fromStdString(kPassword))) };
    script(f.desk, dialogue);
    DerivationWatch watch;

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);

    QVERIFY(watch.allShown());
    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    QCOMPARE(filledIn, QString::fromStdString(kPassword));
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(1));
}

// The key derivation of the unlock runs while the password window still shows, under a wait
// cursor, and the window goes on painting.
void FileProtectionTest::derivationShownInTheWindow()
{
    PasswordFixture f;
    f.writePassFile(kPassword, "Pet?", "Rex", "100000", { "first" });
    typeWhenAsked(f.desk, QString::fromStdString(kPassword));
    bool windowShown = true;
    DerivationWatch watch([&windowShown] {
        const AdminPass_frm *w = openWindow();
        windowShown = windowShown && w && w->isVisible();
    });

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);

    QCOMPARE(watch.derivations(), 1);
    QVERIFY(watch.allShown());
    QVERIFY(windowShown);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(FileProtectionTest)
#include "tst_file_protection.moc"
