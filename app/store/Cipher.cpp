#include "store/Cipher.h"

#include "core/platform/RandomSource.h"
#include "store/FixedValues.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

namespace {

using Digits = std::vector<std::uint8_t>;

void appendDigitCodes(Digits &out, std::string_view text)
{
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        out.push_back(std::uint8_t(code / 100));
        out.push_back(std::uint8_t(code / 10 % 10));
        out.push_back(std::uint8_t(code % 10));
    }
}

Digits keyDigits(std::string_view key)
{
    Digits kd;
    kd.reserve(3 * (fixed::kKeyPrefix.size() + key.size()));
    appendDigitCodes(kd, fixed::kKeyPrefix);
    appendDigitCodes(kd, key);
    return kd;
}

int effectiveSalt(int saltCount)
{
    return saltCount == 0 ? kDefaultSaltCount : (saltCount < 0 ? 0 : saltCount);
}

// The slot arrangement of positions 1..length. The key index advances before each digit, so
// position a (1-based) uses key digit a mod |KD| (0-based). Odd positions are appended to the
// slot of their key digit, even ones put at its front; slot d therefore reads: its even
// positions in reverse order, then its odd positions in order. Calls visit(position) for every
// position in the order of the concatenated slots 0..9, without building the slots themselves.
template <typename Visit>
void forEachInSlotOrder(const Digits &kd, std::size_t length, Visit visit)
{
    std::array<std::vector<std::uint32_t>, 10> odd, even;
    const std::size_t kn = kd.size();
    for (std::size_t a = 1; a <= length; ++a) {
        const std::uint8_t d = kd[a % kn];
        (a % 2 ? odd : even)[d].push_back(std::uint32_t(a));
    }
    for (int d = 0; d < 10; ++d) {
        for (auto it = even[d].rbegin(); it != even[d].rend(); ++it)
            visit(*it, kd[*it % kn]);
        for (std::uint32_t a : odd[d])
            visit(a, kd[a % kn]);
    }
}

} // namespace

std::string ToDigitCodes(std::string_view text)
{
    std::string out;
    out.reserve(3 * text.size());
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        out += char('0' + code / 100);
        out += char('0' + code / 10 % 10);
        out += char('0' + code % 10);
    }
    return out;
}

std::string MakeSalt(int count, RandomSource &random)
{
    std::string salt;
    salt.reserve(count > 0 ? std::size_t(count) : 0);
    for (int i = 0; i < count; ++i) {
        int code = int(random.uniform() * 224 + 32);
        if (code > 255) // only reachable by a source that breaks its [0, 1) contract
            code = 255;
        salt += char(code);
    }
    return salt;
}

std::string EncryptText(std::string_view text, std::string_view key, int saltCount,
                        RandomSource &random)
{
    const Digits kd = keyDigits(key);
    Digits t;
    const int salt = effectiveSalt(saltCount);
    t.reserve(3 * (text.size() + std::size_t(salt)));
    appendDigitCodes(t, text);
    appendDigitCodes(t, MakeSalt(salt, random));
    const std::size_t length = t.size();

    // D = slots 0..9 followed by a "5" that completes the last pair when L is odd.
    Digits d;
    d.reserve(length + 1);
    forEachInSlotOrder(kd, length, [&](std::uint32_t a, std::uint8_t keyDigit) {
        d.push_back(std::uint8_t((t[a - 1] + keyDigit) % 10));
    });
    d.push_back(5);

    std::string cipher;
    cipher.reserve((length + 1) / 2);
    for (std::size_t i = 0; i + 1 <= length; i += 2)
        cipher += char(134 + d[i] * 10 + d[i + 1]);
    return cipher;
}

std::string DecryptText(std::string_view cipher, std::string_view key, int saltCount)
{
    Digits c;
    c.reserve(2 * cipher.size());
    for (char ch : cipher) {
        const int code = static_cast<unsigned char>(ch);
        if (code < 134 || code > 233)
            return {};
        c.push_back(std::uint8_t((code - 134) / 10));
        c.push_back(std::uint8_t((code - 134) % 10));
    }
    const std::size_t length = c.size() - c.size() % 3;
    if (length == 0)
        return {};

    const Digits kd = keyDigits(key);
    Digits plain(length);
    std::size_t i = 0;
    forEachInSlotOrder(kd, length, [&](std::uint32_t a, std::uint8_t keyDigit) {
        plain[a - 1] = std::uint8_t((c[i++] + 10 - keyDigit) % 10);
    });

    std::string text;
    text.reserve(length / 3);
    for (std::size_t p = 0; p < length; p += 3) {
        const int code = plain[p] * 100 + plain[p + 1] * 10 + plain[p + 2];
        if (code > 255)
            return text; // stopped early: returned as decoded, salt not removed
        text += char(code);
    }
    const std::size_t salt = std::size_t(effectiveSalt(saltCount));
    if (text.size() < salt)
        return {};
    text.resize(text.size() - salt);
    return text;
}

} // namespace kv
