#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

struct Holders;
class FileServices;
class RandomSource;

enum class LoadResult {
    GoodPassword,
    BadPassword,
    CorruptFile,
    NoKey, // txtAdmin is empty: the caller ends the program
};

// "Good Password", "Bad Password", "Corrupt File" (empty for NoKey).
std::string_view loadResultText(LoadResult result);

// Reads the password file at holders.txtPath with holders.txtAdmin as key. Fills
// txtEncryptedAdmin, txtQuestion, the reserved values and txtDefaults, and appends the entries to
// lstDesc (which is not cleared first). No ordinary file at the path loads nothing and is
// "Good Password"; a file that cannot be opened or read through is "Bad Password", and then
// `unreadable`, when given, receives the reason in words for the user.
LoadResult LoadPassFile(Holders &holders, std::string *unreadable = nullptr);
// The same on the bytes of a file.
LoadResult LoadPassFileBytes(std::string_view bytes, Holders &holders);

struct SaveResult {
    bool ok = true;
    std::string error; // when !ok: the path and the reason, for the user
};

// Writes the whole file from the holders. The file is replaced only as a whole: on any failure
// the old file stays exactly as it was. A new file is owner-only.
SaveResult SavePassFile(const std::filesystem::path &path, const Holders &holders,
                        RandomSource &random, FileServices &files);

} // namespace kv
