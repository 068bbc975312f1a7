#include "store/BackupCopy.h"

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/SaveChanges.h"
#include "core/platform/Platform.h"
#include "store/CFileDialog.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>

namespace kv {

namespace {

// Both paths end at one place: writing one replaces the file of the other.
bool leadsToSameFile(const std::filesystem::path &a, const std::filesystem::path &b,
                     FileServices &files)
{
    // weakly_canonical also accepts a path whose last part does not exist yet, so a newly typed
    // name can be compared. If either path cannot be resolved, the two count as different.
    std::error_code errorA;
    std::error_code errorB;
    const auto placeA = std::filesystem::weakly_canonical(files.origin(a).resolved, errorA);
    const auto placeB = std::filesystem::weakly_canonical(files.origin(b).resolved, errorB);
    return !errorA && !errorB && placeA == placeB;
}

} // namespace

void BackupCopy::attach(QPushButton *cmdSave, Password_frm &main)
{
    // The button is the context object, so the connection ends with it and the captured pointer
    // stays valid. The main window may go earlier, which the QPointer shows as null. The data is
    // fetched at the click, not when the handler is attached.
    QObject::connect(cmdSave, &QPushButton::clicked, cmdSave,
                     [cmdSave, mainWindow = QPointer<Password_frm>(&main)] {
                         if (helpTest(cmdSave) || !mainWindow)
                             return;
                         run(mainWindow->holders(), cmdSave->window());
                     });
}

void BackupCopy::run(Holders &holders, QWidget *owner)
{
    CFileDialog chooser;
    chooser.setFileName(QStringLiteral("Pw.kvn"));
    chooser.setDialogMode(CFileDialog::ModeOpen);
    chooser.setExtension(QStringLiteral("KVN"));
    chooser.setPath(QStringLiteral("C:\\"));
    // A name of a file that does not exist yet may be typed.
    chooser.setFlags(CFileDialog::Explorer | CFileDialog::HideReadOnly);
    chooser.setHwndOwner(owner);
    chooser.setMask(QStringLiteral("Password File (*.kvn)|*.kvn|All Files (*.*)|*.*"));
    chooser.setTitle(QStringLiteral("Select Backup Location"));
    const QString chosen = chooser.FileName();
    if (chosen.isEmpty())
        return;

    const Platform &desktop = platform();
    const std::filesystem::path path(QFile::encodeName(chosen).toStdString());
    if (PathExists(path)) {
        if (desktop.msgBox(chosen
                               + QStringLiteral(" already exists.\nDo you want to replace this "
                                                "file?"),
                           MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Replace File?"),
                           true)
            != MsgResult::Yes)
            return;
        // The old file is not deleted first: the new copy replaces it only once it is whole.
        if (!desktop.files().mayReplace(path)) {
            desktop.msgBox(QStringLiteral("You don't have permission to replace this file!"),
                           MsgButtons::OK, MsgIcon::Exclamation,
                           QStringLiteral("Can't Replace File"));
            return;
        }
    }

    FileServices &files = desktop.files();
    WriteResult saved;
    QString savedTo = chosen;
    if (leadsToSameFile(path, holders.txtPath, files)) {
        const OwnFileWrite written = WriteOwnPassFile(holders);
        if (written.status == OwnFileWrite::Status::Back)
            return;
        saved = written.result;
        if (written.status == OwnFileWrite::Status::WrittenAsCopy)
            savedTo = QString::fromStdString(saved.path.string());
    } else {
        saved = SavePassFile(files.origin(path).resolved, holders, files);
    }
    if (!saved.ok) {
        desktop.msgBox(QString::fromStdString(saved.error)
                           + QStringLiteral("\n\nNo backup was made. ") + oldFileWords(saved),
                       MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Backup Failed"));
        return;
    }
    desktop.msgBox(QStringLiteral("Password file has been saved to:\n") + savedTo, MsgButtons::OK,
                   MsgIcon::Information, QStringLiteral("File Saved"));
}

} // namespace kv
