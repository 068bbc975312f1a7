/*
 * Stops new files in a folder, and proves it by trying to create one before and after resorting to
 * the immutable attribute.
 */
#include "support/ReadOnlyFolder.h"

#include "support/ReadOnlyFile.h"

#include <fstream>

namespace kv::test {

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_perms(std::filesystem::status(m_folder).permissions())
{
    // The execute bit stays, so that files already inside can still be reached by name.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read
                                               | std::filesystem::perms::owner_exec);
    if (!refusesNewFiles())
        m_immutable = setImmutable(m_folder, true);
    m_active = refusesNewFiles();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable)
        setImmutable(m_folder, false);
    std::filesystem::permissions(m_folder, m_perms);
}

bool ReadOnlyFolder::refusesNewFiles() const
{
    const auto probe = m_folder / ".kv-write-probe";
    std::ofstream out(probe);
    if (!out.is_open())
        return true;
    // The probe succeeded, so it is removed to leave the folder's contents as they were.
    out.close();
    std::filesystem::remove(probe);
    return false;
}

} // namespace kv::test
