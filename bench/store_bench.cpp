// Speed of loading and saving whole password files of full-size entries (500-character
// description, 40-character user ID and password, keystrokes up to the budget), in the
// protected format and in the old line-cipher format that earlier builds wrote. An unlock is
// timed in two parts: the key derivation alone (Argon2id at the cost this machine gives a new
// password), and everything else with the derivation swapped for the cheap stand-in the tests
// use, so that the rest is not buried under the derivation's half second. Also the pick of the entry
// for the target window's title from such a list.

#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtPlatform.h"
#include "editor/TitleMatch.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileKeys.h"
#include "store/Holders.h"
#include "store/ImportReader.h"
#include "store/KeyDerivation.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "support/CheapKeyDerivation.h"
#include "support/MemoryFiles.h"
#include "support/SplitMixRandom.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <stdexcept>

using namespace kv;

namespace {

const std::string kAdmin = "correct horse";

// Entry number i, every field as long as it may be and different from its neighbours'.
std::string fullSizeEntryLine(std::size_t i)
{
    const char c = char('A' + i % 26);
    Entry entry { std::string(500, c), std::string(40, 'u'), std::string(40, 'p'), {}, {}, 'P' };
    entry.description.replace(0, std::to_string(i).size(), std::to_string(i));
    entry.keystrokes = std::string(
        entryline::keystrokeBudget(entry.description, entry.userId, entry.password), 'k');
    return entryline::build(entry);
}

Holders fullHolders(std::size_t entries)
{
    Holders holders;
    holders.txtAdmin = kAdmin;
    holders.txtQuestion = "first pet";
    holders.lstDesc.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i)
        holders.lstDesc.push_back(fullSizeEntryLine(i));
    return holders;
}

// The random source the program itself uses for salts.
RandomSource &systemRandom()
{
    static QtPlatform platform;
    return platform.platform().random();
}

// The cost this machine gives a new password, measured before any stand-in is in place (the
// calibration probes through whatever derivation is installed, and is made once per run).
const KdfParams g_machineParams = measuredKdfParams();

// While one lives, key derivations are the cheap stand-in (microseconds): files made and opened
// meanwhile are true protected files, only their slots open without Argon2id's cost.
struct CheapDerivation {
    CheapDerivation() { replaceKeyDerivation(&testing::cheapKeyDerivation); }
    ~CheapDerivation() { replaceKeyDerivation(nullptr); }
    CheapDerivation(const CheapDerivation &) = delete;
    CheapDerivation &operator=(const CheapDerivation &) = delete;
};

// Full holders with their keys made (through whatever derivation is in place), as after an
// unlock or a password change: a save of them runs no derivation.
Holders keyedHolders(std::size_t entries)
{
    Holders holders = fullHolders(entries);
    if (const std::string error = MakeKeys(holders); !error.empty() || !keysFit(holders))
        throw std::runtime_error("cannot make the keys: " + error);
    return holders;
}

std::string protectedBytes(const Holders &holders)
{
    std::string error;
    std::optional<std::string> bytes = PassFileBytes(holders, &error);
    if (!bytes)
        throw std::runtime_error("cannot build the file: " + error);
    return std::move(*bytes);
}

std::filesystem::path writtenFile(const QTemporaryDir &dir, const char *name,
                                  const std::string &bytes)
{
    const std::filesystem::path path = dir.filePath(name).toStdString();
    QtFileServices files;
    if (!files.writeFile(path, bytes).ok)
        throw std::runtime_error("cannot write the benchmark file");
    return path;
}

// Unlocks the file at `path` with kAdmin; false unless every entry came back.
bool unlocks(const std::filesystem::path &path, std::size_t entries)
{
    Holders holders;
    holders.txtAdmin = kAdmin;
    holders.txtPath = path;
    const bool ok = LoadPassFile(holders) == LoadResult::GoodPassword
        && holders.lstDesc.size() == entries;
    benchmark::DoNotOptimize(holders.lstDesc.data());
    return ok;
}

