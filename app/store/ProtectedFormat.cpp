/*
 * Builds and opens the protected password file: a header with one or two password-locked slots,
 * then a body encrypted under a file key. Reading runs readHeader, unlock, openBody: slot 1 yields
 * the file key, that key verifies the header's MAC, and openBody accepts nothing but an Opened
 * result. Slot 2, when present, holds the admin password instead, and openRecoverySlot returns it
 * for the right answer. For writing, sealSlot makes the slots beforehand, encodeBody pads the
 * entries and sealFile puts everything together. Reader and writer must agree on field order, on
 * sizes and on what each seal authenticates.
 */
#include "store/ProtectedFormat.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace kv::protectedformat {

namespace {

// A sealed secret is nonce, ciphertext and tag in one string. Its size is fixed per slot, so the
// file stores no length for it and readSlot takes exactly this many bytes.
constexpr std::size_t kAdminSealedBytes = kNonceBytes + kFileKeyBytes + kTagBytes;
constexpr std::size_t kRecoverySealedBytes = kNonceBytes + kRecoveryPlainBytes + kTagBytes;
// Offset of the header length field.
constexpr std::size_t kLengthOffset = kMagic.size() + 2;

// Subkeys of the file key, each for one use only.
constexpr char kMacContext[crypto_kdf_CONTEXTBYTES + 1] = "KvnHeadr";
// libsodium reads exactly 8 context characters and no terminator; the underscore fills the eighth
// place. Another context or subkey number yields another key, and existing files would no longer
// open.
constexpr char kBodyContext[crypto_kdf_CONTEXTBYTES + 1] = "KvnBody_";
constexpr std::uint64_t kMacSubkey = 1;
constexpr std::uint64_t kBodySubkey = 2;

const unsigned char *bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

// Low byte first: 0x1234 is written as 34 12, which Reader::number turns back.
void putU16(std::string &out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void putU32(std::string &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xFF);
}

void putBytes(std::string &out, const unsigned char *data, std::size_t size)
{
    out.append(reinterpret_cast<const char *>(data), size);
}

// Reads little-endian fields from untrusted bytes; once a read runs past the end every later
// read fails too.
class Reader {
public:
    // The start must not lie beyond the end, because take and left subtract it from the size and
    // the unsigned result would wrap.
    explicit Reader(std::string_view bytes, std::size_t at = 0)
        : m_bytes(bytes)
        , m_at(at)
    {
    }
    bool ok() const { return m_ok; }
    std::size_t at() const { return m_at; }
    std::size_t left() const { return m_ok ? m_bytes.size() - m_at : 0; }
    std::string_view take(std::size_t size)
    {
        // Compares with the bytes left instead of adding to m_at, so a huge length from the file
        // cannot overflow, and m_at stays within the bytes.
        if (!m_ok || size > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        const std::string_view part = m_bytes.substr(m_at, size);
        m_at += size;
        return part;
    }
    // Takes at most 4 bytes, the last being the highest: 34 12 gives 0x12 first, then 0x1234. A
    // failed read returns 0, which looks like a real zero, so callers have to check ok() before
    // relying on the result.
    std::uint32_t number(std::size_t size)
    {
        const std::string_view part = take(size);
        std::uint32_t value = 0;
        for (std::size_t n = part.size(); n-- > 0;)
            value = (value << 8) | std::uint8_t(part[n]);
        return value;
    }
    template <std::size_t N>
    void copy(std::array<unsigned char, N> &into)
    {
        const std::string_view part = take(N);
        if (m_ok)
            std::memcpy(into.data(), part.data(), N);
    }

private:
    std::string_view m_bytes;
    std::size_t m_at;
    bool m_ok = true;
};

void putParams(std::string &out, const KdfParams &params)
{
    putU32(out, params.memoryKiB);
    putU32(out, params.passes);
    putU32(out, params.lanes);
}

// Checks nothing itself: a short file shows in the reader's ok(), which readHeader tests at the
// end, and openSlot judges the parameters. The order matches putSlot in sealFile.
void readSlot(Reader &in, KeySlot &slot, std::size_t sealedBytes)
{
    slot.params.memoryKiB = in.number(4);
    slot.params.passes = in.number(4);
    slot.params.lanes = in.number(4);
    in.copy(slot.salt);
    slot.sealed = std::string(in.take(sealedBytes));
}

// What a slot's seal authenticates besides its secret: the format, which slot it is, and the
// derivation that opens it.
std::string slotData(int slotNumber, const KeySlot &slot)
{
    // With these bytes under the seal, a slot moved to the other position, or one with altered
    // parameters or salt, fails to open even with the right password. Changing their order would
    // lock existing slots.
    std::string data(reinterpret_cast<const char *>(kMagic.data()), kMagic.size());
    putU16(data, kVersion);
    data += char(slotNumber);
    putParams(data, slot.params);
    putBytes(data, slot.salt.data(), slot.salt.size());
    return data;
}

// Opens a slot's seal with the key derived from the password: the secret, or the status that
// says why not.
Unlocked::Status openSlot(int slotNumber, const KeySlot &slot, std::string_view password,
                          std::size_t plainBytes, SecretBytes &secret, std::string &reason)
{
    // The parameters come from the file and nothing has authenticated them yet, so they are judged
    // before deriveKey spends memory and time on them.
    if (std::string refusal = kdfParamsRefusal(slot.params); !refusal.empty()) {
        reason = std::move(refusal);
        return Unlocked::Status::ParametersRefused;
    }
    // The exact size ensures that the nonce can be subtracted below without wrapping and that the
    // decrypted secret fills its buffer exactly.
    if (slot.sealed.size() != kNonceBytes + plainBytes + kTagBytes)
        return Unlocked::Status::Damaged;
    try {
        SecretBytes key(kDerivedKeyBytes);
        if (!deriveKey(password, slot.salt.data(), slot.params, key.data(), &reason))
            return Unlocked::Status::Unreadable;
        secret = SecretBytes(plainBytes);
        const std::string data = slotData(slotNumber, slot);
        const unsigned char *sealed = bytesOf(slot.sealed);
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                secret.data(), nullptr, nullptr, sealed + kNonceBytes,
                slot.sealed.size() - kNonceBytes, bytesOf(data), data.size(), sealed, key.data())
            != 0) {
            // The failed tag check cannot tell a wrong password from altered slot bytes, so both
            // end as WrongPassword, and the caller gets an empty secret.
            secret = SecretBytes();
            return Unlocked::Status::WrongPassword;
        }
    } catch (const std::bad_alloc &) {
        reason = "there is not enough locked memory for its keys";
        return Unlocked::Status::Unreadable;
    }
    return Unlocked::Status::Opened;
}

