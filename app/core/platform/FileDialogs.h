#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// One run of the system's open or save file dialog.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;       // "Text (*.txt)|*.txt|All (*.*)|*.*" pairs of description and pattern
    int filterIndex = 1;  // 1-based
    QString initialDir;
    QString fileName;
    QString defaultExt;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
};

struct FileDialogAnswer {
    bool accepted = false;
    QString fileName;     // full path
    int filterIndex = 1;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual FileDialogAnswer showFileDialog(const FileDialogRequest &request) = 0;
};

} // namespace kv
