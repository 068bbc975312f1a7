// Writes the seed corpus of the fuzz targets: real cipher texts and real password files made
// by the program's own writer, so the fuzzers start from inputs that get past every check.
// Usage: kv_make_seeds <seeds folder>   (writes <folder>/<target>/* for every target)

#include "FuzzChecks.h"

#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/FileKeys.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "store/ProtectedFormat.h"
#include "support/SplitMixRandom.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace kv;
using kv::fuzz::DecryptInput;
using kv::fuzz::LoadInput;

namespace {

// These 307,200 bytes set the length of the long web address and the point where the long script
// stops growing.
constexpr std::size_t kLongLine = 300 * 1024;

void writeSeed(const std::filesystem::path &path, const std::string &bytes)
{
    // Binary mode keeps line ends and control bytes as they are. The stream is a temporary, so the
    // file is written out and closed when the statement ends.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file of the old format, as earlier builds wrote it: the load and import targets fuzz the
// reader of those files.
std::string savedFile(const Holders &holders)
{
    fuzz::SplitMixRandom random(holders.lstDesc.size());
    return LegacyPassFileBytes(holders, random);
}

// A file of the protected format, with keys made by the cheap stand-in derivation that the
// fuzz targets and the tests open files with.
std::string protectedFile(Holders holders)
{
    MakeKeys(holders);
    return PassFileBytes(holders).value_or(std::string());
}

// The protected target's sealed input: the texts and the body's plain text, which the check
// seals into a file itself.
std::string sealedInput(const Holders &holders)
{
    protectedformat::Body body;
    body.reserved = holders.reserved;
    for (const std::string &line : holders.lstDesc)
        body.storedLines.push_back(entryline::toStored(line));
    std::string rest;
    for (const std::string &text : { holders.txtQuestion, holders.txtDefaults }) {
        rest += char(text.size());
        rest += text;
    }
    std::string plain = protectedformat::encodeBody(body);
    // The check pads the plain text again; trailing zeros only cost executions.
    plain.erase(plain.find_last_not_of('\0') + 1);
    return rest + plain;
}

Holders sampleHolders(std::string key)
{
    // The four entries differ in what they leave empty: the first has Latin-1 bytes and both
    // fields, the second only a password, the third only a user ID, and the last has long fields.
    // txtAnswer is not set here; main adds it for the full file.
    Holders h;
    h.txtAdmin = std::move(key);
    h.txtQuestion = "Name of the first pet?";
    h.txtDefaults = "011021";
    h.lstDesc.push_back(entryline::build({ "Mail \xE9t\xE9", "anna", "s3cr\xEAt",
                                           "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}", "", 'P' }));
    h.lstDesc.push_back(entryline::build(
        { "Bank", "", "1234", "{@PASSWORD@}  {ENTER}", "https://bank.example/login", 'W' }));
    h.lstDesc.push_back(entryline::build(
        { "Editor", "root", "", "{@PROGRAM@}  {@USER@}", "/usr/bin/editor", 'P' }));
    h.lstDesc.push_back(entryline::build({ std::string(500, 'D'), std::string(40, 'u'),
                                           std::string(40, 'p'), std::string(200, 'k'), "", 'P' }));
    return h;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const char *target : { "decrypt", "load", "import", "protected", "script", "entryline" })
        std::filesystem::create_directories(root / target);
    fuzz::SplitMixRandom random;

    const std::string entry = entryline::toStored(sampleHolders("k").lstDesc[0]);
    const struct {
        const char *name;
        std::string text, key;
        int salt;
    } ciphers[] = {
        { "empty-text", "", "key", 0 },
        { "verification", std::string(fixed::kVerificationPhrase), "admin", 0 },
        { "encrypted-admin", "pass", "answer", 50 },
        { "fixed-key", "100000", std::string(fixed::kFixedKey), 0 },
        { "entry-line", entry, "admin", 0 },
        { "empty-key", "text", "", 0 },
    };
    for (const auto &c : ciphers)
        writeSeed(root / "decrypt" / c.name,
                  fuzz::encodeDecryptInput(
                      { c.salt, c.key, EncryptText(c.text, c.key, c.salt, random) }));
    writeSeed(root / "decrypt" / "below-range",
              fuzz::encodeDecryptInput({ 0, "key", "\x85\x90\xA0 plain" }));

    Holders full = sampleHolders("admin");
    full.txtAnswer = "Rex";
    Holders bare;
    bare.txtAdmin = std::string(fixed::kNoPasswordKey);
    const std::string fullFile = savedFile(full);
    writeSeed(root / "load" / "full", fuzz::encodeLoadInput({ false, "admin", fullFile }));
    writeSeed(root / "load" / "no-password",
              fuzz::encodeLoadInput({ false, bare.txtAdmin, savedFile(bare) }));
    writeSeed(root / "load" / "wrong-key", fuzz::encodeLoadInput({ false, "Admin", fullFile }));
    // An empty line after the entries: the load stops there with every entry before it kept.
    writeSeed(root / "load" / "corrupt-entry",
              fuzz::encodeLoadInput({ true, "admin", fullFile + "\r\n" }));
    writeSeed(root / "load" / "header-only",
              fuzz::encodeLoadInput({ true, "k", "x\r\n\x86\x87\nplain" }));

    // Every entry line of the sample, also in its stored form, and one without separators.
    const Holders sample = sampleHolders("k");
    for (std::size_t i = 0; i < sample.lstDesc.size(); ++i) {
        const std::string name = "entry-" + std::to_string(i + 1);
        writeSeed(root / "entryline" / name, sample.lstDesc[i]);
        writeSeed(root / "entryline" / (name + "-stored"), entryline::toStored(sample.lstDesc[i]));
    }
    writeSeed(root / "entryline" / "no-separator", "\x95 Mail");

    // Lines of several hundred kilobytes: a web address has no length limit, and a damaged or
    // hostile file can hold anything. Mutating these keeps the fuzzers on long lines.
    const std::string longPath = "https://example.org/" + std::string(kLongLine, 'a');
    const std::string longLine
        = entryline::build({ "Long", "u", "p", "{@USER@}", longPath, 'W' });
    writeSeed(root / "entryline" / "long-target", longLine);
    Holders longFile = sampleHolders("admin");
    longFile.lstDesc.push_back(longLine);
    writeSeed(root / "load" / "long-line",
              fuzz::encodeLoadInput({ false, "admin", savedFile(longFile) }));

    // The import reads the same files, with the password as typed (empty: no password).
    writeSeed(root / "import" / "full", fuzz::encodeLoadInput({ false, "admin", fullFile }));
    writeSeed(root / "import" / "no-password",
              fuzz::encodeLoadInput({ false, "", savedFile(bare) }));
    writeSeed(root / "import" / "wrong-key", fuzz::encodeLoadInput({ false, "Admin", fullFile }));
    writeSeed(root / "import" / "long-line",
              fuzz::encodeLoadInput({ false, "admin", savedFile(longFile) }));

    // The protected reader: whole files (header, slots, sealed body) and sealed bodies.
    const std::string protectedFull = protectedFile(full);
    writeSeed(root / "protected" / "full", fuzz::encodeLoadInput({ false, "admin", protectedFull }));
    writeSeed(root / "protected" / "wrong-key",
              fuzz::encodeLoadInput({ false, "Admin", protectedFull }));
    writeSeed(root / "protected" / "no-password",
              fuzz::encodeLoadInput({ false, "", protectedFile(bare) }));
    writeSeed(root / "protected" / "sealed-body",
              fuzz::encodeLoadInput({ true, "admin", sealedInput(full) }));
    writeSeed(root / "protected" / "sealed-body-recovery",
              fuzz::encodeLoadInput({ true, "admin1", sealedInput(full) }));

    const struct {
        const char *name;
        fuzz::ScriptInput input;
    } scripts[] = {
        { "default", { "anna", "s3cret", "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}" } },
        { "empty-fields", { "", "", "  {@USER@}   {TAB}  {@PASSWORD@}  " } },
        { "commands", { "u", "p", "{@PROGRAM@}  {PAUSE}  {@MSG_BOX@}  {@alt:f@}  {f12}  {x}" } },
        { "field-like-command", { "{TAB}", "@PROGRAM@  {ENTER}", "{@user@}  {@Password@}" } },
        { "text", { "", "", "{Hello, world}  {}  {a}  text without braces" } },
    };
    for (const auto &s : scripts)
        writeSeed(root / "script" / s.name, fuzz::encodeScriptInput(s.input));
    std::string longScript;
    while (longScript.size() < kLongLine)
        longScript += "{@USER@}  {TAB}   {@PASSWORD@}  {x}  ";
    writeSeed(root / "script" / "long", fuzz::encodeScriptInput({ "anna", "pw", longScript }));
    return 0;
}
