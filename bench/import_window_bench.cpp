// The import window against the unlock, on the offscreen platform: the time from the import
// window's OK (right password) until its list of 10,000 entries is laid out, beside the time
// from loading a 10,000-entry password file until the main window's list is laid out. The
// budget: the import at most the unlock plus half.

#include "core/Password_frm.h"
#include "core/platform/qt/QtFileServices.h"
#include "core/platform/qt/QtPlatform.h"
#include "store/EntryLine.h"
#include "store/PassFile.h"
#include "store/PasswordImport_frm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <stdexcept>

using namespace kv;

namespace {

const std::string kAdmin = "correct horse";

// A file of full-size entries (500-character descriptions, fields and keystrokes at their
// limits), as the store benchmark uses.
std::filesystem::path writeFile(const QTemporaryDir &dir, std::size_t entries)
{
    Holders holders;
    holders.txtAdmin = kAdmin;
    for (std::size_t i = 0; i < entries; ++i) {
        Entry entry {std::string(500, char('A' + i % 26)),
                     std::string(40, 'u'),
                     std::string(40, 'p'),
                     {},
                     {},
                     'P'};
        entry.description.replace(0, std::to_string(i).size(), std::to_string(i));
        entry.keystrokes = std::string(
            entryline::keystrokeBudget(entry.description, entry.userId, entry.password), 'k');
        holders.lstDesc.push_back(entryline::build(entry));
    }
    const std::filesystem::path path = dir.filePath("Pw.kvn").toStdString();
    QtFileServices files;
    if (!SavePassFile(path, holders, files).ok)
        throw std::runtime_error("cannot write the benchmark file");
    return path;
}

void BM_UnlockIntoMainList(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto path = writeFile(dir, std::size_t(state.range(0)));
    Password_frm main;
    main.show();
    for (auto _ : state) {
        main.holders().lstDesc.clear();
        main.holders().txtPath = path;
        main.holders().txtAdmin = kAdmin;
        if (LoadPassFile(main.holders()) != LoadResult::GoodPassword)
            state.SkipWithError("the file did not load");
        main.refreshList();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_UnlockIntoMainList)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ImportIntoWindowList(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto path = writeFile(dir, std::size_t(state.range(0)));
    Password_frm main;
    for (auto _ : state) {
        state.PauseTiming();
        auto *window = new PasswordImport_frm(main);
        window->show();
        window->txtImportPath->setText(QString::fromStdString(path.string()));
        window->txtImportPassword->setText(QString::fromStdString(kAdmin));
        QApplication::processEvents();
        state.ResumeTiming();
        window->cmdOK->click();
        QApplication::processEvents();
        state.PauseTiming();
        if (window->lstEntries->model()->rowCount() != int(state.range(0)))
            state.SkipWithError("the file was not listed");
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportIntoWindowList)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtPlatform desktop;
    setPlatform(&desktop.platform());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
