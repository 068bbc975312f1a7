/*
 * Runs the import window from the settings window and checks which entries reach the list in
 * memory. A case writes a source file, then hands import() one or more steps, which act on the
 * import window while the settings window waits for it. A step types a password, which either
 * leaves the password layout up or switches to the list, and the last step closes the window by
 * finishing or cancelling. After that the boxes shown are compared with those expected, and the
 * entries with the list saved before the import. Imports change memory only; the files on both
 * sides keep their bytes.
 */
#include "core/EntryListModel.h"
#include "core/HelpTexts.h"
#include "core/MainFixture.h"
#include "settings/Defaults_frm.h"
#include "store/LegacyPassFile.h"
#include "support/DerivationWatch.h"
#include "store/Cipher.h"
#include "store/ImportReader.h"
#include "store/PasswordImport_frm.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListView>

#include <sys/stat.h>

using namespace kv;
using namespace kv::test;

namespace {

// One box serves several causes: a wrong password, random bytes, a text file and a file over the
// size limit all give it.
const msg::Box kWrong {QStringLiteral("Wrong password or unrecognized file format."),
                       QStringLiteral("Can't Import"), MsgIcon::Exclamation};
// Given when there is no ordinary file to read at the path: a folder, a named pipe, or a file that
// vanished while the window was open. An empty file gives no box at all.
const msg::Box kNothing {QStringLiteral("Nothing to Import"), QStringLiteral("?"),
                         MsgIcon::Information};
// The text when no line was skipped; finalReportCountsSkippedLines spells out the longer forms
// itself.
const msg::Box kNoneSelected {QStringLiteral("No entries were selected for import."),
                              QStringLiteral("Import?"), MsgIcon::Information};
// The caller passes the whole sentence, with "item has" or "items have" already chosen.
msg::Box imported(const char *text)
{
    return {QString::fromLatin1(text), QStringLiteral("Import Complete"), MsgIcon::Information};
}

// The cases for a wrong password type "other9", which differs in the case of one letter only.
constexpr const char *kOtherPassword = "Other9";

// User and password are derived from the description, "One" giving "u-One" and "p-One", so
// comparing whole lines also catches fields mixed up between entries. The result is the form held
// in memory; entryline::toStored makes the form written to a file.
std::string importLine(const std::string &description)
{
    return entryline::build(
        {description, "u-" + description, "p-" + description, "{@USER@}", {}, 'P'});
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string bytesOf(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The main window unlocked from a file of two entries, in setup mode, with the settings window
// open, and another password file of five entries (under another password) to import from.
struct ImportFixture {
    MainFixture f;
    QTemporaryDir elsewhere;
    // Built from `elsewhere`, so it must stay declared after it; `sourceText` in turn needs
    // `source`.
    std::filesystem::path source {elsewhere.path().toStdString() + "/Other.kvn"};
    QString sourceText = QString::fromStdString(source.string());
    Defaults_frm *settings = nullptr;
    // The list in memory before any import. Cases that import nothing expect exactly this list
    // again, the others this list with the new lines behind it.
    std::vector<std::string> before;
    // Where the desk's timeline stood when the fixture was ready; shown() leaves out the boxes
    // before it.
    std::size_t mark = 0;

    ImportFixture()
    {
        f.writePassFile("100000", {"Bank", "Mail"});
        // A failed QVERIFY would only return from the constructor and leave `settings` null for
        // the case to trip over.
        if (!f.startUnlocked())
            qFatal("the window did not start");
        f.main->cmdSetup->click();
        settings = Defaults_frm::showWindow(*f.main);
        writeSource(kOtherPassword, {"One", "Two", "Three", "Four", "Five"});
        before = f.holders().lstDesc;
        mark = f.desk.timeline().size();
    }

    // Replaces the source file. The descriptions become proper entries; the extra lines are
    // encrypted just as given, so they must already be in stored form, and may be damaged on
    // purpose.
    void writeSource(const std::string &key, const std::vector<std::string> &descriptions,
                     const std::vector<std::string> &extraStoredLines = {})
    {
        Holders h;
        h.txtAdmin = key;
        h.txtQuestion = "Other question";
        h.txtDefaults = "111000";
        for (const std::string &d : descriptions)
            h.lstDesc.push_back(importLine(d));
        // A file of an earlier build, which these cases extend line by line.
        QVERIFY(f.desk.platform()
                    .files()
                    .writeFile(source, LegacyPassFileBytes(h, f.desk.platform().random()))
                    .ok);
        // Appending works because each line of this format is encrypted by itself and ended with
        // CR LF. A protected file could not be extended like this: protectedFiles shows one
        // flipped bit making its entries refused.
        std::ofstream out(source, std::ios::binary | std::ios::app);
        for (const std::string &stored : extraStoredLines)
            out << EncryptText(stored, key, 0, f.desk.platform().random()) << "\r\n";
    }

    // Runs the import from the settings window; each step acts on the import window while the
    // settings window waits for it.
    void import(const QString &chosen, std::vector<std::function<void(PasswordImport_frm &)>> steps)
    {
        // The choice and all the steps are queued before the click at the end, because that click
        // returns only when the import is over. With several steps, each one but the last must
        // leave the window open for the next.
        f.desk.chooseFile({true, chosen, 1});
        for (auto &step : steps)
            f.desk.atNextWait([this, step] {
                // Looked up afresh for each step, as the window does not exist yet when the steps
                // are queued.
                auto *window = MainFixture::findWindow<PasswordImport_frm>("PasswordImport_frm");
                // A failed check returns from this lambda only: the step is not run, but the test
                // function itself goes on.
                QVERIFY2(window, "the import window is open");
                QVERIFY2(settings->isHidden(), "the settings window hides while it is open");
                step(*window);
            });
        settings->cmdImport->click();
    }

    QStringList shown() const { return boxesShown(f.desk, mark); }
};

// setText replaces what the box held, so characters left over from an earlier try do not end up in
// front of this password.
void typePassword(PasswordImport_frm &w, const QString &password)
{
    w.txtImportPassword->setText(password);
    w.cmdOK->click();
}

// Clicks the items at these rows, as the user does.
void clickRows(PasswordImport_frm &w, std::initializer_list<int> rows)
{
    for (int row : rows) {
        // visualRect is in the viewport's coordinates, so the click has to go to the viewport and
        // not to the list itself. The window must already be in its list layout. A click on a
        // selected row takes the selection back.
        const QRect item = w.lstEntries->visualRect(w.lstEntries->model()->index(row, 0));
        QTest::mouseClick(w.lstEntries->viewport(), Qt::LeftButton, {}, item.center());
    }
}

// The lines writeSource makes of these descriptions, in the same order, for comparing with
// w.entries().
std::vector<std::string> lines(std::initializer_list<const char *> descriptions)
{
    std::vector<std::string> result;
    for (const char *d : descriptions)
        result.push_back(importLine(d));
    return result;
}

} // namespace

// Each case works on an ImportFixture of its own, so a source file damaged for one row is never
// seen by the next.
class TstImport : public QObject {
    Q_OBJECT
private slots:
    void wrongPasswordThenRight();
    void selectedEntriesAreAppendedInFileOrder_data();
    void selectedEntriesAreAppendedInFileOrder();
    void nothingSelectedKeepsTheWindowOpen();
    void emptyBoxOpensANoPasswordFile();
    void protectedFiles_data();
    void protectedFiles();
    void ownFileDuplicates();
    void cancelInBothLayouts_data();
    void cancelInBothLayouts();
    void chooserSettingsAndHelp();
    void hostileFiles_data();
    void hostileFiles();
    void finalReportCountsSkippedLines_data();
    void finalReportCountsSkippedLines();
};

// Two steps on one window: the first try fails and leaves it waiting, the second opens the list. A
// single box for both tries shows that the right password raises none.
void TstImport::wrongPasswordThenRight()
{
    ImportFixture t;
    // Filled inside the step, because the window is closed by the time import() returns.
    std::vector<std::string> listed;
    t.import(t.sourceText,
             {[](PasswordImport_frm &w) {
                  QCOMPARE(w.windowTitle(), QStringLiteral("Password"));
                  QCOMPARE(w.size(), QSize(twips(4830), twips(2085)));
                  // Where MS Sans Serif is missing, the prompt is in Arial's metric twin, not
                  // in the font configuration's stand-in for an unknown family.
                  if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
                      QCOMPARE(QFontInfo(w.lblEnterPassword->font()).family(),
                               QFontInfo(QFont(QStringLiteral("Arial"))).family());
                  // The password box masks each character with "*".
                  QTest::keyClicks(w.txtImportPassword, QStringLiteral("o9"));
                  QCOMPARE(w.txtImportPassword->displayText(), QStringLiteral("**"));
                  typePassword(w, QStringLiteral("other9"));
                  QVERIFY2(!w.inListLayout() && w.txtImportPassword->isVisible(),
                           "the window stays in its password layout for another try");
                  // The cursor is back in the box after the refusal, so the user can type again at
                  // once.
                  QCOMPARE(QApplication::focusWidget(), w.txtImportPassword);
              },
              [&listed](PasswordImport_frm &w) {
                  typePassword(w, QString::fromLatin1(kOtherPassword));
                  QVERIFY(w.inListLayout());
                  // Same width as before, but taller, to make room for the list and its buttons.
                  QCOMPARE(w.size(), QSize(twips(4830), twips(4275)));
                  QCOMPARE(
                      w.lblEnterPassword->text(),
                      QStringLiteral("Select the entries you want to import,\nthen press  OK"));
                  QVERIFY(w.lstEntries->isVisible() && w.cmdFinished->isVisible()
                          && !w.txtImportPassword->isVisible() && !w.cmdOK->isVisible());
                  QCOMPARE(w.cmdCancel->pos(), QPoint(twips(3240), twips(3315)));
                  listed = w.entries();
                  w.cmdCancel->click();
              }});
    QCOMPARE(t.shown(), boxes({kWrong}));
    QCOMPARE(listed, lines({"One", "Two", "Three", "Four", "Five"}));
    QVERIFY2(t.settings->isVisible(), "the settings window shows again");
    QCOMPARE(t.f.holders().lstDesc, t.before);
}

void TstImport::selectedEntriesAreAppendedInFileOrder_data()
{
    QTest::addColumn<QString>("how");
    // Rows counted from 0, clicked in this order. The first row of the table clicks 4, 0, 2 and
    // still expects One, Three, Five: the file's order decides, not the order of the clicks.
    QTest::addColumn<QList<int>>("picked");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three of five")
        << "click" << QList<int> {4, 0, 2} << QStringList {"One", "Three", "Five"};
    QTest::newRow("one") << "click" << QList<int> {1} << QStringList {"Two"};
    // Row 1 is picked, row 3 is picked, then row 1 is dropped again, which leaves only "Four".
    QTest::newRow("a second click takes an item back")
        << "click" << QList<int> {1, 3, 1} << QStringList {"Four"};
    QTest::newRow("select all") << "all" << QList<int> {}
                                << QStringList {"One", "Two", "Three", "Four", "Five"};
}

void TstImport::selectedEntriesAreAppendedInFileOrder()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, picked);
    QFETCH(QStringList, expected);
    ImportFixture t;
    t.import(t.sourceText, {[&](PasswordImport_frm &w) {
                 typePassword(w, QString::fromLatin1(kOtherPassword));
                 if (how == QLatin1String("all"))
                     w.cmdAll->click();
                 // Empty for the "all" row, so nothing is clicked after cmdAll and its selection
                 // stands.
                 for (int row : picked)
                     clickRows(w, {row});
                 w.cmdFinished->click();
             }});
    // For the first row this makes Bank, Mail, One, Three, Five: imported entries go behind those
    // already there.
    std::vector<std::string> wanted = t.before;
    for (const QString &d : expected)
        wanted.push_back(importLine(d.toStdString()));
    QCOMPARE(t.f.holders().lstDesc, wanted);
    // The main window's list must have grown along with the entries in memory.
    QCOMPARE(t.f.main->listModel().rowCount(), int(wanted.size()));
    const QByteArray count = expected.size() == 1
        ? QByteArray("1 item has been imported.")
        : QByteArray::number(expected.size()) + " items have been imported.";
    QCOMPARE(t.shown(), boxes({imported(count.constData())}));
    QVERIFY(!IsFormLoaded(QStringLiteral("PasswordImport_frm")));
    QVERIFY(t.settings->isVisible());
    QVERIFY2(t.f.holders().chkSaveChanges, "the imported entries are written at the next save");
}