// libsodium reads crypto_kdf_KEYBYTES from the file key without being told its size, so an empty
// or shorter key must not be passed.
SecretBytes subkey(const SecretBytes &fileKey, std::uint64_t id, const char *context)
{
    SecretBytes key(crypto_kdf_KEYBYTES);
    crypto_kdf_derive_from_key(key.data(), key.size(), id, context, fileKey.data());
    return key;
}

// A keyed hash over the header up to, but not including, the MAC. The length field must already
// hold its final value, since it is covered too.
std::array<unsigned char, kMacBytes> headerMac(std::string_view headerWithoutMac,
                                               const SecretBytes &fileKey)
{
    const SecretBytes key = subkey(fileKey, kMacSubkey, kMacContext);
    std::array<unsigned char, kMacBytes> mac {};
    crypto_generichash(mac.data(), mac.size(), bytesOf(headerWithoutMac), headerWithoutMac.size(),
                       key.data(), key.size());
    return mac;
}

void putText(std::string &out, std::string_view text)
{
    putU32(out, std::uint32_t(text.size()));
    out += text;
}

} // namespace

// Two bytes are enough to choose the format but prove nothing more; readHeader compares the whole
// magic.
bool looksProtected(std::string_view bytes)
{
    return bytes.size() >= 2 && std::uint8_t(bytes[0]) == kMagic[0]
        && std::uint8_t(bytes[1]) == kMagic[1];
}

