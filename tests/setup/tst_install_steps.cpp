/*
 * Drives the setup window from a press on OK to its last message box and checks the files, modes,
 * desktop events and texts that result. SetupFixture supplies the folders and a scripted desktop
 * whose timeline records waits, boxes, hotkey registrations and restarts. Most tests first arrange
 * a fault, an older install or a registrar's answer, then open the window and click, because the
 * click runs the whole install before it returns. Cases that need root, such as a folder of
 * another user, are skipped where they cannot be set up.
 */
#include "SetupFixture.h"

#include "DesktopEntry.h"
#include "core/Globals.h"
#include "support/ReadOnlyFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <unistd.h>

namespace fs = std::filesystem;
using kv::HotkeyRegistration;
using kv::MsgResult;
using kv::installer::Setup1_frm;
using kv::test::DesktopEvent;

namespace {

// %1 takes the hotkey's letter, 'P' when the user leaves the choice as it is.
const QString kCompleted = QStringLiteral(
    "Setup Completed Successfully\n\nThe hotkey works now: you bring up Keyvane by pressing  "
    "Ctrl  Alt  %1");
// Checked as the end of the text, so the question has to come after everything else in the box.
const QString kRestart = QStringLiteral("\n\nDo you want to restart your computer now?");

// Keeps the order of the timeline, so a comparison checks the length, number and sequence of the
// pauses.
std::vector<int> waits(const std::vector<DesktopEvent> &timeline)
{
    std::vector<int> ms;
    for (const auto &e : timeline)
        if (e.kind == DesktopEvent::Kind::Wait)
            ms.push_back(e.ms);
    return ms;
}

// Each registration of the hotkey: its letter and program.
QStringList registrations(const std::vector<DesktopEvent> &timeline)
{
    // One string per event, as in "Q /path/Kvane". Comparing the whole list also catches a second
    // registration.
    QStringList made;
    for (const auto &e : timeline)
        if (e.kind == DesktopEvent::Kind::HotkeyRegistered)
            made << e.title + ' ' + e.text;
    return made;
}

bool happened(const std::vector<DesktopEvent> &timeline, DesktopEvent::Kind kind)
{
    return std::any_of(timeline.begin(), timeline.end(),
                       [kind](const DesktopEvent &e) { return e.kind == kind; });
}

} // namespace

// What OK does, step by step, with real files in a fresh home and the real shortcut library.
class TestInstallSteps : public QObject {
    Q_OBJECT
private slots:
    // Called before each data row too, so folders damaged for one fault do not reach the next.
    void init() { m_f = std::make_unique<kv::test::SetupFixture>(); }
    void cleanup() { m_f.reset(); }

