#pragma once

#include <filesystem>

namespace kv::test {

// Sets or clears the immutable attribute (chattr +i / -i): the one protection root respects.
bool setImmutable(const std::filesystem::path &path, bool on);

// Makes a file refuse writes for the lifetime of the guard: read-only permissions, or where
// those do not stop this user (root), the immutable attribute. active() is false when neither
// works here; the test then skips.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
    bool active() const { return m_active; }

private:
    std::filesystem::path m_file;
    std::filesystem::perms m_perms;
    bool m_immutable = false;
    bool m_active = false;
};

} // namespace kv::test
