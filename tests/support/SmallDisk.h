#pragma once

#include <filesystem>
#include <string>

namespace kv::test {

// A tiny disk (tmpfs) mounted over a folder for the lifetime of the guard, so that a test can
// fill it and meet the system's own "No space left on device". Mounting needs root; active() is
// false where it cannot be done, and why() says so for the test's skip message.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool active() const { return m_active; }
    const std::string &why() const { return m_why; }
    // Writes a filler file until the disk is full; true when it is.
    bool fill();

private:
    std::filesystem::path m_folder;
    bool m_active = false;
    std::string m_why;
};

} // namespace kv::test
