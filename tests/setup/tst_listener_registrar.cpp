// The hotkey on an X11 session: the listener's autostart entry made through the real shortcut
// library, the listener started and asked about Keyvane's entry, and what the installer's last
// box is told for each answer; taking the autostart entry back, and only that one.

#include "DesktopEntry.h"
#include "core/InstallerTemp.h"
#include "core/platform/hotkey/ListenerClient.h"
#include "core/platform/hotkey/ListenerRegistrar.h"
#include "setup/LibraryAutostart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using kv::HotkeyStatus;

namespace {

// The listener as a script: what it was asked, and what it answers.
class ScriptedListener : public kv::ListenerClient {
public:
    bool start(const fs::path &listener) override
    {
        calls << "start " + QString::fromStdString(listener.string());
        return startable;
    }
    HotkeyStatus status(const fs::path &listener, const std::string &entry, int timeoutMs) override
    {
        calls << QStringLiteral("status %1 %2 %3")
                     .arg(QString::fromStdString(listener.string()), QString::fromStdString(entry))
                     .arg(timeoutMs);
        return answer;
    }
    bool startable = true;
    HotkeyStatus answer {HotkeyStatus::State::Grabbed, {}};
    QStringList calls;
};

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

class TestListenerRegistrar : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        const fs::path root = m_root->path().toStdString();
        fs::create_directories(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        qputenv("HOME", (root / "home").c_str());
        qputenv("XDG_CONFIG_HOME", (root / "config").c_str());
        qputenv("XDG_DATA_HOME", (root / "data").c_str());
        qputenv("XDG_RUNTIME_DIR", (root / "run").c_str());
        // The shortcut library where the installer leaves its copy.
        QCOMPARE(kv::installer::MakeInstallerTemp(), 0);
        const fs::path library = kv::installer::InstallerTempFolder() / "libvanecut.so";
        fs::copy_file(KV_VANECUT_PATH, library);
        ::chmod(library.c_str(), 0700);
        m_autostartEntry = root / "config" / "autostart" / "kvhotkey.desktop";
        m_listener = ScriptedListener();
    }

