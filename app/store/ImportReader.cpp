/*
 * Turns the bytes of a password file into entry lines that may be imported, without touching any
 * Holders. ReadImportFile settles the key, then a protected file goes through unlock and openBody
 * while an old one is walked line by line. Both paths end in take, which keeps or counts each
 * entry, so one bad entry does not end the import.
 */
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

ImportRead refused(std::string reason)
{
    ImportRead read;
    read.status = ImportRead::Status::Refused;
    read.reason = std::move(reason);
    return read;
}

ImportRead readProtected(std::string_view bytes, std::string_view key)
{
    using Status = protectedformat::Unlocked::Status;
    const protectedformat::Unlocked file = protectedformat::unlock(bytes, key);
    switch (file.status) {
    case Status::Opened:
        break;
    // No reason is given here, the same outcome as an old file whose first line does not decrypt
    // to the phrase.
    case Status::WrongPassword: {
        ImportRead read;
        read.status = ImportRead::Status::Unrecognized;
        return read;
    }
    case Status::HeaderChanged:
        return refused("its header was changed outside Keyvane");
    case Status::ParametersRefused:
        return refused("its key derivation settings are not accepted: " + file.reason);
    case Status::Damaged:
        return refused("it is damaged");
    case Status::Unreadable:
        return refused(file.reason);
    }
    const std::optional<protectedformat::Body> body = protectedformat::openBody(bytes, file);
    if (!body)
        return refused("its entries are damaged");
    ImportRead read;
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
    // The status starts as Empty and stays so when there is no line to visit.
    ImportRead read;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        if (number == 1) {
            // Checked before anything else is decrypted, so a wrong key stops the walk with no
            // entries and none counted as skipped.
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
