#pragma once

#include <string>
#include <string_view>

// The properties the fuzz targets check, kept apart from libFuzzer so the ordinary test build
// replays saved inputs through exactly the same checks. Each check returns an empty text when
// every property held, else a description of the first one that broke.
namespace kv::fuzz {

// Cipher input: [salt count as signed byte][key length byte][key][cipher text].
struct DecryptInput {
    int saltCount = 0;
    std::string key;
    std::string cipher;
};
DecryptInput parseDecryptInput(std::string_view data);
std::string encodeDecryptInput(const DecryptInput &input);
// Decrypting never fails and stays within the length the cipher text allows; encrypting the
// same bytes as a plain text gives a one-line cipher text of the documented length that
// decrypts back to them.
std::string checkDecrypt(std::string_view data);

// Password-file input: [flags][key length byte][key][file bytes]. Flag bit 0 replaces the
// file's first line with a true verification line made with the key, so the fuzzer reaches the
// lines behind it.
struct LoadInput {
    bool realVerification = false;
    std::string key;
    std::string file;
};
LoadInput parseLoadInput(std::string_view data);
std::string encodeLoadInput(const LoadInput &input);
// The file bytes the loader sees for this input (the first line replaced when asked).
std::string loadedBytes(const LoadInput &input);
// A refused file changes nothing; an accepted one gives well-formed list items, and saving what
// was loaded and loading it again gives the same holders back, in a file whose every line is
// one cipher text (line 2 is kept as read).
std::string checkLoad(std::string_view data);

// Keystroke-script input: [user ID length][password length][user ID][password][script], each
// length taken modulo 64.
struct ScriptInput {
    std::string userId;
    std::string password;
    std::string script;
};
ScriptInput parseScriptInput(std::string_view data);
std::string encodeScriptInput(const ScriptInput &input);
// Cutting a script gives items without gaps that join back to the script; without fields
// every item but the empty variables comes back as it stood; the fields' contents never change
// an item's kind; every item's keystrokes are what its kind types.
std::string checkScript(std::string_view data);

// Entry-line input: the line itself. Decoding never yields a field holding the separator; a
// decoded entry is built and decoded back unchanged (when its keystrokes fit the budget); the
// stored form drops exactly the pad and gets it back.
std::string checkEntryLine(std::string_view line);

// Import input: the password-file input above, with the key as the password typed (empty: the
// no-password key). A file not listed gives nothing; a listed one gives only lines the entry
// rules accept, and those lines, written as a password file with the same password, are listed
// again whole and unchanged.
std::string checkImport(std::string_view data);

// Protected-file input: the password-file input above, with the key as the password (empty:
// the no-password key). Flag bit 0 makes the rest [question length][question][Defaults length]
// [Defaults][body plain text], which the writer seals into a valid file under that key (with a
// recovery slot when the key's length is odd), so the fuzzer reaches the body's decoder;
// otherwise the rest is the file. A refused file changes no holder (refused parameters say
// why); a sealed file opens (or is corrupt in its entries); the import agrees with the load;
// an opened file, saved under the keys it was opened with, opens to the same holders with its
// recovery slot written back as read.
std::string checkProtected(std::string_view data);

} // namespace kv::fuzz
