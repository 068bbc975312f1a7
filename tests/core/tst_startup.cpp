#include "MainFixture.h"

#include "core/EntryListModel.h"
#include "core/UnknownOS_frm.h"
#include "editor/EditorHandlers.h"
#include "store/Cipher.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace
{

// Looks through the whole recorded timeline, so false means that no wait took place from the
// fixture's start until now.
bool anyWait(const ScriptedDesktop &desk)
{
    for (const DesktopEvent &e : desk.timeline())
        if (e.kind == DesktopEvent::Kind::Wait)
            return true;
    return false;
}

// Titles come back in the order shown, with repeats kept. Comparing the list with an expected one
// therefore checks order and number as well as wording.
QStringList promptsShown(const ScriptedDesktop &desk)
{
    QStringList titles;
    for (const DesktopEvent &e : desk.timeline())
        if (e.kind == DesktopEvent::Kind::InputBox)
            titles << e.title;
    return titles;
}

// A first-time setup asks for these in exactly this order. Tests compare the whole list, so an
// extra, missing or swapped prompt fails.
const QStringList kFirstTimePrompts
    = { msg::kEnterPassword.title, msg::kEnterQuestion.title, msg::kEnterAnswer.title };

// Labels and lines draw with the WindowText role. The list's entries use the Text role instead, so
// their colour is read separately.
QColor textColour(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstRunAgreementThenSetup();
    void firstRunDisagreeEndsWithoutFile();
    void folderNamedLikeTheFileSkipsTheAgreement();
    void unlockShowsDescriptionsOnlyAndSelectsFirst();
    void listTakesTheFocusFromThePasswordWindow();
    void unlockSelectsTheEntryTheTargetTitleNames_data();
    void unlockSelectsTheEntryTheTargetTitleNames();
    void preselectedEntryIsWhereKeysAndArrowsStart();
    void shortFileLoadsWithDefaultDefaults();
    void damagedFileSetAsideLeadsToFirstRunKeepingEntries();
    void unsupportedSystemEndsBeforeAnyFile();
    void controlsBuiltOnlyOnceNeeded_data();
    void controlsBuiltOnlyOnceNeeded();
    void defaultsStringShapesTheWindow_data();
    void defaultsStringShapesTheWindow();
};

// No password file exists in this fixture, which is what brings up the agreement before the setup
// prompts.
void TestStartup::firstRunAgreementThenSetup()
{
    MainFixture f;
    // Starts false so that a callback that never runs is noticed. A QVERIFY inside the lambda
    // leaves only the lambda, not the test.
    bool agreementWasFirstRun = false;
    // Runs while load() is waiting on the agreement window, so it has to be set beforehand. The
    // button states are read before the click, which ends the wait.
    f.desk.atNextWait([&] {
        auto *window = MainFixture::findWindow<Disclaimer_frm>("Disclaimer_frm");
        QVERIFY(window);
        agreementWasFirstRun = !window->cmdAgree->isHidden() && window->cmdClose->isHidden();
        window->cmdAgree->click();
    });
    f.answerFirstTimeSetup();

    QVERIFY(f.main->load());
    QVERIFY(agreementWasFirstRun);
    QCOMPARE(promptsShown(f.desk), kFirstTimePrompts);
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kRecoveryExplained }));
    QVERIFY(f.main->isVisible());
    // The window must open in its send layout: the OK button is there and the one for adding
    // entries is not.
    QVERIFY(!f.main->cmdOK->isHidden());
    QVERIFY(f.main->cmdAddToList->isHidden());
    const Holders &h = f.holders();
    QCOMPARE(h.txtPath, f.passFile);
    QCOMPARE(h.txtAdmin, std::string(MainFixture::kPassword));
    QVERIFY(h.chkSaveChanges);
    QVERIFY(h.chkFirstTimeSetup);
    // chkFirstTimeSetup and chkFistTimeSetup are two separate fields, one letter apart; this start
    // sets the first and leaves the second clear.
    QVERIFY(!h.chkFistTimeSetup);
    QVERIFY(h.chkSend);
    QVERIFY2(!std::filesystem::exists(f.passFile), "nothing is written before the first exit");
}

