/*
 * Takes write access away from a file in two steps, asking the system after the first whether this
 * user is really refused, and restores it in the opposite order.
 */
#include "support/ReadOnlyFile.h"

#include <QProcess>

#include <unistd.h>

namespace kv::test {

bool setImmutable(const std::filesystem::path &path, bool on)
{
    QProcess p;
    p.start(QStringLiteral("chattr"),
            {QString::fromLatin1(on ? "+i" : "-i"), QString::fromStdString(path.string())});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

ReadOnlyFile::ReadOnlyFile(std::filesystem::path file)
    : m_file(std::move(file))
    , m_perms(std::filesystem::status(m_file).permissions())
{
    std::filesystem::permissions(m_file, std::filesystem::perms::owner_read);
    if (::access(m_file.c_str(), W_OK) == 0)
        m_immutable = setImmutable(m_file, true);
    m_active = ::access(m_file.c_str(), W_OK) != 0;
}

ReadOnlyFile::~ReadOnlyFile()
{
    // The attribute has to go first, because the permissions of an immutable file cannot be
    // changed.
    if (m_immutable)
        setImmutable(m_file, false);
    std::filesystem::permissions(m_file, m_perms);
}

} // namespace kv::test
