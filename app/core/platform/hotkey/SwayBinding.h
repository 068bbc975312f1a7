#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace kv {
class FileServices;
}

namespace kv::sway {

// The hotkey on sway, which has no place for a listener of ours: a binding in the user's sway
// configuration. It lives in a file of Keyvane's own (keyvane.conf beside the configuration in
// force), which the configuration includes through one line added where it is missing; nothing
// else of the user's file is touched (its permissions are kept), and both are written
// atomically. Paths are quoted for sway's parser (see SwayText), or refused. The binding is also
// given to the running sway at once, so no new login is needed, and a binding of an earlier
// install with another letter is taken back.
class SwayBinding : public HotkeyRegistrar {
public:
    // swaySocket: the running sway's socket (the session's SWAYSOCK); empty when it cannot be
    // reached, and the binding then waits for the next login.
    SwayBinding(FileServices &files, std::string swaySocket);

    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override;
    // Empties Keyvane's own file of its binding (the include line stays, and includes nothing)
    // and takes the key back from the running sway. A file of that name that Setup did not
    // write is left as it is.
    QString unregisterKey() override;

    // Binds Ctrl+Alt+<letter> to the program. Returns nullopt when the binding is in place and
    // in force, else what failed and why, in words for the installer's last box.
    std::optional<QString> bind(char letter, const std::string &program);

    // The text of Keyvane's own file for a letter (lower case) and a program path that
    // SwayText takes; nullopt for one it refuses.
    static std::optional<std::string> bindingFile(char letter, const std::string &program);
    // The letter bound by such a file, 0 when none.
    static char boundLetter(std::string_view file);
    // The line that includes Keyvane's own file; nullopt when SwayText refuses its path.
    static std::optional<std::string> includeLine(const std::filesystem::path &ownFile);
    // The user's configuration with the include line added where it is missing (its other
    // bytes unchanged); nullopt when the line is already there. A line of an earlier Setup that
    // named the file unquoted (which sway would expand) is replaced where it stands.
    // ownFile must be one includeLine takes.
    static std::optional<std::string> withInclude(std::string_view config,
                                                  const std::filesystem::path &ownFile);

private:
    std::optional<QString> writeOwnFile(const std::filesystem::path &file, const std::string &text,
                                        char &previous);
    std::optional<QString> apply(char previous, char letter, const std::string &command);
    // Runs a command in the running sway: nullopt when sway carried it out, else why not.
    std::optional<QString> runInSway(const QStringList &command) const;

    FileServices &m_files;
    std::string m_socket;
};

} // namespace kv::sway
