#include "core/SaveChanges.h"

#include "core/platform/Platform.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDateTime>

namespace kv {

namespace {

namespace fs = std::filesystem;

QString shown(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

// Nothing stands at the path any more, not even a link: writing anew there loses nothing, and a
// file deleted while the program ran is written again from memory.
bool isGone(const FileOrigin &now)
{
    // A link whose target is missing also has identity None, so the link test is needed: such a
    // link still occupies the name and must not count as gone.
    return !now.viaLink && now.identity.kind == FileIdentity::Kind::None;
}

// A free name beside the password file for a copy; the copy is written only where nothing
// stands, so a name taken meanwhile fails rather than overwrites.
fs::path copyPathBeside(const fs::path &path, FileServices &files)
{
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const std::string stem = path.stem().string() + "-copy-" + stamp.toStdString();
    fs::path candidate = path.parent_path() / (stem + path.extension().string());
    // For keys.txt the first try is keys-copy-STAMP.txt, then keys-copy-STAMP-2.txt and so on up
    // to -999. If all are taken, the last one is returned although it is occupied, and the write
    // then fails because the caller expects nothing there.
    for (int n = 2; files.identify(candidate).kind != FileIdentity::Kind::None && n < 1000; ++n)
        candidate
            = path.parent_path() / (stem + "-" + std::to_string(n) + path.extension().string());
    return candidate;
}

enum class Choice { Copy, Replace, Back };

Choice askAboutChangedFile(const fs::path &path, const fs::path &copy)
{
    const MsgResult answer = platform().msgBox(
        QStringLiteral("The password file\n") + shown(path)
            + QStringLiteral(
                "\nis no longer the file Keyvane read when it started: another Keyvane or another "
                "program has saved, replaced or removed it since. Saving over it would lose "
                "what it holds now.\n\n"
                "Yes: save your passwords beside it, as\n")
            + shown(copy)
            + QStringLiteral("\n(nothing is lost; you can bring the entries of both files "
                             "together later with Import)\n"
                             "No: replace it with your passwords\n"
                             "Cancel: go back without saving"),
        MsgButtons::YesNoCancel, MsgIcon::Exclamation, QStringLiteral("Password File Changed"));
    // Any answer other than Yes or No counts as going back, so an unexpected result never leads to
    // a write.
    switch (answer) {
    case MsgResult::Yes:
        return Choice::Copy;
    case MsgResult::No:
        return Choice::Replace;
    default:
        return Choice::Back;
    }
}

SaveOutcome askAfterFailure(const WriteResult &failed, SaveWay way)
{
    QString text = QStringLiteral("Keyvane could not save your passwords.\n\n")
        + QString::fromStdString(failed.error) + QStringLiteral("\n\n") + oldFileWords(failed)
        + QStringLiteral("\n");
    // Both questions are worded so that Yes means going on without saving; the answer can
    // therefore be mapped below without looking at the way again.
    if (way == SaveWay::Exit)
        text += QStringLiteral(
            "Close Keyvane without saving your changes?\n\n"
            "Yes: close now; the changes made since Keyvane started are lost.\n"
            "No: Keyvane stays open with your changes, so you can put the problem right (free "
            "some space, correct the permissions, move what is in the way) and try again.");
    else
        text += QStringLiteral(
            "Leave setup mode without saving?\n\n"
            "Yes: your changes stay in Keyvane while it runs, and it tries to save them again "
            "when it closes.\n"
            "No: stay in setup mode, put the problem right and press Close again.");
    const MsgResult answer = platform().msgBox(text, MsgButtons::YesNo, MsgIcon::Critical,
                                               QStringLiteral("Passwords Not Saved"), true);
    return answer == MsgResult::Yes ? SaveOutcome::LeftUnsaved : SaveOutcome::Stay;
}

} // namespace

QString oldFileWords(const WriteResult &failed)
{
    // Untouched leaves the switch and gets the sentence at the end; the other two cases return
    // from inside it.
    switch (failed.oldFile) {
    case WriteResult::OldFile::Untouched:
        break;
    case WriteResult::OldFile::Restored:
        return QStringLiteral("The file on the disk still holds its old contents.");
    case WriteResult::OldFile::MayBeDamaged:
        return QStringLiteral("The file on the disk may be damaged: it could be neither written "
                              "whole nor given back its old contents. ")
            + (failed.keptAt.empty()
                   ? QStringLiteral("Its old contents could not be kept anywhere either; Keyvane "
                                    "still holds your passwords, so save them again once the "
                                    "problem is put right.")
                   : QStringLiteral("Its old contents were kept in\n") + shown(failed.keptAt));
    }
    return QStringLiteral("The file on the disk was not changed.");
}

OwnFileWrite WriteOwnPassFile(Holders &holders)
{
    FileServices &files = platform().files();
    const fs::path &path = holders.txtPath;
    const FileOrigin now = files.origin(path);
    const FileOrigin &loaded = holders.loadedFile;

    // Where the file goes and what must stand there until the rename.
    fs::path target = now.resolved;
    FileIdentity expected = now.identity;
    bool asCopy = false;
    if (now != loaded && !isGone(now)) {
        const fs::path copy = copyPathBeside(path, files);
        switch (askAboutChangedFile(path, copy)) {
        case Choice::Back:
            return {};
        case Choice::Copy:
            target = copy;
            expected = {};
            asCopy = true;
            break;
        case Choice::Replace:
            // The user's own link, still leading where it led, keeps working; anything else
            // at the name (a planted link among it) is replaced, never written through.
            if (!(now.viaLink && loaded.viaLink && now.resolved == loaded.resolved)) {
                target = path;
                expected = files.identify(path);
            }
            break;
        }
    }
    OwnFileWrite outcome;
    outcome.result = SavePassFile(target, holders, files, &expected);
    const WriteResult &result = outcome.result;
    // A failed attempt that wrote to the file leaves it as `written` says: this run's own doing.
    const bool changedTheFile = result.ok || result.written.kind != FileIdentity::Kind::None;
    if (!asCopy && changedTheFile)
        holders.loadedFile = FileOrigin {target != path, target, result.written};
    if (result.ok)
        files.removeLeftovers(target);
    outcome.status = !result.ok ? OwnFileWrite::Status::Failed
        : asCopy                ? OwnFileWrite::Status::WrittenAsCopy
                                : OwnFileWrite::Status::Written;
    return outcome;
}

SaveOutcome SaveChanges(Holders &holders, SaveWay way)
{
    // Going back always means staying, whichever way out was asked for; the way matters only for
    // the wording after a failure. A copy counts as saved, since the passwords are then on the
    // disk.
    const OwnFileWrite written = WriteOwnPassFile(holders);
    switch (written.status) {
    case OwnFileWrite::Status::Back:
        return SaveOutcome::Stay;
    case OwnFileWrite::Status::Failed:
        return askAfterFailure(written.result, way);
    case OwnFileWrite::Status::Written:
    case OwnFileWrite::Status::WrittenAsCopy:
        break;
    }
    return SaveOutcome::Saved;
}

} // namespace kv
