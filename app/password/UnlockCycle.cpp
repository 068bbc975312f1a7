#include "password/StartupPassword.h"

#include "core/BusyWork.h"
#include "core/Globals.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "password/AdminPass_frm.h"
#include "password/OldFileConversion.h"
#include "password/PassFileHeader.h"
#include "store/Cipher.h"
#include "store/FixedValues.h"
#include "store/PassFile.h"

#include <QPointer>

namespace kv
{

namespace
{

constexpr int kPollMs = 300;

// How much of the startup password the file's check line verifies.
const std::size_t kPasswordCharactersChecked
    = keyCharactersChecked(fixed::kVerificationPhrase.size(), 0);

QString shownPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// One round of the cycle: the password window, then the file loaded with what it gave.
struct Attempt {
    bool endRequested = false; // the user ended the run from the window
    bool withoutAsking = false; // the window closed itself: the file needs no password, it says
    bool loaded = false;
    LoadResult result = LoadResult::NoKey;
    std::string unreadable;
    FileOrigin before;
};

// Loads the file with txtAdmin. The key derivation takes a moment: the windows keep painting
// under a wait cursor meanwhile.
void loadFile(Holders &holders, Attempt &attempt)
{
    attempt.before = platform().files().origin(holders.txtPath);
    attempt.result
        = whileBusy([&holders, &attempt] { return LoadPassFile(holders, &attempt.unreadable); });
    attempt.loaded = true;
}

// Shows the startup password window and waits, keeping events flowing, until it has closed.
// A password given with OK is tried while the window still shows (so that the wait for the key
// derivation is seen in it); otherwise the file is loaded once the window has closed.
Attempt askAndLoad(Password_frm &main, bool mayOpenWithoutPassword)
{
    Attempt attempt;
    QPointer<AdminPass_frm> window = new AdminPass_frm(main);
    const auto ending = QObject::connect(window, &AdminPass_frm::endProgramRequested,
        [&attempt] { attempt.endRequested = true; });
    const auto given = QObject::connect(window, &AdminPass_frm::passwordGiven,
        [&main, &attempt, window] {
            loadFile(main.holders(), attempt);
            // The file is open: the list window takes this one's place, and the focus from it.
            if (window && attempt.result == LoadResult::GoodPassword)
                window->leaveForNext();
        });
    window->load(mayOpenWithoutPassword);
    if (window->isClosed())
        attempt.withoutAsking = main.holders().txtAdmin == fixed::kNoPasswordKey;
    else
        window->show();
    EventPump &events = platform().events();
    events.pumpEvents();
    WaitWhileFormLoaded(QStringLiteral("AdminPass_frm"), kPollMs);
    events.pumpEvents();
    QObject::disconnect(ending);
    QObject::disconnect(given);
    if (!attempt.endRequested && !attempt.loaded)
        loadFile(main.holders(), attempt);
    return attempt;
}

// The loader found a damaged entry line. The user may start afresh; the damaged file is then
// kept under another name rather than deleted, so nothing the user had is lost for good.
UnlockOutcome offerFreshStart(const std::filesystem::path &path, bool oldFormat)
{
    const MsgResult choice = platform().msgBox(QStringLiteral("The Password file located at ")
            + shownPath(path)
            + QStringLiteral("\nis corrupt.\n\n"
                             "Do you want to Delete this Password file and make a new one now?"),
        MsgButtons::YesNo, MsgIcon::Critical, QStringLiteral("Corrupt File"), true);
    if (choice != MsgResult::Yes)
        return UnlockOutcome::EndProgram;
    const SetAsideResult aside = setAsideDamagedFile(path);
    if (aside.keptAs) {
        // Only the old format's check lets a wrong password through to the entries; a protected
        // file that fails its check is damaged whatever the password.
        platform().msgBox(QStringLiteral("The damaged Password file was kept as\n")
                + shownPath(*aside.keptAs)
                + (oldFormat ? QStringLiteral("\n\nIf it was only opened with a wrong password, "
                                              "rename it back to ")
                            + QString::fromStdString(path.filename().string())
                            + QStringLiteral(" and start Keyvane with the right password: it "
                                             "opens again.")
                             : QString()),
            MsgButtons::OK, MsgIcon::Information, QStringLiteral("Corrupt File"));
        return UnlockOutcome::FileRemoved;
    }
    // Starting afresh over a file that is still there would only lead back here.
    platform().msgBox(QStringLiteral("The Password file located at ") + shownPath(path)
            + QStringLiteral("\ncould not be moved out of the way:\n")
            + QString::fromStdString(aside.error)
            + QStringLiteral("\n\nKeyvane will close now; the file was not changed."),
        MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Corrupt File"));
    return UnlockOutcome::EndProgram;
}

// A protected file that must not be taken as it is: the user is told why, nothing is loaded and
// nothing written.
UnlockOutcome refuseFile(const std::filesystem::path &path, const QString &what,
    const QString &title, const QString &wayOn = {})
{
    platform().msgBox(QStringLiteral("The Password file located at ") + shownPath(path)
            + QStringLiteral("\n") + what
            + QStringLiteral("\n\nNothing was loaded from it, and it was left as it is.") + wayOn
            + QStringLiteral("\n\nKeyvane will close now."),
        MsgButtons::OK, MsgIcon::Critical, title);
    return UnlockOutcome::EndProgram;
}

// A protected file whose header is not the one Keyvane saved.
UnlockOutcome refuseChangedFile(const std::filesystem::path &path)
{
    return refuseFile(path,
        QStringLiteral("was changed outside Keyvane: the part of it that is kept readable (the "
                       "recovery question, the settings and how its keys are made) is not the one "
                       "Keyvane saved."),
        QStringLiteral("Password File Changed"),
        QStringLiteral(" To go on, put back a copy that Keyvane saved, such as a backup, or move "
                       "this file away to start a new list."));
}

} // namespace

UnlockOutcome RunUnlockCycle(Password_frm &main, const std::filesystem::path &path)
{
    Holders &holders = main.holders();
    holders.txtPath = path;
    bool mayOpenWithoutPassword = true;
    for (;;) {
        const std::size_t listed = holders.lstDesc.size();
        const Attempt attempt = askAndLoad(main, mayOpenWithoutPassword);
        if (attempt.endRequested)
            return UnlockOutcome::EndProgram;
        switch (attempt.result) {
        case LoadResult::GoodPassword:
            // The file is saved over later only while it is still the one read here; one that
            // changed during the read cannot be vouched for, and its save will ask first.
            holders.loadedFile = attempt.before;
            if (platform().files().origin(path) != attempt.before)
                holders.loadedFile.identity.kind = FileIdentity::Kind::Unknown;
            if (holders.chkOldFormat)
                ConvertOldFile(holders);
            return UnlockOutcome::Loaded;
        case LoadResult::CorruptFile:
            // The check line tests only the start of a long password; a typing error after it
            // passes the check and garbles the entries instead. That is far likelier than a
            // damaged file, so it is asked about as a wrong password, with nothing kept.
            // A protected file's check covers the whole password: there it is damage.
            if (holders.chkOldFormat && holders.txtAdmin.size() > kPasswordCharactersChecked) {
                holders.lstDesc.resize(listed);
                break;
            }
            return offerFreshStart(path, holders.chkOldFormat);
        case LoadResult::NoKey:
            return UnlockOutcome::EndProgram;
        case LoadResult::HeaderChanged:
            return refuseChangedFile(path);
        case LoadResult::ParametersRefused:
            return refuseFile(path,
                QStringLiteral("asks for a key derivation that Keyvane refuses: ")
                    + QString::fromStdString(attempt.unreadable) + QStringLiteral("."),
                QStringLiteral("Password File"));
        case LoadResult::BadPassword:
            // A file that cannot be read would turn away every password, and asking again
            // could never help: say what is wrong instead.
            if (!attempt.unreadable.empty()) {
                platform().msgBox(QStringLiteral("The Password file located at ") + shownPath(path)
                        + QStringLiteral("\ncannot be read:\n")
                        + QString::fromStdString(attempt.unreadable)
                        + QStringLiteral("\n\nKeyvane will close now."),
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Password File"));
                return UnlockOutcome::EndProgram;
            }
            // Its settings say that no password is needed, but the file does not open without
            // one: asking whether to try again would only try the same again. Keyvane writes a
            // protected file so only under the no-password key, so one that does not open was
            // changed outside Keyvane (its settings are checked with the rest of its header once
            // it is open). A file of an earlier build has no such check: the window asks for its
            // password instead.
            if (attempt.withoutAsking) {
                if (!holders.chkOldFormat)
                    return refuseChangedFile(path);
                platform().msgBox(
                    QStringLiteral("The Password file does not open without a password, although "
                                   "its settings say that it needs none.\n\nType its password "
                                   "to open it."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Incorrect Password"));
                mayOpenWithoutPassword = false;
                continue;
            }
            break;
        }
        const MsgResult retry
            = platform().msgBox(QStringLiteral("Incorrect Password: Do you want to try again?"),
                MsgButtons::YesNo, MsgIcon::Critical, QStringLiteral("Incorrect Password"));
        if (retry != MsgResult::Yes)
            return UnlockOutcome::EndProgram;
    }
}

} // namespace kv
