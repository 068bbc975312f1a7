/*
 * Collects the settings for a file dialog in one record, shows the dialog through the platform
 * layer and writes the answer back into the same record. After a choice, the record holds the full
 * name, folder, title and extension, which a second call would use as its starting values. After a
 * cancelled or failed dialog the record is reset, so owner, title and filter must be set again;
 * the mode is kept.
 */
#include "store/CFileDialog.h"

#include "core/platform/Platform.h"

#include <QApplication>

namespace kv
{

void CFileDialog::setDialogMode(int mode)
{
    m_mode = mode;
    // Replaces the flags as a whole, so flags of one's own must be set after the mode.
    m_record.flags = mode == ModeOpen ? OpenDefaults : mode == ModeSave ? SaveDefaults : 0;
}

void CFileDialog::setHwndOwner(QWidget *owner)
{
    m_record.owner = owner;
    m_record.noOwner = false;
}

void CFileDialog::setNoOwner()
{
    m_record.owner = nullptr;
    m_record.noOwner = true;
}

QString CFileDialog::FileName()
{
    FileDialogAnswer answer;
    // A mode that is neither open nor save shows nothing: it ends like a failed dialog.
    if (m_mode == ModeOpen || m_mode == ModeSave) {
        // Flags of 0 count as not set and give way to the defaults of the mode.
        const int flags = m_record.flags != 0 ? m_record.flags
                                              : (m_mode == ModeOpen ? OpenDefaults : SaveDefaults);
        FileDialogRequest request;
        request.save = m_mode == ModeSave;
        request.title = m_record.title;
        request.filter
            = m_record.mask.isEmpty() ? QStringLiteral("All Files (*.*)") : m_record.mask;
        request.initialDir = m_record.path;
        request.fileName = m_record.fileName;
        request.defaultExt = m_record.extension;
        request.overwritePrompt = flags & OverwritePrompt;
        request.createPrompt = flags & CreatePrompt;
        request.fileMustExist = flags & FileMustExist;
        // A file that must exist stands in a folder that exists.
        request.pathMustExist = flags & (PathMustExist | FileMustExist);
        request.owner = m_record.noOwner ? nullptr
            : m_record.owner             ? m_record.owner.data()
                                         : QApplication::activeWindow();
        answer = platform().fileDialogs().showFileDialog(request);
    }

    if (!answer.accepted || answer.fileName.isEmpty()) {
        m_record = Record {};
        return {};
    }

    const QString chosen = answer.fileName;
    // For "/tmp/Pw.kvn" the name starts at 5, giving the folder "/tmp/", the title "Pw.kvn" and
    // the extension "kvn". Without a slash, -1 + 1 = 0 makes the whole text the title and leaves
    // the folder empty.
    const qsizetype nameStart = chosen.lastIndexOf(QLatin1Char('/')) + 1;
    const QString title = chosen.mid(nameStart);
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    m_record.fileName = chosen;
    m_record.path = chosen.left(nameStart);
    m_record.fileTitle = title;
    // A name without a dot, or ending in one, has no extension.
    m_record.extension = dot < 0 ? QString() : title.mid(dot + 1);
    return chosen;
}

} // namespace kv
