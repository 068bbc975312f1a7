/*
 * Runs RunUnlockCycle on password files written by a PasswordFixture, with a scripted user in
 * place of a real one, and checks the outcome, the message boxes, the holders and the bytes left
 * on disk. What the user does is queued on the desktop with atNextWait, and where boxes need
 * answers, script() queues those too. Both must happen before RunUnlockCycle is called, because
 * the queued callbacks run inside that call, whenever the cycle waits. Findings made in the
 * callbacks are kept in local variables or in Player and compared after the cycle has returned.
 */
#include "Dialogue.h"
#include "PasswordFixture.h"
#include "password/AdminPass_frm.h"
#include "password/StartupPassword.h"
#include "store/FixedValues.h"
#include "support/TestText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace
{

// What the user does in the startup password window while the program waits for it.
struct UserAction {
    // OK and Forgot are mouse clicks on the buttons, Enter and Escape are keys sent to the text
    // box, and CloseBox calls close() on the window.
    enum Kind { OK, Enter, Escape, CloseBox, Forgot };
    // Typed before the action, whatever its kind. An empty string sends no keys and leaves the box
    // as it is, so an OK after a recovery submits the text that the recovery put there.
    QString typed;
    Kind kind = OK;
};
using UserActions = std::vector<UserAction>;

// The wrong password in unlock_data differs from this one only in the case of S and P, so those
// rows also show that letter case counts.
const std::string kPassword = "Secret-Pass1";
// The ß lies outside ASCII: the file gets the question through cp(), while the expected prompt is
// built from this QString.
const QString kQuestion = QStringLiteral("Wie hieß mein erster Hund?");
const QString kAnswer = QStringLiteral("Bello");
// Forty characters, no two alike, so a copy cut short or shifted by one place cannot compare
// equal.
const std::string kForty = "0123456789abcdefghijABCDEFGHIJ-_+=!?$%&*";

// Types as a keyboard would, including characters beyond Latin-1.
void typeInto(QWidget *box, const QString &text)
{
    // Nothing is cleared first: the keys add to whatever the box already holds.
    for (const QChar c : text) {
        // The char overload of keyClick carries one byte. Ω is U+03A9 and would shrink to 0xA9
        // there, so characters from 0x100 up are sent as the text of an unknown key instead.
        if (c.unicode() < 0x100)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Finds the password window among the top-level widgets. A form that was closed may still be
// listed until it is deleted, hence the isClosed() test. Null means that no such window is open,
// which unlock() also uses to check that the cycle left none behind.
AdminPass_frm *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<AdminPass_frm *>(w); form && !form->isClosed())
            return form;
    return nullptr;
}

// Plays the actions, one at each wait of the unlock cycle. Notes any window that was not fresh
// (a window opened again must start with an empty box) or that was missing.
struct Player {
    // Filled by act() while the cycle is still running; the tests compare it with an empty list
    // after RunUnlockCycle has returned.
    QStringList problems;
    // A QPointer turns null when its window is deleted, so a later window created at the same
    // address is not taken for the old one.
    QPointer<AdminPass_frm> last;

    // Each callback holds its own copy of the action, since the list may be a temporary that is
    // gone before the cycle starts. The Player itself is captured by pointer and must outlive the
    // cycle.
    void play(ScriptedDesktop &desk, const UserActions &actions)
    {
        for (const UserAction &a : actions)
            desk.atNextWait([this, a] { act(a); });
    }

    void act(const UserAction &a)
    {
        AdminPass_frm *w = openWindow();
        if (!w || !w->isVisible()) {
            problems << QStringLiteral("no password window to act in");
            return;
        }
        // An empty box is demanded only of a window other than the one last acted in. Within one
        // window text may rightly remain, for instance a recovered password waiting for OK.
        if (w != last && !w->txtAdminPass->text().isEmpty())
            problems << QStringLiteral("a new window did not start empty");
        last = w;
        typeInto(w->txtAdminPass, a.typed);
        switch (a.kind) {
        case UserAction::OK:
            QTest::mouseClick(w->cmdOK, Qt::LeftButton);
            break;
        case UserAction::Enter:
            QTest::keyClick(w->txtAdminPass, Qt::Key_Return);
            break;
        case UserAction::Escape:
            QTest::keyClick(w->txtAdminPass, Qt::Key_Escape);
            break;
        case UserAction::CloseBox:
            w->close();
            break;
        case UserAction::Forgot:
            QTest::mouseClick(w->cmdForgot, Qt::LeftButton);
            break;
        }
    }
};

// Decodes UTF-8. The callers pass ASCII passwords and a path; bytes made by cp() do not go through
// here, which is why the Grüße row spells its expected text as a literal.
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

// Lets QtTest store the action list in a data column and fetch it again; it has to stand before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(UserActions)

class UnlockCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void unlock_data();
    void unlock();
    void noPasswordMode();
    void skinColoursLabel_data();
    void skinColoursLabel();
    void capsLockLineUnderTheBox();
    void unreadableFileIsNamed();
    void captionsInTheClassicFontOrItsTwin();
    void protectedFileRefused_data();
    void protectedFileRefused();
    void corruptFile_data();
    void corruptFile();
};