void TestStartup::firstRunDisagreeEndsWithoutFile()
{
    MainFixture f;
    f.answerFirstRun(false);
    QVERIFY(!f.main->load());
    // Refusing may already have destroyed the window, so the null test must come first; only a
    // surviving window can be asked whether the program ended.
    QVERIFY(f.main.isNull() || f.main->programEnded());
    QVERIFY(promptsShown(f.desk).isEmpty());
    QVERIFY(!std::filesystem::exists(f.passFile));
}

// A directory at the file's path is enough to skip the agreement, but it holds no data to unlock,
// so the setup prompts still follow.
void TestStartup::folderNamedLikeTheFileSkipsTheAgreement()
{
    MainFixture f;
    std::filesystem::create_directory(f.passFile);
    f.answerFirstTimeSetup();
    QVERIFY(f.main->load());
    QVERIFY2(!anyWait(f.desk), "no window was waited for");
    QCOMPARE(promptsShown(f.desk), kFirstTimePrompts);
    QVERIFY(f.holders().chkFirstTimeSetup);
}

void TestStartup::unlockShowsDescriptionsOnlyAndSelectsFirst()
{
    MainFixture f;
    // The accented letters and the euro sign in the second entry test that text survives the way
    // from file to list unchanged.
    f.writePassFile("100000", { "Bank", cp("Café € ü") });
    QVERIFY(f.startUnlocked());
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(2));
    QAbstractItemModel *model = f.main->lstDesc->model();
    QCOMPARE(model->rowCount(), 2);
    // The bullet is part of the displayed text, and the rows keep the order in which the entries
    // were written.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("• Bank"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("• Café € ü"));
    QCOMPARE(f.main->currentEntry(), 0);
    QVERIFY(!f.holders().chkFirstTimeSetup);
    // Merely unlocking an existing file must not count as a change.
    QVERIFY(!f.holders().chkSaveChanges);
    QVERIFY(f.main->isVisible());
}

namespace
{

// The visible top-level window of that name, also one the program counts as closed already.
QWidget *shownWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// The list window takes the password window's place: it is shown and asks for the keyboard focus
// while the password window still has it (a desktop that keeps programs from taking the focus
// gives it on that window's word), and the password window closes only once the list has it.
// Keys that reach the leaving password window meanwhile do nothing.
void TestStartup::listTakesTheFocusFromThePasswordWindow()
{
    MainFixture f;
    f.writePassFile("100000", { "Bank" });
    bool leavingShown = false;
    const auto watch = connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow *now) {
        if (!f.main->windowHandle() || now != f.main->windowHandle())
            return;
        auto *leaving = qobject_cast<AdminPass_frm *>(shownWindow("AdminPass_frm"));
        leavingShown = leaving != nullptr;
        if (leaving) {
            QTest::keyClicks(leaving->txtAdminPass, QStringLiteral("x"));
            QTest::keyClick(leaving->txtAdminPass, Qt::Key_Return);
        }
    });
    const bool started = f.startUnlocked();
    disconnect(watch);
    QVERIFY(started);
    QVERIFY2(leavingShown, "the password window had closed before the list had the focus");
    QVERIFY(!shownWindow("AdminPass_frm"));
    QVERIFY(f.main->isActiveWindow());
    QCOMPARE(f.holders().txtAdmin, std::string(MainFixture::kPassword));
    QVERIFY(f.desk.messageBoxes().empty());
}

namespace
{

// Forty entries, "Bank" first and "Example Mail" far down the list, past its visible rows.
std::vector<std::string> manyEntries()
{
    std::vector<std::string> descriptions {"Bank"};
    for (int i = 1; i < 40; ++i)
        descriptions.push_back(i == 30 ? std::string("Example Mail")
                                       : "Entry " + std::to_string(i));
    return descriptions;
}

bool rowInView(const QListView *list, int row)
{
    const QRect item = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->rect().contains(item);
}

} // namespace

void TestStartup::unlockSelectsTheEntryTheTargetTitleNames_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("selected");
    QTest::newRow("title names an entry") << "100000" << "Inbox – Example Mail – Browser" << 30;
    QTest::newRow("long list") << "110000" << "Inbox – Example Mail – Browser" << 30;
    QTest::newRow("title names none") << "100000" << "Untitled - gedit" << 0;
    QTest::newRow("no title known") << "100000" << "" << 0;
}