    // The session's registrar takes the key: the last box says the key works now and offers no
    // restart.
    void installsAndTheKeyWorksNow()
    {
        Setup1_frm *w = m_f->openSetup();
        w->cboHotkey->setEditText(QStringLiteral("Q"));
        w->cmdOK->click();
        // Read after the install has ended and the form is no longer loaded (checked below), so
        // the window object has to outlive its unloading.
        QCOMPARE(w->lblProgress->text(), QStringLiteral("Installation Progress:  100%"));

        const auto &timeline = m_f->desktop().timeline();
        // Seven pauses, 3100 milliseconds in all, recorded as events. The extra parentheses keep
        // the macro from splitting the list at its commas.
        QCOMPARE(waits(timeline), (std::vector<int> {100, 700, 700, 700, 300, 300, 300}));
        // The size is checked before boxes[0] is read, since a failed QCOMPARE leaves the test and
        // an empty list has no first element.
        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, kCompleted.arg('Q'));
        QCOMPARE(boxes[0].title, QStringLiteral("Setup Complete"));
        QCOMPARE(boxes[0].icon, kv::MsgIcon::None);
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::OK);
        QVERIFY(!happened(timeline, DesktopEvent::Kind::Restart));
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Setup1_frm")));

        // The payload, in a folder private to the user.
        const fs::path folder = m_f->installFolder();
        // 0700 leaves the folder to its owner alone.
        QCOMPARE(m_f->mode(folder), 0700u);
        for (const char *name :
             {"Kvane", "libkvprint.so", "libkvwayland.so", "kvhotkey", "Readme.txt"})
            QCOMPARE(m_f->readFile(folder / name), m_f->readFile(m_f->setupFolder() / name));
        // The two programs are executable; the libraries and the text are only loaded or read. The
        // mode must hold whatever the test's umask is.
        QCOMPARE(m_f->mode(folder / "Kvane"), 0755u);
        QCOMPARE(m_f->mode(folder / "libkvprint.so"), 0644u);
        QCOMPARE(m_f->mode(folder / "libkvwayland.so"), 0644u);
        QCOMPARE(m_f->mode(folder / "kvhotkey"), 0755u);
        // The shortcut library is run from a copy in the temporary folder, which is still there
        // after the install and is as private as the install folder.
        QCOMPARE(m_f->readFile(m_f->tempLibrary()), m_f->readFile(KV_VANECUT_PATH));
        QCOMPARE(m_f->mode(m_f->tempLibrary().parent_path()), 0700u);

        // The desktop entry starts the installed program; its key goes to the session's
        // registrar once, after the entry is written.
        const auto entry = kv::shortcut::parseDesktopEntry(m_f->readFile(m_f->desktopEntry()));
        // An entry that does not parse comes back empty and must not be dereferenced below.
        QVERIFY(entry);
        QCOMPARE(entry->exec, std::vector<std::string> {(folder / "Kvane").string()});
        QCOMPARE(entry->hotkey, std::string("Q"));
        // Title is the letter and text the program's full path, the same path the entry starts.
        QCOMPARE(registrations(timeline),
                 QStringList {"Q " + QString::fromStdString((folder / "Kvane").string())});
    }

    // A step that fails ends the install there with the error's number and description; the
    // files copied so far stay, nothing after the step is done.
    void failingStepEndsTheInstall_data()
    {
        // The %setup%, %home% and %run% marks stand for folders that differ in each run; the test
        // puts the real paths in before comparing. The progress column shows how far the install
        // got: 10% for the install folder and the program, 40% for the temporary library, 70% for
        // binding its function.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("progress");
        // The message opens with the error's number: 2 is the system's ENOENT, whose description
        // ends the text.
        QTest::newRow("program missing from the setup folder")
            << "no program"
            << "2 Cannot copy %setup%/Kvane to %home%/Kvane/Kvane: No such file or directory"
            << "10%";
        QTest::newRow("shortcut library missing") << "no library"
                                                  << "2 Cannot copy %setup%/libvanecut.so to "
                                                     "%run%/KVNTemp/libvanecut.so: No such file or "
                                                     "directory"
                                                  << "40%";
        // Following the link would put the library into a folder somebody else chose, so even an
        // existing, writable target is refused.
        QTest::newRow("temporary folder is a link to another folder")
            << "temp is a link"
            << "1 The temporary folder %run%/KVNTemp cannot be used: Operation not permitted"
            << "40%";
        // Its owner could replace the programs the hotkey starts: nothing is installed there.
        const QString foreign = "1 The install folder %home%/Kvane cannot be used: it belongs to "
                                "another user, or cannot be made private to you";
        QTest::newRow("install folder owned by another user")
            << "foreign folder" << foreign << "10%";
        QTest::newRow("install folder a link to another user's folder")
            << "link to foreign folder" << foreign << "10%";
        QTest::newRow("install folder that cannot be made private")
            << "immutable folder" << foreign << "10%";
        QTest::newRow("library without CreateShortcut")
            << "no symbol"
            << "453 Can't find DLL entry point CreateShortcut in %run%/KVNTemp/libvanecut.so"
            << "70%";
    }
    void failingStepEndsTheInstall()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, progress);
        const fs::path setup = m_f->setupFolder();
        if (fault == "no program")
            fs::remove(setup / "Kvane");
        if (fault == "no library")
            fs::remove(setup / "libvanecut.so");
        // This library loads, but exports NotCreateShortcut only, so the failure falls on looking
        // up the function and not on loading. Overwriting must be allowed because the setup folder
        // already holds a libvanecut.so.
        if (fault == "no symbol")
            fs::copy_file(KV_NOSYMBOL_PATH, setup / "libvanecut.so",
                          fs::copy_options::overwrite_existing);
        // Created only for the faults that use a link; in the other rows it does not exist.
        const fs::path elsewhere = m_f->home() / "elsewhere";
        if (fault == "temp is a link") {
            fs::create_directory(elsewhere);
            fs::create_directory_symlink(elsewhere, m_f->runtimeFolder() / "KVNTemp");
        }
        // Declared outside the block so that it holds until the test function ends, which is still
        // before cleanup() takes the fixture down.
        std::unique_ptr<kv::test::ReadOnlyFile> immutable;
        if (fault == "immutable folder") {
            // The folder starts as 0755, so the install has to change its mode to make it private,
            // and that change is what fails.
            fs::create_directory(m_f->installFolder());
            ::chmod(m_f->installFolder().c_str(), 0755);
            immutable = std::make_unique<kv::test::ReadOnlyFile>(m_f->installFolder());
            if (::geteuid() != 0 || !immutable->active())
                QSKIP("only root can make a folder refuse a change of its mode here");
        }
        // Matches both "foreign folder" and "link to foreign folder". The first makes the install
        // folder itself the foreign one, the second reaches it through a link.
        if (fault.endsWith("foreign folder")) {
            const fs::path theirs = fault == "foreign folder" ? m_f->installFolder() : elsewhere;
            // Mode 0777 lets anyone write here, so a refusal can only come from the owner, not
            // from a lack of access.
            fs::create_directory(theirs);
            ::chmod(theirs.c_str(), 0777);
            // The id only has to differ from the user who runs the test.
            if (::chown(theirs.c_str(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to another user here");
            if (theirs != m_f->installFolder())
                fs::create_directory_symlink(theirs, m_f->installFolder());
        }
        // QFETCH made a local copy of the message, so the replacement leaves the data row as it
        // was.
        message.replace("%setup%", QString::fromStdString(setup.string()))
            .replace("%home%", QString::fromStdString(m_f->home().string()))
            .replace("%run%", QString::fromStdString(m_f->runtimeFolder().string()));

        Setup1_frm *w = m_f->openSetup();
        w->cmdOK->click();
        QCOMPARE(w->lblProgress->text(), QStringLiteral("Installation Progress:  ") + progress);
        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].title, QStringLiteral("Keyvane Setup"));
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::OK);
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Setup1_frm")));
        // The shortcut is made after all the steps tested here, so neither an entry nor a
        // registration may exist in any row.
        QVERIFY(!fs::exists(m_f->desktopEntry()));
        QVERIFY(!happened(m_f->desktop().timeline(), DesktopEvent::Kind::HotkeyRegistered));
        // The order matters: is_empty() throws for a path that does not exist.
        QVERIFY(!fs::exists(elsewhere) || fs::is_empty(elsewhere));
        if (fault.endsWith("foreign folder")) {
            QVERIFY(fs::is_empty(m_f->installFolder()));
            // canonical() resolves the link, so the mode is that of the real folder. Still 0777
            // means the install did not change a folder it does not own before refusing it.
            QCOMPARE(m_f->mode(fs::canonical(m_f->installFolder())), 0777u);
        }
        if (immutable)
            QVERIFY(fs::is_empty(m_f->installFolder()));
    }

    // An older copy at the target does not make a failed copy look like success.
    void failedCopyOverAnOlderCopyEndsTheInstall()
    {
        const fs::path folder = m_f->installFolder();
        // The folder is given the private mode the install wants, so the folder check passes and
        // the failure falls on the program file.
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        // The content differs from the "version 2" in the setup folder, so the last checks can
        // tell which copy is there.
        m_f->writeFile(folder / "Kvane", "the program, version 1");
        // An older copy the system will not let be replaced (a rename ignores a file's mode).
        kv::test::ReadOnlyFile older(folder / "Kvane");
        if (::geteuid() != 0 || !older.active())
            QSKIP("only root can make a file refuse to be replaced here");

        Setup1_frm *w = m_f->openSetup();
        w->cmdOK->click();
        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        // The leading space follows the error's number. The number and the system's reason after
        // the colon are left open.
        const QString prefix
            = QStringLiteral(" Cannot copy %1 to %2: ")
                  .arg(QString::fromStdString((m_f->setupFolder() / "Kvane").string()),
                       QString::fromStdString((folder / "Kvane").string()));
        QVERIFY2(boxes[0].text.contains(prefix), qPrintable(boxes[0].text));
        QCOMPARE(w->lblProgress->text(), QStringLiteral("Installation Progress:  10%"));
        // The older program must survive whole: the failed copy may neither empty it nor write
        // part of the new one.
        QCOMPARE(m_f->readFile(folder / "Kvane"), std::string("the program, version 1"));
        QVERIFY(!fs::exists(m_f->desktopEntry()));
    }

    // When the hotkey is not ready the user is told what failed and why, not "Successfully",
    // every problem in its own paragraph. A restart is offered only where the registrar says it
    // brings the key.
    void hotkeyProblemsAreTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("restartOffered");
        // The text is only the start of the paragraph, as the reason that follows is not pinned.
        QTest::newRow("shortcut cannot be written")
            << "applications is a file"
            << "The shortcut for Ctrl+Alt+P could not be created: " << false;
        // Two separate problems are expected with a blank line between them.
        QTest::newRow("the registrar's problems")
            << "two problems" << "the first.\n\nthe second." << false;
        QTest::newRow("the key comes with the next session")
            << "restart helps" << "the key comes at the next login." << true;
    }
    void hotkeyProblemsAreTold()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        QFETCH(bool, restartOffered);
        // A plain file under the name of the folder for desktop entries keeps that folder from
        // being made, so the entry cannot be written.
        if (fault == "applications is a file")
            m_f->writeFile(m_f->dataFolder() / "applications", "not a folder");
        // The three values are the sentence for a key that was taken, the list of problems, and
        // whether a restart brings the key.
        if (fault == "two problems")
            m_f->desktop().setHotkeyRegistration({{}, {"the first.", "the second."}, false});
        if (fault == "restart helps")
            m_f->desktop().setHotkeyRegistration({{}, {"the key comes at the next login."}, true});

        Setup1_frm *w = m_f->openSetup();
        w->cmdOK->click();
        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        // The path is read from the window's own field after the install, so the text must name
        // the folder the user saw.
        QVERIFY2(boxes[0].text.startsWith(
                     QStringLiteral("Setup copied Keyvane to %1, but its hotkey is not ready:\n\n")
                         .arg(w->txtPath->text())),
                 qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.contains(told), qPrintable(boxes[0].text));
        QVERIFY(!boxes[0].text.contains(QStringLiteral("Successfully")));
        QCOMPARE(boxes[0].text.endsWith(kRestart), restartOffered);
        QCOMPARE(boxes[0].buttons, restartOffered ? kv::MsgButtons::YesNo : kv::MsgButtons::OK);
        // No is the default: a stray Enter restarts nothing.
        QCOMPARE(boxes[0].secondIsDefault, restartOffered);
        // No answer is scripted, so the box returns its default button; this holds even in the row
        // that offers a restart.
        QVERIFY(!happened(m_f->desktop().timeline(), DesktopEvent::Kind::Restart));
        QCOMPARE(boxes[0].icon, kv::MsgIcon::Exclamation);
        QCOMPARE(boxes[0].title, QStringLiteral("Setup Complete"));
        // The files are in place all the same.
        QVERIFY(fs::exists(m_f->installFolder() / "Kvane"));
        // A shortcut that could not be made has no key to register.
        QCOMPARE(happened(m_f->desktop().timeline(), DesktopEvent::Kind::HotkeyRegistered),
                 fault != "applications is a file");
    }

    // Where the key comes only with the next session, the restart question stays: Yes
    // restarts, No and the default button do not.
    void restartOnlyOnYes_data()
    {
        // An empty value means that no answer is scripted and the default button decides.
        QTest::addColumn<std::optional<MsgResult>>("answer");
        // Wrapped in std::optional because QtTest requires a row's value to have exactly the
        // column's type.
        QTest::newRow("No ends without restarting") << std::optional(MsgResult::No);
        QTest::newRow("Yes restarts") << std::optional(MsgResult::Yes);
        QTest::newRow("the default button does not restart") << std::optional<MsgResult>();
    }
    void restartOnlyOnYes()
    {
        QFETCH(std::optional<MsgResult>, answer);
        // The last value, true, is what makes the box ask; without it there is only an OK button.
        m_f->desktop().setHotkeyRegistration({{}, {"not running yet."}, true});
        if (answer)
            m_f->desktop().answer(*answer);
        Setup1_frm *w = m_f->openSetup();
        w->cmdOK->click();
        const auto &timeline = m_f->desktop().timeline();
        // A restart has to be the very last event, after the box. An empty optional is not equal
        // to Yes, so the default row expects none.
        QCOMPARE(timeline.back().kind == DesktopEvent::Kind::Restart, answer == MsgResult::Yes);
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Setup1_frm")));
    }

    // Where the desktop's own shortcut service took the key, the last box says so after "the
    // hotkey works now".
    void registeredSentenceIsTold()
    {
        // A sentence, no problems and no restart: the box stays a success, and the sentence
        // becomes its own paragraph.
        m_f->desktop().setHotkeyRegistration(
            {"Ctrl+Alt+Q is registered as a GNOME keyboard shortcut.", {}, false});
        Setup1_frm *w = m_f->openSetup();
        w->cboHotkey->setEditText(QStringLiteral("Q"));
        w->cmdOK->click();

        const auto boxes = m_f->desktop().messageBoxes();
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].text,
                 kCompleted.arg('Q')
                     + "\n\nCtrl+Alt+Q is registered as a GNOME keyboard shortcut.");
        QCOMPARE(boxes[0].icon, kv::MsgIcon::None);
        QCOMPARE(boxes[0].buttons, kv::MsgButtons::OK);
    }

    void reinstallKeepsThePasswordFile()
    {
        const fs::path folder = m_f->installFolder();
        // The folder begins as 0755, so the 0700 at the end shows that a reinstall tightens a
        // folder that is already there.
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        std::string passFile;
        // As 131 is odd, every byte value turns up 16 times in 4096 steps (7, 138, 13 and so on),
        // including zero and line ends, which a text copy would damage.
        for (int i = 0; i < 4096; ++i)
            passFile += char((i * 131 + 7) % 256);
        m_f->writeFile(folder / "Pw.kvn", passFile);
        ::chmod((folder / "Pw.kvn").c_str(), 0600);
        m_f->writeFile(folder / "Kvane", "the program, version 1");

        Setup1_frm *w = m_f->openSetup();
        w->cmdOK->click();
        QCOMPARE(m_f->desktop().messageBoxes().size(), size_t(1));
        // The letter was not edited, so the box names the default one.
        QCOMPARE(m_f->desktop().messageBoxes()[0].text, kCompleted.arg('P'));
        QCOMPARE(m_f->readFile(folder / "Pw.kvn"), passFile);
        QCOMPARE(m_f->mode(folder / "Pw.kvn"), 0600u);
        // The program is replaced while the password file beside it keeps its bytes and its mode.
        QCOMPARE(m_f->readFile(folder / "Kvane"), std::string("the program, version 2"));
        QCOMPARE(m_f->mode(folder), 0700u);
    }

private:
    std::unique_ptr<kv::test::SetupFixture> m_f;
};

QTEST_MAIN(TestInstallSteps)
#include "tst_install_steps.moc"
