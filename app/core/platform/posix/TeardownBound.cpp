#include "core/platform/posix/TeardownBound.h"

#include <unistd.h>

namespace kv::posix {

void TeardownBound::arm(int code, std::chrono::milliseconds bound)
{
    if (m_watch.joinable())
        return;
    m_watch = std::thread([this, code, bound] {
        std::unique_lock lock(m_mutex);
        if (m_over.wait_for(lock, bound, [this] { return m_teardownOver; }))
            return;
        static constexpr char kSaid[]
            = "The toolkit's teardown did not end in time; the run ends without it.\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
        // _exit, not exit: the teardown that hangs may hold what exit's handlers need.
        ::_exit(code);
    });
    // The toolkit's threads get their turn before the teardown begins: Qt's Wayland event thread,
    // woken for a read prepared for it, is then no longer waiting to take it up when told to
    // stop, which is what leaves the teardown hanging.
    std::this_thread::sleep_for(kSettle);
}

TeardownBound::~TeardownBound()
{
    if (!m_watch.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_teardownOver = true;
    }
    m_over.notify_one();
    m_watch.join();
}

} // namespace kv::posix
