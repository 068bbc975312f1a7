#pragma once

#include "core/platform/FileServices.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Holders;

enum class LoadResult {
    GoodPassword,
    BadPassword,
    CorruptFile,
    NoKey, // txtAdmin is empty: the caller ends the program
    // A protected file whose header (question, Defaults string, slots) was changed outside
    // Keyvane: the password was right, but nothing is loaded.
    HeaderChanged,
    // A protected file whose key-derivation parameters are below the floor or beyond the
    // ceilings: refused before any memory is taken, nothing loaded; the reason says which.
    ParametersRefused,
};

// "Good Password", "Bad Password", "Corrupt File" (empty for the others).
std::string_view loadResultText(LoadResult result);

// The largest password file read: far above any list a person keeps, and a bound for a file
// that never ends (a link to a system file).
inline constexpr std::size_t kMaxPassFileBytes = std::size_t(256) << 20;

// Reads the password file at holders.txtPath with holders.txtAdmin as the password, in either
// format (holders.chkOldFormat says which it was). Fills txtQuestion, the reserved values and
// txtDefaults, and appends the entries to lstDesc (which is not cleared first); an old file
// also fills txtEncryptedAdmin, a protected one sets holders.keys. No ordinary file at the path
// loads nothing and is "Good Password"; a file that cannot be opened or read through (or was
// written by a newer format version) is "Bad Password", and then `reason`, when given,
// receives the reason in words for the user; ParametersRefused gives its reason there too.
// A wrong password, a damaged slot and changed derivation parameters are all "Bad Password";
// a body that fails its check is "Corrupt File" with nothing listed; an entry without "¥" is
// "Corrupt File" with the entries before it already listed.
LoadResult LoadPassFile(Holders &holders, std::string *reason = nullptr);
// The same on the bytes of a file.
LoadResult LoadPassFileBytes(std::string_view bytes, Holders &holders,
                             std::string *reason = nullptr);

// The whole file's bytes in the protected format: header, both slots as the keys hold them,
// and the body sealed under the file key with a fresh nonce (two calls never give the same
// bytes). Runs no key derivation when the holders' keys fit (keysFit); otherwise makes keys
// for this write only. nullopt, with `error` set, when keys could not be made.
std::optional<std::string> PassFileBytes(const Holders &holders, std::string *error = nullptr);

// Writes the whole file from the holders to the path, replacing whatever stands there (see
// FileServices::writeFile): on any failure the old file stays exactly as it was and the result
// says why. The file written is always an ordinary, owner-only file. Whether the path may be
// replaced at all is the caller's question (the program's own file is saved through
// SaveChanges, which asks first when the file changed since it was loaded). A backup is this
// same write to another path: the same keys, a fresh nonce. `expected` is passed on to
// FileServices::writeFile. Keys that cannot be made fail the save, with the reason.
using SaveResult = WriteResult;
SaveResult SavePassFile(const std::filesystem::path &path, const Holders &holders,
                        FileServices &files, const FileIdentity *expected = nullptr);

} // namespace kv
