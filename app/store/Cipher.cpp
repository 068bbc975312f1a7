#include "store/Cipher.h"

#include "core/platform/RandomSource.h"
#include "store/FixedValues.h"

#include <algorithm>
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
// positions in reverse order, then its odd positions in order. Calls visit(position, key digit,
// index in the concatenated slots) for every position, in position order.
//
// Key digit and parity repeat with the period m = 2|KD|, so each offset within the period
// keeps its slot, and its index moves by a fixed step from one period to the next. The indices
// are therefore computed from per-offset tables instead of by walking the slots, which keeps
// the work linear with no chain of dependent updates from one digit to the next.
template <typename Visit>
void forEachInSlotOrder(const Digits &kd, std::size_t length, Visit visit)
{
    const std::size_t kn = kd.size();
    const std::size_t m = 2 * kn;
    // group = 2 * key digit + parity; perPeriod and total count each group's positions in one
    // full period and in the whole text; rank is an offset's place among its group's offsets.
    std::array<std::ptrdiff_t, 20> perPeriod{}, total{}, start{};
    std::vector<std::uint8_t> group(m), digit(m);
    std::vector<std::ptrdiff_t> index(m), step(m);
    for (std::size_t o = 0; o < m; ++o) {
        digit[o] = kd[(o + 1) % kn];
        group[o] = std::uint8_t(2 * digit[o] + ((o + 1) & 1));
        index[o] = perPeriod[group[o]]++; // rank for now
        if (o + 1 <= length)
            total[group[o]] += std::ptrdiff_t((length - o - 1) / m + 1);
    }
    for (std::size_t g = 0, at = 0; g < 20; ++g) {
        start[g] = std::ptrdiff_t(at);
        at += std::size_t(total[g]);
    }
    for (std::size_t o = 0; o < m; ++o) {
        const std::uint8_t g = group[o];
        if (g & 1) { // odd positions: in order
            index[o] += start[g];
            step[o] = perPeriod[g];
        } else { // even positions: in reverse order
            index[o] = start[g] + total[g] - 1 - index[o];
            step[o] = -perPeriod[g];
        }
    }
    for (std::size_t base = 0; base < length; base += m) {
        const std::size_t count = std::min(m, length - base);
        for (std::size_t o = 0; o < count; ++o) {
            visit(base + o + 1, digit[o], std::size_t(index[o]));
            index[o] += step[o];
        }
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

    // D = slots 0..9 followed by a "5" that completes the last pair when L is odd; the pairs
    // of D are the cipher characters (code = pair + 134), filled in place.
    Digits d(length + 1);
    forEachInSlotOrder(kd, length, [&](std::size_t a, std::uint8_t keyDigit, std::size_t i) {
        const int digit = t[a - 1] + keyDigit;
        d[i] = std::uint8_t(digit >= 10 ? digit - 10 : digit);
    });
    d[length] = 5;

    std::string cipher((length + 1) / 2, '\0');
    for (std::size_t i = 0; i < cipher.size(); ++i)
        cipher[i] = char(134 + d[2 * i] * 10 + d[2 * i + 1]);
    return cipher;
}

std::size_t keyCharactersChecked(std::size_t textLength, int saltCount)
{
    // Position a of the digit code uses key digit a (1-based positions, 0-based key digits,
    // while the key is longer than the code); the key's own digits follow the prefix's.
    const std::size_t positions = 3 * (textLength + std::size_t(effectiveSalt(saltCount)));
    const std::size_t prefixDigits = 3 * fixed::kKeyPrefix.size();
    if (positions < prefixDigits + 2)
        return 0;
    return (positions - prefixDigits - 2) / 3 + 1;
}

std::string DecryptText(std::string_view cipher, std::string_view key, int saltCount)
{
    Digits c(2 * cipher.size());
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const int pair = static_cast<unsigned char>(cipher[i]) - 134;
        if (pair < 0 || pair > 99)
            return {};
        c[2 * i] = std::uint8_t(pair / 10);
        c[2 * i + 1] = std::uint8_t(pair % 10);
    }
    const std::size_t length = c.size() - c.size() % 3;
    if (length == 0)
        return {};

    const Digits kd = keyDigits(key);
    Digits plain(length);
    forEachInSlotOrder(kd, length, [&](std::size_t a, std::uint8_t keyDigit, std::size_t i) {
        const int digit = c[i] - keyDigit;
        plain[a - 1] = std::uint8_t(digit < 0 ? digit + 10 : digit);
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
