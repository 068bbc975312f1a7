#include "core/platform/qt/QtFolderBrowser.h"

#include <QDir>
#include <QFileDialog>

namespace kv {

QString QtFolderBrowser::browseForFolder(const QString &title, QWidget *owner)
{
    // Only file-system folders can be chosen; Qt's own dialog looks the same on every desktop.
    return QFileDialog::getExistingDirectory(owner, title, QDir::homePath(),
                                             QFileDialog::ShowDirsOnly
                                                 | QFileDialog::DontUseNativeDialog);
}

} // namespace kv
