/*
 * Fills the key with a single libsodium generic hash over password, salt and costs, so high cost
 * settings add no time.
 */
#include "CheapKeyDerivation.h"

#include <sodium.h>

namespace kv::testing {

bool cheapKeyDerivation(std::string_view password, const unsigned char *salt,
                        const KdfParams &params, unsigned char *out)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kDerivedKeyBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(password.data()),
                              password.size());
    // The salt must hold kKdfSaltBytes bytes and out must have room for kDerivedKeyBytes; neither
    // is checked.
    crypto_generichash_update(&state, salt, kKdfSaltBytes);
    const std::uint32_t cost[] = { params.memoryKiB, params.passes, params.lanes };
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(cost), sizeof cost);
    crypto_generichash_final(&state, out, kDerivedKeyBytes);
    return true;
}

} // namespace kv::testing
