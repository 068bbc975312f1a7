#pragma once

#include "store/FileKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The protected password-file format (docs/password-file.md describes it byte for byte): a
// header in the clear, two key slots, and a body sealed under a random file key. Functions here
// are pure over bytes and keys; reading and writing files is PassFile's.
namespace kv::protectedformat {

inline constexpr std::array<unsigned char, 8> kMagic
    = { 0x89, 'K', 'V', 'N', '\r', '\n', 0x1A, '\n' };
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kNonceBytes = 24;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr std::size_t kFileKeyBytes = 32;
inline constexpr std::size_t kMacBytes = 32;
// The recovery slot seals the admin password in a fixed size (one length byte, the password,
// zeros), so the header does not show the password's length.
inline constexpr std::size_t kRecoveryPlainBytes = 256;
inline constexpr std::size_t kMaxRecoverablePassword = kRecoveryPlainBytes - 1;
// The sealed body's plain text is a whole number of these blocks.
inline constexpr std::size_t kBodyBlockBytes = 4096;
// Far above any header this format can hold (its two texts are at most 65,535 bytes each).
inline constexpr std::size_t kMaxHeaderBytes = std::size_t(160) * 1024;

// The bytes begin as a protected file does: 0x89 'K'. No file of the old format can, since
// every character of its first line has a code from 134 to 233 and 'K' is 75.
bool looksProtected(std::string_view bytes);

struct Header {
    std::uint16_t version = kVersion;
    KeySlot adminSlot;
    std::optional<KeySlot> recoverySlot;
    std::string question;
    std::string defaults;
    std::array<unsigned char, kNonceBytes> bodyNonce {};
    std::size_t length = 0; // bytes from the magic to the end of the header's MAC
};

struct HeaderRead {
    enum class Status {
        Read,
        Damaged,    // cut short, or its fields do not fit together
        NewVersion, // a format version this build does not know: version says which
    };
    Status status = Status::Damaged;
    std::uint16_t version = 0;
    Header header;
};
// Reads the header from the start of a file's bytes (the body is not needed). The bytes must
// look protected.
HeaderRead readHeader(std::string_view bytes);

// A file opened with its admin password (or any password against slot 1).
struct Unlocked {
    enum class Status {
        Opened,            // header and fileKey hold the file's; its MAC checked out
        WrongPassword,     // slot 1 did not open
        HeaderChanged,     // slot 1 opened but the header's MAC does not match
        ParametersRefused, // reason says why
        Damaged,           // the header cannot be read; reason may say more
        Unreadable,        // a newer format version or no memory: reason says why
    };
    Status status = Status::Damaged;
    std::string reason;
    Header header;
    SecretBytes fileKey;
};
Unlocked unlock(std::string_view bytes, std::string_view password);

// The body's contents: the four reserved values and the stored entry lines.
struct Body {
    std::array<std::string, 4> reserved;
    std::vector<std::string> storedLines;
};
// Opens and decodes the body of an unlocked file; nullopt when it fails its check or its
// contents do not decode.
std::optional<Body> openBody(std::string_view bytes, const Unlocked &file);

// The admin password the recovery slot gives for this answer. Its status is Opened with the
// password, WrongPassword, ParametersRefused or Unreadable (no memory); with no slot, Damaged.
struct Recovered {
    Unlocked::Status status = Unlocked::Status::Damaged;
    std::string reason;
    SecretBytes password;
};
Recovered openRecoverySlot(const Header &header, std::string_view answer);

// Seals a secret into a new slot: a fresh salt and nonce, a key derived from the password.
// nullopt with `error` when the derivation fails. slotNumber is 1 or 2.
std::optional<KeySlot> sealSlot(int slotNumber, std::string_view password, const KdfParams &params,
                                std::string_view secret, std::string *error);
// The recovery slot's plain text for an admin password (at most kMaxRecoverablePassword).
SecretBytes recoveryPlainText(std::string_view adminPassword);

// The whole file under these keys, with a fresh body nonce: sealFile over encodeBody.
std::string writeFile(const FileKeys &keys, std::string_view question, std::string_view defaults,
                      const Body &body);
// The body's plain text, padded with zeros to whole blocks.
std::string encodeBody(const Body &body);
// The header and the sealed body for a plain text of whole blocks. Texts longer than 65,535
// bytes are cut there (no window lets one be typed).
std::string sealFile(const FileKeys &keys, std::string_view question, std::string_view defaults,
                     std::string_view plain);

} // namespace kv::protectedformat