// Finishing with nothing selected shows a box and keeps the window open, both before any selection
// was made and after cmdNone cleared one. The second step is needed to close the window.
void TstImport::nothingSelectedKeepsTheWindowOpen()
{
    ImportFixture t;
    t.import(t.sourceText,
             {[](PasswordImport_frm &w) {
                  typePassword(w, QString::fromLatin1(kOtherPassword));
                  w.cmdFinished->click();
                  clickRows(w, {0, 1});
                  w.cmdNone->click();
                  w.cmdFinished->click();
                  QVERIFY(!w.isClosed());
              },
              [](PasswordImport_frm &w) { w.cmdCancel->click(); }});
    QCOMPARE(t.shown(), boxes({kNoneSelected, kNoneSelected}));
    QCOMPARE(t.f.holders().lstDesc, t.before);
}

void TstImport::protectedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    // Takes two forms: a whole box as described() writes it, beginning with "[", or only the
    // reason, which the test sets into the full sentence with the file's path.
    QTest::addColumn<QString>("refusal"); // the box shown, empty when the entries are listed
    const QString other = QString::fromLatin1(kOtherPassword);
    QTest::newRow("its own password") << "plain" << other << QString();
    QTest::newRow("kept without a password, empty box") << "no password" << QString() << QString();
    QTest::newRow("wrong password") << "plain" << QStringLiteral("other9") << described(kWrong);
    QTest::newRow("header changed") << "question changed" << other
                                    << "its header was changed outside Keyvane";
    QTest::newRow("entries damaged") << "body changed" << other << "its entries are damaged";
}

