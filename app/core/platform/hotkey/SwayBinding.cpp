/*
 * Binds the hotkey through two files and the running sway. bind checks the program's path, finds
 * the configuration in force, writes Keyvane's own file, adds the include line to the user's
 * configuration and then hands the binding to sway through swaymsg. The letter of an earlier
 * binding is read back from the own file before it is overwritten, since that file is the one
 * record of which key to release. unregisterKey goes the other way: it empties the own file, then
 * unbinds the key. The steps report failure as text for the user, and nullopt or an empty string
 * means success.
 */
#include "core/platform/hotkey/SwayBinding.h"

#include "SpecialFolders.h"
#include "core/platform/FileServices.h"
#include "core/platform/hotkey/SwayConfig.h"
#include "core/platform/hotkey/SwayText.h"
#include "core/platform/qt/PathText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cctype>
#include <cstring>
#include <sstream>

namespace kv::sway {

namespace fs = std::filesystem;

namespace {

// 1 << 20 bytes is 1 MiB; readProblem shifts it back by 20 to name the limit.
constexpr std::size_t kMaxFile = 1 << 20;
constexpr int kSwaymsgTimeoutMs = 5000;
constexpr const char *kOwnFile = "keyvane.conf";
// bindingFile writes this prefix and boundLetter searches for it, so with a changed prefix the
// letter in files of earlier installs would no longer be found.
constexpr const char *kBindPrefix = "bindsym Ctrl+Alt+";
// unregisterKey knows Setup's file by this beginning, so a file written with another header would
// be left alone at uninstall.
constexpr const char *kOwnHeader = "# Keyvane's hotkey, written by Keyvane Setup.";

// Why a file could not be read, in words, whichever way the read failed.
QString readProblem(const FileContents &contents)
{
    switch (contents.status) {
    case FileContents::Status::TooLarge:
        return QStringLiteral("it is larger than %1 MiB, more than Setup reads of a "
                              "configuration.")
            .arg(int(kMaxFile >> 20));
    case FileContents::Status::NotAFile:
        return QStringLiteral("it is not an ordinary file.");
    case FileContents::Status::Missing:
        return QStringLiteral("it was removed while Setup read it.");
    case FileContents::Status::Read:
    case FileContents::Status::Failed:
        break;
    }
    return contents.error.empty() ? QStringLiteral("the system gave no reason.")
                                  : QString::fromLocal8Bit(contents.error.c_str()) + u'.';
}

// What a path refused by SwayText holds, and what the rule asks, for the user.
QString refusal(const QString &what, const fs::path &path, const QString &advice)
{
    std::string found;
    // Two refused names x and y are joined as "a x and a y".
    for (const std::string &name : SwayText::refusedIn(path.native()))
        found += (found.empty() ? "a " : " and a ") + name;
    if (found.empty())
        found = "no absolute path"; // every path Setup makes is absolute
    return QStringLiteral("%1 %2 has %3, which sway's configuration cannot hold as it is. %4 "
                          "whose path has %5.")
        .arg(what, pathText(path), QString::fromStdString(found), advice,
             QString::fromStdString(SwayText::rule()));
}

} // namespace

// sway's own words for a command it refused, or why it could not be asked.
std::optional<QString> SwayBinding::runInSway(const QStringList &command) const
{
    // No shell is involved: the words go to swaymsg as separate arguments. -r asks for raw JSON,
    // which is parsed below, and -- keeps words of the command from being read as swaymsg's own
    // options.
    QProcess process;
    process.start(QStringLiteral("swaymsg"),
                  QStringList {QStringLiteral("-s"), QString::fromLocal8Bit(m_socket.c_str()),
                               QStringLiteral("-r"), QStringLiteral("--")}
                      + command);
    if (!process.waitForStarted(kSwaymsgTimeoutMs))
        return QStringLiteral("swaymsg could not be started: %1").arg(process.errorString());
    if (!process.waitForFinished(kSwaymsgTimeoutMs)) {
        process.kill();
        process.waitForFinished(kSwaymsgTimeoutMs);
        return QStringLiteral("sway did not answer");
    }
    const QJsonDocument answer = QJsonDocument::fromJson(process.readAllStandardOutput());
    if (!answer.isArray() || answer.array().isEmpty()) {
        // swaymsg's own complaint, without its log prefix ("00:00:00.000 [file:line] ").
        QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // indexOf points at the bracket, so adding 1 skips it and trimmed() drops the space.
        // Without a prefix it gives -1, and mid(0) keeps the whole text.
        said = said.mid(said.indexOf(QLatin1String("] ")) + 1).trimmed();
        return said.isEmpty() ? QStringLiteral("sway gave no answer") : said;
    }
    QStringList refused;
    // sway answers with one object per command. An object without "success" counts as refused,
    // because toBool() is then false.
    for (const QJsonValue result : answer.array()) {
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            refused << result.toObject().value(QStringLiteral("error")).toString();
    }
    if (refused.isEmpty())
        return std::nullopt;
    // A refusal without an error text left an empty string in the list. These go after the test
    // above, so that such a refusal still counts as one.
    refused.removeAll(QString());
    return refused.isEmpty() ? QStringLiteral("sway refused it")
                             : refused.join(QStringLiteral("; "));
}

SwayBinding::SwayBinding(FileServices &files, std::string swaySocket)
    : m_files(files)
    , m_socket(std::move(swaySocket))
{
}

HotkeyRegistration SwayBinding::registerKey(char letter, const fs::path &program)
{
    HotkeyRegistration made;
    // bind also returns a text when the files are written but the running sway did not take the
    // key; that is reported as a problem, and registered stays empty.
    if (auto problem = bind(letter, program.native()))
        made.problems << *problem;
    else
        made.registered = QStringLiteral("Ctrl+Alt+%1 is registered as a binding of your sway "
                                         "configuration.")
                              .arg(QChar::fromLatin1(letter));
    return made;
}

std::optional<std::string> SwayBinding::bindingFile(char letter, const std::string &program)
{
    const auto command = SwayText::word(program, SwayText::Use::Exec);
    if (!command)
        return std::nullopt;
    // For the letter k the second line begins "bindsym Ctrl+Alt+k exec ". The header has to come
    // first, as unregisterKey compares the start of the file with it.
    return std::string(kOwnHeader) + " Setup replaces this file each time it runs.\n"
        + kBindPrefix + letter + " exec " + *command + "\n";
}

char SwayBinding::boundLetter(std::string_view file)
{
    const std::size_t at = file.find(kBindPrefix);
    // The letter stands 17 characters after the start of the prefix. When nothing was found the
    // unsigned sum wraps around, which does no harm because npos is tested before the index is
    // used.
    const std::size_t letterAt = at + std::string_view(kBindPrefix).size();
    if (at == std::string_view::npos || letterAt >= file.size())
        return 0;
    const char letter = file[letterAt];
    // bind lowers the letter before it is written, so anything but a lower-case letter here does
    // not come from it and counts as no binding.
    return std::islower(static_cast<unsigned char>(letter)) ? letter : 0;
}

std::optional<std::string> SwayBinding::includeLine(const fs::path &ownFile)
{
    const auto word = SwayText::word(ownFile.native(), SwayText::Use::Include);
    return word ? std::optional(std::string("include ") + *word) : std::nullopt;
}

std::optional<std::string> SwayBinding::withInclude(std::string_view config,
                                                    const fs::path &ownFile)
{
    // bind has already turned away a path that includeLine refuses, so the empty fallback does not
    // arise from there.
    const std::string line = includeLine(ownFile).value_or(std::string());
    const std::string unquoted = "include " + ownFile.native();
    std::string text;
    bool replaced = false;
    std::istringstream lines {std::string(config)};
    // Lines are compared without their indentation and a trailing carriage return, but copied with
    // them, so that the user's other lines keep their bytes.
    for (std::string existing; std::getline(lines, existing);) {
        const auto first = existing.find_first_not_of(" \t");
        const auto last = existing.find_last_not_of(" \t\r");
        const std::string bare
            = first == std::string::npos ? std::string() : existing.substr(first, last - first + 1);
        if (bare == line)
            return std::nullopt;
        // This is reached when quoting changes the path; otherwise both forms are equal and the
        // test above has returned.
        if (bare == unquoted && !replaced) {
            existing = line;
            replaced = true;
        }
        text += existing + '\n';
    }
    // The loop ends every line with a newline, also a last line that had none. "a\nb" would come
    // out as "a\nb\n", so the added character is cut off again.
    if (replaced)
        return config.empty() || config.back() == '\n' ? text : text.substr(0, text.size() - 1);
    text = std::string(config);
    // Without this the comment line would be joined to the user's last line.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + "# Keyvane's hotkey (Keyvane Setup)\n" + line + "\n";
}

std::optional<QString> SwayBinding::bind(char hotkey, const std::string &program)
{
    const char letter = char(std::tolower(static_cast<unsigned char>(hotkey)));
    const QString key = QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(letter).toUpper());
    const QString cannot = key + QStringLiteral(" cannot be bound in sway: ");
    // The program's path is checked before anything is written, so a refused path leaves the files
    // as they were.
    const auto ownText = bindingFile(letter, program);
    if (!ownText)
        return cannot
            + refusal(QStringLiteral("the path of the program"), program,
                      QStringLiteral("Choose an install folder"));