// Each row gives the password of the file, one action for each wait, the boxes expected in order,
// and the outcome. unlock() plays a row against both file formats, so the extra boxes for
// converting an old file are left out here and appended there.
void UnlockCycleTest::unlock_data()
{
    QTest::addColumn<std::string>("filePassword");
    QTest::addColumn<UserActions>("actions");
    QTest::addColumn<Dialogue>("dialogue");
    QTest::addColumn<int>("outcome");

    const auto loaded = int(UnlockOutcome::Loaded);
    const auto ended = int(UnlockOutcome::EndProgram);
    const QString right = q(kPassword);
    const QString wrong = QStringLiteral("secret-pass1");
    using A = UserAction;

    QTest::newRow("right password")
        << kPassword << UserActions { { right, A::OK } } << Dialogue {} << loaded;
    QTest::newRow("Enter presses OK")
        << kPassword << UserActions { { right, A::Enter } } << Dialogue {} << loaded;
    QTest::newRow("wrong, retry, right")
        << kPassword << UserActions { { wrong, A::OK }, { right, A::OK } }
        << Dialogue { shows(msg::kIncorrectPassword, MsgResult::Yes) } << loaded;
    QTest::newRow("wrong, no retry")
        << kPassword << UserActions { { wrong, A::OK } }
        << Dialogue { shows(msg::kIncorrectPassword, MsgResult::No) } << ended;
    // txtAdmin must then hold exactly the first 40 characters (checked below).
    QTest::newRow("typed beyond 40 unlocks by the first 40")
        << kForty << UserActions { { q(kForty) + QStringLiteral("tail"), A::OK } } << Dialogue {}
        << loaded;
    // The check line verifies the first 20 characters; a tail typed wrong garbles the entries.
    QTest::newRow("long password mistyped after the 20th: incorrect, then right")
        << kForty
        << UserActions { { q(kForty.substr(0, 20)) + QStringLiteral("X123456789"), A::OK },
               { q(kForty), A::OK } }
        << Dialogue { shows(msg::kIncorrectPassword, MsgResult::Yes) } << loaded;
    // The first empty OK brings a message and leaves the window open, so the right password can
    // still follow.
    QTest::newRow("one empty OK keeps the window")
        << kPassword << UserActions { { QString(), A::OK }, { right, A::OK } }
        << Dialogue { shows(msg::kSupplyPassword) } << loaded;
    QTest::newRow("second empty OK ends the run")
        << kPassword << UserActions { { QString(), A::OK }, { QString(), A::OK } }
        << Dialogue { shows(msg::kSupplyPassword), shows(msg::kSupplyPassword) } << ended;
    // The count of empty OKs outlives a failed attempt: empty, wrong, empty ends the run at the
    // third action, although the two empty ones lie on either side of a retry.
    QTest::newRow("second empty OK ends the run across a retry")
        << kPassword << UserActions { { QString(), A::OK }, { wrong, A::OK }, { QString(), A::OK } }
        << Dialogue { shows(msg::kSupplyPassword), shows(msg::kIncorrectPassword, MsgResult::Yes),
               shows(msg::kSupplyPassword) }
        << ended;
    // Text already typed does not matter to Escape: "Secr" is dropped without being tried, so no
    // box about an incorrect password appears.
    QTest::newRow("Escape ends the run without a word")
        << kPassword << UserActions { { QStringLiteral("Secr"), A::Escape } } << Dialogue {}
        << ended;
    QTest::newRow("close box at the first attempt ends the run")
        << kPassword << UserActions { { right, A::CloseBox } } << Dialogue {} << ended;
    // Closing the window does not submit what stands in it. The right password typed here is
    // ignored and the wrong one from the first attempt is tried again, so the same box comes
    // twice; the No given to the second one ends the run.
    QTest::newRow("close box at a retry fails with the previous password")
        << kPassword << UserActions { { wrong, A::OK }, { right, A::CloseBox } }
        << Dialogue { shows(msg::kIncorrectPassword, MsgResult::Yes),
               shows(msg::kIncorrectPassword, MsgResult::No) }
        << ended;
    // The Escape needs a window to act in. Had the refusal closed it, Player would note a problem
    // and the row would fail.
    QTest::newRow("password outside the code page is refused, window stays")
        << kPassword << UserActions { { QStringLiteral("ΩΩΩΩ"), A::OK }, { QString(), A::Escape } }
        << Dialogue { shows(msg::unsupportedCharacters(QStringLiteral("Password"))) } << ended;
    // The OK action types nothing, so the file can load only if the recovery itself placed the
    // password in the box.
    QTest::newRow("recovery fills in the password")
        << kPassword << UserActions { { QString(), A::Forgot }, { QString(), A::OK } }
        << Dialogue { asks(msg::recoveryPrompt(kQuestion), kAnswer),
               shows(msg::passwordRecovered(right)) }
        << loaded;
    // "bello" is refused where "Bello" is stored. The window stays open afterwards, and Escape
    // then ends the run without a further box.
    QTest::newRow("recovery answer in another letter case")
        << kPassword << UserActions { { QString(), A::Forgot }, { QString(), A::Escape } }
        << Dialogue { asks(msg::recoveryPrompt(kQuestion), kAnswer.toLower()),
               shows(msg::kIncorrectAnswer) }
        << ended;
    // A null QString as the answer stands for a cancelled prompt. No box follows, and the window
    // still takes the right password.
    QTest::newRow("recovery cancelled does nothing")
        << kPassword << UserActions { { QString(), A::Forgot }, { right, A::OK } }
        << Dialogue { asks(msg::recoveryPrompt(kQuestion), QString()) } << loaded;
    // The file password is in cp() bytes while the box and the message show Unicode text. As
    // unlock() compares txtAdmin with those bytes, the row covers the way from bytes to text and
    // back.
    QTest::newRow("recovery of a password beyond plain ASCII")
        << cp("Grüße-2026") << UserActions { { QString(), A::Forgot }, { QString(), A::OK } }
        << Dialogue { asks(msg::recoveryPrompt(kQuestion), kAnswer),
               shows(msg::passwordRecovered(QStringLiteral("Grüße-2026"))) }
        << loaded;
}