// A backup in the protected format imports with the password typed for it, its derivation under
// the wait cursor; a file the password opens but that cannot be taken says why.
void TstImport::protectedFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    ImportFixture t;
    Holders h;
    h.txtAdmin = kind == "no password" ? std::string(fixed::kNoPasswordKey) : kOtherPassword;
    h.txtQuestion = "Other question";
    h.lstDesc = lines({"One", "Two"});
    // Written by SavePassFile and so in the protected format, in place of the earlier format that
    // the fixture's constructor put there.
    QVERIFY(SavePassFile(t.source, h, t.f.desk.platform().files()).ok);
    std::string bytes = bytesOf(t.source);
    if (kind == "question changed")
        bytes[bytes.find("Other question")] = 'o';
    else if (kind == "body changed")
        bytes[bytes.size() - 30] ^= 0x01;
    std::ofstream(t.source, std::ios::binary | std::ios::trunc) << bytes;

    std::vector<std::string> listed;
    int derivations = 0;
    bool shown = false;
    t.import(t.sourceText, {[&](PasswordImport_frm &w) {
                 // Lives only within the step, so that the derivations counted are those caused by
                 // this password.
                 DerivationWatch watch;
                 typePassword(w, typed);
                 derivations = watch.derivations();
                 shown = watch.allShown();
                 listed = w.entries();
                 QCOMPARE(w.inListLayout(), refusal.isEmpty());
                 w.cmdCancel->click();
             }});
    QVERIFY(shown);
    // Exactly one in every row, refused files included: neither a wrong password nor a damaged
    // file sets off a second derivation.
    QCOMPARE(derivations, 1);
    // Only a whole box begins with "["; a bare reason is wrapped in the "cannot be imported"
    // sentence here.
    const QString message = refusal.startsWith(u'[')
        ? refusal
        : described(msg::Box {QStringLiteral("The file %1 cannot be imported: %2.")
                                  .arg(t.sourceText, refusal),
                              QStringLiteral("Can't Import"), MsgIcon::Exclamation});
    QCOMPARE(t.shown(), refusal.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(listed, refusal.isEmpty() ? h.lstDesc : std::vector<std::string>());
    QCOMPARE(t.f.holders().lstDesc, t.before);
}

