// The hotkey on sway: Keyvane's own file with the binding, included from the user's
// configuration by one line, nothing else of the user's file changed, a reinstall replacing
// the binding. (Giving it to a running sway is the Wayland journey's part.)

#include "DesktopEntry.h"
#include "core/platform/qt/QtFileServices.h"
#include "setup/sway/SwayBinding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using kv::installer::SwayBinding;

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSwayBinding : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
        // No sway to reach here: the files are what is checked.
        qunsetenv("SWAYSOCK");
    }

    void includeLineAddedOnce_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("expected"); // empty: unchanged
        const QByteArray line = "include /h/.config/sway/keyvane.conf";
        const QByteArray added = "# Keyvane's hotkey (Keyvane Setup)\n" + line + "\n";
        QTest::newRow("empty") << QByteArray() << added;
        QTest::newRow("user's lines kept") << QByteArray("set $mod Mod4\nbindsym $mod+d exec x\n")
                                           << "set $mod Mod4\nbindsym $mod+d exec x\n" + added;
        QTest::newRow("no final line break")
            << QByteArray("set $mod Mod4") << "set $mod Mod4\n" + added;
        QTest::newRow("already there") << "a\n  " + line + " \nb\n" << QByteArray();
        QTest::newRow("only in a comment") << "# " + line + "\n"
                                           << "# " + line + "\n" + added;
    }
    void includeLineAddedOnce()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, expected);
        const auto changed
            = SwayBinding::withInclude(config.toStdString(), "/h/.config/sway/keyvane.conf");
        QCOMPARE(changed ? QByteArray::fromStdString(*changed) : QByteArray(), expected);
    }

    // Install with q, then again with w: one binding, the new letter; the user's lines and a
    // linked configuration stay as they were.
    void reinstallReplacesTheBinding_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("existing");
        QTest::newRow("user's own configuration") << false << true;
        QTest::newRow("configuration linked from elsewhere") << true << true;
        QTest::newRow("no configuration of the user's") << false << false;
    }
    void reinstallReplacesTheBinding()
    {
        QFETCH(bool, linked);
        QFETCH(bool, existing);
        const QString folder = m_home->filePath("config/sway");
        QVERIFY(QDir().mkpath(folder));
        const QString config = folder + "/config";
        const QByteArray users = "set $mod Mod4\nbindsym $mod+Return exec foot\n";
        const QString kept = linked ? m_home->filePath("dotfiles-sway-config") : config;
        if (existing)
            QVERIFY(write(kept, users));
        if (linked)
            QVERIFY(QFile::link(kept, config));

        kv::QtFileServices files;
        const QString own = folder + "/keyvane.conf";
        const QByteArray include = "include " + QFile::encodeName(own) + "\n";
        for (const char letter : {'Q', 'W'}) {
            const QString entry = m_home->filePath("Keyvane.desktop");
            QVERIFY(write(entry,
                          QByteArray::fromStdString(kv::shortcut::formatDesktopEntry(
                              {"Keyvane", {"/opt/kv/Kvane"}, std::string(1, letter)}))));
            const auto problem = SwayBinding(files).bind(entry.toStdString());
            // Everything is written; only the running sway could not be told.
            QVERIFY(problem);
            QVERIFY2(problem->contains("SWAYSOCK"), qPrintable(*problem));
            const QByteArray binding = read(own);
            QCOMPARE(SwayBinding::boundLetter(binding.toStdString()), char(letter | 0x20));
            QCOMPARE(binding.count("bindsym"), 1);
            QVERIFY2(binding.contains(QByteArray("bindsym Ctrl+Alt+") + char(letter | 0x20)
                                      + " exec /opt/kv/Kvane\n"),
                     binding.constData());
        }
        const QByteArray after = read(kept);
        QCOMPARE(after.count(include), 1);
        if (existing)
            QVERIFY2(after.startsWith(users), after.constData());
        else if (QFile::exists("/etc/sway/config"))
            QVERIFY2(after.startsWith("include /etc/sway/config\n"), after.constData());
        QCOMPARE(QFileInfo(config).isSymLink(), linked);
    }

    // A program path sway would hand to the shell as more than a path is refused: nothing is
    // bound, and the user is told why.
    void pathTheShellWouldReadIsRefused()
    {
        kv::QtFileServices files;
        const QString entry = m_home->filePath("Keyvane.desktop");
        QVERIFY(write(entry,
                      QByteArray::fromStdString(kv::shortcut::formatDesktopEntry(
                          {"Keyvane", {"/home/a b/Kvane;rm -rf ~"}, "Q"}))));
        const auto problem = SwayBinding(files).bind(entry.toStdString());
        QVERIFY(problem);
        QVERIFY2(problem->contains("characters"), qPrintable(*problem));
        QVERIFY(!QFile::exists(m_home->filePath("config/sway/keyvane.conf")));
        QVERIFY(!QFile::exists(m_home->filePath("config/sway/config")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(TestSwayBinding)
#include "tst_sway_binding.moc"