void UnlockCycleTest::unlock()
{
    QFETCH(std::string, filePassword);
    QFETCH(UserActions, actions);
    QFETCH(Dialogue, dialogue);
    QFETCH(int, outcome);

    // Files of earlier builds unlock exactly as protected ones do.
    for (const bool oldFormat : { true, false }) {
        // A new fixture for each format, so holders, queued answers and shown boxes of the
        // old-format pass cannot leak into the next one.
        PasswordFixture f;
        f.writeFile(filePassword, cp(kQuestion.toUtf8().constData()),
            cp(kAnswer.toUtf8().constData()), "100000", { "first", "second" }, oldFormat);
        const std::string before = PasswordFixture::bytesOf(f.passFile);
        Player player;
        player.play(f.desk, actions);
        // An old file, once open, is converted: the user is told and gives the answer.
        Dialogue all = dialogue;
        // Only a file that was opened gets converted, so rows that end the program keep their
        // dialogue as it is. For "right password" the list grows from no boxes to two in the old
        // format and stays empty in the new one.
        if (oldFormat && outcome == int(UnlockOutcome::Loaded))
            all = all + Dialogue { shows(msg::conversionTold(true)),
                      asks(msg::oldAnswerPrompt(kQuestion), kAnswer) };
        script(f.desk, all);

        QCOMPARE(int(RunUnlockCycle(*f.main, f.passFile)), outcome);

        QCOMPARE(player.problems, QStringList());
        QCOMPARE(shownBoxes(f.desk), describe(all));
        // An expected prompt or box that never came would leave its scripted answer in the queue.
        QCOMPARE(f.desk.pendingAnswers(), 0);
        QCOMPARE(f.holders().txtPath, f.passFile);
        if (outcome == int(UnlockOutcome::Loaded)) {
            QCOMPARE(f.holders().txtAdmin, filePassword);
            QCOMPARE(f.holders().lstDesc.size(), std::size_t(2));
            // The flag still tells the old format after loading. Together with the byte comparison
            // at the end of the loop, this shows that the cycle has not yet rewritten the file.
            QCOMPARE(f.holders().chkOldFormat, oldFormat);
        } else {
            QVERIFY(f.holders().lstDesc.empty());
        }
        QVERIFY(!openWindow());
        // Unlocking, failing and recovering never change the file.
        QCOMPARE(PasswordFixture::bytesOf(f.passFile), before);
    }
}

