#pragma once

#include "store/KeyDerivation.h"
#include "store/SecretBytes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct Holders;

// One key slot of the protected format: a secret sealed (XChaCha20-Poly1305) under a key
// derived from a password (Argon2id with these parameters and this salt).
struct KeySlot {
    KdfParams params;
    std::array<unsigned char, kKdfSaltBytes> salt{};
    // The 24-byte nonce followed by the sealed secret and its 16-byte tag.
    std::string sealed;

    bool operator==(const KeySlot &) const = default;
};

// The keys of one password file while the program runs. Slot 1 opens the file key with the
// admin password; slot 2, when there is one, gives the admin password back for the recovery
// answer. Kept so that an ordinary save runs no key derivation: it seals the body under
// fileKey with a fresh nonce and writes both slots as they are. Immutable once made; a new
// password makes a new FileKeys.
struct FileKeys {
    SecretBytes fileKey;            // random, 32 bytes
    SecretBytes adminPassword;      // the password slot 1 opens with
    SecretBytes recoveryAnswer;     // the answer slot 2 was made from in this run; empty when
                                    // slot 2 was read from the file (or there is none)
    KeySlot adminSlot;
    std::optional<KeySlot> recoverySlot;
};

struct KeysMade {
    std::shared_ptr<const FileKeys> keys; // null when they could not be made
    std::string error;                    // then the reason in words
};

// Makes new keys: a new random file key, slot 1 from adminPassword (cost measured now, or the
// no-password cost for the no-password key), and slot 2 from recoveryAnswer when it is not
// empty. With an empty answer, previous's slot 2 is kept when previous was made for the same
// admin password; otherwise there is no slot 2 (a slot for an older password would give back a
// password that no longer opens the file). Runs one or two key derivations (about a second
// each at the measured cost): call it where a password is set, never from a save. Touches no
// shared state, so it may run on a worker thread while a window shows it is busy.
KeysMade MakeFileKeys(std::string_view adminPassword, std::string_view recoveryAnswer,
                      const FileKeys *previous);

// MakeFileKeys for the holders' txtAdmin and txtAnswer: on success holders.keys is replaced
// and txtEncryptedAdmin (an old file's recovery line) is dropped, so it is never written again.
// Returns the error; empty on success.
std::string MakeKeys(Holders &holders);

// The holders' keys fit the holders: they were made (or loaded) for txtAdmin, and txtAnswer is
// empty or the answer slot 2 was made from. A save of holders whose keys do not fit makes them
// first (a derivation in the save: the windows avoid it by calling MakeKeys).
bool keysFit(const Holders &holders);

// False when the file this run holds has no recovery slot: "I Forgot My Password" cannot work
// until a new question and answer are set. An old-format file not yet converted counts as
// having one while its old recovery line is still held.
bool hasRecovery(const Holders &holders);

} // namespace kv
