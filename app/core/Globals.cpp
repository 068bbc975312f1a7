/*
 * Finds open windows by object name and passes timed waits, waits on a window and path checks on
 * to the platform object.
 */
#include "core/Globals.h"

#include "core/Form.h"
#include "core/platform/Platform.h"

#include <QApplication>
#include <QWidget>

namespace kv {

void WaitMs(int n)
{
    platform().events().waitMs(n);
}

void WaitWhileFormLoaded(const QString &name, int pollMs)
{
    platform().events().waitWhile([&name] { return IsFormLoaded(name); }, pollMs);
}

bool IsFormLoaded(const QString &name)
{
    return FindForm(name) != nullptr;
}

QWidget *FindForm(const QString &name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            // A closed Form can stay in Qt's list until it is deleted, so it is skipped; a widget
            // that is not a Form counts while it exists.
            const auto *form = qobject_cast<const Form *>(window);
            if (!form || !form->isClosed())
                return window;
        }
    return nullptr;
}

bool PathExists(const std::filesystem::path &path)
{
    return platform().files().pathExists(path);
}

} // namespace kv
