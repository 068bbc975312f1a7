#include "store/LegacyPassFile.h"

#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/PassFile.h"

namespace kv {

namespace {
// Salt count of the Encrypted Admin line.
constexpr int kEncryptedAdminSalt = 50;
} // namespace

LoadResult LoadLegacyPassFileBytes(std::string_view bytes, Holders &holders)
{
    const std::string key = holders.txtAdmin;
    if (key.empty())
        return LoadResult::NoKey;
    // Stays GoodPassword when the bytes hold no line. A file that ends early also passes, and
    // fields whose lines were not reached keep their earlier values.
    LoadResult result = LoadResult::GoodPassword;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        switch (number) {
        case 1:
            if (DecryptText(line, key, 0) != fixed::kVerificationPhrase) {
                result = LoadResult::BadPassword;
                return false;
            }
            return true;
        case 2:
            // Kept undecrypted, because its key is the recovery answer, which is not known here.
            holders.txtEncryptedAdmin = std::string(line);
            return true;
        case 3:
            holders.txtQuestion = DecryptText(line, fixed::kFixedKey, 0);
            return true;
        case 4:
        case 5:
        case 6:
        case 7:
            holders.reserved[number - 4] = DecryptText(line, key, 0);
            return true;
        case 8:
            holders.txtDefaults = DecryptText(line, fixed::kFixedKey, 0);
            return true;
        default:
            if (auto entryLine = entryline::fromStored(DecryptText(line, key, 0))) {
                holders.lstDesc.push_back(std::move(*entryLine));
                return true;
            }
            // The first damaged entry ends the load, but the entries before it are already in
            // lstDesc.
            result = LoadResult::CorruptFile;
            return false;
        }
    });
    return result;
}

std::string LegacyPassFileBytes(const Holders &holders, RandomSource &random)
{
    const std::string &key = holders.txtAdmin;
    std::string bytes;
    const auto put = [&bytes](const std::string &cipher) {
        bytes += cipher;
        bytes += "\r\n";
    };
    put(EncryptText(fixed::kVerificationPhrase, key, 0, random));
    put(holders.txtAnswer.empty()
            ? holders.txtEncryptedAdmin
            : EncryptText(holders.txtAdmin, holders.txtAnswer, kEncryptedAdminSalt, random));
    put(EncryptText(holders.txtQuestion, fixed::kFixedKey, 0, random));
    for (const std::string &value : holders.reserved)
        put(EncryptText(value, key, 0, random));
    put(EncryptText(holders.txtDefaults, fixed::kFixedKey, 0, random));
    for (const std::string &entryLine : holders.lstDesc)
        put(EncryptText(entryline::toStored(entryLine), key, 0, random));
    return bytes;
}

bool oldRecoveryAnswerFits(const Holders &holders, std::string_view answer)
{
    // An empty line or answer never fits, and neither is passed to DecryptText.
    return !holders.txtEncryptedAdmin.empty() && !answer.empty()
        && DecryptText(holders.txtEncryptedAdmin, answer, kEncryptedAdminSalt) == holders.txtAdmin;
}

} // namespace kv
