#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

class RandomSource;

// The line cipher of the password file. Every text is a code-page byte string; every cipher
// text consists of characters with codes 134 to 233 only, so it always fits on one file line.
// It obfuscates, it does not protect against a determined reader.

// Salt count 0 means the default of 8.
inline constexpr int kDefaultSaltCount = 8;

// The digit code of a text: each character as its code in three decimal digits.
std::string ToDigitCodes(std::string_view text);

// count random characters with codes 32 to 255.
std::string MakeSalt(int count, RandomSource &random);

// Cipher text of ceil(3 * (text length + salt count) / 2) characters.
std::string EncryptText(std::string_view text, std::string_view key, int saltCount,
                        RandomSource &random);

// How many leading characters of a longer key a cipher text of a text of this length and salt
// count depends on in full. Every character after them changes little (the next one in part)
// or nothing, so a key that differs from the right one only there still gives the text back.
std::size_t keyCharactersChecked(std::size_t textLength, int saltCount);

// The plain text, or another text when the key, the salt count or the cipher text is wrong.
// Never fails: a character outside 134..233 gives an empty text; decoding stops at the first
// group of digits that is not a character code and returns what it has, salt included.
std::string DecryptText(std::string_view cipher, std::string_view key, int saltCount);

} // namespace kv
