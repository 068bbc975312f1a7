/*
 * Holds the cipher and the password-file loader to properties that must survive arbitrary bytes.
 * An input is split into a head byte, a key and a rest; the encoders do the reverse. The cipher
 * check decrypts the rest, then takes the same bytes as plain text for a round trip. The load
 * check loads a file, saves the result into memory and loads that again, comparing the holders of
 * both loads.
 */
#include "FuzzChecks.h"

#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/PassFile.h"
#include "support/MemoryFiles.h"
#include "support/SplitMixRandom.h"

#include <algorithm>

namespace kv::fuzz {

namespace {

// Both limits are moduli for the key length byte, so keys have 0 to 63 bytes here and 0 to 31 in
// file inputs.
constexpr std::size_t kMaxDecryptKey = 64;
constexpr std::size_t kMaxLoadKey = 32;

bool inCipherRange(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed; byte 134 would then read as -122 and fall out of range.
        const int code = static_cast<unsigned char>(c);
        return code >= 134 && code <= 233;
    });
}

// Splits [byte][key length][key][rest]; a short input yields empty parts.
void split(std::string_view data, std::size_t maxKey, unsigned char &head, std::string &key,
           std::string &rest)
{
    head = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
    data.remove_prefix(std::min<std::size_t>(1, data.size()));
    // With maxKey 64 a length byte of 70 means 6. When fewer bytes follow, the key is what there
    // is: length 3 before "ab" gives the key "ab" and an empty rest.
    const std::size_t keyLength = data.empty() ? 0 : static_cast<unsigned char>(data[0]) % maxKey;
    data.remove_prefix(std::min<std::size_t>(1, data.size()));
    key = std::string(data.substr(0, keyLength));
    data.remove_prefix(std::min(keyLength, data.size()));
    rest = std::string(data);
}

std::string encode(unsigned char head, std::string_view key, std::string_view rest)
{
    std::string data;
    data += char(head);
    // The key must be shorter than the limit split uses: for a cipher input, a length of 64 would
    // be read back as 0 and the key would end up in the rest.
    data += char(key.size());
    data += key;
    data += rest;
    return data;
}

// The first holder that differs between two loads, or empty.
std::string differingHolder(const Holders &a, const Holders &b)
{
    if (a.txtQuestion != b.txtQuestion)
        return "txtQuestion";
    if (a.reserved != b.reserved)
        return "reserved values";
    if (a.txtDefaults != b.txtDefaults)
        return "txtDefaults";
    if (a.lstDesc.size() != b.lstDesc.size())
        return "number of entries";
    for (std::size_t i = 0; i < a.lstDesc.size(); ++i)
        if (a.lstDesc[i] != b.lstDesc[i])
            return "entry " + std::to_string(i + 1);
    return {};
}