void UnlockCycleTest::protectedFileRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason"); // empty: the header was changed
    QTest::newRow("question changed") << "question" << QString();
    QTest::newRow("a skin chosen outside Keyvane") << "skin" << QString();
    // The no-password key cannot open it: refused at once, without asking for a password.
    QTest::newRow("no password asked for by changed settings") << "defaults" << QString();
    // Refused from the header alone, before any key is derived.
    QTest::newRow("derivation beyond the ceilings")
        << "cost" << QStringLiteral("it asks for 4160 MiB of memory; at most 4096 MiB is accepted");
}

// Writes a good file, alters one byte of its header on disk and expects one box and the end of the
// program. Since nothing else differs from a file that would open, the refusal can only come from
// that byte.
void UnlockCycleTest::protectedFileRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    PasswordFixture f;
    // The slot 2, question and Defaults of this file lie as docs/password-file.md says.
    f.writePassFile(kPassword, "Pet?", "Rex", "100000", { "first" });
    std::string bytes = PasswordFixture::bytesOf(f.passFile);
    // Fixed offset of the question for this layout. "Pet?" takes bytes 441 to 444 and the Defaults
    // start at 441 + 6 = 447. The two substr checks make the test stop if the layout moves, rather
    // than alter some other byte.
    const std::size_t question = 441;
    QCOMPARE(bytes.substr(question, 4), std::string("Pet?"));
    if (change == "question") {
        // "Pet?" becomes "Vet?". The length stays the same, so nothing after the question shifts.
        bytes[question] = 'V';
    } else if (change == "defaults" || change == "skin") {
        QCOMPARE(bytes.substr(question + 6, 6), std::string("100000"));
        // For "defaults" byte 449 changes and "100000" becomes "101000", the value
        // noPasswordMode() writes; for "skin" byte 450 changes and the result is "100500".
        bytes[question + 6 + (change == "defaults" ? 2 : 3)] = change == "defaults" ? '1' : '5';
    } else {
        // The memory cost starts at byte 14, counted in KiB with the lowest byte first. 0x41 in
        // its third byte gives 65 * 65536 KiB = 4160 MiB, just above the accepted 4096.
        bytes[14 + 2] = 0x41; // slot 1's memory: 4160 MiB
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the cycle reads the file.
    std::ofstream(f.passFile, std::ios::binary | std::ios::trunc) << bytes;
    Player player;
    // Only a file that still asks for its password gets one typed.
    if (change != "defaults")
        player.play(f.desk, { { q(kPassword), UserAction::OK } });
    const QString path = QString::fromStdString(f.passFile.string());
    const Dialogue dialogue { shows(reason.isEmpty() ? msg::headerChanged(path)
                                                     : msg::parametersRefused(path, reason)) };
    script(f.desk, dialogue);

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::EndProgram);

    QCOMPARE(player.problems, QStringList());
    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    QVERIFY(f.holders().lstDesc.empty());
    QVERIFY(!f.holders().keys);
    // The settings read from a refused header must not stay behind in the holders: they hold the
    // built-in Defaults, not "100500" or "101000".
    QCOMPARE(f.holders().txtDefaults, std::string(fixed::kDefaultDefaults));
    QCOMPARE(PasswordFixture::bytesOf(f.passFile), bytes);
}

