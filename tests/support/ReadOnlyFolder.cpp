#include "support/ReadOnlyFolder.h"

#include <QProcess>

#include <fstream>

namespace kv::test {

namespace {

bool chattr(const char *flag, const std::filesystem::path &folder)
{
    QProcess p;
    p.start(QStringLiteral("chattr"), {QString::fromLatin1(flag), QString::fromStdString(folder.string())});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_perms(std::filesystem::status(m_folder).permissions())
{
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read
                                               | std::filesystem::perms::owner_exec);
    if (!refusesNewFiles())
        m_immutable = chattr("+i", m_folder);
    m_active = refusesNewFiles();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable)
        chattr("-i", m_folder);
    std::filesystem::permissions(m_folder, m_perms);
}

bool ReadOnlyFolder::refusesNewFiles() const
{
    const auto probe = m_folder / ".kv-write-probe";
    std::ofstream out(probe);
    if (!out.is_open())
        return true;
    out.close();
    std::filesystem::remove(probe);
    return false;
}

} // namespace kv::test