void TestStartup::unlockSelectsTheEntryTheTargetTitleNames()
{
    QFETCH(QString, defaults);
    QFETCH(QString, title);
    QFETCH(int, selected);
    MainFixture f;
    f.writePassFile(defaults.toStdString(), manyEntries());
    f.desk.setTargetTitle(title.toStdString());
    QVERIFY(f.startUnlocked());
    QCOMPARE(f.main->currentEntry(), selected);
    QVERIFY(!f.holders().chkFirstTimeSetup);
    QVERIFY(f.main->isVisible());
    QTRY_VERIFY2(rowInView(f.main->lstDesc, selected), "the selection is scrolled into view");
    for (const DesktopEvent &e : f.desk.timeline())
        QVERIFY2(e.kind != DesktopEvent::Kind::Keys, "nothing is typed without Send");
}

void TestStartup::preselectedEntryIsWhereKeysAndArrowsStart()
{
    MainFixture f;
    f.writePassFile("100000", manyEntries());
    f.desk.setTargetTitle("Example Mail");
    QVERIFY(f.startUnlocked());
    QCOMPARE(f.main->currentEntry(), 30);
    QTest::keyClick(f.main->lstDesc, Qt::Key_Down);
    QCOMPARE(f.main->currentEntry(), 31);
    QTest::keyClick(f.main->lstDesc, Qt::Key_Up);
    QTest::keyClick(f.main->lstDesc, Qt::Key_Up);
    QCOMPARE(f.main->currentEntry(), 29);
    // The type-ahead's first key searches from the top as ever, and its cycling goes on from
    // the entry it found.
    QTest::keyClick(f.main->lstDesc, Qt::Key_E);
    QCOMPARE(f.main->currentEntry(), 1);
    QTest::keyClick(f.main->lstDesc, Qt::Key_E);
    QCOMPARE(f.main->currentEntry(), 2);
}

void TestStartup::shortFileLoadsWithDefaultDefaults()
{
    MainFixture f;
    f.writeOldPassFile("110000", {});
    f.keepFirstLines(3);
    QVERIFY(f.startUnlocked());
    QCOMPARE(f.holders().txtDefaults, std::string("100000"));
    QCOMPARE(f.main->formHeightTwips(), 4025);
    QVERIFY(f.holders().lstDesc.empty());
    QCOMPARE(f.main->currentEntry(), -1);
    QVERIFY(f.holders().chkFirstTimeSetup);
}

void TestStartup::damagedFileSetAsideLeadsToFirstRunKeepingEntries()
{
    MainFixture f;
    f.writeOldPassFile("100000", { "Kept" });
    {
        std::ofstream out(f.passFile, std::ios::binary | std::ios::app);
        out << EncryptText(
            "no field markers here", MainFixture::kPassword, 0, f.desk.platform().random())
            << "\r\n";
    }
    f.typePasswordWhenAsked();
    f.desk.answer(MsgResult::Yes); // delete the damaged file and start afresh
    f.answerFirstRun();

    QVERIFY(f.main->load());
    QCOMPARE(f.desk.messageBoxes().front().title, msg::corruptFile({}).title);
    QCOMPARE(promptsShown(f.desk), kFirstTimePrompts);
    QCOMPARE(f.holders().lstDesc.size(), std::size_t(1));
    QCOMPARE(entryline::decode(f.holders().lstDesc[0]).description, std::string("Kept"));
    QVERIFY(f.holders().chkSaveChanges);
}

void TestStartup::unsupportedSystemEndsBeforeAnyFile()
{
    MainFixture f;
    // A file that could be unlocked is present, so stopping early can only come from the missing
    // keys.
    f.writePassFile("100000", { "Bank" });
    f.desk.setKeysAvailable(false);
    bool shown = false;
    // A zero timer fires once an event loop runs, which here happens inside load() while the
    // window is open. It must be started before load(), and it clicks OK so that load() can
    // return.
    QTimer::singleShot(0, [&shown] {
        auto *window = MainFixture::findWindow<UnknownOS_frm>("UnknownOS_frm");
        shown = window && window->isVisible();
        if (window)
            window->cmdOK->click();
    });
    QVERIFY(!f.main->load());
    QVERIFY(shown);
    QVERIFY2(f.holders().txtPath.empty(), "the check comes before the password file");
    QVERIFY(f.desk.messageBoxes().empty());
}

