#include "store/ImportReader.h"

#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"
#include "store/ProtectedFormat.h"

namespace kv {

namespace {

constexpr std::size_t kHeaderLines = 8;

// Unlike the loader, a damaged line is passed over and the rest is still read.
void take(ImportRead &read, std::string_view storedLine)
{
    auto entryLine = entryline::fromStored(storedLine);
    if (entryLine && entryline::isAcceptable(*entryLine))
        read.entryLines.push_back(std::move(*entryLine));
    else
        ++read.skipped;
}

ImportRead readProtected(std::string_view bytes, std::string_view key)
{
    using Status = protectedformat::Unlocked::Status;
    ImportRead read;
    const protectedformat::Unlocked file = protectedformat::unlock(bytes, key);
    switch (file.status) {
    case Status::Opened:
        break;
    case Status::WrongPassword:
        read.status = ImportRead::Status::Unrecognized;
        return read;
    case Status::HeaderChanged:
        read.status = ImportRead::Status::Refused;
        read.reason = "its header was changed outside Keyvane";
        return read;
    case Status::ParametersRefused:
        read.status = ImportRead::Status::Refused;
        read.reason = "its key derivation settings are not accepted: " + file.reason;
        return read;
    case Status::Damaged:
        read.status = ImportRead::Status::Refused;
        read.reason = "it is damaged";
        return read;
    case Status::Unreadable:
        read.status = ImportRead::Status::Refused;
        read.reason = file.reason;
        return read;
    }
    const std::optional<protectedformat::Body> body = protectedformat::openBody(bytes, file);
    if (!body) {
        read.status = ImportRead::Status::Refused;
        read.reason = "its entries are damaged";
        return read;
    }
    read.status = ImportRead::Status::Listed;
    for (const std::string &line : body->storedLines)
        take(read, line);
    return read;
}

} // namespace

ImportRead ReadImportFile(std::string_view bytes, std::string_view password)
{
    const std::string_view key = password.empty() ? fixed::kNoPasswordKey : password;
    if (protectedformat::looksProtected(bytes))
        return readProtected(bytes, key);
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
        if (number > kHeaderLines)
            take(read, DecryptText(line, key, 0));
        return true;
    });
    return read;
}

} // namespace kv