void TstImport::emptyBoxOpensANoPasswordFile()
{
    ImportFixture t;
    // Overwrites the five-entry source with a file kept under the fixed key; leaving the password
    // box empty is what opens it.
    t.writeSource(std::string(fixed::kNoPasswordKey), {"Free"});
    t.import(t.sourceText, {[](PasswordImport_frm &w) {
                 typePassword(w, QString());
                 w.cmdAll->click();
                 w.cmdFinished->click();
             }});
    QCOMPARE(t.shown(), boxes({imported("1 item has been imported.")}));
    QCOMPARE(t.f.holders().lstDesc.back(), importLine("Free"));
}

// The program's own file is a valid source, and nothing filters out duplicates. Row 1 is "Mail",
// so the list becomes Bank, Mail, Mail, and the last two lines are equal.
void TstImport::ownFileDuplicates()
{
    ImportFixture t;
    const std::string ownBytes = t.f.fileBytes();
    t.import(QString::fromStdString(t.f.passFile.string()), {[](PasswordImport_frm &w) {
                 typePassword(w, QString::fromLatin1(MainFixture::kPassword));
                 clickRows(w, {1});
                 w.cmdFinished->click();
             }});
    QCOMPARE(t.f.holders().lstDesc.size(), std::size_t(3));
    QCOMPARE(t.f.holders().lstDesc[2], t.f.holders().lstDesc[1]);
    // The import has changed memory only; the file waits for the next save.
    QCOMPARE(t.f.fileBytes(), ownBytes);
}