void TestStartup::controlsBuiltOnlyOnceNeeded_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("starts");
    // The agreement is not shown when a file exists, so the second value has no effect in this
    // row.
    QTest::newRow("unlock") << true << true << true;
    QTest::newRow("first run") << false << true << true;
    QTest::newRow("agreement refused") << false << false << false;
}

void TestStartup::controlsBuiltOnlyOnceNeeded()
{
    QFETCH(bool, withFile);
    QFETCH(bool, agree);
    QFETCH(bool, starts);
    MainFixture f;
    // The fixture's own window is replaced by one that puts off building its controls. This comes
    // before any scripting, so the callbacks below see the new window.
    delete f.main.data();
    f.main = new Password_frm(nullptr, Password_frm::Controls::WhenNeeded);
    // Starts true, the failing value: if no callback runs, the check after load() fails instead of
    // passing unnoticed.
    bool builtWhileAsked = true;
    if (withFile) {
        f.writePassFile("100000", { "Bank" });
        // A null list pointer is the sign that the controls are not built yet, sampled at the
        // moment the password is asked for.
        f.desk.atNextWait([&] { builtWhileAsked = f.main->lstDesc != nullptr; });
        f.typePasswordWhenAsked();
    } else {
        f.desk.atNextWait([&] {
            builtWhileAsked = f.main->lstDesc != nullptr;
            auto *window = MainFixture::findWindow<Disclaimer_frm>("Disclaimer_frm");
            QVERIFY(window);
            (agree ? window->cmdAgree : window->cmdDisagree)->click();
        });
        f.answerFirstTimeSetup();
    }

    QCOMPARE(f.main->load(), starts);
    QVERIFY2(!builtWhileAsked, "the main window was built before it was needed");
    if (!starts) {
        // A refused start must not build the controls at all; either the window is gone or its
        // list is still null.
        QVERIFY(f.main.isNull() || !f.main->lstDesc);
        return;
    }
    // Built whole: the list, the editing and Send handlers, the send layout shown.
    QVERIFY(f.main->isVisible());
    QVERIFY(EditorHandlers::of(*f.main));
    QVERIFY(!f.main->cmdOK->isHidden());
    QCOMPARE(f.main->lstDesc->model()->rowCount(), withFile ? 1 : 0);
    QCOMPARE(f.main->currentEntry(), withFile ? 0 : -1);
}

// Positions count from the left of the defaults string: the second character sets the window size,
// the fourth the skin, the fifth the list colour and the sixth the description size. Most rows
// change one of them from "100000", so a failure points to its position.
void TestStartup::defaultsStringShapesTheWindow_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<int>("height"); // window, twips
    QTest::addColumn<int>("buttonsTop"); // cmdExit, cmdSetup, cmdOK, cmdHelp
    QTest::addColumn<int>("copyrightTop"); // lblCopyright1
    QTest::addColumn<int>("listHeight"); // lstDesc
    QTest::addColumn<QColor>("listText"); // lstDesc text colour
    QTest::addColumn<QString>("skin"); // txtSkin
    QTest::addColumn<bool>("skinLabels"); // labels in skin colours
    QTest::addColumn<int>("directionsTop"); // lblDirections
    QTest::addColumn<int>("descriptionHeight");

    // Differs from the dark blue (0, 0, 128) of colour code 0, so a row can tell "left as
    // designed" from "code 0 applied".
    const QColor designed(0, 0, 192);
    QTest::newRow("new file") << "100000" << 4025 << 2760 << 3240 << 2370 << QColor(0, 0, 128)
                              << "0" << false << 3600 << 555;
    // The measures grow by different amounts: window 2875, buttons 3000, notice 2860, list 2940.
    // None can be derived from another, so each has its own column.
    QTest::newRow("long list") << "110000" << 6900 << 5760 << 6100 << 5310 << QColor(0, 0, 128)
                               << "0" << false << 3600 << 555;
    QTest::newRow("skin A") << "100A00" << 4025 << 2760 << 3240 << 2370 << QColor(0, 0, 128) << "A"
                            << true << 3600 << 555;
    QTest::newRow("skin 9 bright blue") << "100910" << 4025 << 2760 << 3240 << 2370
                                        << QColor(0, 0, 255) << "9" << true << 3600 << 555;
    QTest::newRow("white") << "100020" << 4025 << 2760 << 3240 << 2370 << QColor(Qt::white) << "0"
                           << false << 3600 << 555;
    // Taken from the running application's palette, because this colour depends on the platform's
    // style and has no fixed value.
    QTest::newRow("button text") << "100030" << 4025 << 2760 << 3240 << 2370
                                 << QApplication::palette().color(QPalette::ButtonText) << "0"
                                 << false << 3600 << 555;
    QTest::newRow("maroon") << "100040" << 4025 << 2760 << 3240 << 2370 << QColor(128, 0, 0) << "0"
                            << false << 3600 << 555;
    // The skin becomes empty, not "0", and only "0" gives dark labels. The colour position is
    // missing too, so the list keeps its designed colour.
    QTest::newRow("too short for a skin code: light labels, no picture")
        << "10" << 4025 << 2760 << 3240 << 2370 << designed << "" << true << 3600 << 555;
    QTest::newRow("unknown colour keeps design")
        << "100070" << 4025 << 2760 << 3240 << 2370 << designed << "0" << false << 3600 << 555;
    // The description box grows by 720 twips, from 555 to 1275, and the directions move down by
    // 1920, from 3600 to 5520.
    QTest::newRow("large description") << "100001" << 4025 << 2760 << 3240 << 2370
                                       << QColor(0, 0, 128) << "0" << false << 5520 << 1275;
    QTest::newRow("unknown description size keeps design")
        << "100005" << 4025 << 2760 << 3240 << 2370 << QColor(0, 0, 128) << "0" << false << 3600
        << 555;
}

