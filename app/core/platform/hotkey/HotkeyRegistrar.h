#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace kv {

// What registering the hotkey came to, as the installer's last box tells it.
struct HotkeyRegistration {
    // Where the desktop took the key, as one sentence ("Ctrl+Alt+Q is registered as ..."); empty
    // where there is nothing to add to "the hotkey works now".
    QString registered;
    // What went wrong, one paragraph each; empty when the key works now.
    QStringList problems;
    // The key comes with the next session (a listener that starts at login): only then is a
    // restart worth offering.
    bool restartHelps = false;
};

// Makes Ctrl+Alt+letter start Keyvane in the way this session's desktop serves hotkeys: one
// registrar per kind, chosen by the session decision (makeHotkeyRegistrar). The installer calls
// registerKey once, after it wrote Keyvane's desktop entry.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;
    // Registers Ctrl+Alt+letter (A to Z) to start the program, replacing a key of an earlier
    // install; says how that went, in words for the user.
    virtual HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) = 0;
    // Takes back what registerKey makes, and only that: the user's other bindings and entries
    // stay as they are. Empty when nothing of ours is left registered, else why not.
    virtual QString unregisterKey() = 0;
};

// How a desktop's own shortcut service took a change.
struct ServiceAnswer {
    bool ok = false;
    std::string reason; // why not, for the user
};
// The registration by such a service ("a GNOME keyboard shortcut"): the sentence that it took
// the key, or the problem with the service's reason.
HotkeyRegistration serviceRegistration(char letter, const QString &service,
                                       const ServiceAnswer &answer);
// unregisterKey's answer: empty when the service took the key back, else its reason.
QString serviceUnregistration(const ServiceAnswer &answer);

} // namespace kv
