// The hotkey on sway: Keyvane's own file with the binding, included by one line from the
// configuration sway has in force (found in sway's own order), nothing else of the user's file
// changed, its permissions kept, a reinstall replacing the binding; paths sway cannot take as
// they are refused with words; links and files of other users never written through. (sway's
// own reading of the lines is tst_sway_config_check's; giving the binding to a running sway and
// pressing the key is the Wayland journey's part.)

#include "core/platform/qt/QtFileServices.h"
#include "core/platform/hotkey/SwayBinding.h"
#include "core/platform/hotkey/SwayText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::sway::SwayBinding;
using kv::sway::SwayText;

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

mode_t modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Another user to own planted links and files; only root can make them.
const passwd *otherUser()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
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
    }

    void includeLineAddedOnce_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("expected"); // empty: unchanged
        const QByteArray line = "include /'h/.config/sway/keyvane.conf'";
        const QByteArray added = "# Keyvane's hotkey (Keyvane Setup)\n" + line + "\n";
        const QByteArray unquoted = "include /h/.config/sway/keyvane.conf";
        QTest::newRow("empty") << QByteArray() << added;
        QTest::newRow("user's lines kept") << QByteArray("set $mod Mod4\nbindsym $mod+d exec x\n")
                                           << "set $mod Mod4\nbindsym $mod+d exec x\n" + added;
        QTest::newRow("no final line break")
            << QByteArray("set $mod Mod4") << "set $mod Mod4\n" + added;
        QTest::newRow("already there") << "a\n  " + line + " \nb\n" << QByteArray();
        QTest::newRow("only in a comment") << "# " + line + "\n"
                                           << "# " + line + "\n" + added;
        QTest::newRow("an earlier Setup's unquoted line, replaced where it stands")
            << "a\n# Keyvane's hotkey (Keyvane Setup)\n" + unquoted + "\nb"
            << "a\n# Keyvane's hotkey (Keyvane Setup)\n" + line + "\nb";
    }
    void includeLineAddedOnce()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, expected);
        const auto changed
            = SwayBinding::withInclude(config.toStdString(), "/h/.config/sway/keyvane.conf");
        QCOMPARE(changed ? QByteArray::fromStdString(*changed) : QByteArray(), expected);
    }

    // Install with q, then again with w: one binding, the new letter; the user's lines, their
    // permissions and a linked configuration stay as they were.
    void reinstallReplacesTheBinding_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("mode");
        QTest::newRow("user's own configuration") << false << true << 0644;
        QTest::newRow("configuration linked from elsewhere") << true << true << 0640;
        QTest::newRow("no configuration of the user's") << false << false << 0600;
    }
    void reinstallReplacesTheBinding()
    {
        QFETCH(bool, linked);
        QFETCH(bool, existing);
        QFETCH(int, mode);
        const QString folder = m_home->filePath("config/sway");
        QVERIFY(QDir().mkpath(folder));
        const QString config = folder + "/config";
        const QByteArray users = "set $mod Mod4\nbindsym $mod+Return exec foot\n";
        const QString kept = linked ? m_home->filePath("dotfiles-sway-config") : config;
        if (existing) {
            QVERIFY(write(kept, users));
            QVERIFY(::chmod(QFile::encodeName(kept).constData(), mode_t(mode)) == 0);
        }
        if (linked)
            QVERIFY(QFile::link(kept, config));
        if (!existing && !QFile::exists("/etc/sway/config") && !QFile::exists("/etc/i3/config"))
            QSKIP("no system configuration of sway's here");

        const QString own = folder + "/keyvane.conf";
        const QByteArray include = "include /'" + QFile::encodeName(own).mid(1) + "'\n";
        for (const char letter : {'Q', 'W'}) {
            const auto problem = bind("/opt/kv/Kvane", letter);
            // Everything is written; only the running sway could not be told.
            QVERIFY(problem);
            QVERIFY2(problem->contains("SWAYSOCK"), qPrintable(*problem));
            const QByteArray binding = read(own);
            QCOMPARE(SwayBinding::boundLetter(binding.toStdString()), char(letter | 0x20));
            QCOMPARE(binding.count("bindsym"), 1);
            QVERIFY2(binding.contains(QByteArray("bindsym Ctrl+Alt+") + char(letter | 0x20)
                                      + " exec /'opt/kv/Kvane'\n"),
                     binding.constData());
        }
        const QByteArray after = read(kept);
        QCOMPARE(after.count(include), 1);
        if (existing)
            QVERIFY2(after.startsWith(users), after.constData());
        else if (QFile::exists("/etc/sway/config"))
            QVERIFY2(after.startsWith("include /'etc/sway/config'\n"), after.constData());
        else
            QVERIFY2(after.startsWith("include /'etc/i3/config'\n"), after.constData());
        QCOMPARE(QFileInfo(config).isSymLink(), linked);
        QCOMPARE(modeOf(kept), mode_t(mode));
    }

    // Taking the key back empties Keyvane's own file of its binding and leaves the user's
    // configuration, include line and all, as it was; a file of that name Setup did not write
    // stays as it is.
    void unregisterTakesBackOnlySetupsBinding_data()
    {
        QTest::addColumn<bool>("setups");
        QTest::newRow("Setup's own file") << true;
        QTest::newRow("a file of the user's by that name") << false;
    }
    void unregisterTakesBackOnlySetupsBinding()
    {
        QFETCH(bool, setups);
        const QString folder = m_home->filePath("config/sway");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(write(folder + "/config", "set $mod Mod4\n"));
        const QString own = folder + "/keyvane.conf";
        if (setups)
            QVERIFY(bind("/opt/kv/Kvane", 'Q'));
        else
            QVERIFY(write(own, "bindsym Ctrl+Alt+q exec mine\n"));
        const QByteArray config = read(folder + "/config");
        const QByteArray before = read(own);

        kv::QtFileServices files;
        SwayBinding binding(files, {});
        QCOMPARE(binding.unregisterKey(), QString());
        QCOMPARE(read(folder + "/config"), config);
        if (setups) {
            QVERIFY(QFile::exists(own));
            QCOMPARE(read(own).count("bindsym"), 0);
            QCOMPARE(SwayBinding::boundLetter(read(own).toStdString()), char(0));
        } else {
            QCOMPARE(read(own), before);
        }
    }

    // The include line goes into the configuration sway reads, the first of its order that is
    // there; no other is made, so the user's stays in force.
    void includesFromTheConfigurationInForce_data()
    {
        QTest::addColumn<QStringList>("present"); // under HOME
        QTest::addColumn<QString>("inForce");
        QTest::newRow("~/.sway first")
            << QStringList {".sway/config", "config/sway/config"} << ".sway/config";
        QTest::newRow("the XDG one before i3's")
            << QStringList {"config/sway/config", ".i3/config"} << "config/sway/config";
        QTest::newRow("i3's only") << QStringList {".i3/config"} << ".i3/config";
        QTest::newRow("XDG i3's after ~/.i3")
            << QStringList {"config/i3/config"} << "config/i3/config";
    }
    void includesFromTheConfigurationInForce()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, inForce);
        for (const QString &name : present) {
            QVERIFY(QDir().mkpath(QFileInfo(m_home->filePath(name)).path()));
            QVERIFY(write(m_home->filePath(name), "# " + name.toUtf8() + "\n"));
        }
        const auto problem = bind("/opt/kv/Kvane", 'Q');
        QVERIFY(problem && problem->contains("SWAYSOCK"));
        const QString own = QFileInfo(m_home->filePath(inForce)).path() + "/keyvane.conf";
        QVERIFY2(read(m_home->filePath(inForce))
                     .contains("include /'" + QFile::encodeName(own).mid(1) + "'\n"),
                 read(m_home->filePath(inForce)).constData());
        QVERIFY(QFile::exists(own));
        for (const QString &name : present) {
            if (name != inForce)
                QCOMPARE(read(m_home->filePath(name)), "# " + name.toUtf8() + "\n");
        }
        for (const char *other :
             {".sway/config", "config/sway/config", ".i3/config", "config/i3/config"}) {
            if (!present.contains(other))
                QVERIFY2(!QFile::exists(m_home->filePath(other)), other);
        }
    }

    // A path sway could not take as it is is refused, with the character and the rule named;
    // nothing is written.
    void pathSwayCannotHoldIsRefused_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("configHome"); // under HOME
        QTest::addColumn<QString>("named");
        QTest::newRow("backslash in the program's path") << "/home/a\\b/Kvane"
                                                         << "config"
                                                         << "a backslash (\\)";
        QTest::newRow("line break in the program's path") << "/home/a\nb/Kvane"
                                                          << "config"
                                                          << "a line break";
        QTest::newRow("backslash in the configuration's folder") << "/opt/kv/Kvane"
                                                                 << "con\\fig"
                                                                 << "a backslash (\\)";
    }
    void pathSwayCannotHoldIsRefused()
    {
        QFETCH(QString, program);
        QFETCH(QString, configHome);
        QFETCH(QString, named);
        const QString folder = m_home->filePath(configHome);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        QVERIFY(QDir().mkpath(folder + "/sway"));
        QVERIFY(write(folder + "/sway/config", "set $mod Mod4\n"));
        const auto problem = bind(program, 'Q');
        QVERIFY(problem);
        QVERIFY2(problem->contains("has " + named + ", which sway"), qPrintable(*problem));
        QVERIFY2(
            problem->contains("whose path has " + QString::fromStdString(SwayText::rule()) + "."),
            qPrintable(*problem));
        QVERIFY(!QFile::exists(folder + "/sway/keyvane.conf"));
        QCOMPARE(read(folder + "/sway/config"), QByteArray("set $mod Mod4\n"));
    }

    // What stands at the configuration's place is written only where it is the user's own: a
    // link or file of another user's, a link leading nowhere, a file with other hard links and
    // one too large to read are refused with the reason, and nothing is changed.
    void configurationNotToWriteIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another user's link") << "foreign link"
                                             << "belongs to another user";
        QTest::newRow("a link to another user's file") << "link to a foreign file"
                                                       << "belongs to another user";
        QTest::newRow("a link leading nowhere") << "dangling link"
                                                << "which does not exist";
        QTest::newRow("a second hard link") << "hard link"
                                            << "2 names (hard links)";
        QTest::newRow("larger than Setup reads") << "large"
                                                 << "larger than 1 MiB";
    }
    void configurationNotToWriteIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const passwd *other = otherUser();
        if (kind.contains("foreign") && !other)
            QSKIP("only root can give a file to another user");
        const QString folder = m_home->filePath("config/sway");
        QVERIFY(QDir().mkpath(folder));
        const QString config = folder + "/config";
        const QString victim = m_home->filePath(".victimrc");
        const QByteArray victims = kind == "large" ? QByteArray((1 << 20) + 1, '#') : "mine\n";
        QVERIFY(write(kind == "large" ? config : victim, victims));
        QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0644) == 0 || kind == "large");
        if (kind == "foreign link" || kind == "link to a foreign file" || kind == "dangling link")
            QVERIFY(QFile::link(kind == "dangling link" ? victim + ".gone" : victim, config));
        if (kind == "foreign link")
            QVERIFY(::lchown(QFile::encodeName(config).constData(), other->pw_uid, 0) == 0);
        if (kind == "link to a foreign file")
            QVERIFY(::chown(QFile::encodeName(victim).constData(), other->pw_uid, 0) == 0);
        if (kind == "hard link")
            QVERIFY(
                ::link(QFile::encodeName(victim).constData(), QFile::encodeName(config).constData())
                == 0);
        // sway reads the link's target (a dangling link leaves /etc's in force, whose place for
        // the user's own is taken by the link).
        if (kind == "dangling link" && !QFile::exists("/etc/sway/config")
            && !QFile::exists("/etc/i3/config"))
            QSKIP("no system configuration of sway's here");

        const auto problem = bind("/opt/kv/Kvane", 'Q');
        QVERIFY(problem);
        QVERIFY2(problem->contains(reason), qPrintable(*problem));
        QVERIFY2(!problem->contains("SWAYSOCK"), qPrintable(*problem));
        QCOMPARE(read(kind == "large" ? config : victim), victims);
        if (kind != "large")
            QCOMPARE(modeOf(victim), mode_t(0644));
        QVERIFY(!QFile::exists(folder + "/keyvane.conf"));
    }

private:
    std::optional<QString> bind(const QString &program, char letter)
    {
        kv::QtFileServices files;
        return SwayBinding(files, {}).bind(letter, program.toStdString());
    }

    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(TestSwayBinding)
#include "tst_sway_binding.moc"