// Parses without authenticating: the fields stay unproven until unlock has checked the MAC.
HeaderRead readHeader(std::string_view bytes)
{
    HeaderRead read;
    Reader in(bytes);
    const std::string_view magic = in.take(kMagic.size());
    if (!in.ok() || std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0)
        return read;
    read.version = std::uint16_t(in.number(2));
    if (!in.ok())
        return read;
    // Checked before any further field is read, since another version may lay them out
    // differently. Lower version numbers end here as well.
    if (read.version != kVersion) {
        read.status = HeaderRead::Status::NewVersion;
        return read;
    }
    Header &header = read.header;
    header.length = in.number(4);
    readSlot(in, header.adminSlot, kAdminSealedBytes);
    // A read past the end gives 0 here, so no recovery slot is made, and the ok() test at the end
    // rejects the header.
    const std::uint32_t hasRecovery = in.number(1);
    if (hasRecovery > 1)
        return read;
    if (hasRecovery == 1)
        readSlot(in, header.recoverySlot.emplace(), kRecoverySealedBytes);
    header.question = std::string(in.take(in.number(2)));
    header.defaults = std::string(in.take(in.number(2)));
    in.copy(header.bodyNonce);
    in.take(kMacBytes);
    // The stored length must equal the position reached. This also guarantees that it is at least
    // kMacBytes and no larger than the file, which the subtraction in unlock depends on.
    if (in.ok() && in.at() == header.length)
        read.status = HeaderRead::Status::Read;
    return read;
}

Unlocked unlock(std::string_view bytes, std::string_view password)
{
    Unlocked file;
    if (!sodiumReady()) {
        file.status = Unlocked::Status::Unreadable;
        file.reason = "its cryptography library cannot start";
        return file;
    }
    HeaderRead read = readHeader(bytes);
    switch (read.status) {
    case HeaderRead::Status::Read:
        break;
    case HeaderRead::Status::Damaged:
        file.status = Unlocked::Status::Damaged;
        return file;
    case HeaderRead::Status::NewVersion:
        file.status = Unlocked::Status::Unreadable;
        file.reason = "it was written in format version " + std::to_string(read.version)
            + ", which this Keyvane cannot read";
        return file;
    }
    file.header = std::move(read.header);
    file.status = openSlot(1, file.header.adminSlot, password, kFileKeyBytes, file.fileKey,
                           file.reason);
    if (file.status != Unlocked::Status::Opened)
        return file;
    const std::size_t macAt = file.header.length - kMacBytes;
    const auto mac = headerMac(bytes.substr(0, macAt), file.fileKey);
    // The MAC key comes from the file key, so this check can run only after the slot has opened. A
    // mismatch therefore means that the password was right but the header differs from what was
    // sealed.
    if (sodium_memcmp(mac.data(), bytes.data() + macAt, kMacBytes) != 0) {
        file.status = Unlocked::Status::HeaderChanged;
        file.fileKey = SecretBytes();
    }
    return file;
}

