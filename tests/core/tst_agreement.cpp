/*
 * Runs the agreement window in its two modes, which chkFistTimeSetup in the Holders selects: a
 * first run that needs an answer, and a viewer that can simply be closed. A test opens the window
 * with showWindow, clicks, types or closes it, and then asks IsFormLoaded whether it is still
 * there. Several tests also check the flag and the installer's file on disk, since agreeing must
 * change both and disagreeing neither. The setup and teardown steps run around every data row too,
 * so no row sees what another left behind.
 */
#include "core/Disclaimer_frm.h"
#include "core/Globals.h"
#include "core/InstallerTemp.h"
#include "store/Holders.h"
#include "support/ScriptedDesktop.h"
#include "support/WindowManager.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using kv::Disclaimer_frm;

class TestAgreement : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_desktop = std::make_unique<kv::test::ScriptedDesktop>(m_folder.path().toStdString());
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toLocal8Bit());
        // Tests that don't set chkFistTimeSetup themselves open the viewer through this default
        // state.
        m_holders = kv::Holders {};
        // What the installer left behind.
        fs::create_directory(tempFolder());
        // The unnamed stream is destroyed at the end of the statement, so the file is written and
        // closed before the test body starts.
        std::ofstream(library()) << "library";
    }
    void cleanup()
    {
        // A failed check returns early and leaves its window open; deleting it here keeps
        // IsFormLoaded from finding it in the next test.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            delete w;
        // Also right after the agree test, where the folder is already gone: remove_all takes a
        // missing path as nothing to do.
        fs::remove_all(tempFolder());
        m_desktop.reset();
    }

    void buttonsForFirstRunOrViewer_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("viewer") << false;
    }
    void buttonsForFirstRunOrViewer()
    {
        QFETCH(bool, firstRun);
        m_holders.chkFistTimeSetup = firstRun;
        Disclaimer_frm *w = Disclaimer_frm::showWindow(m_holders);
        QVERIFY(kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Keyvane  -  Version 1.52"));
        // With firstRun true, Close is hidden and the two answers show; with false it is the
        // reverse.
        QCOMPARE(w->cmdClose->isVisible(), !firstRun);
        QCOMPARE(w->cmdAgree->isVisible(), firstRun);
        QCOMPARE(w->cmdDisagree->isVisible(), firstRun);
        QCOMPARE(w->cmdAgree->text(), QStringLiteral("I &Agree"));
        QCOMPARE(w->cmdDisagree->text(), QStringLiteral("I &Disagree"));
        QCOMPARE(w->cmdClose->text(), QStringLiteral("&Close"));
        QVERIFY(w->Text1->isReadOnly());
        QCOMPARE(w->Text1->toPlainText(), Disclaimer_frm::agreementText());
        QVERIFY(w->Text1->toPlainText().contains(QStringLiteral("without warranty")));
        // The user learns what protects the file and what a copy of it shows to anyone.
        const QString text = w->Text1->toPlainText();
        // Each phrase must stand in the text unbroken, since a line break inside it would fail the
        // match; the missing phrase is printed as the failure message.
        for (const char *words : {"XChaCha20-Poly1305", "Argon2id",
                                  "anyone who has a copy of the file can read your recovery "
                                  "question and your settings"})
            QVERIFY2(text.contains(QLatin1String(words)), words);
        QVERIFY(!text.contains(QStringLiteral("no modern encryption")));
        QVERIFY(w->Text1->toPlainText().contains(QStringLiteral("Keep the file private to you")));
    }

    void agreeClearsInstallerLeftoversAndCloses()
    {
        m_holders.chkFistTimeSetup = true;
        // The click may delete the window, so nothing after it goes through this pointer.
        QPointer<Disclaimer_frm> w = Disclaimer_frm::showWindow(m_holders);
        QSignalSpy refused(w.data(), &Disclaimer_frm::disagreed);
        w->cmdAgree->click();
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        // The flag changes in the caller's own Holders, so the window must work on that object and
        // not on a copy.
        QVERIFY(!m_holders.chkFistTimeSetup);
        QCOMPARE(refused.count(), 0);
        QVERIFY(!fs::exists(library()));
        QVERIFY(!fs::exists(tempFolder()));
    }

    void disagreeEndsWithoutTouchingAnything()
    {
        m_holders.chkFistTimeSetup = true;
        Disclaimer_frm *w = Disclaimer_frm::showWindow(m_holders);
        QSignalSpy refused(w, &Disclaimer_frm::disagreed);
        w->cmdDisagree->click();
        QCOMPARE(refused.count(), 1);
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        QVERIFY(m_holders.chkFistTimeSetup);
        QVERIFY(fs::exists(library()));
        QVERIFY(m_desktop->messageBoxes().empty());
    }

    void viewerClosesAndChangesNothing()
    {
        Disclaimer_frm *w = Disclaimer_frm::showWindow(m_holders);
        // The key is sent to the window itself, with no button clicked.
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        QVERIFY(fs::exists(library()));
    }

    // On the first run the window manager's close is no answer; the program may still close it.
    void firstRunOnlyEndsThroughAnAnswer_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("viewer") << false;
    }
    void firstRunOnlyEndsThroughAnAnswer()
    {
        QFETCH(bool, firstRun);
        m_holders.chkFistTimeSetup = firstRun;
        Disclaimer_frm *w = Disclaimer_frm::showWindow(m_holders);
        kv::test::closeFromWindowManager(w);
        QCOMPARE(kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")), firstRun);
        // In the viewer row the window is already gone here, so w may be touched only on the first
        // run.
        if (firstRun) {
            w->close();
            QVERIFY(!kv::IsFormLoaded(QStringLiteral("Disclaimer_frm")));
        }
    }

    void openerReusesTheOpenWindow()
    {
        Disclaimer_frm *first = Disclaimer_frm::showWindow(m_holders);
        QCOMPARE(Disclaimer_frm::showWindow(m_holders), first);
        first->close();
        QVERIFY(Disclaimer_frm::showWindow(m_holders) != first);
    }

private:
    fs::path tempFolder() const { return kv::installer::InstallerTempFolder(); }
    fs::path library() const { return tempFolder() / kv::installer::kShortcutLibraryName; }

    // Declared before m_desktop and so destroyed after it: the folder outlasts the desktop that
    // was given its path.
    QTemporaryDir m_folder;
    std::unique_ptr<kv::test::ScriptedDesktop> m_desktop;
    kv::Holders m_holders;
};

QTEST_MAIN(TestAgreement)
#include "tst_agreement.moc"