void TstImport::cancelInBothLayouts_data()
{
    QTest::addColumn<bool>("listLayout");
    QTest::newRow("password layout") << false;
    QTest::newRow("list layout") << true;
}

void TstImport::cancelInBothLayouts()
{
    QFETCH(bool, listLayout);
    ImportFixture t;
    t.import(t.sourceText, {[&](PasswordImport_frm &w) {
                 // In the list layout everything is selected before Cancel, so an import on
                 // closing would show up in the entries.
                 if (listLayout) {
                     typePassword(w, QString::fromLatin1(kOtherPassword));
                     w.cmdAll->click();
                 }
                 w.cmdCancel->click();
             }});
    QVERIFY(!IsFormLoaded(QStringLiteral("PasswordImport_frm")));
    QCOMPARE(t.shown(), QStringList());
    QCOMPARE(t.f.holders().lstDesc, t.before);
    QVERIFY(t.settings->isVisible());
}

void TstImport::chooserSettingsAndHelp()
{
    ImportFixture t;
    // No choice was queued, so the dialog ends cancelled; its request is still recorded and can be
    // checked.
    t.settings->cmdImport->click(); // the dialog is cancelled
    const FileDialogRequest &asked = t.f.desk.lastFileDialog();
    QCOMPARE(asked.title, QStringLiteral("Select Password File"));
    QCOMPARE(asked.filter, QStringLiteral("Password File (*.kvn)|*.kvn|All Files (*.*)|*.*"));
    QCOMPARE(asked.defaultExt, QStringLiteral("KVN"));
    QCOMPARE(asked.initialDir, QStringLiteral("C:\\"));
    // The opposite of the backup's chooser: here the file has to exist already.
    QVERIFY(asked.fileMustExist && !asked.save);
    QCOMPARE(asked.owner, static_cast<QWidget *>(t.settings));
    QVERIFY(!IsFormLoaded(QStringLiteral("PasswordImport_frm")));

    // A chosen file gone before the window opens: nothing at all.
    t.f.desk.chooseFile({true, t.sourceText + QStringLiteral(".gone"), 1});
    t.settings->cmdImport->click();
    QVERIFY(!IsFormLoaded(QStringLiteral("PasswordImport_frm")));

    setHelpPointer(t.settings, true);
    t.settings->cmdImport->click();
    // Compared from the fixture's mark on, so this single box also proves that the cancelled
    // dialog and the missing file showed none.
    QCOMPARE(t.shown(),
             boxes({{QStringLiteral("Opens up an import dialog box to allow you to\nimport "
                                    "passwords from another Keyvane file."),
                     QStringLiteral("Help for Import Passwords"), MsgIcon::Information}}));
    QVERIFY(t.settings->isVisible());
}

void TstImport::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("boxesShown");
    // A row with bad lines between good ones expects both good entries and no box: the bad lines
    // are passed over, and the reader goes on behind them.
    QTest::addColumn<QStringList>("listed"); // descriptions; empty: the password layout stays
    const QStringList wrong {described(kWrong)};
    const QStringList nothing {described(kNothing)};
    const QStringList good {"Good 1", "Good 2"};
    QTest::newRow("garbage") << "garbage" << wrong << QStringList();
    QTest::newRow("a folder") << "folder" << nothing << QStringList();
    QTest::newRow("a named pipe") << "pipe" << nothing << QStringList();
    QTest::newRow("an empty file") << "empty" << QStringList() << QStringList();
    QTest::newRow("another format") << "text" << wrong << QStringList();
    QTest::newRow("a 50 MB first line") << "long first line" << wrong << QStringList();
    QTest::newRow("a 50 MB entry line") << "long entry line" << QStringList() << good;
    QTest::newRow("NUL bytes") << "nul" << QStringList() << good;
    QTest::newRow("lines without the separator") << "no separator" << QStringList() << good;
    QTest::newRow("an entry the entry rules refuse") << "refused" << QStringList() << good;
    QTest::newRow("larger than any password file") << "huge" << wrong << QStringList();
    QTest::newRow("vanished after choosing") << "vanished" << nothing << QStringList();
}