std::optional<Body> openBody(std::string_view bytes, const Unlocked &file)
{
    // Must get the same bytes that unlock was given, because the header's length and nonce are
    // taken from that result.
    if (file.status != Unlocked::Status::Opened || bytes.size() < file.header.length)
        return std::nullopt;
    // The whole header, MAC included, is authenticated along with the body, as in sealFile, so a
    // body placed behind a different header does not decrypt.
    const std::string_view header = bytes.substr(0, file.header.length);
    const std::string_view sealed = bytes.substr(file.header.length);
    if (sealed.size() < kBodyBlockBytes + kTagBytes
        || (sealed.size() - kTagBytes) % kBodyBlockBytes != 0)
        return std::nullopt;
    std::string plain(sealed.size() - kTagBytes, '\0');
    const SecretBytes key = subkey(file.fileKey, kBodySubkey, kBodyContext);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(plain.data()), nullptr, nullptr, bytesOf(sealed),
            sealed.size(), bytesOf(header), header.size(), file.header.bodyNonce.data(),
            key.data())
        != 0)
        return std::nullopt;
    Body body;
    Reader in(plain);
    for (std::string &value : body.reserved)
        value = std::string(in.take(in.number(4)));
    const std::uint32_t count = in.number(4);
    // Each line takes at least its length field: a count beyond that cannot be right.
    if (!in.ok() || count > in.left() / 4)
        return std::nullopt;
    // The check above bounds this reservation by the file's own size: with 4000 bytes left, a
    // count over 1000 has already been rejected.
    body.storedLines.reserve(count);
    for (std::uint32_t n = 0; n < count && in.ok(); ++n)
        body.storedLines.emplace_back(in.take(in.number(4)));
    if (!in.ok())
        return std::nullopt;
    const std::string_view padding = std::string_view(plain).substr(in.at());
    if (std::any_of(padding.begin(), padding.end(), [](char c) { return c != '\0'; }))
        return std::nullopt;
    return body;
}

Recovered openRecoverySlot(const Header &header, std::string_view answer)
{
    Recovered recovered;
    if (!header.recoverySlot)
        return recovered;
    SecretBytes plain;
    recovered.status = openSlot(2, *header.recoverySlot, answer, kRecoveryPlainBytes, plain,
                                recovered.reason);
    if (recovered.status != Unlocked::Status::Opened)
        return recovered;
    // The first byte is the password's length: "abc" is stored as 3, a, b, c, and substr(1, 3)
    // returns it. The bytes after that are not looked at.
    const std::size_t length = plain.data()[0];
    if (length > kMaxRecoverablePassword) {
        recovered.status = Unlocked::Status::Damaged;
        return recovered;
    }
    recovered.password = SecretBytes(plain.view().substr(1, length));
    return recovered;
}

// The buffer has the same size for any password, so the sealed slot does not reveal the length. A
// password longer than kMaxRecoverablePassword is stored cut to that many bytes. That limit must
// fit in one byte and leave room for the length byte.
SecretBytes recoveryPlainText(std::string_view adminPassword)
{
    SecretBytes plain(kRecoveryPlainBytes);
    const std::size_t length = std::min(adminPassword.size(), kMaxRecoverablePassword);
    plain.data()[0] = static_cast<unsigned char>(length);
    std::memcpy(plain.data() + 1, adminPassword.data(), length);
    return plain;
}

// The slot number must be the one used for opening: 1 for the file key, 2 for the recovery text.
// The secret must have that slot's fixed size, or readSlot would cut the file at the wrong place.
std::optional<KeySlot> sealSlot(int slotNumber, std::string_view password, const KdfParams &params,
                                std::string_view secret, std::string *error)
{
    if (!sodiumReady()) {
        if (error)
            *error = "the cryptography library cannot start";
        return std::nullopt;
    }
    KeySlot slot;
    slot.params = params;
    // Salt and parameters are set before the key is derived and before slotData runs, because both
    // depend on them. A new salt and nonce are drawn at each call, so equal passwords still give
    // different slots.
    randombytes_buf(slot.salt.data(), slot.salt.size());
    SecretBytes key(kDerivedKeyBytes);
    if (!deriveKey(password, slot.salt.data(), params, key.data(), error))
        return std::nullopt;
    slot.sealed.assign(kNonceBytes + secret.size() + kTagBytes, '\0');
    auto *sealed = reinterpret_cast<unsigned char *>(slot.sealed.data());
    randombytes_buf(sealed, kNonceBytes);
    const std::string data = slotData(slotNumber, slot);
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed + kNonceBytes, nullptr, bytesOf(secret),
                                               secret.size(), bytesOf(data), data.size(), nullptr,
                                               sealed, key.data());
    return slot;
}