std::string paramsLabel(const KdfParams &params)
{
    return "Argon2id " + std::to_string(params.memoryKiB / 1024) + " MiB, "
        + std::to_string(params.passes) + " passes, " + std::to_string(params.lanes) + " lanes";
}

void BM_EncryptStoredLine(benchmark::State &state)
{
    const std::string stored = entryline::toStored(fullSizeEntryLine(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptText(stored, kAdmin, 0, systemRandom()));
    state.SetLabel(std::to_string(stored.size()) + "-byte stored line");
}
BENCHMARK(BM_EncryptStoredLine);

void BM_DecryptStoredLine(benchmark::State &state)
{
    const std::string stored = entryline::toStored(fullSizeEntryLine(0));
    const std::string cipher = EncryptText(stored, kAdmin, 0, systemRandom());
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptText(cipher, kAdmin, 0));
    state.SetLabel(std::to_string(stored.size()) + "-byte stored line");
}
BENCHMARK(BM_DecryptStoredLine);

// Everything an unlock does but the key derivation: the protected file's bytes in memory
// (header, slot 1 with the stand-in derivation, body opened and split into entries).
void BM_LoadPassFileBytes(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    const CheapDerivation cheap;
    const std::string bytes = protectedBytes(keyedHolders(entries));
    for (auto _ : state) {
        Holders holders;
        holders.txtAdmin = kAdmin;
        if (LoadPassFileBytes(bytes, holders) != LoadResult::GoodPassword
            || holders.lstDesc.size() != entries)
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(holders.lstDesc.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadPassFileBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same for an old-format file, as every unlock was before the protected format.
void BM_LoadLegacyPassFileBytes(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    fuzz::SplitMixRandom random;
    const std::string bytes = LegacyPassFileBytes(fullHolders(entries), random);
    for (auto _ : state) {
        Holders holders;
        holders.txtAdmin = kAdmin;
        if (LoadPassFileBytes(bytes, holders) != LoadResult::GoodPassword
            || holders.lstDesc.size() != entries || !holders.chkOldFormat)
            state.SkipWithError("the old file did not load");
        benchmark::DoNotOptimize(holders.lstDesc.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadLegacyPassFileBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What start-up does after the password, but the derivation: read the file from disk and load
// it (stand-in derivation).
void BM_LoadPassFileFromDisk(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    const CheapDerivation cheap;
    QTemporaryDir dir;
    const auto path = writtenFile(dir, "Pw.kvn", protectedBytes(keyedHolders(entries)));
    for (auto _ : state)
        if (!unlocks(path, entries))
            state.SkipWithError("the file did not load");
}
BENCHMARK(BM_LoadPassFileFromDisk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The key derivation of an unlock alone, at the cost this machine gives a newly set password.
// Its lanes run on threads: wall time, and the CPU time of the whole process (every lane).
void BM_UnlockKeyDerivation(benchmark::State &state)
{
    const KdfParams params = g_machineParams;
    const unsigned char salt[kKdfSaltBytes] = { 7 };
    unsigned char key[kDerivedKeyBytes];
    for (auto _ : state)
        if (!argon2idDerive(kAdmin, salt, params, key))
            state.SkipWithError("the derivation failed");
    state.SetLabel(paramsLabel(params));
}
BENCHMARK(BM_UnlockKeyDerivation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A whole unlock from disk with the real derivation: the two parts above together.
void BM_UnlockFromDisk(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    QTemporaryDir dir;
    const Holders holders = keyedHolders(entries);
    const auto path = writtenFile(dir, "Pw.kvn", protectedBytes(holders));
    if (!(holders.keys->adminSlot.params == g_machineParams))
        throw std::runtime_error("the file was not made at the machine's cost");
    for (auto _ : state)
        if (!unlocks(path, entries))
            state.SkipWithError("the file did not load");
    state.SetLabel(paramsLabel(holders.keys->adminSlot.params));
}
BENCHMARK(BM_UnlockFromDisk)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// What the import window's OK does with the right password: read the other file from disk
// through the file services and list its entries (each held to the entry-line rules). Its
// budget is the unlock above plus half (both with the stand-in derivation).
void BM_ImportFromDisk(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    const CheapDerivation cheap;
    QTemporaryDir dir;
    const auto path = writtenFile(dir, "Other.kvn", protectedBytes(keyedHolders(entries)));
    QtFileServices files;
    for (auto _ : state) {
        const FileContents file = files.readFile(path, kMaxImportFileBytes);
        const ImportRead read = ReadImportFile(file.bytes, kAdmin);
        if (read.status != ImportRead::Status::Listed || read.entryLines.size() != entries)
            state.SkipWithError("the file was not listed");
        benchmark::DoNotOptimize(read.entryLines.data());
    }
}
BENCHMARK(BM_ImportFromDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save as the program makes it (keys already held: no derivation, a fresh nonce), through
// the atomic writer (temporary file, sync, rename).
void BM_SavePassFileToDisk(benchmark::State &state)
{
    const CheapDerivation cheap;
    const Holders holders = keyedHolders(std::size_t(state.range(0)));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Pw.kvn").toStdString();
    QtFileServices files;
    for (auto _ : state)
        if (!SavePassFile(path, holders, files).ok)
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SavePassFileToDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The save of earlier builds, beside it: every line encrypted by the line cipher with salt
// characters from the program's own random source, through the same atomic writer.
void BM_SaveLegacyToDisk(benchmark::State &state)
{
    const Holders holders = fullHolders(std::size_t(state.range(0)));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Pw.kvn").toStdString();
    QtFileServices files;
    for (auto _ : state)
        if (!files.writeFile(path, LegacyPassFileBytes(holders, systemRandom())).ok)
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveLegacyToDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The file's bytes alone, without the disk: the protected format's, and the old format's with
// the system random source and with a cheap one (the random source's share of the old save).
void BM_PassFileBytes(benchmark::State &state)
{
    const CheapDerivation cheap;
    const Holders holders = keyedHolders(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PassFileBytes(holders));
}
BENCHMARK(BM_PassFileBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LegacyPassFileBytesSystemRandom(benchmark::State &state)
{
    const Holders holders = fullHolders(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LegacyPassFileBytes(holders, systemRandom()));
}
BENCHMARK(BM_LegacyPassFileBytesSystemRandom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LegacyPassFileBytesCheapRandom(benchmark::State &state)
{
    const Holders holders = fullHolders(std::size_t(state.range(0)));
    fuzz::SplitMixRandom random;
    for (auto _ : state)
        benchmark::DoNotOptimize(LegacyPassFileBytes(holders, random));
}
BENCHMARK(BM_LegacyPassFileBytesCheapRandom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// After the unlock: the descriptions of the loaded list matched against a browser's title, as
// the start-up picks the entry to select (none matches here, so every one is looked at). With
// full-size descriptions (longer than any title) and with short ones ("Account 1234 - work"),
// which are folded and searched for.
void BM_PreselectByTitle(benchmark::State &state)
{
    Holders holders = fullHolders(std::size_t(state.range(0)));
    if (state.range(1) == 0) {
        for (std::size_t i = 0; i < holders.lstDesc.size(); ++i)
            holders.lstDesc[i] = entryline::build(
                {"Account " + std::to_string(i) + " - work", "user", "pw", "{@USER@}", {}, 'P'});
    }
    const std::string title = "Inbox (3) – Example Mail – Mozilla Firefox";
    for (auto _ : state) {
        std::vector<std::string_view> descriptions;
        descriptions.reserve(holders.lstDesc.size());
        for (const std::string &line : holders.lstDesc)
            descriptions.push_back(entryline::descriptionOf(line));
        benchmark::DoNotOptimize(editor::bestTitleMatch(title, descriptions));
    }
}
BENCHMARK(BM_PreselectByTitle)
    ->ArgsProduct({{1000, 10000}, {1, 0}})
    ->ArgNames({"entries", "full"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
