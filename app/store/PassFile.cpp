/*
 * Loads a password file into the holders and turns the holders back into a file. A load tells the
 * two formats apart and passes the bytes to the old-format reader or to loadProtected, with
 * txtAdmin, which must be set beforehand, as the key. A save writes the protected format even when
 * an old file was loaded. The two meet in holders.keys: a protected load puts the opened keys
 * there, and a save uses them again as long as they fit the password and answer.
 */
#include "store/PassFile.h"

#include "core/platform/FileServices.h"
#include "core/platform/posix/ReadFile.h"
#include "store/EntryLine.h"
#include "store/FileKeys.h"
#include "store/Holders.h"
#include "store/LegacyPassFile.h"
#include "store/ProtectedFormat.h"

namespace kv {

namespace {

// The file was opened with the holders' password: its keys, for every later save, are the
// ones read (slot 2 included, exactly as read).
std::shared_ptr<const FileKeys> keysOf(protectedformat::Unlocked &file, const Holders &holders)
{
    // recoveryAnswer is left empty because opening with the admin password does not reveal it. An
    // answer typed later therefore no longer fits these keys, and the next save makes new ones.
    auto keys = std::make_shared<FileKeys>();
    // Moves the key out of file, so openBody, which works from the same file, has to run before
    // this.
    keys->fileKey = std::move(file.fileKey);
    keys->adminPassword = SecretBytes(holders.txtAdmin);
    keys->adminSlot = file.header.adminSlot;
    keys->recoverySlot = file.header.recoverySlot;
    return keys;
}

LoadResult loadProtected(std::string_view bytes, Holders &holders, std::string *reason)
{
    using Status = protectedformat::Unlocked::Status;
    protectedformat::Unlocked file = protectedformat::unlock(bytes, holders.txtAdmin);
    switch (file.status) {
    case Status::Opened:
        break;
    case Status::WrongPassword:
        return LoadResult::BadPassword;
    case Status::HeaderChanged:
        return LoadResult::HeaderChanged;
    case Status::ParametersRefused:
        if (reason)
            *reason = file.reason;
        return LoadResult::ParametersRefused;
    case Status::Damaged:
        return LoadResult::CorruptFile;
    // Shares BadPassword with a wrong password; only the reason, which the wrong-password case
    // leaves alone, tells the two apart.
    case Status::Unreadable:
        if (reason)
            *reason = file.reason;
        return LoadResult::BadPassword;
    }
    // Opened before any holder is assigned here, so a damaged body leaves the question, keys and
    // entries as they were.
    std::optional<protectedformat::Body> body = protectedformat::openBody(bytes, file);
    if (!body)
        return LoadResult::CorruptFile;
    holders.txtQuestion = std::move(file.header.question);
    holders.txtDefaults = std::move(file.header.defaults);
    holders.reserved = std::move(body->reserved);
    // Recovery now rests with the file's own slot 2, so a line held from an old file no longer
    // applies.
    holders.txtEncryptedAdmin.clear();
    holders.keys = keysOf(file, holders);
    for (const std::string &stored : body->storedLines) {
        auto entryLine = entryline::fromStored(stored);
        // Stricter than an import: if the third of five entries is damaged, the load fails with
        // two entries already appended and the keys already set.
        if (!entryLine)
            return LoadResult::CorruptFile;
        holders.lstDesc.push_back(std::move(*entryLine));
    }
    return LoadResult::GoodPassword;
}

} // namespace

std::string_view loadResultText(LoadResult result)
{
    switch (result) {
    case LoadResult::GoodPassword:
        return "Good Password";
    case LoadResult::BadPassword:
        return "Bad Password";
    case LoadResult::CorruptFile:
        return "Corrupt File";
    // These results have no fixed text and give an empty view. They are listed instead of left to
    // a default so that a compiler can warn when a new result is not handled.
    case LoadResult::NoKey:
    case LoadResult::HeaderChanged:
    case LoadResult::ParametersRefused:
        break;
    }
    return {};
}

LoadResult LoadPassFileBytes(std::string_view bytes, Holders &holders, std::string *reason)
{
    if (holders.txtAdmin.empty())
        return LoadResult::NoKey;
    // Set before the password is tried, so it tells the format even when the load then fails.
    holders.chkOldFormat = !protectedformat::looksProtected(bytes);
    if (holders.chkOldFormat)
        return LoadLegacyPassFileBytes(bytes, holders);
    return loadProtected(bytes, holders, reason);
}

LoadResult LoadPassFile(Holders &holders, std::string *reason)
{
    if (holders.txtAdmin.empty())
        return LoadResult::NoKey;
    // Opened without blocking and checked on the descriptor: a FIFO or device put at the name
    // is never read (it counts as no file, as one seen before the open would).
    const FileContents file = posix::readRegularFile(holders.txtPath, kMaxPassFileBytes);
    switch (file.status) {
    case FileContents::Status::Read:
        return LoadPassFileBytes(file.bytes, holders, reason);
    // With no file to read, the holders keep their values and the result is GoodPassword, which
    // lets a run without a file go on.
    case FileContents::Status::Missing:
    case FileContents::Status::NotAFile:
        return LoadResult::GoodPassword;
    case FileContents::Status::TooLarge:
    case FileContents::Status::Failed:
        break;
    }
    // A file that cannot be opened or read is reported like a wrong password.
    if (reason)
        *reason = file.status == FileContents::Status::TooLarge
            ? std::string("it is larger than any password file")
            : file.error.empty() ? std::string("it cannot be read")
                                 : file.error;
    return LoadResult::BadPassword;
}

std::optional<std::string> PassFileBytes(const Holders &holders, std::string *error)
{
    std::shared_ptr<const FileKeys> keys = holders.keys;
    if (!keysFit(holders)) {
        // The current keys go in as previous so that slot 2 can be kept when only the password
        // matches and no answer is set. The holders are const, so the new keys serve this one
        // file; without a MakeKeys call the next save derives again.
        KeysMade made = MakeFileKeys(holders.txtAdmin, holders.txtAnswer, keys.get());
        if (!made.keys) {
            if (error)
                *error = made.error;
            return std::nullopt;
        }
        keys = std::move(made.keys);
    }
    protectedformat::Body body;
    body.reserved = holders.reserved;
    body.storedLines.reserve(holders.lstDesc.size());
    for (const std::string &entryLine : holders.lstDesc)
        body.storedLines.push_back(entryline::toStored(entryLine));
    return protectedformat::writeFile(*keys, holders.txtQuestion, holders.txtDefaults, body);
}

SaveResult SavePassFile(const std::filesystem::path &path, const Holders &holders,
                        FileServices &files, const FileIdentity *expected)
{
    std::string error;
    const std::optional<std::string> bytes = PassFileBytes(holders, &error);
    // Returns before writeFile is called, so a failure to make the keys leaves the file on disk
    // untouched.
    if (!bytes) {
        SaveResult result;
        result.ok = false;
        result.path = path;
        result.reason = error;
        result.error = "Could not save " + path.string() + ": " + error;
        return result;
    }
    return files.writeFile(path, *bytes, expected);
}

} // namespace kv
