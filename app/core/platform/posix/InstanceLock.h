#pragma once

#include <filesystem>
#include <optional>

namespace kv::posix {

// A lock that every running Keyvane holds for the whole of its run, on the file kFileName in the
// user's private runtime folder: by it a Keyvane learns that another one is running, where the
// desktop cannot say which window has the focus (the other one's password box may have it).
//
// Every Keyvane holds a shared lock of its own open file (an open-file-description lock): taking
// it never waits, and the only locks that then conflict with a test for an exclusive one are
// other Keyvanes'. The lock goes with the process, however it ends: a file left by a killed run
// holds no lock. The descriptor is not inherited by programs Keyvane starts, which would keep a
// lock alive after Keyvane has gone.
//
// The folder must be a folder of the user's that no one else can enter; the file must be a
// regular file of the user's. A link, FIFO or other thing in its place is removed (only the
// user can have put it into such a folder) and never followed or opened.
class InstanceLock {
public:
    static constexpr const char *kFileName = "keyvane.lock";

    // folder: the private runtime folder; nullopt takes no lock.
    explicit InstanceLock(const std::optional<std::filesystem::path> &folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Whether this run holds the lock (false when the folder is missing or not private, or the
    // file cannot be made).
    bool held() const { return m_fd >= 0; }
    // Whether another Keyvane held the lock when this one took it.
    bool othersRunning() const { return m_others; }

private:
    int m_fd = -1;
    bool m_others = false;
};

} // namespace kv::posix
