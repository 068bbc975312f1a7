#include "store/SecretBytes.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace kv {

namespace {

// Every secret alive, so that one still held when the program ends (a window never destroyed,
// a key held by a holder that outlives main) is wiped at exit all the same.
struct LiveSecrets {
    std::mutex mutex;
    std::map<unsigned char *, std::size_t> secrets;
};

LiveSecrets &liveSecrets()
{
    // Never destroyed: it is still needed by the wipe at exit, after static destructors may run.
    static LiveSecrets *const live = [] {
        auto *made = new LiveSecrets;
        std::atexit([] {
            LiveSecrets &all = liveSecrets();
            const std::lock_guard lock(all.mutex);
            for (const auto &[data, size] : all.secrets)
                sodium_memzero(data, size);
        });
        return made;
    }();
    return *live;
}

} // namespace

bool sodiumReady()
{
    // sodium_init is safe to call from several threads and again; 1 means it ran before.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

SecretBytes::SecretBytes(std::size_t size)
{
    if (size == 0)
        return;
    if (!sodiumReady())
        throw std::bad_alloc();
    m_data = static_cast<unsigned char *>(sodium_malloc(size));
    if (!m_data)
        throw std::bad_alloc();
    m_size = size;
    sodium_memzero(m_data, m_size);
    LiveSecrets &live = liveSecrets();
    const std::lock_guard lock(live.mutex);
    live.secrets.emplace(m_data, m_size);
}

SecretBytes::SecretBytes(std::string_view text)
    : SecretBytes(text.size())
{
    if (!text.empty())
        std::memcpy(m_data, text.data(), text.size());
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    release();
}

void SecretBytes::release()
{
    // sodium_free wipes the bytes before it unlocks and frees them.
    if (m_data) {
        LiveSecrets &live = liveSecrets();
        {
            const std::lock_guard lock(live.mutex);
            live.secrets.erase(m_data);
        }
        sodium_free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
}

std::string_view SecretBytes::view() const
{
    return m_size ? std::string_view(reinterpret_cast<const char *>(m_data), m_size)
                  : std::string_view();
}

bool SecretBytes::equals(std::string_view text) const
{
    if (text.size() != m_size)
        return false;
    return m_size == 0 || sodium_memcmp(m_data, text.data(), m_size) == 0;
}

} // namespace kv
