#pragma once

#include "XDesktop.h"

#include "store/PassFile.h"

#include <QPoint>
#include <QString>

#include <optional>

class QProcess;
class QTemporaryDir;

namespace kv::e2e {

// Where Keyvane's windows and controls are, as a user finds them on the screen.
namespace screen {

inline const QString kMainTitle = QStringLiteral("^Keyvane  -  V\\. 1\\.52$");
inline const QString kAgreementTitle = QStringLiteral("^Keyvane  -  Version 1\\.52$");
// The startup password window and Keyvane's own message boxes.
inline const QString kKeyvaneTitle = QStringLiteral("^Keyvane$");

// Centre of a control placed at left, top with width × height twips, in client pixels.
constexpr QPoint centre(int left, int top, int width, int height)
{
    return {(left + width / 2) / 15, (top + height / 2) / 15};
}
// The agreement window's "I Agree".
inline constexpr QPoint kAgree = centre(5640, 5160, 1695, 375);
// The main window.
inline constexpr QPoint kExit = centre(120, 2760, 735, 300);
inline constexpr QPoint kSetup = centre(960, 2760, 735, 300);
inline constexpr QPoint kClose = centre(5880, 120, 735, 300);
inline constexpr QPoint kUserId = centre(3000, 3000, 1335, 285);
inline constexpr QPoint kPass = centre(4440, 3000, 1335, 285);
inline constexpr QPoint kSettings = centre(5160, 1200, 1815, 300);
// The first entry of the list.
inline constexpr QPoint kFirstRow = QPoint(120 / 15 + 40, 120 / 15 + 8);
// The main window's width in the list layout, and in setup mode.
inline constexpr int kListWidth = (3105 - 90) / 15;
inline constexpr int kSetupWidth = (7170 - 90) / 15;

} // namespace screen

// The steps of a journey through Keyvane's windows, taken as a user takes them: wait for a
// window, focus it, click, type, answer a box. Failures are reported with QVERIFY, so the calling
// test function stops at its next check (QTest::currentTestFailed()).
class Journey {
public:
    explicit Journey(XDesktop &desktop)
        : m_desktop(desktop)
    {
    }

    XDesktop &desktop() const { return m_desktop; }

    // Waits for a window whose title matches and gives it the focus.
    std::optional<WindowId> waitAndFocus(const QString &title, int ms = 10000) const;
    // Waits for a window of that title other than the one given.
    std::optional<WindowId> waitForOther(const QString &title, WindowId other) const;
    // The visible window of that program whose title matches.
    std::optional<WindowId> windowOf(QProcess *program, const QString &title) const;
    // Clicks at a position of the window. The pointer is moved away first: "mousemove --sync"
    // waits for a motion that never comes when the pointer already rests on the spot (the
    // previous journey's window was centred on the same place).
    bool click(WindowId window, QPoint position) const;
    void type(const QString &text) const;
    void key(const QString &key) const;
    // Waits for the box, types the text (if any) and presses Return.
    void answer(const QString &title, const QString &text) const;
    // A box that may or may not come up: confirmed when it does.
    void confirmIfShown(const QString &title) const;
    // Saves a picture of the window as <screenshots>/<name>.png.
    void shoot(WindowId window, const QString &name) const;
    // Waits until the program has ended.
    static bool finished(QProcess *program);

    // Keyvane's first run, from its agreement window: "I Agree", the password, its confirmation,
    // the recovery question and answer.
    void firstRun(const QString &password) const;
    // A first run on to the list window in setup mode (the empty list's hint confirmed); the
    // list window, or nullopt when it did not come.
    std::optional<WindowId> firstRunIntoSetupMode(const QString &password) const;
    // Into setup mode (its tip confirmed), with the main window focused for typing.
    void enterSetupMode(WindowId main) const;
    // In setup mode: types an entry into the form (description, user ID, password) and adds it
    // with Enter.
    void addEntry(WindowId main, const QString &description, const QString &user,
                  const QString &password) const;
    // Back to the list layout.
    void leaveSetupMode(WindowId main) const;
    // Unlocks a started Keyvane, picks the entry by its first letter and sends it.
    void unlockAndSend(const QString &password, const QString &letter) const;

private:
    XDesktop &m_desktop;
};

// A copy of the Kvane program and its print module in that folder, as an installed Keyvane
// (its password file beside it); empty when it could not be made.
QString copyProgram(const QTemporaryDir &folder, const QString &program);

// Writes a password file at the path as the program writes one, its salts drawn from the
// system's random source.
SaveResult writePassFile(const QString &path, const Holders &holders);
// The same in the old line-cipher format, as earlier builds wrote their files.
SaveResult writeOldPassFile(const QString &path, const Holders &holders);

// Every printable character of the code page that a password can hold (all from 32 to 255
// but the field separator "¥" and the codes the page leaves unassigned), as UTF-8.
QString passwordCharacters();
// The code-page bytes of a text every character of which the code page holds.
std::string codePageBytes(const QString &text);

// The id of a running process of that program file (its full path), 0 when none runs: which
// copy of a program a desktop started, or whether a program runs at all.
int processOf(const QString &program);

} // namespace kv::e2e
