#pragma once

#include "core/platform/FileServices.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

struct Holders;
class RandomSource;

enum class LoadResult {
    GoodPassword,
    BadPassword,
    CorruptFile,
    NoKey, // txtAdmin is empty: the caller ends the program
};

// "Good Password", "Bad Password", "Corrupt File" (empty for NoKey).
std::string_view loadResultText(LoadResult result);

// The largest password file read: far above any list a person keeps, and a bound for a file
// that never ends (a link to a system file).
inline constexpr std::size_t kMaxPassFileBytes = std::size_t(256) << 20;

// Reads the password file at holders.txtPath with holders.txtAdmin as key. Fills
// txtEncryptedAdmin, txtQuestion, the reserved values and txtDefaults, and appends the entries to
// lstDesc (which is not cleared first). No ordinary file at the path loads nothing and is
// "Good Password"; a file that cannot be opened or read through is "Bad Password", and then
// `unreadable`, when given, receives the reason in words for the user.
LoadResult LoadPassFile(Holders &holders, std::string *unreadable = nullptr);
// The same on the bytes of a file.
LoadResult LoadPassFileBytes(std::string_view bytes, Holders &holders);

// The whole file's bytes from the holders: the header lines and one stored line per entry,
// each line freshly encrypted (so two calls give different bytes for the same contents).
std::string PassFileBytes(const Holders &holders, RandomSource &random);

// Writes the whole file from the holders to the path, replacing whatever stands there (see
// FileServices::writeFile): on any failure the old file stays exactly as it was and the result
// says why. The file written is always an ordinary, owner-only file. Whether the path may be
// replaced at all is the caller's question (the program's own file is saved through
// SaveChanges, which asks first when the file changed since it was loaded).
using SaveResult = WriteResult;
SaveResult SavePassFile(const std::filesystem::path &path, const Holders &holders,
                        RandomSource &random, FileServices &files);

} // namespace kv