// A list item hides everything from its first "¥" on behind 65 spaces.
bool wellFormedItem(std::string_view item)
{
    const std::size_t first = item.find('\xA5');
    // Tested before the subtraction below, which would wrap around for a separator too near the
    // start.
    if (first == std::string_view::npos || first < entryline::kPadLength)
        return false;
    const std::string_view pad = item.substr(first - entryline::kPadLength, entryline::kPadLength);
    return pad.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

DecryptInput parseDecryptInput(std::string_view data)
{
    DecryptInput input;
    unsigned char head = 0;
    split(data, kMaxDecryptKey, head, input.key, input.cipher);
    // Byte 0x32 gives 50 and 0xFF gives -1, so negative counts are tried too.
    input.saltCount = static_cast<signed char>(head);
    return input;
}

std::string encodeDecryptInput(const DecryptInput &input)
{
    return encode(static_cast<unsigned char>(input.saltCount), input.key, input.cipher);
}

std::string checkDecrypt(std::string_view data)
{
    const DecryptInput in = parseDecryptInput(data);
    const std::string plain = DecryptText(in.cipher, in.key, in.saltCount);
    if (!inCipherRange(in.cipher)) {
        if (!plain.empty())
            return "a cipher text with a character outside 134..233 decrypted to a text";
    } else {
        // The bound counts two digits per cipher byte and three per character: 5 bytes give 10
        // digits, of which 9 make 3 characters.
        const std::size_t digits = 2 * in.cipher.size();
        if (plain.size() > (digits - digits % 3) / 3)
            return "decrypted text is longer than the cipher text's digits allow";
    }
    if (in.saltCount < 0)
        return {}; // not a salt count any caller passes; only survival is checked

    // Seeding from the input keeps the salts the same on replay, so a broken property shows again.
    SplitMixRandom random(in.cipher.size());
    const std::string again = EncryptText(in.cipher, in.key, in.saltCount, random);
    if (!inCipherRange(again))
        return "cipher text holds a character outside 134..233";
    // A count of 0 selects the default. Negative counts must have returned by now, as the cast
    // would make them huge.
    const std::size_t salt = in.saltCount == 0 ? kDefaultSaltCount : std::size_t(in.saltCount);
    // For n = 5 and s = 50 this is 166 / 2 = 83, which is 82.5 rounded up.
    if (again.size() != (3 * (in.cipher.size() + salt) + 1) / 2)
        return "cipher text length is not ceil(3 (n + s) / 2)";
    if (DecryptText(again, in.key, in.saltCount) != in.cipher)
        return "decrypting an encryption did not give the text back";
    return {};
}

LoadInput parseLoadInput(std::string_view data)
{
    LoadInput input;
    unsigned char flags = 0;
    split(data, kMaxLoadKey, flags, input.key, input.file);
    input.realVerification = flags & 1;
    return input;
}

std::string encodeLoadInput(const LoadInput &input)
{
    return encode(input.realVerification ? 1 : 0, input.key, input.file);
}

std::string loadedBytes(const LoadInput &input)
{
    if (!input.realVerification)
        return input.file;
    SplitMixRandom random(input.file.size());
    // Without a line break the search gives npos, and min turns that into the file size, so substr
    // returns an empty tail instead of throwing. For "x\r\n" end is 1, which keeps the line break.
    const std::size_t end = std::min(input.file.find_first_of("\r\n"), input.file.size());
    return EncryptText(fixed::kVerificationPhrase, input.key, 0, random) + input.file.substr(end);
}

std::string checkLoad(std::string_view data)
{
    const LoadInput in = parseLoadInput(data);
    Holders loaded;
    loaded.txtAdmin = in.key;
    const LoadResult result = LoadPassFileBytes(loadedBytes(in), loaded);
    if (in.key.empty())
        return result == LoadResult::NoKey ? std::string() : "an empty key did not stop the load";
    if (result == LoadResult::NoKey)
        return "a load with a key reported no key";
    // Results not handled above or here, CorruptFile among them, go on to the save with whatever
    // entries were loaded.
    if (result == LoadResult::BadPassword) {
        const std::string changed = differingHolder(loaded, Holders {});
        return changed.empty() ? std::string() : "a refused file changed " + changed;
    }
    for (const std::string &item : loaded.lstDesc) {
        if (!wellFormedItem(item))
            return "a loaded list item does not hide its fields behind the pad";
        // The result is dropped: this only runs the decoder over the loaded item.
        entryline::decode(item);
    }

    // What was loaded is saved in the protected format, and comes back the same.
    MemoryFiles files;
    const SaveResult saved = SavePassFile("Pw.kvn", loaded, files);
    if (!saved.ok)
        return "saving what was loaded failed: " + saved.error;
    const std::string file = files.contents("Pw.kvn");
    Holders reloaded;
    reloaded.txtAdmin = in.key;
    if (LoadPassFileBytes(file, reloaded) != LoadResult::GoodPassword || reloaded.chkOldFormat)
        return "a saved file did not load with its own key";
    const std::string changed = differingHolder(loaded, reloaded);
    return changed.empty() ? std::string() : "save and load changed " + changed;
}

} // namespace kv::fuzz
