#pragma once

#include <QString>

class QWidget;

namespace kv
{

// One run of the system's open or save file dialog.
struct FileDialogRequest {
    bool save = false;
    QString title; // empty: the system's own caption ("Open", "Save As")
    QString filter; // "Text (*.txt)|*.txt|All (*.*)|*.*" pairs of description and pattern
    int filterIndex = 1; // 1-based
    QString initialDir; // a drive root such as "C:\" stands for the user's home folder
    QString fileName; // proposed in the name box
    QString defaultExt; // added to a chosen name that has no extension
    bool overwritePrompt = false; // ask before an existing file is chosen for saving
    bool createPrompt = false; // ask before a file that does not exist is chosen
    bool fileMustExist = false; // refuse names of files that do not exist
    bool pathMustExist = false; // refuse names in folders that do not exist
    QWidget *owner = nullptr; // the window the dialog belongs to; nullptr: none
};

struct FileDialogAnswer {
    bool accepted = false;
    QString fileName; // full path
    int filterIndex = 1;
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // Shows the dialog modally; an answer that is not accepted means cancelled or failed.
    virtual FileDialogAnswer showFileDialog(const FileDialogRequest &request) = 0;
};

} // namespace kv
