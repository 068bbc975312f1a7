#pragma once

#include "store/KeyDerivation.h"

namespace kv::testing {

// A stand-in for Argon2id that costs microseconds: a keyed hash of the password, the salt and
// the parameters (so each of them still changes the key). For tests and fuzzing only, where
// thousands of files are opened; it protects nothing.
bool cheapKeyDerivation(std::string_view password, const unsigned char *salt,
                        const KdfParams &params, unsigned char *out);

} // namespace kv::testing
