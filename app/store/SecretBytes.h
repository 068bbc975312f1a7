#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

// A secret (a key, a password) in memory that libsodium guards: locked so it never reaches
// swap, fenced by guard pages, and wiped when the holder goes away, or at the program's exit
// for one still held then. Move-only, so a secret is
// never copied into ordinary memory by accident. The bytes are a code-page string for a
// password or raw bytes for a key.
class SecretBytes {
public:
    SecretBytes() = default;
    // size zeroed bytes; throws std::bad_alloc when libsodium cannot provide the memory.
    explicit SecretBytes(std::size_t size);
    // A copy of text in guarded memory.
    explicit SecretBytes(std::string_view text);
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    ~SecretBytes();

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const;
    // Compares in time that does not depend on where the bytes first differ.
    bool equals(std::string_view text) const;

private:
    void release();

    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

// Makes libsodium ready; every use of it goes through here first. False only when the library
// cannot start (no secure random source).
bool sodiumReady();

} // namespace kv
