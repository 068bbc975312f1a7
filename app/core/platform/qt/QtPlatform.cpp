#include "core/platform/qt/QtPlatform.h"

#include "core/platform/qt/QtDialogs.h"
#include "core/platform/qt/QtEventPump.h"
#include "core/platform/qt/QtFileDialogs.h"
#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtLauncher.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace kv {

namespace {

class SystemRandom : public RandomSource {
public:
    double uniform() override { return QRandomGenerator::system()->generateDouble(); }
};

class ExecutableFolder : public ProgramFolder {
public:
    std::filesystem::path programFolder() override
    {
        // The folder of the running executable (/proc/self/exe), not the working folder.
        return QCoreApplication::applicationDirPath().toStdString();
    }
};

} // namespace

struct QtPlatform::Impl {
    QtEventPump events;
    QtDialogs dialogs;
    SystemRandom random;
    QtFileServices files;
    ExecutableFolder folder;
    QtLauncher launcher;
    QtFileDialogs fileDialogs;
};

QtPlatform::QtPlatform() : m_impl(std::make_unique<Impl>())
{
    m_platform = std::make_unique<Platform>(
        Platform::Services{.events = &m_impl->events,
                           .dialogs = &m_impl->dialogs,
                           .random = &m_impl->random,
                           .files = &m_impl->files,
                           .folder = &m_impl->folder,
                           .launcher = &m_impl->launcher,
                           .fileDialogs = &m_impl->fileDialogs},
        QStringLiteral("Keyvane"));
}

QtPlatform::~QtPlatform() = default;

} // namespace kv