    const auto found = SwayConfig::inForce();
    if (const QString *problem = std::get_if<QString>(&found))
        return cannot + *problem;
    const SwayConfig::InForce &inForce = std::get<SwayConfig::InForce>(found);
    // Where only the system's configuration is in force, the user's own is made beside it in
    // sway's order, and includes it: the system's stays in force, updates and all.
    fs::path config = inForce.path;
    std::string text;
    if (inForce.system) {
        if (inForce.userPlace.empty())
            return cannot
                + QStringLiteral("only the system's configuration %1 is in force, and the "
                                 "place for one of your own is not known.")
                      .arg(pathText(inForce.path));
        config = inForce.userPlace;
        text = "include " + SwayText::word(inForce.path.native(), SwayText::Use::Include).value()
            + "\n";
    }
    // The own file goes beside the configuration's path as sway finds it, while the reading and
    // writing below use target.file, which may differ.
    const fs::path ownFile = config.parent_path() / kOwnFile;
    if (!includeLine(ownFile))
        return cannot
            + refusal(QStringLiteral("the folder of your sway configuration"), config.parent_path(),
                      QStringLiteral("Setup can bind the key only in a configuration folder"));
    const auto resolved = SwayConfig::target(config);
    if (const QString *problem = std::get_if<QString>(&resolved))
        return cannot + *problem;
    const SwayConfig::Target &target = std::get<SwayConfig::Target>(resolved);
    // Taken before the read, so that the identity handed to writeFile is no newer than the text
    // being changed.
    const FileIdentity before = m_files.identify(target.file);
    if (target.exists) {
        const FileContents old = m_files.readFile(target.file, kMaxFile);
        if (old.status != FileContents::Status::Read)
            return cannot
                + QStringLiteral("your configuration %1 cannot be read: %2")
                      .arg(pathText(target.file), readProblem(old));
        // An existing file replaces the starting text prepared above, which serves for a
        // configuration made new.
        text = old.bytes;
    } else if (const int error = shortcut::makeFolders(config.parent_path())) {
        return cannot
            + QStringLiteral("the folder %1 cannot be made (%2).")
                  .arg(pathText(config.parent_path()),
                       QString::fromLocal8Bit(std::strerror(error)));
    }