void TstImport::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, boxesShown);
    QFETCH(QStringList, listed);
    ImportFixture t;
    const auto write = [&](const std::string &bytes) {
        std::ofstream(t.source, std::ios::binary | std::ios::trunc) << bytes;
    };
    // Puts the given lines between "Good 1" and "Good 2". Seeing "Good 2" in the list shows that
    // reading did not stop at the damage. The lines must be in stored form, and are encrypted
    // before they are written.
    const auto withGoodOnes = [&](std::vector<std::string> storedLines) {
        t.writeSource(kOtherPassword, {"Good 1"}, storedLines);
        std::ofstream out(t.source, std::ios::binary | std::ios::app);
        out << EncryptText(entryline::toStored(importLine("Good 2")), kOtherPassword, 0,
                           t.f.desk.platform().random())
            << "\r\n";
    };
    // 50u << 20 is 52,428,800 bytes.
    const std::string fiftyMegabytes(50u << 20, '\xA0'); // cipher characters, no line break
    if (kind == "garbage") {
        std::string bytes;
        for (int i = 0; i < 4096; ++i)
            bytes += char((i * 7919) & 0xFF);
        write(bytes);
    } else if (kind == "folder") {
        // The file from the fixture's constructor has to go first, as a directory cannot be made
        // over it.
        std::filesystem::remove(t.source);
        std::filesystem::create_directory(t.source);
    } else if (kind == "pipe") {
        std::filesystem::remove(t.source);
        // Nothing ever opens the writing end, so a plain blocking open for reading would hang the
        // test here.
        QCOMPARE(::mkfifo(t.source.c_str(), 0600), 0);
    } else if (kind == "empty") {
        write({});
    } else if (kind == "text") {
        write("name,user,password\r\nBank,me,secret\r\n");
    } else if (kind == "long first line") {
        write(fiftyMegabytes);
    } else if (kind == "long entry line") {
        withGoodOnes({fiftyMegabytes});
    } else if (kind == "nul") {
        // NUL bytes come in two ways: inside a line before it is encrypted, one of them in place
        // of its first 0xA5 byte, and as 64 raw bytes at the end of the file.
        std::string stored = entryline::toStored(importLine("Nul"));
        stored[3] = '\0';
        stored.replace(stored.find('\xA5'), 1, std::string(1, '\0'));
        withGoodOnes({stored});
        std::ofstream(t.source, std::ios::binary | std::ios::app) << std::string(64, '\0');
    } else if (kind == "no separator") {
        withGoodOnes({"\x95 no separator here", ""});
    } else if (kind == "refused") {
        // One character over the limit, so the shortest target that is refused for its length.
        const std::string tooLong(entryline::kMaxTargetLength + 1, 'x');
        withGoodOnes(
            {entryline::toStored(entryline::build({"Long", "u", "p", "{@PROGRAM@}", tooLong, 'W'})),
             entryline::toStored("\x95 Neither" + std::string(65, ' ')
                                 + "\xA5\xA4\xA4\xA5\xA4\xA4\xA5{ENTER}")});
    } else if (kind == "huge") {
        write("x");
        // Grows a file of one byte to one byte over the limit without writing the rest, which
        // reads as zeros.
        std::filesystem::resize_file(t.source, kMaxImportFileBytes + 1);
    }
    // Reading the pipe to compare it would block, a folder has no bytes to compare, and the huge
    // file is left out for its size. The vanished file is still there at this point, hence the
    // second condition at the end.
    const bool compareSource = std::filesystem::is_regular_file(t.source) && kind != "huge";
    const std::string sourceBefore = compareSource ? bytesOf(t.source) : std::string();
    const std::string ownBefore = t.f.fileBytes();

    QStringList seen;
    t.import(t.sourceText, {[&](PasswordImport_frm &w) {
                 // Removed while the password window is already open. A file missing before that,
                 // as in chooserSettingsAndHelp, opens no window and shows no box.
                 if (kind == "vanished")
                     std::filesystem::remove(t.source);
                 typePassword(w, QString::fromLatin1(kOtherPassword));
                 for (const std::string &line : w.entries())
                     seen << QString::fromStdString(entryline::decode(line).description);
                 // The list layout must come up exactly for the rows that expect entries.
                 QCOMPARE(w.inListLayout(), !listed.isEmpty());
                 w.cmdCancel->click();
             }});
    QCOMPARE(t.shown(), boxesShown);
    QCOMPARE(seen, listed);
    QCOMPARE(t.f.holders().lstDesc, t.before);
    QCOMPARE(t.f.fileBytes(), ownBefore);
    if (compareSource && kind != "vanished")
        QCOMPARE(bytesOf(t.source), sourceBefore);
}