// The file is locked with the fixed no-password key and its Defaults have 1 as third digit. No
// action or answer is queued, because the cycle has to load the file by itself.
void UnlockCycleTest::noPasswordMode()
{
    PasswordFixture f;
    f.writePassFile(std::string(fixed::kNoPasswordKey), "question", "answer", "101000", { "only" });

    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::Loaded);

    QCOMPARE(f.holders().txtAdmin, std::string(fixed::kNoPasswordKey));
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(1));
    // The window closed during its load: the cycle never had to wait for the user.
    for (const DesktopEvent &e : f.desk.timeline())
        QVERIFY(e.kind != DesktopEvent::Kind::Wait && e.kind != DesktopEvent::Kind::MessageBox);
}

// The fourth digit of the Defaults selects the skin, written in hexadecimal: A is skin 10, which
// turns the label white.
void UnlockCycleTest::skinColoursLabel_data()
{
    QTest::addColumn<std::string>("defaults");
    QTest::addColumn<QColor>("labelColour");
    QTest::newRow("no skin") << std::string("100000") << QColor(Qt::black);
    QTest::newRow("skin 10") << std::string("100A00") << QColor(Qt::white);
}

void UnlockCycleTest::skinColoursLabel()
{
    QFETCH(std::string, defaults);
    QFETCH(QColor, labelColour);

    PasswordFixture f;
    f.writePassFile(kPassword, "question", "answer", defaults, {});
    QColor seen;
    QStringList box;
    f.desk.atNextWait([&seen, &box] {
        AdminPass_frm *w = openWindow();
        seen = w->Label1->palette().color(w->Label1->foregroundRole());
        // Whatever the skin, the box is white with black text, and masks with stars.
        QTest::keyClicks(w->txtAdminPass, QStringLiteral("ab1"));
        const QPalette palette = w->txtAdminPass->palette();
        // displayText() gives what the box paints, not what it holds, so "ab1" must come back as
        // three stars.
        box << palette.color(QPalette::Base).name() << palette.color(QPalette::Text).name()
            << w->txtAdminPass->displayText();
        QTest::keyClick(w->txtAdminPass, Qt::Key_Escape);
    });
    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::EndProgram);
    QCOMPARE(seen, labelColour);
    QCOMPARE(box, QStringList({ "#ffffff", "#000000", "***" }));
}