    char previous = 0;
    // The own file comes before the include line, so that the configuration does not name a file
    // that is not there yet.
    if (auto problem = writeOwnFile(ownFile, *ownText, previous))
        return cannot + *problem;
    // On a repeated install the line is already present, withInclude gives nullopt and the user's
    // configuration is not written.
    if (const auto changed = withInclude(text, ownFile)) {
        const WriteResult written = m_files.writeFile(target.file, *changed, &before, target.mode);
        if (!written.ok)
            return cannot + QString::fromStdString(written.error);
    }
    // Both files are in place by now, so the message says that the key is bound and adds what the
    // running sway did not do.
    if (auto problem = apply(previous, letter, program))
        return key + QStringLiteral(" is bound in %1, but ").arg(pathText(ownFile)) + *problem;
    return std::nullopt;
}

std::optional<QString> SwayBinding::writeOwnFile(const fs::path &file, const std::string &text,
                                                 char &previous)
{
    // The old letter has to be read before the write below destroys it. If the file is absent or
    // unreadable, previous keeps the caller's 0 and no key is released.
    const FileIdentity before = m_files.identify(file);
    if (before.kind == FileIdentity::Kind::File) {
        const FileContents old = m_files.readFile(file, kMaxFile);
        if (old.status == FileContents::Status::Read)
            previous = boundLetter(old.bytes);
    }
    const WriteResult written = m_files.writeFile(file, text, &before);
    if (!written.ok)
        return QString::fromStdString(written.error);
    return std::nullopt;
}

