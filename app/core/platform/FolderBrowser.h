#pragma once

#include <QString>

class QWidget;

namespace kv {

// The system's folder browser: one folder chosen from the file system.
class FolderBrowser {
public:
    virtual ~FolderBrowser() = default;
    // Shows the browser modally over the owner window (nullptr: none) with the title; returns
    // the chosen folder's full path, or an empty text when nothing was chosen.
    virtual QString browseForFolder(const QString &title, QWidget *owner) = 0;
};

} // namespace kv
