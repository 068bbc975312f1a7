/*
 * Holds each key derivation in a sleep loop until a timer tick on the watch's thread has checked
 * the cursor and run the callback, then computes the cheap hash. Both sides meet through file-wide
 * atomics, so two watches alive together would mix their counts. Ticks need that thread's event
 * loop to be running.
 */
#include "DerivationWatch.h"

#include "CheapKeyDerivation.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <thread>

namespace kv::test {

namespace {

std::atomic<bool> g_waiting {false};
std::atomic<bool> g_seen {false};
std::atomic<int> g_derivations {0};
std::atomic<int> g_underWaitCursor {0};

bool watchedDerivation(std::string_view password, const unsigned char *salt,
                       const KdfParams &params, unsigned char *out)
{
    ++g_derivations;
    // Cleared before g_waiting is raised: in the other order a tick in between could set it, lose
    // it here and count one derivation twice.
    g_seen = false;
    g_waiting = true;
    for (int ms = 0; !g_seen && ms < 2000; ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_waiting = false;
    return kv::testing::cheapKeyDerivation(password, salt, params, out);
}

} // namespace

DerivationWatch::DerivationWatch(std::function<void()> look)
    : m_look(std::move(look))
{
    g_derivations = 0;
    g_underWaitCursor = 0;
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!g_waiting || g_seen)
            return;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::WaitCursor)
            ++g_underWaitCursor;
        if (m_look)
            m_look();
        g_seen = true;
    });
    m_timer.start();
    replaceKeyDerivation(&watchedDerivation);
}

DerivationWatch::~DerivationWatch()
{
    replaceKeyDerivation(&kv::testing::cheapKeyDerivation);
}

int DerivationWatch::derivations() const
{
    return g_derivations;
}

int DerivationWatch::underWaitCursor() const
{
    return g_underWaitCursor;
}

} // namespace kv::test
