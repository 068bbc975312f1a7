#pragma once

#include <string>
#include <string_view>

namespace kv {

struct Holders;
class RandomSource;
enum class LoadResult;

// The line-cipher format that earlier builds wrote. The program only reads it (and converts
// the file at its next save); writing it is kept for tests and tools that need a file of an
// earlier build.

// Reads an old-format file's bytes with holders.txtAdmin as key, exactly as earlier builds did.
LoadResult LoadLegacyPassFileBytes(std::string_view bytes, Holders &holders);

// An old-format file from the holders, each line freshly encrypted; line 2 is rebuilt from
// txtAnswer when it is set, otherwise written as txtEncryptedAdmin holds it.
std::string LegacyPassFileBytes(const Holders &holders, RandomSource &random);

// True when an old file's recovery line (txtEncryptedAdmin) gives back exactly txtAdmin for
// this answer: the check a conversion makes before it builds a recovery slot from the answer.
// Letter case counts.
bool oldRecoveryAnswerFits(const Holders &holders, std::string_view answer);

} // namespace kv
