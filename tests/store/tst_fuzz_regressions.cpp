// Replays the fuzzers' saved inputs through the ordinary build: every input that once broke a
// property (fuzz/regressions/<target>/) and the seed corpus (fuzz/seeds/<target>/) must pass the
// same checks the fuzz targets make.

#include "FuzzChecks.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kv;

namespace {

const QString kFuzzDir = QStringLiteral(KV_FUZZ_DIR);

std::string readInput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

namespace kv {
// Names the load result when a comparison fails.
char *toString(LoadResult result)
{
    return QTest::toString(result == LoadResult::NoKey ? "no key" : loadResultText(result).data());
}
} // namespace kv

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        for (const QString kind : { "regressions", "seeds" })
            for (const QString target :
                 { "decrypt", "load", "import", "protected", "script", "entryline" }) {
                const QDir dir(kFuzzDir + "/" + kind + "/" + target);
                for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                    QTest::newRow(qPrintable(kind + "/" + target + "/" + name))
                        << target << dir.filePath(name);
            }
    }
    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const std::string input = readInput(path);
        const std::string fault = target == "decrypt" ? fuzz::checkDecrypt(input)
            : target == "load"                        ? fuzz::checkLoad(input)
            : target == "import"                      ? fuzz::checkImport(input)
            : target == "protected"                   ? fuzz::checkProtected(input)
            : target == "script"                      ? fuzz::checkScript(input)
                                                      : fuzz::checkEntryLine(input);
        QVERIFY2(fault.empty(), fault.c_str());
    }

    // The load seeds are files written by the program's own writer; they must keep loading, or
    // files written by earlier builds no longer open.
    void seedFilesStillLoad_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<LoadResult>("expected");
        QTest::addColumn<int>("entries");
        QTest::newRow("full file") << "full" << LoadResult::GoodPassword << 4;
        QTest::newRow("no-password file") << "no-password" << LoadResult::GoodPassword << 0;
        QTest::newRow("key differs in case") << "wrong-key" << LoadResult::BadPassword << 0;
        QTest::newRow("empty line after the entries")
            << "corrupt-entry" << LoadResult::CorruptFile << 4;
    }
    void seedFilesStillLoad()
    {
        QFETCH(QString, seed);
        QFETCH(LoadResult, expected);
        QFETCH(int, entries);
        const fuzz::LoadInput input
            = fuzz::parseLoadInput(readInput(kFuzzDir + "/seeds/load/" + seed));
        Holders holders;
        holders.txtAdmin = input.key;
        QCOMPARE(LoadPassFileBytes(fuzz::loadedBytes(input), holders), expected);
        QCOMPARE(int(holders.lstDesc.size()), entries);
    }
};

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