    // The autostart entry starts the listener beside the program; the listener is started and
    // asked about Keyvane's entry, in that order; each answer is told, and a restart is offered
    // only where the listener does not run now but will start at the next login.
    void registersThroughTheListener_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("startable");
        QTest::addColumn<QString>("told"); // empty: the key works now
        QTest::addColumn<bool>("restartHelps");
        using S = HotkeyStatus::State;
        QTest::newRow("grabbed") << int(S::Grabbed) << "" << true << "" << false;
        QTest::newRow("held by another program")
            << int(S::HeldElsewhere) << "xbindkeys holds Ctrl+Alt+P" << true
            << "Ctrl+Alt+P is already taken by another program: xbindkeys holds Ctrl+Alt+P. Run "
               "Setup again and choose another letter."
            << false;
        QTest::newRow("no listener runs")
            << int(S::NoListener) << "no answer" << true
            << "The hotkey listener is not running: no answer. Ctrl+Alt+P works after you log "
               "in again."
            << true;
        QTest::newRow("the entry carries no key")
            << int(S::NoEntry) << "" << true
            << "The hotkey listener cannot use the shortcut for Ctrl+Alt+P." << false;
        QTest::newRow("the listener failed")
            << int(S::Failed) << "the hotkey listener failed" << true
            << "The hotkey listener cannot use the shortcut for Ctrl+Alt+P: the hotkey listener "
               "failed."
            << false;
        QTest::newRow("the listener cannot be started")
            << int(S::Grabbed) << "" << false
            << "The hotkey listener /opt/kv/kvhotkey could not be started." << true;
    }
    void registersThroughTheListener()
    {
        QFETCH(int, state);
        QFETCH(QString, said);
        QFETCH(bool, startable);
        QFETCH(QString, told);
        QFETCH(bool, restartHelps);
        m_listener.answer = {HotkeyStatus::State(state), said.toStdString()};
        m_listener.startable = startable;

        const kv::HotkeyRegistration made = registrar().registerKey('P', "/opt/kv/Kvane");
        QCOMPARE(made.problems, told.isEmpty() ? QStringList() : QStringList {told});
        QCOMPARE(made.registered, QString());
        QCOMPARE(made.restartHelps, restartHelps);
        QCOMPARE(m_listener.calls.value(0), QStringLiteral("start /opt/kv/kvhotkey"));
        if (startable)
            QCOMPARE(m_listener.calls.value(1),
                     QStringLiteral("status /opt/kv/kvhotkey Keyvane.desktop 5000"));
        const auto entry = kv::shortcut::parseDesktopEntry(readAll(m_autostartEntry));
        QVERIFY(entry);
        QCOMPARE(entry->exec, std::vector<std::string> {"/opt/kv/kvhotkey"});
        QCOMPARE(entry->hotkey, std::string());
    }

    // Without its autostart entry the listener would not come back at the next login: that is
    // told, and a restart no longer brings the key.
    void autostartThatCannotBeMadeIsTold()
    {
        const fs::path config = m_autostartEntry.parent_path().parent_path();
        fs::create_directories(config);
        std::ofstream(config / "autostart") << "not a folder";
        m_listener.answer = {HotkeyStatus::State::NoListener, "no answer"};

        const kv::HotkeyRegistration made = registrar().registerKey('P', "/opt/kv/Kvane");
        QCOMPARE(made.problems.size(), 2);
        QVERIFY2(made.problems[0].startsWith("The hotkey listener will not start by itself when "
                                             "you log in: its autostart entry could not be "
                                             "created: "),
                 qPrintable(made.problems[0]));
        QVERIFY(made.problems[1].startsWith("The hotkey listener is not running"));
        QVERIFY(!made.restartHelps);
    }

    // Only the listener's own entry is taken back: a link, or an entry of that name that starts
    // another program, stays as it is.
    void unregisterRemovesOnlyTheListenersEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("problem");
        QTest::newRow("the listener's own") << "own" << true << false;
        QTest::newRow("none there") << "none" << false << false;
        QTest::newRow("another program's entry") << "other program" << false << true;
        QTest::newRow("a link to the listener's entry") << "link" << false << true;
    }
    void unregisterRemovesOnlyTheListenersEntry()
    {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QFETCH(bool, problem);
        auto made = registrar();
        QVERIFY(made.registerKey('P', "/opt/kv/Kvane").problems.isEmpty());
        const std::string own = readAll(m_autostartEntry);
        const fs::path elsewhere = m_autostartEntry.parent_path().parent_path() / "kept.desktop";
        if (kind == "none")
            fs::remove(m_autostartEntry);
        if (kind == "other program")
            std::ofstream(m_autostartEntry, std::ios::trunc) << kv::shortcut::formatDesktopEntry(
                {"Mine", {"/usr/bin/xterm"}, ""});
        if (kind == "link") {
            fs::rename(m_autostartEntry, elsewhere);
            fs::create_symlink(elsewhere, m_autostartEntry);
        }
        const std::string before = readAll(m_autostartEntry);

        const QString said = made.unregisterKey();
        QCOMPARE(!said.isEmpty(), problem);
        QCOMPARE(fs::exists(fs::symlink_status(m_autostartEntry)), !removed && kind != "none");
        if (!removed && kind != "none")
            QCOMPARE(readAll(m_autostartEntry), before);
        if (kind == "link")
            QCOMPARE(readAll(elsewhere), own);
    }

private:
    kv::ListenerRegistrar registrar()
    {
        return kv::ListenerRegistrar(m_listener, m_autostart, "kvhotkey", "Keyvane.desktop");
    }

    std::unique_ptr<QTemporaryDir> m_root;
    fs::path m_autostartEntry;
    ScriptedListener m_listener;
    kv::installer::LibraryAutostart m_autostart;
};

QTEST_GUILESS_MAIN(TestListenerRegistrar)
#include "tst_listener_registrar.moc"
