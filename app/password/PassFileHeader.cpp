#include "password/PassFileHeader.h"

#include "core/platform/posix/ReadFile.h"
#include "store/Cipher.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"
#include "store/ProtectedFormat.h"

#include <algorithm>
#include <system_error>

namespace kv
{

namespace
{

// Header lines, in file order, counting from 0.
constexpr std::size_t kVerificationLine = 0;
constexpr std::size_t kEncryptedAdminLine = 1;
constexpr std::size_t kQuestionLine = 2;
constexpr std::size_t kDefaultsLine = 7;

// Salt count of the Encrypted Admin line.
constexpr int kEncryptedAdminSalt = 50;

// Positions in the Defaults string, counting from 0.
constexpr std::size_t kNoPasswordPosition = 2;
constexpr std::size_t kSkinPosition = 3;

} // namespace

namespace
{

// Enough of a file for either format's header: a protected header is at most
// protectedformat::kMaxHeaderBytes, and an old file's first lines are far shorter.
constexpr std::size_t kHeadBytes = std::size_t(256) * 1024;

// The head of the file at the path, read without blocking; nullopt when there is no ordinary
// file there or it cannot be read.
std::optional<std::string> readHead(const std::filesystem::path &path)
{
    FileContents file = posix::readRegularFileHead(path, kHeadBytes);
    if (file.status != FileContents::Status::Read)
        return std::nullopt;
    return std::move(file.bytes);
}

// The first `count` whole lines of a head of a file; `complete` says the head is the whole file,
// so that its last line is whole too.
std::vector<std::string> leadingLines(std::string_view head, bool complete, std::size_t count)
{
    std::vector<std::string> lines;
    forEachLine(head, [&](std::size_t, std::string_view line) {
        lines.emplace_back(line);
        return lines.size() <= count;
    });
    // Without the rest of the file, a line is whole once another begins after it.
    if (!complete && lines.size() <= count && !lines.empty())
        lines.pop_back();
    lines.resize(std::min(lines.size(), count));
    return lines;
}

} // namespace

std::optional<std::vector<std::string>> readLeadingLines(
    const std::filesystem::path &path, std::size_t count)
{
    const auto head = readHead(path);
    if (!head)
        return std::nullopt;
    return leadingLines(*head, head->size() < kHeadBytes, count);
}

std::optional<StoredHeader> readStoredHeader(const std::filesystem::path &path)
{
    const auto head = readHead(path);
    if (!head)
        return std::nullopt;
    StoredHeader stored;
    if (protectedformat::looksProtected(*head)) {
        protectedformat::HeaderRead read = protectedformat::readHeader(*head);
        if (read.status != protectedformat::HeaderRead::Status::Read)
            return std::nullopt;
        stored.isProtected = true;
        stored.defaults = std::move(read.header.defaults);
        stored.question = std::move(read.header.question);
        stored.hasRecovery = read.header.recoverySlot.has_value();
        return stored;
    }
    const auto lines = leadingLines(*head, head->size() < kHeadBytes, kDefaultsLine + 1);
    if (lines.size() > kQuestionLine)
        stored.question = DecryptText(lines[kQuestionLine], fixed::kFixedKey, 0);
    if (lines.size() > kDefaultsLine)
        stored.defaults = DecryptText(lines[kDefaultsLine], fixed::kFixedKey, 0);
    return stored;
}

std::optional<std::string> storedDefaults(const std::filesystem::path &path)
{
    auto header = readStoredHeader(path);
    if (!header)
        return std::nullopt;
    return std::move(header->defaults);
}

namespace
{

Recovery recoverProtected(std::string_view head, std::string_view answer)
{
    using Status = protectedformat::Unlocked::Status;
    Recovery recovery;
    const protectedformat::HeaderRead read = protectedformat::readHeader(head);
    if (read.status != protectedformat::HeaderRead::Status::Read) {
        recovery.reason = read.status == protectedformat::HeaderRead::Status::NewVersion
            ? "it was written in format version " + std::to_string(read.version)
                + ", which this Keyvane cannot read"
            : "it is damaged";
        return recovery;
    }
    if (!read.header.recoverySlot) {
        recovery.result = Recovery::Result::NoRecovery;
        return recovery;
    }
    protectedformat::Recovered slot = protectedformat::openRecoverySlot(read.header, answer);
    // The password the slot gives must open the file too: a slot left from an older password,
    // or one put into the header from outside, gives nothing.
    protectedformat::Unlocked file;
    if (slot.status == Status::Opened)
        file = protectedformat::unlock(head, slot.password.view());
    const Status status = slot.status == Status::Opened ? file.status : slot.status;
    recovery.reason = slot.status == Status::Opened ? file.reason : slot.reason;
    switch (status) {
    case Status::Opened:
        recovery.result = Recovery::Result::Recovered;
        recovery.password = std::string(slot.password.view());
        break;
    case Status::WrongPassword:
        recovery.result = Recovery::Result::WrongAnswer;
        break;
    case Status::HeaderChanged:
        recovery.result = Recovery::Result::HeaderChanged;
        break;
    case Status::ParametersRefused:
        recovery.result = Recovery::Result::ParametersRefused;
        break;
    case Status::Damaged:
        recovery.reason = "it is damaged";
        break;
    case Status::Unreadable:
        break;
    }
    return recovery;
}

} // namespace

Recovery recoverPassword(const std::filesystem::path &path, std::string_view answer)
{
    Recovery recovery;
    const FileContents file = posix::readRegularFileHead(path, kHeadBytes);
    if (file.status != FileContents::Status::Read) {
        recovery.reason = file.error.empty() ? std::string("it is not an ordinary file")
                                             : file.error;
        return recovery;
    }
    if (protectedformat::looksProtected(file.bytes))
        return recoverProtected(file.bytes, answer);
    const auto lines = leadingLines(file.bytes, file.bytes.size() < kHeadBytes, kQuestionLine);
    if (lines.size() < kQuestionLine) {
        recovery.reason = "it ends before its recovery line";
        return recovery;
    }
    if (auto password = recoverAdminPassword(lines[kVerificationLine], lines[kEncryptedAdminLine],
                                             answer)) {
        recovery.result = Recovery::Result::Recovered;
        recovery.password = std::move(*password);
    } else {
        recovery.result = Recovery::Result::WrongAnswer;
    }
    return recovery;
}

bool defaultsSkipPassword(std::string_view defaults)
{
    return defaults.size() > kNoPasswordPosition && defaults[kNoPasswordPosition] == '1';
}

char defaultsSkinCode(std::string_view defaults)
{
    return defaults.size() > kSkinPosition ? defaults[kSkinPosition] : '\0';
}

std::optional<std::string> recoverAdminPassword(
    std::string_view verificationLine, std::string_view encryptedAdminLine, std::string_view answer)
{
    std::string candidate = DecryptText(encryptedAdminLine, answer, kEncryptedAdminSalt);
    if (DecryptText(verificationLine, candidate, 0) != fixed::kVerificationPhrase)
        return std::nullopt;
    return candidate;
}

SetAsideResult setAsideDamagedFile(const std::filesystem::path &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        fs::path target = path;
        target += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        // A hard link claims the new name atomically and fails if the name was taken in the
        // meantime; a file system without hard links falls back to a plain rename.
        ec.clear();
        fs::create_hard_link(path, target, ec);
        if (!ec) {
            fs::remove(path, ec);
            if (ec) {
                const std::string reason = ec.message();
                fs::remove(target, ec);
                return { std::nullopt, reason };
            }
            return { target, {} };
        }
        if (ec == std::errc::file_exists)
            continue;
        ec.clear();
        fs::rename(path, target, ec);
        if (ec)
            return { std::nullopt, ec.message() };
        return { target, {} };
    }
    return { std::nullopt, "too many damaged copies are already kept beside it" };
}

} // namespace kv