std::optional<QString> SwayBinding::apply(char previous, char letter, const std::string &program)
{
    if (m_socket.empty())
        return QStringLiteral("sway cannot be reached (SWAYSOCK is not set): the key works "
                              "from your next login.");
    // Going from k to j releases Ctrl+Alt+k first; with the same letter the new bindsym replaces
    // the old one. The answer is ignored, since a sway that does not have the old binding can
    // still take the new one.
    if (previous && previous != letter)
        runInSway({QStringLiteral("unbindsym"),
                   QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(previous))});
    // value() finds a word here because bindingFile has accepted the same path for the same use
    // earlier in bind.
    const std::string command = SwayText::word(program, SwayText::Use::Exec).value();
    if (const auto refused
        = runInSway({QStringLiteral("bindsym"),
                     QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(letter)),
                     QStringLiteral("exec"), QString::fromLocal8Bit(command.c_str())}))
        return QStringLiteral("sway did not take it now (%1): it works from your next login.")
            .arg(*refused);
    return std::nullopt;
}

QString SwayBinding::unregisterKey()
{
    const QString cannot = QStringLiteral("Keyvane's binding cannot be taken out of sway: ");
    const auto found = SwayConfig::inForce();
    if (const QString *problem = std::get_if<QString>(&found))
        return cannot + *problem;
    // Where only the system's configuration is in force, Setup made no file beside it.
    const SwayConfig::InForce &inForce = std::get<SwayConfig::InForce>(found);
    if (inForce.system)
        return {};
    const fs::path ownFile = inForce.path.parent_path() / kOwnFile;
    const FileIdentity before = m_files.identify(ownFile);
    if (before.kind == FileIdentity::Kind::None)
        return {};
    // Something other than an ordinary file, such as a folder, is not opened; the status made up
    // here lets readProblem word the reason.
    const FileContents old = before.kind == FileIdentity::Kind::File
        ? m_files.readFile(ownFile, kMaxFile)
        : FileContents {FileContents::Status::NotAFile, {}, {}};
    if (old.status != FileContents::Status::Read)
        return cannot
            + QStringLiteral("%1 cannot be read: %2").arg(pathText(ownFile), readProblem(old));
    const char letter = boundLetter(old.bytes);
    // After an earlier uninstall the header is still there but no letter is, so a second run ends
    // here without writing.
    if (!old.bytes.starts_with(kOwnHeader) || !letter)
        return {}; // not Setup's binding, or none: nothing of ours to take back
    // The include line in the user's configuration stays (it is theirs now), so the file stays
    // too, with no binding: sway reports an error for an include that names no file.
    const std::string emptied = std::string(kOwnHeader) + " Keyvane's hotkey is not bound.\n";
    // The new text lacks the bindsym prefix, so a later install reads 0 from it and has no old key
    // to release.
    const WriteResult written = m_files.writeFile(ownFile, emptied, &before);
    if (!written.ok)
        return cannot + QString::fromStdString(written.error);
    // The file is emptied first, so the key stays unbound at the next login even if sway refuses
    // now; its answer is therefore not reported.
    if (!m_socket.empty())
        runInSway({QStringLiteral("unbindsym"),
                   QStringLiteral("Ctrl+Alt+%1").arg(QChar::fromLatin1(letter))});
    return {};
}

} // namespace kv::sway
