#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kv
{

// The file chooser: a caller sets a few properties and reads FileName, which shows the open or
// save dialog and returns the chosen path. The properties live in one dialog record; a
// cancelled or failed dialog clears the whole record (every property except DialogMode then
// reads back empty or 0), so callers cannot tell cancel from failure and simply do nothing.
class CFileDialog
{
public:
    static constexpr int ModeOpen = 1;
    static constexpr int ModeSave = 2;

    // The dialog record's flag bits that have an effect.
    static constexpr int OverwritePrompt = 0x2;
    static constexpr int HideReadOnly = 0x4;
    static constexpr int NoChangeDir = 0x8;
    static constexpr int PathMustExist = 0x800;
    static constexpr int FileMustExist = 0x1000;
    static constexpr int CreatePrompt = 0x2000;
    static constexpr int Explorer = 0x80000;
    static constexpr int OpenDefaults
        = Explorer | FileMustExist | PathMustExist | NoChangeDir | HideReadOnly; // &H8180C
    static constexpr int SaveDefaults = Explorer | CreatePrompt | PathMustExist | NoChangeDir
        | HideReadOnly | OverwritePrompt; // &H8280E

    int DialogMode() const { return m_mode; }
    // Also resets Flags to the mode's default (0 for a mode that is neither open nor save).
    void setDialogMode(int mode);
    // 0 stands for the mode's default when the dialog is shown.
    int Flags() const { return m_record.flags; }
    void setFlags(int flags) { m_record.flags = flags; }

    // Shows the dialog and returns the chosen full path, or an empty text when the user
    // cancelled or the dialog failed.
    QString FileName();
    void setFileName(const QString &proposed) { m_record.fileName = proposed; }

    // Before: the folder the dialog opens in. After a choice: the chosen path's folder part,
    // up to and including its last separator.
    QString Path() const { return m_record.path; }
    void setPath(const QString &folder) { m_record.path = folder; }
    // After a choice: the chosen file's name without its folder.
    QString FileTitle() const { return m_record.fileTitle; }
    // Before: the default extension. After a choice: the chosen file's extension.
    QString Extension() const { return m_record.extension; }
    void setExtension(const QString &extension) { m_record.extension = extension; }
    // Pairs of a description and a pattern, all joined by "|".
    QString mask() const { return m_record.mask; }
    void setMask(const QString &mask) { m_record.mask = mask; }
    QString Title() const { return m_record.title; }
    void setTitle(const QString &title) { m_record.title = title; }

    // The owner window; nullptr (the record's 0) means the program's active window.
    QWidget *hwndOwner() const { return m_record.owner; }
    void setHwndOwner(QWidget *owner);
    // Shows the dialog without an owner window (the record's -1).
    void setNoOwner();
    bool hasNoOwner() const { return m_record.noOwner; }

private:
    struct Record {
        int flags = 0;
        QString fileName;
        QString fileTitle;
        QString path;
        QString extension;
        QString mask;
        QString title;
        QPointer<QWidget> owner;
        bool noOwner = false;
    };

    int m_mode = ModeOpen;
    Record m_record;
};

} // namespace kv
