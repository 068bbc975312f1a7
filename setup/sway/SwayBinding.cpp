/*
 * Puts one Ctrl+Alt hotkey into sway in three steps that bind runs in order: the binding goes into
 * a file of its own, the user's configuration is made to include that file, and the running sway
 * is told through swaymsg. Each step gives nullopt for success or a text saying what failed, and
 * the first such text ends the run. The letter bound earlier is read from the old file just before
 * that file is overwritten, and is handed on to the last step, which releases that key.
 */
#include "setup/sway/SwayBinding.h"

#include "DesktopEntry.h"
#include "SpecialFolders.h"
#include "core/platform/FileServices.h"

#include <QProcess>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace kv::installer {

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes, given to readFile as the limit for the desktop entry, the own file
// and the user's configuration alike.
constexpr std::size_t kMaxFile = 1 << 20;
constexpr int kSwaymsgTimeoutMs = 5000;
constexpr const char *kOwnFile = "keyvane.conf";
// Shared by bindingFile and boundLetter. If this text changes, a file written with the old text
// reads as holding no binding, and its key is no longer released in the running sway.
constexpr const char *kBindPrefix = "bindsym Ctrl+Alt+";
// sway's own configuration, which a user without one has in force.
constexpr const char *kSystemConfig = "/etc/sway/config";

QString pathText(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

// sway hands an exec binding's command to sh: a program path of these characters alone is
// started as it is, with nothing in it that the shell or sway's parser would read otherwise.
bool plainPath(const std::string &path)
{
    // The bytes are taken as unsigned char because isalnum is undefined for negative values, which
    // bytes of non-ASCII text are where char is signed. A space, a quote, $ or ~ fails the test,
    // and so does an empty path.
    return !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c)
            || std::string_view("/._+,@%=:-").find(char(c)) != std::string_view::npos;
    });
}

// The configuration sway reads: ~/.sway/config where that is the user's, else the XDG one.
std::optional<fs::path> userConfig()
{
    const auto home = shortcut::homeFolder();
    if (!home)
        return std::nullopt;
    std::error_code error;
    const fs::path legacy = *home / ".sway" / "config";
    // With the error_code overload a check that fails counts as "not there" instead of throwing,
    // and the XDG path is used.
    if (fs::exists(legacy, error))
        return legacy;
    const char *configHome = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored: the value "conf" still gives
    // ~/.config/sway/config.
    const fs::path base
        = configHome && *configHome == '/' ? fs::path(configHome) : *home / ".config";
    return base / "sway" / "config";
}

std::string includeLine(const fs::path &ownFile)
{
    return "include " + ownFile.string();
}

} // namespace

SwayBinding::SwayBinding(FileServices &files)
    : m_files(files)
{
}

// For 'k' and /opt/app/run the second line reads "bindsym Ctrl+Alt+k exec /opt/app/run". The
// program goes in unquoted, so the caller must have checked it with plainPath, as bind does.
std::string SwayBinding::bindingFile(char letter, const std::string &program)
{
    return std::string("# Keyvane's hotkey, written by Keyvane Setup. Setup replaces this file "
                       "each time it runs.\n")
        + kBindPrefix + letter + " exec " + program + "\n";
}

char SwayBinding::boundLetter(std::string_view file)
{
    const std::size_t at = file.find(kBindPrefix);
    const std::size_t letterAt = at + std::string_view(kBindPrefix).size();
    // When the prefix is not found, the sum above has wrapped round to a small number, so npos
    // must be tested as well as the length. A file that ends right after the prefix also gives 0.
    if (at == std::string_view::npos || letterAt >= file.size())
        return 0;
    const char letter = file[letterAt];
    return std::islower(static_cast<unsigned char>(letter)) ? letter : 0;
}

std::optional<std::string> SwayBinding::withInclude(std::string_view config,
                                                    const fs::path &ownFile)
{
    const std::string line = includeLine(ownFile);
    std::istringstream lines {std::string(config)};
    for (std::string existing; std::getline(lines, existing);) {
        const auto first = existing.find_first_not_of(" \t");
        const auto last = existing.find_last_not_of(" \t\r");
        // Blanks around the line and a carriage return at its end are ignored, so an indented or
        // CRLF copy counts as present. A commented-out copy does not, and neither does the same
        // file named by another path.
        if (first != std::string::npos && existing.substr(first, last - first + 1) == line)
            return std::nullopt;
    }
    std::string text(config);
    // Without this newline the added comment would run on from the user's last line.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + "# Keyvane's hotkey (Keyvane Setup)\n" + line + "\n";
}

