// Speed of the line cipher and of loading and saving whole password files of full-size entries
// (500-character description, 40-character user ID and password, keystrokes up to the budget),
// and of picking the entry for the target window's title from such a list.

#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtPlatform.h"
#include "editor/TitleMatch.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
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
    SavePassFile("Pw.kvn", holders, random, files);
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
    if (!SavePassFile(path, fullHolders(entries), systemRandom(), files).ok)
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
    if (!SavePassFile(path, fullHolders(entries), systemRandom(), files).ok)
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
        if (!SavePassFile(path, holders, systemRandom(), files).ok)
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
        SavePassFile("Pw.kvn", holders, random, files);
}
BENCHMARK(BM_SavePassFileInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
