#include "password/StartupPassword.h"

#include "core/Globals.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "password/AdminPass_frm.h"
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

// Shows the startup password window and waits, keeping events flowing, until it has closed.
// False when the user ended the run from the window.
bool askForPassword(Password_frm &main)
{
    bool endRequested = false;
    QPointer<AdminPass_frm> window = new AdminPass_frm(main);
    const auto connection = QObject::connect(
        window, &AdminPass_frm::endProgramRequested, [&endRequested] { endRequested = true; });
    window->load();
    if (!window->isClosed())
        window->show();
    EventPump &events = platform().events();
    events.pumpEvents();
    WaitWhileFormLoaded(QStringLiteral("AdminPass_frm"), kPollMs);
    events.pumpEvents();
    QObject::disconnect(connection);
    return !endRequested;
}

// The loader found a damaged entry line. The user may start afresh; the damaged file is then
// kept under another name rather than deleted, so nothing the user had is lost for good.
UnlockOutcome offerFreshStart(const std::filesystem::path &path)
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
        platform().msgBox(QStringLiteral("The damaged Password file was kept as\n")
                + shownPath(*aside.keptAs)
                + QStringLiteral("\n\nIf it was only opened with a wrong password, rename it back to ")
                + QString::fromStdString(path.filename().string())
                + QStringLiteral(" and start Keyvane with the right password: it opens again."),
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
UnlockOutcome refuseFile(const std::filesystem::path &path, const QString &what)
{
    platform().msgBox(QStringLiteral("The Password file located at ") + shownPath(path)
            + QStringLiteral("\n") + what
            + QStringLiteral("\n\nNothing was loaded and the file was not changed. "
                             "Keyvane will close now."),
        MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Password File"));
    return UnlockOutcome::EndProgram;
}

} // namespace

UnlockOutcome RunUnlockCycle(Password_frm &main, const std::filesystem::path &path)
{
    Holders &holders = main.holders();
    holders.txtPath = path;
    for (;;) {
        if (!askForPassword(main))
            return UnlockOutcome::EndProgram;
        const std::size_t listed = holders.lstDesc.size();
        std::string unreadable;
        const FileOrigin before = platform().files().origin(path);
        switch (LoadPassFile(holders, &unreadable)) {
        case LoadResult::GoodPassword:
            // The file is saved over later only while it is still the one read here; one that
            // changed during the read cannot be vouched for, and its save will ask first.
            holders.loadedFile = before;
            if (platform().files().origin(path) != before)
                holders.loadedFile.identity.kind = FileIdentity::Kind::Unknown;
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
            return offerFreshStart(path);
        case LoadResult::NoKey:
            return UnlockOutcome::EndProgram;
        case LoadResult::HeaderChanged:
            return refuseFile(path,
                QStringLiteral("was changed outside Keyvane: its recovery question, its settings "
                               "or its keys are not the ones Keyvane saved."));
        case LoadResult::ParametersRefused:
            return refuseFile(path,
                QStringLiteral("cannot be opened: ") + QString::fromStdString(unreadable)
                    + QStringLiteral("."));
        case LoadResult::BadPassword:
            // A file that cannot be read would turn away every password, and asking again
            // could never help: say what is wrong instead.
            if (!unreadable.empty()) {
                platform().msgBox(QStringLiteral("The Password file located at ") + shownPath(path)
                        + QStringLiteral("\ncannot be read:\n") + QString::fromStdString(unreadable)
                        + QStringLiteral("\n\nKeyvane will close now."),
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Password File"));
                return UnlockOutcome::EndProgram;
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