// While the box has the focus and Caps Lock is on, the line under the box says so; it goes when
// Caps Lock goes off, the focus leaves the box, or the state is not known. It sits in the free
// strip between the box and the buttons.
void UnlockCycleTest::capsLockLineUnderTheBox()
{
    PasswordFixture f;
    f.writePassFile(kPassword, "question", "answer", "100000", {});
    f.desk.setCapsLock(true); // already on when the window opens
    QStringList seen;
    QStringList covered;
    f.desk.atNextWait([&] {
        AdminPass_frm *w = openWindow();
        QVERIFY(w);
        // A widget gets the focus only in an active window, and activation may need a few turns of
        // the event loop, so the next line polls instead of checking once.
        QApplication::setActiveWindow(w);
        QTRY_VERIFY(w->txtAdminPass->hasFocus());
        // Notes the visibility after each change. The whole sequence is compared at the end, so a
        // failure shows every state and not just the first wrong one.
        const auto step = [&](const QString &what) {
            seen << what + (w->lblCapsLock->isVisible() ? ": shown" : ": hidden");
        };
        step("on at opening");
        f.desk.setCapsLock(false);
        step("off");
        f.desk.setCapsLock(true);
        step("on again");
        // Caps Lock is still on here; the line must vanish on the loss of focus alone, and return
        // when the box gets the focus back.
        w->cmdOK->setFocus();
        step("focus on OK");
        w->txtAdminPass->setFocus();
        step("focus back");
        f.desk.setCapsLock(std::nullopt);
        step("unknown");
        QCOMPARE(w->lblCapsLock->text(), QStringLiteral("Caps Lock is on"));
        // Text and geometry can be read although the label is hidden by now, the last step having
        // made the state unknown.
        const QRect line = w->lblCapsLock->geometry();
        if (!w->rect().contains(line))
            covered << QStringLiteral("outside the window");
        for (QWidget *control :
             std::initializer_list<QWidget *> {w->Label1, w->txtAdminPass, w->cmdForgot, w->cmdOK})
            if (control->geometry().intersects(line))
                covered << control->objectName();
        QTest::keyClick(w->txtAdminPass, Qt::Key_Escape);
    });
    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::EndProgram);
    QCOMPARE(seen,
             QStringList({"on at opening: shown", "off: hidden", "on again: shown",
                          "focus on OK: hidden", "focus back: shown", "unknown: hidden"}));
    QCOMPARE(covered, QStringList());
}

// Where MS Sans Serif is missing, the window's text is in Arial's metric twin, not in whatever
// the font configuration gives for an unknown family, so every caption fits its control.
void UnlockCycleTest::captionsInTheClassicFontOrItsTwin()
{
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive))
        QSKIP("MS Sans Serif itself is installed here");
    // QFontInfo names the font really used, while QFont keeps the name asked for. Taking the
    // expected family from this machine's answer for Arial avoids naming a particular substitute.
    const QString twin = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    PasswordFixture f;
    f.writePassFile(kPassword, "question", "answer", "100000", {});
    QStringList families;
    QStringList tooWide;
    f.desk.atNextWait([&] {
        AdminPass_frm *w = openWindow();
        for (QWidget *control :
             std::initializer_list<QWidget *> {w->Label1, w->cmdForgot, w->cmdOK,
                                               w->lblCapsLock}) {
            families << QFontInfo(control->font()).family();
            // The & marks the access key and is not drawn, so it must not count towards the width.
            const QString caption = control->property("text").toString().remove(QLatin1Char('&'));
            // A button's caption keeps clear of its frame.
            const int room = control->width() - (qobject_cast<QPushButton *>(control) ? 6 : 0);
            if (control->fontMetrics().horizontalAdvance(caption) > room)
                tooWide << caption;
        }
        QTest::keyClick(w->txtAdminPass, Qt::Key_Escape);
    });
    QCOMPARE(RunUnlockCycle(*f.main, f.passFile), UnlockOutcome::EndProgram);
    QCOMPARE(families, QStringList({twin, twin, twin, twin}));
    QCOMPARE(tooWide, QStringList());
}

