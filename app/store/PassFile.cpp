#include "store/PassFile.h"

#include "core/platform/FileServices.h"
#include "core/platform/posix/ReadFile.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"
#include "store/Holders.h"

namespace kv {

std::string_view loadResultText(LoadResult result)
{
    switch (result) {
    case LoadResult::GoodPassword:
        return "Good Password";
    case LoadResult::BadPassword:
        return "Bad Password";
    case LoadResult::CorruptFile:
        return "Corrupt File";
    case LoadResult::NoKey:
        // There is no default label, so a compiler that checks enum switches can point out a
        // result added later.
        break;
    }
    return {};
}

LoadResult LoadPassFileBytes(std::string_view bytes, Holders &holders)
{
    const std::string key = holders.txtAdmin;
    if (key.empty())
        return LoadResult::NoKey;
    // This stands unless a line fails, so zero bytes, which give no line to visit, load nothing
    // and count as good.
    LoadResult result = LoadResult::GoodPassword;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        switch (number) {
        case 1:
            // The check comes before the first write to the holders, so a wrong password leaves
            // them as they were.
            if (DecryptText(line, key, 0) != fixed::kVerificationPhrase) {
                result = LoadResult::BadPassword;
                return false;
            }
            return true;
        case 2:
            // Kept encrypted as read, so that PassFileBytes can write it back unchanged when
            // txtAnswer is empty.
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
            // Entries read before the damaged line stay in lstDesc.
            result = LoadResult::CorruptFile;
            return false;
        }
    });
    return result;
}

LoadResult LoadPassFile(Holders &holders, std::string *unreadable)
{
    // Checked before the file is looked for; otherwise an empty key with no file at the path would
    // come back as GoodPassword.
    if (holders.txtAdmin.empty())
        return LoadResult::NoKey;
    // Opened without blocking and checked on the descriptor: a FIFO or device put at the name
    // is never read (it counts as no file, as one seen before the open would).
    const FileContents file = posix::readRegularFile(holders.txtPath, kMaxPassFileBytes);
    switch (file.status) {
    case FileContents::Status::Read:
        return LoadPassFileBytes(file.bytes, holders);
    case FileContents::Status::Missing:
    case FileContents::Status::NotAFile:
        return LoadResult::GoodPassword;
    case FileContents::Status::TooLarge:
    case FileContents::Status::Failed:
        break;
    }
    // A file that cannot be opened or read is reported like a wrong password.
    if (unreadable)
        *unreadable = file.status == FileContents::Status::TooLarge
            ? std::string("it is larger than any password file")
            : file.error.empty() ? std::string("it cannot be read")
                                 : file.error;
    // The reason is written on this path alone and is not empty, so a caller that passes an empty
    // string can tell an unreadable file from a wrong password.
    return LoadResult::BadPassword;
}

std::string PassFileBytes(const Holders &holders, RandomSource &random)
{
    const std::string &key = holders.txtAdmin;
    std::string bytes;
    // Each line ends in CR LF, the last one too, which forEachLine does not take as the start of
    // another line. The cipher text itself must hold neither character, or one value would be read
    // back as two lines.
    const auto put = [&bytes](const std::string &cipher) {
        bytes += cipher;
        bytes += "\r\n";
    };
    put(EncryptText(fixed::kVerificationPhrase, key, 0, random));
    put(holders.txtAnswer.empty() ? holders.txtEncryptedAdmin
                                  : EncryptText(holders.txtAdmin, holders.txtAnswer, 50, random));
    put(EncryptText(holders.txtQuestion, fixed::kFixedKey, 0, random));
    // An empty value still takes its line, since the lines after it are found by number.
    for (const std::string &value : holders.reserved)
        put(EncryptText(value, key, 0, random));
    put(EncryptText(holders.txtDefaults, fixed::kFixedKey, 0, random));
    for (const std::string &entryLine : holders.lstDesc)
        put(EncryptText(entryline::toStored(entryLine), key, 0, random));
    return bytes;
}

SaveResult SavePassFile(const std::filesystem::path &path, const Holders &holders,
                        RandomSource &random, FileServices &files)
{
    return files.writeFile(path, PassFileBytes(holders, random));
}

} // namespace kv