std::string encodeBody(const Body &body)
{
    std::string plain;
    for (const std::string &value : body.reserved)
        putText(plain, value);
    putU32(plain, std::uint32_t(body.storedLines.size()));
    for (const std::string &line : body.storedLines)
        putText(plain, line);
    // Rounds up to whole blocks: if a block were 4096 bytes, 4096 bytes would take one and 4097
    // two. The file's size then shows the number of blocks, not the exact amount of text, and
    // openBody expects the filling to be zeros.
    const std::size_t blocks
        = std::max<std::size_t>(1, (plain.size() + kBodyBlockBytes - 1) / kBodyBlockBytes);
    plain.resize(blocks * kBodyBlockBytes, '\0');
    return plain;
}

// The plain text must come from encodeBody, since openBody rejects a body that is not whole
// blocks.
std::string sealFile(const FileKeys &keys, std::string_view question, std::string_view defaults,
                     std::string_view plain)
{
    std::string header(reinterpret_cast<const char *>(kMagic.data()), kMagic.size());
    putU16(header, kVersion);
    putU32(header, 0); // the header's length, filled in below
    const auto putSlot = [&header](const KeySlot &slot) {
        putParams(header, slot.params);
        putBytes(header, slot.salt.data(), slot.salt.size());
        header += slot.sealed;
    };
    putSlot(keys.adminSlot);
    header += char(keys.recoverySlot ? 1 : 0);
    if (keys.recoverySlot)
        putSlot(*keys.recoverySlot);
    const auto putShortText = [&header](std::string_view text) {
        // The length field has 16 bits, so a longer text is cut at 65535 bytes to keep field and
        // content in agreement.
        const std::size_t size = std::min<std::size_t>(text.size(), 0xFFFF);
        putU16(header, std::uint16_t(size));
        header += text.substr(0, size);
    };
    putShortText(question);
    putShortText(defaults);
    // Saves with the same keys share one body key, and repeating a nonce under it would break the
    // encryption, so each write draws a new one. It travels in the header because reading needs
    // it.
    std::array<unsigned char, kNonceBytes> nonce {};
    randombytes_buf(nonce.data(), nonce.size());
    putBytes(header, nonce.data(), nonce.size());
    // Counts the MAC before it is appended, as readHeader compares the length with the position
    // after it. The field has to be filled in before headerMac runs.
    const std::uint32_t length = std::uint32_t(header.size() + kMacBytes);
    for (int n = 0; n < 4; ++n)
        header[kLengthOffset + std::size_t(n)] = char((length >> (8 * n)) & 0xFF);
    const auto mac = headerMac(header, keys.fileKey);
    putBytes(header, mac.data(), mac.size());

    const SecretBytes key = subkey(keys.fileKey, kBodySubkey, kBodyContext);
    std::string file = header;
    file.resize(header.size() + plain.size() + kTagBytes);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char *>(file.data() + header.size()), nullptr, bytesOf(plain),
        plain.size(), bytesOf(header), header.size(), nullptr, nonce.data(), key.data());
    return file;
}

std::string writeFile(const FileKeys &keys, std::string_view question, std::string_view defaults,
                      const Body &body)
{
    std::string plain = encodeBody(body);
    std::string file = sealFile(keys, question, defaults, plain);
    // Wipes the readable entry text before its memory is released. A plain memset could be
    // optimized away here, as the string is not used again; sodium_memzero is not.
    sodium_memzero(plain.data(), plain.size());
    return file;
}

} // namespace kv::protectedformat
