#pragma once

#include "core/platform/FolderBrowser.h"

namespace kv {

// The folder browser over Qt's own folder dialog, starting in the user's home folder.
class QtFolderBrowser : public FolderBrowser {
public:
    QString browseForFolder(const QString &title, QWidget *owner) override;
};

} // namespace kv