void TestStartup::defaultsStringShapesTheWindow()
{
    QFETCH(QString, defaults);
    QFETCH(int, height);
    QFETCH(int, buttonsTop);
    QFETCH(int, copyrightTop);
    QFETCH(int, listHeight);
    QFETCH(QColor, listText);
    QFETCH(QString, skin);
    QFETCH(bool, skinLabels);
    QFETCH(int, directionsTop);
    QFETCH(int, descriptionHeight);

    MainFixture f;
    f.writePassFile(defaults.toStdString(), { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;

    // The width has no column because no defaults string may change it.
    QCOMPARE(w.formWidthTwips(), 3105);
    QCOMPARE(w.formHeightTwips(), height);
    // The casts give the braced list a single element type, since the buttons are reached through
    // pointers to their own classes.
    for (QWidget *b :
        { (QWidget *)w.cmdExit, (QWidget *)w.cmdSetup, (QWidget *)w.cmdOK, (QWidget *)w.cmdHelp })
        QCOMPARE(b->y(), twips(buttonsTop));
    QCOMPARE(w.lblCopyright1->y(), twips(copyrightTop));
    QCOMPARE(w.lstDesc->height(), twips(listHeight));
    // QRect's bottom() is the last row inside the rectangle, so it must be strictly less than the
    // window's height.
    QVERIFY2(w.lblCopyright1->geometry().bottom() < w.height(), "the notice fits the window");
    QCOMPARE(w.lstDesc->palette().color(QPalette::Text), listText);
    QCOMPARE(QString::fromStdString(w.holders().txtSkin), skin);
    const QColor lightGrey(224, 224, 224);
    for (QWidget *l : { (QWidget *)w.lblPass, (QWidget *)w.lblUserID, (QWidget *)w.lblDescription })
        QCOMPARE(textColour(l), skinLabels ? QColor(Qt::white) : QColor(Qt::black));
    // Compares two truth values: with a skin these must be light grey, and without one any other
    // colour will do. The three labels above are stricter and must be exactly white or black.
    for (QWidget *l : { (QWidget *)w.lblDirections, (QWidget *)w.Label5, (QWidget *)w.Label6,
             (QWidget *)w.lblRandom, (QWidget *)w.lblCopyright1, (QWidget *)w.Line1,
             (QWidget *)w.Line2 })
        QCOMPARE(textColour(l) == lightGrey, skinLabels);
    QCOMPARE(w.lblDirections->y(), twips(directionsTop));
    QCOMPARE(w.txtDescription->height(), twips(descriptionHeight));
}

// Widgets and palettes need a full QApplication, which this macro creates before the first test or
// table runs.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
