/*
 * Drives the loader, the import and the header reader over one file and checks that they agree.
 * The file is either the input's own bytes or one sealed here from its texts and body. Refused
 * files must leave the holders untouched. A file that opens in the protected format is written
 * again with its own keys and reopened, and the holders and the recovery slot are compared.
 */
#include "FuzzChecks.h"

#include "store/EntryLine.h"
#include "store/FileKeys.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/ImportReader.h"
#include "store/PassFile.h"
#include "store/ProtectedFormat.h"

namespace kv::fuzz {

namespace {

// Nothing of a refused file reached the holders.
bool nothingLoaded(const Holders &h)
{
    const Holders fresh;
    return h.lstDesc.empty() && h.txtQuestion == fresh.txtQuestion
        && h.txtDefaults == fresh.txtDefaults && h.reserved == fresh.reserved && !h.keys;
}

// A file the writer seals around the input's texts and body, so that the fuzzer's bytes reach
// the body's decoder behind a valid header, slots and seal.
std::string sealedAround(std::string_view rest, std::string_view key, bool withRecovery)
{
    // Takes one length-prefixed text and moves rest past it, so the calls below must stay in this
    // order. A length beyond the data is cut: byte 3 before "ab" takes "ab" and leaves rest empty.
    const auto text = [&rest] {
        const std::size_t size = rest.empty() ? 0 : std::min<std::size_t>(std::uint8_t(rest[0]), rest.size() - 1);
        const std::string_view taken = rest.empty() ? rest : rest.substr(1, size);
        rest.remove_prefix(rest.empty() ? 0 : 1 + size);
        return taken;
    };
    const std::string_view question = text();
    const std::string_view defaults = text();
    const KeysMade made = MakeFileKeys(key, withRecovery ? "answer" : "", nullptr);
    if (!made.keys)
        return {};
    std::string plain(rest);
    const std::size_t block = protectedformat::kBodyBlockBytes;
    // Pads with zeros to whole blocks, and to one block at least: for a block of B bytes, 0
    // becomes B, B stays B and B + 1 becomes 2B.
    plain.resize(std::max<std::size_t>(1, (plain.size() + block - 1) / block) * block, '\0');
    return protectedformat::sealFile(*made.keys, question, defaults, plain);
}

} // namespace

std::string checkProtected(std::string_view data)
{
    const LoadInput in = parseLoadInput(data);
    const std::string key = in.key.empty() ? std::string(fixed::kNoPasswordKey) : in.key;
    const bool sealed = in.realVerification;
    // The length of the typed key decides on the recovery slot: 5 asks for one, 6 does not, and
    // neither does an empty key.
    const std::string file = sealed ? sealedAround(in.file, key, in.key.size() % 2) : in.file;
    if (sealed && file.empty())
        return "no keys could be made for a sealed input";

    Holders loaded;
    loaded.txtAdmin = key;
    std::string reason;
    const LoadResult result = LoadPassFileBytes(file, loaded, &reason);
    if (sealed && result != LoadResult::GoodPassword && result != LoadResult::CorruptFile)
        return "a file sealed with its own key did not open";
    switch (result) {
    // A corrupt file is not held to the untouched-holders rule, since it may keep the entries read
    // before the damage.
    case LoadResult::GoodPassword:
    case LoadResult::CorruptFile:
        break;
    case LoadResult::ParametersRefused:
        if (reason.empty())
            return "refused parameters came without a reason";
        [[fallthrough]];
    default:
        if (!nothingLoaded(loaded))
            return "a refused file changed the holders";
    }
    // Gets the key as typed, because the import handles an empty password itself; the load above
    // needed the substituted key.
    const ImportRead read = ReadImportFile(file, in.key);
    if ((result == LoadResult::GoodPassword) != (read.status == ImportRead::Status::Listed)
        && !loaded.chkOldFormat && result != LoadResult::CorruptFile)
        return "the import and the load disagree on a protected file";
    if (protectedformat::looksProtected(file)) {
        const auto header = protectedformat::readHeader(file);
        if (header.status == protectedformat::HeaderRead::Status::Read) {
            if (header.header.length > file.size())
                return "a header longer than its file was read";
            // Tries the typed key as the recovery answer. The outcome is not checked, only that
            // the call returns.
            protectedformat::openRecoverySlot(header.header, in.key);
        }
    }
    // Corrupt files stop here, so a partial list of entries is never saved and compared.
    if (result != LoadResult::GoodPassword || loaded.chkOldFormat)
        return {};
    for (const std::string &item : loaded.lstDesc)
        if (!entryline::fromStored(entryline::toStored(item)))
            return "a loaded entry has no field separator";

    // What was opened, saved under the keys it was opened with, opens the same.
    const std::optional<std::string> again = PassFileBytes(loaded);
    if (!again)
        return "saving what was opened failed";
    Holders reloaded;
    reloaded.txtAdmin = key;
    if (LoadPassFileBytes(*again, reloaded) != LoadResult::GoodPassword)
        return "a saved file did not open with its own key";
    if (reloaded.lstDesc != loaded.lstDesc || reloaded.reserved != loaded.reserved
        || reloaded.txtQuestion != loaded.txtQuestion || reloaded.txtDefaults != loaded.txtDefaults)
        return "save and open changed the holders";
    // Compared on its own, as the holder comparison above does not look at the keys.
    if (reloaded.keys->recoverySlot != loaded.keys->recoverySlot)
        return "the recovery slot was not written back as read";
    return {};
}

} // namespace kv::fuzz
