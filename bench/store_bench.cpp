// Speed of the line cipher and of loading and saving whole password files of full-size entries
// (500-character description, 40-character user ID and password, keystrokes up to the budget).

#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtPlatform.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FileKeys.h"
#include "store/Holders.h"
#include "store/ImportReader.h"
#include "store/PassFile.h"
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
    // Keys made once, as where a password is set: the saves measured run no key derivation.
    if (const std::string error = MakeKeys(holders); !error.empty())
        throw std::runtime_error(error);
    return holders;
}

// The random source the program itself uses for salts.
RandomSource &systemRandom()
{
    static QtPlatform platform;
    return platform.platform().random();
}

std::string savedBytes(const Holders &holders)
{
    fuzz::MemoryFiles files;
    fuzz::SplitMixRandom random;
    SavePassFile("Pw.kvn", holders, files);
    return files.contents("Pw.kvn");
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

void BM_LoadPassFileBytes(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    const std::string bytes = savedBytes(fullHolders(entries));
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
BENCHMARK(BM_LoadPassFileBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What start-up does: read the file from disk and load it.
void BM_LoadPassFileFromDisk(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Pw.kvn").toStdString();
    QtFileServices files;
    if (!SavePassFile(path, fullHolders(entries), files).ok)
        throw std::runtime_error("cannot write the benchmark file");
    for (auto _ : state) {
        Holders holders;
        holders.txtAdmin = kAdmin;
        holders.txtPath = path;
        if (LoadPassFile(holders) != LoadResult::GoodPassword || holders.lstDesc.size() != entries)
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(holders.lstDesc.data());
    }
}
BENCHMARK(BM_LoadPassFileFromDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the import window's OK does with the right password: read the other file from disk
// through the file services and list its entries (each held to the entry-line rules). Its
// budget is the unlock above plus half.
void BM_ImportFromDisk(benchmark::State &state)
{
    const std::size_t entries = std::size_t(state.range(0));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Other.kvn").toStdString();
    QtFileServices files;
    if (!SavePassFile(path, fullHolders(entries), files).ok)
        throw std::runtime_error("cannot write the benchmark file");
    for (auto _ : state) {
        const FileContents file = files.readFile(path, kMaxImportFileBytes);
        const ImportRead read = ReadImportFile(file.bytes, kAdmin);
        if (read.status != ImportRead::Status::Listed || read.entryLines.size() != entries)
            state.SkipWithError("the file was not listed");
        benchmark::DoNotOptimize(read.entryLines.data());
    }
}
BENCHMARK(BM_ImportFromDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Saving with the program's own salt source and atomic writer (temporary file, sync, rename).
void BM_SavePassFileToDisk(benchmark::State &state)
{
    const Holders holders = fullHolders(std::size_t(state.range(0)));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Pw.kvn").toStdString();
    QtFileServices files;
    for (auto _ : state)
        if (!SavePassFile(path, holders, files).ok)
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SavePassFileToDisk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same save without the disk and with a cheap salt source: the cipher's share of it.
void BM_SavePassFileInMemory(benchmark::State &state)
{
    const Holders holders = fullHolders(std::size_t(state.range(0)));
    fuzz::MemoryFiles files;
    fuzz::SplitMixRandom random;
    for (auto _ : state)
        SavePassFile("Pw.kvn", holders, files);
}
BENCHMARK(BM_SavePassFileInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
