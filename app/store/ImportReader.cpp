#include "store/ImportReader.h"

#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"

namespace kv {

namespace {
constexpr std::size_t kHeaderLines = 8;
} // namespace

ImportRead ReadImportFile(std::string_view bytes, std::string_view password)
{
    const std::string_view key = password.empty() ? fixed::kNoPasswordKey : password;
    ImportRead read;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        if (number == 1) {
            if (DecryptText(line, key, 0) != fixed::kVerificationPhrase) {
                read.status = ImportRead::Status::Unrecognized;
                return false;
            }
            read.status = ImportRead::Status::Listed;
            return true;
        }
        if (number <= kHeaderLines)
            return true;
        // Unlike the loader, a damaged line is passed over and the rest is still read.
        auto entryLine = entryline::fromStored(DecryptText(line, key, 0));
        // A blank line decrypts to an empty text, has no separator and so counts as skipped.
        if (entryLine && entryline::isAcceptable(*entryLine))
            read.entryLines.push_back(std::move(*entryLine));
        else
            ++read.skipped;
        return true;
    });
    return read;
}

} // namespace kv