std::optional<QString> SwayBinding::bind(const fs::path &entryFile)
{
    const FileContents entryText = m_files.readFile(entryFile, kMaxFile);
    const auto entry = entryText.status == FileContents::Status::Read
        ? shortcut::parseDesktopEntry(entryText.bytes)
        : std::nullopt;
    // The hotkey must be a single ASCII letter, so digits and multi-byte characters are refused.
    // An entry with arguments is refused too, since only the program itself goes into the binding.
    // A file that could not be read or parsed ends here with the same message.
    if (!entry || entry->hotkey.size() != 1
        || !std::isalpha(static_cast<unsigned char>(entry->hotkey[0])) || entry->exec.size() != 1)
        return QStringLiteral("The desktop entry %1 carries no Ctrl+Alt hotkey to bind in sway.")
            .arg(pathText(entryFile));
    // The binding uses the lower-case letter and the messages the upper-case one: a hotkey "K" is
    // bound as Ctrl+Alt+k and shown as Ctrl+Alt+K.
    const char letter = char(std::tolower(static_cast<unsigned char>(entry->hotkey[0])));
    const QString key = QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(letter).toUpper());
    const std::string &program = entry->exec.front();
    if (!plainPath(program))
        return QStringLiteral("%1 cannot be bound in sway: the path of the program %2 has "
                              "characters that sway would hand to the shell. Choose an install "
                              "folder of letters, digits and . _ - / only.")
            .arg(key, QString::fromStdString(program));

    const auto config = userConfig();
    if (!config)
        return QStringLiteral("%1 cannot be bound in sway: your home folder is not known.")
            .arg(key);
    if (const int error = shortcut::makeFolders(config->parent_path()))
        return QStringLiteral("%1 cannot be bound in sway: the folder %2 cannot be made (%3).")
            .arg(key, pathText(config->parent_path()),
                 QString::fromLocal8Bit(std::strerror(error)));
    const fs::path ownFile = config->parent_path() / kOwnFile;
    char previous = 0;
    // The own file comes before the include line, so a failure here leaves the user's
    // configuration as it was and no line is added for a file that was not written.
    if (auto problem = writeOwnFile(ownFile, bindingFile(letter, program), previous))
        return key + QStringLiteral(" cannot be bound in sway: ") + *problem;
    if (auto problem = includeFrom(*config, ownFile))
        return key + QStringLiteral(" cannot be bound in sway: ") + *problem;
    // Both files are in place by now, so this text says that the key is bound and then what the
    // running sway did not do.
    if (auto problem = apply(previous, letter, program))
        return key + QStringLiteral(" is bound in %1, but ").arg(pathText(ownFile)) + *problem;
    return std::nullopt;
}

std::optional<QString> SwayBinding::writeOwnFile(const fs::path &file, const std::string &text,
                                                 char &previous)
{
    const FileIdentity before = m_files.identify(file);
    if (before.kind == FileIdentity::Kind::File) {
        const FileContents old = m_files.readFile(file, kMaxFile);
        // This must happen before the write below, which replaces the old letter. If there is no
        // readable earlier file, previous keeps the caller's 0, meaning there is nothing to
        // release.
        if (old.status == FileContents::Status::Read)
            previous = boundLetter(old.bytes);
    }
    const WriteResult written = m_files.writeFile(file, text, &before);
    if (!written.ok)
        return QString::fromStdString(written.error);
    return std::nullopt;
}

std::optional<QString> SwayBinding::includeFrom(const fs::path &config, const fs::path &ownFile)
{
    // A configuration kept elsewhere and linked here (as dotfile managers do) is written where
    // it is, so the link stays.
    fs::path target = config;
    if (m_files.identify(config).kind == FileIdentity::Kind::Link) {
        std::error_code error;
        // canonical follows a whole chain of links and needs its end to exist, so a dangling link
        // is reported here and no file is created at its target.
        target = fs::canonical(config, error);
        if (error)
            return QStringLiteral("the link %1 leads nowhere (%2).")
                .arg(pathText(config), QString::fromStdString(error.message()));
    }
    const FileIdentity before = m_files.identify(target);
    std::string text;
    if (before.kind == FileIdentity::Kind::File) {
        const FileContents old = m_files.readFile(target, kMaxFile);
        // An unreadable configuration must not pass for an empty one: the write below would then
        // replace the user's text with the include line alone.
        if (old.status != FileContents::Status::Read)
            return QStringLiteral("your configuration %1 cannot be read: %2")
                .arg(pathText(target), QString::fromStdString(old.error));
        text = old.bytes;
    } else if (before.kind != FileIdentity::Kind::None) {
        return QStringLiteral("%1 is not a file.").arg(pathText(target));
    } else if (m_files.isOrdinaryFile(kSystemConfig)) {
        // Without a configuration of the user's, sway's own is in force: it stays so.
        text = std::string("include ") + kSystemConfig + "\n";
    }
    // A user without a configuration gets a new file that includes the system one first, if there
    // is one, and then the own file. When the line is already there, nothing is written.
    const auto changed = withInclude(text, ownFile);
    if (!changed)
        return std::nullopt;
    const WriteResult written = m_files.writeFile(target, *changed, &before);
    if (!written.ok)
        return QString::fromStdString(written.error);
    return std::nullopt;
}

std::optional<QString> SwayBinding::apply(char previous, char letter, const std::string &program)
{
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return QStringLiteral("sway cannot be reached (SWAYSOCK is not set): the key works "
                              "from your next login.");
    const auto swaymsg = [](const QStringList &args, QString &said) {
        // The process is local to each call, so a swaymsg still running after the wait is killed
        // when this object is destroyed.
        QProcess process;
        process.start(QStringLiteral("swaymsg"), args);
        const bool done = process.waitForStarted(kSwaymsgTimeoutMs)
            && process.waitForFinished(kSwaymsgTimeoutMs);
        said = QString::fromLocal8Bit(process.readAllStandardError()
                                      + process.readAllStandardOutput())
                   .trimmed();
        if (!done)
            said = process.errorString();
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    QString said;
    // Going from 'j' to 'k' releases Ctrl+Alt+j first. The result is not checked, so a key that
    // sway does not hold does not stop the new binding, whose output then replaces the text in
    // said.
    if (previous && previous != letter)
        swaymsg({QStringLiteral("unbindsym"),
                 QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(previous))},
                said);
    if (!swaymsg({QStringLiteral("bindsym"),
                  QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(letter)),
                  QStringLiteral("exec"), QString::fromStdString(program)},
                 said))
        return QStringLiteral("sway did not take it now (%1): it works from your next login.")
            .arg(said);
    return std::nullopt;
}

} // namespace kv::installer
