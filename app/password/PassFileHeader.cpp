#include "password/PassFileHeader.h"

#include "store/Cipher.h"
#include "store/FileLines.h"
#include "store/FixedValues.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

namespace kv
{

namespace
{

// Header lines, in file order, counting from 0.
constexpr std::size_t kVerificationLine = 0;
constexpr std::size_t kEncryptedAdminLine = 1;
constexpr std::size_t kDefaultsLine = 7;

// Salt count of the Encrypted Admin line.
constexpr int kEncryptedAdminSalt = 50;

// Positions in the Defaults string, counting from 0.
constexpr std::size_t kNoPasswordPosition = 2;
constexpr std::size_t kSkinPosition = 3;

} // namespace

std::optional<std::vector<std::string>> readLeadingLines(
    const std::filesystem::path &path, std::size_t count)
{
    // C streams, not C++ ones: this runs before the password window shows, and the first C++
    // file stream sets up the library's locale machinery, which costs more than the read.
    const std::unique_ptr<FILE, int (*)(FILE *)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in)
        return std::nullopt;
    // Reads on until the lines wanted are whole (a line is whole once another begins after it)
    // or the file ends, so a long file is not read through for its header.
    std::string bytes;
    char block[4096];
    for (;;) {
        std::vector<std::string> lines;
        forEachLine(bytes, [&](std::size_t, std::string_view line) {
            lines.emplace_back(line);
            return lines.size() <= count;
        });
        if (std::feof(in.get()) || lines.size() > count) {
            lines.resize(std::min(lines.size(), count));
            return lines;
        }
        const std::size_t got = std::fread(block, 1, sizeof block, in.get());
        if (std::ferror(in.get()))
            return std::nullopt;
        bytes.append(block, got);
    }
}

std::optional<std::string> storedDefaults(const std::filesystem::path &path)
{
    const auto lines = readLeadingLines(path, kDefaultsLine + 1);
    if (!lines || lines->size() <= kDefaultsLine)
        return std::nullopt;
    return DecryptText((*lines)[kDefaultsLine], fixed::kFixedKey, 0);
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
