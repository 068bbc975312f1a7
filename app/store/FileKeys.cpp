#include "store/FileKeys.h"

#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/ProtectedFormat.h"

#include <sodium.h>

namespace kv {

KeysMade MakeFileKeys(std::string_view adminPassword, std::string_view recoveryAnswer,
                      const FileKeys *previous)
{
    KeysMade made;
    if (!recoveryAnswer.empty() && adminPassword.size() > protectedformat::kMaxRecoverablePassword) {
        made.error = "the password is longer than recovery can keep";
        return made;
    }
    if (!sodiumReady()) {
        made.error = "the cryptography library cannot start";
        return made;
    }
    try {
        auto keys = std::make_shared<FileKeys>();
        keys->fileKey = SecretBytes(protectedformat::kFileKeyBytes);
        randombytes_buf(keys->fileKey.data(), keys->fileKey.size());
        keys->adminPassword = SecretBytes(adminPassword);
        const KdfParams cost = adminPassword == fixed::kNoPasswordKey ? noPasswordKdfParams()
                                                                       : measuredKdfParams();
        auto adminSlot
            = protectedformat::sealSlot(1, adminPassword, cost, keys->fileKey.view(), &made.error);
        if (!adminSlot)
            return made;
        keys->adminSlot = std::move(*adminSlot);
        if (!recoveryAnswer.empty()) {
            const SecretBytes plain = protectedformat::recoveryPlainText(adminPassword);
            keys->recoverySlot = protectedformat::sealSlot(2, recoveryAnswer, measuredKdfParams(),
                                                           plain.view(), &made.error);
            if (!keys->recoverySlot)
                return made;
            keys->recoveryAnswer = SecretBytes(recoveryAnswer);
        } else if (previous && previous->adminPassword.equals(adminPassword)) {
            keys->recoverySlot = previous->recoverySlot;
            keys->recoveryAnswer = SecretBytes(previous->recoveryAnswer.view());
        }
        made.keys = std::move(keys);
    } catch (const std::bad_alloc &) {
        made.error = "there is not enough locked memory for the keys";
    }
    return made;
}

std::string MakeKeys(Holders &holders)
{
    KeysMade made = MakeFileKeys(holders.txtAdmin, holders.txtAnswer, holders.keys.get());
    if (!made.keys)
        return made.error;
    holders.keys = std::move(made.keys);
    holders.txtEncryptedAdmin.clear();
    return {};
}

bool keysFit(const Holders &holders)
{
    const FileKeys *keys = holders.keys.get();
    return keys && keys->adminPassword.equals(holders.txtAdmin)
        && (holders.txtAnswer.empty() || keys->recoveryAnswer.equals(holders.txtAnswer));
}

bool hasRecovery(const Holders &holders)
{
    if (holders.keys)
        return holders.keys->recoverySlot.has_value() || !holders.txtAnswer.empty();
    return !holders.txtAnswer.empty() || !holders.txtEncryptedAdmin.empty();
}

} // namespace kv