void TstImport::finalReportCountsSkippedLines_data()
{
    // At most 2, the number of names the test has to draw from.
    QTest::addColumn<int>("good"); // entries the file holds, all chosen
    QTest::addColumn<int>("refused"); // stored lines the entry-line rules refuse
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    const QString complete = QStringLiteral("Import Complete");
    QTest::newRow("none skipped") << 2 << 0 << "2 items have been imported." << complete;
    // Number and verb change with the count: "1 line ... was skipped: it is damaged" here, "3
    // lines ... were skipped: they are damaged" in the next row.
    QTest::newRow("one skipped") << 2 << 1
                                 << "2 items have been imported.\n\n1 line of the file was "
                                    "skipped: it is damaged or is not a valid entry."
                                 << complete;
    QTest::newRow("three skipped") << 2 << 3
                                   << "2 items have been imported.\n\n3 lines of the file were "
                                      "skipped: they are damaged or are not valid entries."
                                   << complete;
    // The list is empty: the message it gets says why.
    QTest::newRow("every line refused")
        << 0 << 3
        << "No entries were selected for import.\n\n3 lines of the file were skipped: they are "
           "damaged or are not valid entries."
        << "Import?";
    QTest::newRow("the only line refused")
        << 0 << 1
        << "No entries were selected for import.\n\n1 line of the file was skipped: it is "
           "damaged or is not a valid entry."
        << "Import?";
    // With nothing skipped the message ends after its first sentence, the same text as
    // kNoneSelected.
    QTest::newRow("a file of no entries") << 0 << 0 << "No entries were selected for import."
                                          << "Import?";
}

void TstImport::finalReportCountsSkippedLines()
{
    QFETCH(int, good);
    QFETCH(int, refused);
    QFETCH(QString, report);
    QFETCH(QString, title);
    ImportFixture t;
    const std::string noSeparator = "\x95 no separator here";
    const std::vector<std::string> goodOnes = {"Good 1", "Good 2"};
    // Takes the first `good` names, so 0 writes a file with no entries. The refused lines are all
    // the same text, each encrypted and counted for itself.
    t.writeSource(kOtherPassword, {goodOnes.begin(), goodOnes.begin() + good},
                  std::vector<std::string>(std::size_t(refused), noSeparator));
    bool stayed = false;
    t.import(t.sourceText, {[&stayed](PasswordImport_frm &w) {
                 typePassword(w, QString::fromLatin1(kOtherPassword));
                 // Holds for the rows without a single good entry too: once the password is right,
                 // the list comes up even if it is empty.
                 QVERIFY(w.inListLayout());
                 w.cmdAll->click();
                 w.cmdFinished->click();
                 // Finishing closes the window only if something was imported. With no good entry
                 // it stays open, and Cancel is needed for import() to return.
                 stayed = !w.isClosed();
                 if (stayed)
                     w.cmdCancel->click();
             }});
    QCOMPARE(t.shown(), boxes({{report, title, MsgIcon::Information}}));
    QCOMPARE(stayed, good == 0);
    // Skipped lines add nothing: for 2 good and 3 refused the list grows by 2.
    QCOMPARE(t.f.holders().lstDesc.size(), t.before.size() + std::size_t(good));
}

QTEST_MAIN(TstImport)
#include "tst_import.moc"