void UnlockCycleTest::unreadableFileIsNamed()
{
    // An ordinary file whose reading fails part-way with an input/output error.
    const std::filesystem::path unreadable = "/proc/self/mem";
    // The path exists only where there is a Linux-style /proc. Reading it from the start fails, as
    // no memory is mapped at address 0.
    if (!std::filesystem::is_regular_file(unreadable))
        QSKIP("no file here fails on reading");
    PasswordFixture f;
    Player player;
    player.play(f.desk, { { q(kPassword), UserAction::OK } });
    const Dialogue dialogue { shows(
        msg::unreadableFile(q(unreadable.string()), QStringLiteral("Input/output error"))) };

    QCOMPARE(RunUnlockCycle(*f.main, unreadable), UnlockOutcome::EndProgram);
    QCOMPARE(player.problems, QStringList());
    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
}

// With two earlier copies the names Pw.kvn.damaged and Pw.kvn.damaged.2 are taken, so the next
// free one ends in .3.
void UnlockCycleTest::corruptFile_data()
{
    QTest::addColumn<MsgResult>("choice");
    QTest::addColumn<int>("earlierCopies");
    QTest::addColumn<QString>("keptAs");

    QTest::newRow("No keeps the file and ends the run") << MsgResult::No << 0 << QString();
    QTest::newRow("Yes sets the file aside")
        << MsgResult::Yes << 0 << QStringLiteral("Pw.kvn.damaged");
    QTest::newRow("Yes never replaces an earlier copy")
        << MsgResult::Yes << 2 << QStringLiteral("Pw.kvn.damaged.3");
}

void UnlockCycleTest::corruptFile()
{
    QFETCH(MsgResult, choice);
    QFETCH(int, earlierCopies);
    QFETCH(QString, keptAs);

    PasswordFixture f;
    // One good entry comes first and the damaged one is appended after it, so the list must end up
    // with exactly one entry.
    f.writeOldPassFile(kPassword, "question", "answer", "100000", { "readable" });
    f.appendDamagedEntry(kPassword);
    const std::string damaged = PasswordFixture::bytesOf(f.passFile);
    std::vector<std::filesystem::path> copies;
    // The first copy has no number: for earlierCopies = 2 this creates Pw.kvn.damaged and
    // Pw.kvn.damaged.2, each with its own text so that a mix-up would show.
    for (int n = 1; n <= earlierCopies; ++n) {
        copies.push_back(
            f.folder / (n == 1 ? "Pw.kvn.damaged" : "Pw.kvn.damaged." + std::to_string(n)));
        std::ofstream(copies.back(), std::ios::binary) << "earlier copy " << n;
    }
    Player player;
    player.play(f.desk, { { q(kPassword), UserAction::OK } });
    Dialogue dialogue { shows(
        msg::corruptFile(QString::fromStdString(f.passFile.string())), choice) };
    // Answering Yes brings a second box that names the copy; after No the dialogue ends with the
    // first.
    if (!keptAs.isEmpty())
        dialogue.push_back(shows(msg::damagedFileKept(
            QString::fromStdString((f.folder / keptAs.toStdString()).string()))));
    script(f.desk, dialogue);

    const UnlockOutcome outcome = RunUnlockCycle(*f.main, f.passFile);

    QCOMPARE(shownBoxes(f.desk), describe(dialogue));
    // Entries read before the damaged line stay in the list.
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(1));
    if (keptAs.isEmpty()) {
        QCOMPARE(outcome, UnlockOutcome::EndProgram);
        QCOMPARE(PasswordFixture::bytesOf(f.passFile), damaged);
    } else {
        // The damaged file is gone from its old place and its bytes are found unchanged under the
        // new name, so nothing is lost by setting it aside.
        QCOMPARE(outcome, UnlockOutcome::FileRemoved);
        QVERIFY(!std::filesystem::exists(f.passFile));
        QCOMPARE(PasswordFixture::bytesOf(f.folder / keptAs.toStdString()), damaged);
    }
    for (int n = 1; n <= earlierCopies; ++n)
        QCOMPARE(PasswordFixture::bytesOf(copies[n - 1]), "earlier copy " + std::to_string(n));
}

QTEST_MAIN(UnlockCycleTest)
#include "tst_unlock_cycle.moc"
