// sway's own reading of the include lines Setup writes: sway's configuration check (sway -C),
// headless, takes every path as the very path. It starts sway, so it runs with the journeys.

#include "core/platform/hotkey/SwayBinding.h"
#include "core/platform/hotkey/SwayText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::sway::SwayBinding;
using kv::sway::SwayText;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// sway refuses to run as root: the user it runs as then.
const passwd *otherUser()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// sway's own check of a configuration (sway -C), headless and as an unprivileged user when the
// test runs as root (sway refuses root). Its debug log; empty when sway did not run.
QByteArray swayCheck(const QString &config, const QString &runtime)
{
    QStringList command;
    if (const passwd *user = otherUser())
        command << "setpriv" << QStringLiteral("--reuid=%1").arg(user->pw_uid)
                << QStringLiteral("--regid=%1").arg(user->pw_gid) << "--clear-groups";
    command << "env"
            << "-i"
            << "XDG_RUNTIME_DIR=" + runtime << "HOME=" + runtime << "PATH=/usr/bin:/bin"
            << "WLR_BACKENDS=headless"
            << "WLR_LIBINPUT_NO_DEVICES=1"
            << "WLR_RENDERER=pixman"
            << "sway"
            << "-C"
            << "-d"
            << "-c" << config;
    QProcess sway;
    sway.setWorkingDirectory(runtime);
    sway.start(command.takeFirst(), command);
    if (!sway.waitForFinished(20000))
        return {};
    return sway.readAllStandardError();
}

// Removes files and folders by their bytes when it goes (QTemporaryDir cannot remove a name that
// is no UTF-8).
struct RawRemoval {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    ~RawRemoval()
    {
        for (const std::string &file : files)
            ::unlink(file.c_str());
        for (const std::string &folder : folders)
            ::rmdir(folder.c_str());
    }
};

} // namespace

class TestSwayConfigCheck : public QObject {
    Q_OBJECT
private slots:
    // sway itself reads every include line Setup writes as the very path, whatever the path
    // holds: word expansion runs no command and splits nothing, variables are not replaced.
    // Every byte a path can hold is tried; the ones refused are exactly those the rule names.
    void swayIncludesThePathLiterally()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (QStandardPaths::findExecutable("sway").isEmpty()
            || (::geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty()))
            QSKIP("sway (and setpriv, as root) not installed");
        const QString base = home.path();
        ::chmod(QFile::encodeName(base).constData(), 0755);
        const QString runtime = home.filePath("run");
        QVERIFY(QDir().mkpath(runtime));
        if (const passwd *user = otherUser())
            QVERIFY(::chown(QFile::encodeName(runtime).constData(), user->pw_uid, 0) == 0);

        std::vector<std::string> names {
            "c$(id>PWNED)", "a b,c;d", "o'neil \"x\"", "$mod", "$$", "`id`", "*", "~",
            "#x",           "{",       "[x]"};
        for (int byte = 1; byte < 256; ++byte) {
            if (byte != '/')
                names.push_back(std::string("b") + char(byte));
        }
        QByteArray config = "set $mod Mod4\n";
        QList<QByteArray> included;
        RawRemoval removal;
        for (const std::string &name : names) {
            const std::string folder = QFile::encodeName(base).toStdString() + "/" + name;
            const std::string own = folder + "/keyvane.conf";
            const auto line = SwayBinding::includeLine(own);
            const auto refused = SwayText::refusedIn(own);
            QVERIFY2(line.has_value() == refused.empty(), name.c_str());
            for (const std::string &refusedName : refused)
                QVERIFY2(SwayText::rule().find(refusedName) != std::string::npos, name.c_str());
            if (!line)
                continue;
            QVERIFY2(::mkdir(folder.c_str(), 0755) == 0, name.c_str());
            removal.folders.push_back(folder);
            // Written by its bytes: a name that is no UTF-8 would not survive a QString.
            const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            removal.files.push_back(own);
            QVERIFY2(fd >= 0 && ::close(fd) == 0, name.c_str());
            config += QByteArray::fromStdString(*line) + "\n";
            included << QByteArray::fromStdString(own);
        }
        // The backslash and the line break, nothing else.
        QCOMPARE(included.size(), int(names.size()) - 2);
        // In sway's own folder, where a command run by word expansion could write.
        const QString main = runtime + "/sway.conf";
        QVERIFY(write(main, config));
        ::chmod(QFile::encodeName(main).constData(), 0644);

        const QByteArray log = swayCheck(main, runtime);
        // Word expansion runs in the including file's folder.
        QVERIFY(!QFile::exists(runtime + "/PWNED"));
        QVERIFY2(log.contains("Loading config from " + QFile::encodeName(main)), log.constData());
        for (const QByteArray &own : included)
            QVERIFY2(log.contains("Loading config from " + own + "\n"), own.constData());
        QVERIFY(!log.contains("Error"));
    }
};

QTEST_GUILESS_MAIN(TestSwayConfigCheck)
#include "tst_sway_config_check.moc"
