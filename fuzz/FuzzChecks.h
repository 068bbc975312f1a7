#pragma once

#include <string>
#include <string_view>

// The properties the fuzz targets check, kept apart from libFuzzer so the ordinary test build
// replays saved inputs through exactly the same checks. Each check returns an empty text when
// every property held, else a description of the first one that broke.
namespace kv::fuzz {

// Cipher input: [salt count as signed byte][key length byte][key][cipher text].
struct DecryptInput {
    int saltCount = 0;
    std::string key;
    std::string cipher;
};
DecryptInput parseDecryptInput(std::string_view data);
std::string encodeDecryptInput(const DecryptInput &input);
// Decrypting never fails and stays within the length the cipher text allows; encrypting the
// same bytes as a plain text gives a one-line cipher text of the documented length that
// decrypts back to them.
std::string checkDecrypt(std::string_view data);

// Password-file input: [flags][key length byte][key][file bytes]. Flag bit 0 replaces the
// file's first line with a true verification line made with the key, so the fuzzer reaches the
// lines behind it.
struct LoadInput {
    bool realVerification = false;
    std::string key;
    std::string file;
};
LoadInput parseLoadInput(std::string_view data);
std::string encodeLoadInput(const LoadInput &input);
// The file bytes the loader sees for this input (the first line replaced when asked).
std::string loadedBytes(const LoadInput &input);
// A refused file changes nothing; an accepted one gives well-formed list items, and saving what
// was loaded and loading it again gives the same holders back, in a file whose every line is
// one cipher text (line 2 is kept as read).
std::string checkLoad(std::string_view data);

} // namespace kv::fuzz
