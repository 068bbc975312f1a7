#pragma once

#include "core/platform/FileDialogs.h"

#include <QStringList>

namespace kv
{

// File dialogs over Qt's own (non-native) QFileDialog, with the record's checks made when the
// user accepts a name, as the system dialog makes them: a refused name keeps the dialog open.
class QtFileDialogs : public FileDialogs
{
public:
    FileDialogAnswer showFileDialog(const FileDialogRequest &request) override;

    // What the dialog does with a name the user accepted.
    struct Verdict {
        enum class Kind { Accept, Refuse, Ask };
        Kind kind = Kind::Accept;
        QString path; // the name with the default extension applied
        QString message; // why it is refused, or the question to confirm it
    };
    static Verdict check(const FileDialogRequest &request, const QString &typedPath);

    // "Description|pattern|..." as Qt name filters. Patterns match letters in any case, "*.*"
    // matches every file, ";" separates patterns; a description without a pattern is one
    // entry that matches what its own parentheses (or the text itself) name.
    static QStringList nameFilters(const QString &pipeFilter);
    // The folder the dialog opens in: a drive root ("C:\") is the user's home folder, an
    // empty or missing folder the current one.
    static QString startFolder(const QString &initialDir);
};

} // namespace kv
