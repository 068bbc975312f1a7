#pragma once

#include <filesystem>

namespace kv::test {

// Makes a folder refuse new files for the lifetime of the guard. Permission bits do not stop
// root, so where they are not enough the folder is made immutable (chattr +i) instead.
// active() is false when neither works here; the test then skips.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool active() const { return m_active; }

private:
    bool refusesNewFiles() const;
    std::filesystem::path m_folder;
    std::filesystem::perms m_perms;
    bool m_immutable = false;
    bool m_active = false;
};

} // namespace kv::test
