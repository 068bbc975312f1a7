// The module loader attacked with what another user or a broken copy can leave in the program
// folder: a module loads only when it and its folder are the user's own, writable by no one
// else, and it is whole; anything else is refused with the reason and never reaches the
// system's loader (a short module would kill the process inside it).
#include "core/platform/posix/CheckedModule.h"

#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

using kv::posix::CheckedModule;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path &path, const std::string &bytes, mode_t mode = 0755)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// The end of the module's last loadable segment in the file.
std::size_t segmentsEnd(const std::string &image)
{
    const auto *header = reinterpret_cast<const ElfW(Ehdr) *>(image.data());
    const auto *segments = reinterpret_cast<const ElfW(Phdr) *>(image.data() + header->e_phoff);
    std::size_t end = 0;
    for (int i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == PT_LOAD)
            end = std::max<std::size_t>(end, segments[i].p_offset + segments[i].p_filesz);
    return end;
}

// The image without its section header table's place in the header, so that only the
// segments tell how long the file must be.
std::string withoutSectionTable(std::string image)
{
    auto *header = reinterpret_cast<ElfW(Ehdr) *>(image.data());
    header->e_shoff = 0;
    header->e_shnum = 0;
    return image;
}

} // namespace

class TestCheckedModule : public QObject {
    Q_OBJECT
private:
    std::string m_module = bytesOf(KV_TEST_MODULE_PATH);
    QTemporaryDir m_dir;
    fs::path m_folder;
    fs::path m_path;

private slots:
    void initTestCase() { QVERIFY(m_module.size() > 4096); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        m_folder = fs::path(m_dir.path().toStdString()) / "program";
        fs::remove_all(m_folder);
        fs::create_directory(m_folder);
        ::chmod(m_folder.c_str(), 0755);
        m_path = m_folder / "libkvtest.so";
    }

    // The user's own whole module in the user's own folder loads, also where the folder or
    // the file belongs to root (a system-wide install), and loads again after it was unloaded.
    void ownWholeModuleLoads_data()
    {
        QTest::addColumn<mode_t>("fileMode");
        QTest::newRow("0755") << mode_t(0755);
        QTest::newRow("owner only, read-only") << mode_t(0500);
    }
    void ownWholeModuleLoads()
    {
        QFETCH(mode_t, fileMode);
        writeBytes(m_path, m_module, fileMode);
        for (int round = 0; round < 2; ++round) {
            const CheckedModule module(m_path);
            QVERIFY2(module.loaded(), module.error().c_str());
            QVERIFY(module.error().empty());
            const auto answer = reinterpret_cast<int (*)()>(module.symbol("kvTestAnswer"));
            QVERIFY(answer);
            QCOMPARE(answer(), 42);
            QVERIFY(!module.symbol("kvNoSuchExport"));
        }
    }

    // Two modules loaded at once are each themselves, although the loader knows both by
    // descriptor names.
    void twoModulesStayApart()
    {
        writeBytes(m_path, m_module);
        const CheckedModule first(m_path);
        QVERIFY2(first.loaded(), first.error().c_str());
        const CheckedModule notAModule(m_folder / "missing.so");
        QVERIFY(!notAModule.loaded());
        const CheckedModule second(KV_NOSYMBOL_MODULE_PATH);
        QVERIFY2(second.loaded(), second.error().c_str());
        QVERIFY(first.symbol("kvTestAnswer"));
        QVERIFY(!second.symbol("kvTestAnswer"));
    }

    // What another user could have planted or may still change.
    void foreignOrOpenModuleIsRefused_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder others can write") << "folder 0777"
                                                 << "other users can change its folder";
        QTest::newRow("sticky folder others can write") << "folder 1777"
                                                        << "other users can change its folder";
        QTest::newRow("folder its group can write") << "folder 0775"
                                                    << "other users can change its folder";
        QTest::newRow("file others can write") << "file 0757"
                                               << "other users can change it";
        QTest::newRow("file its group can write") << "file 0775"
                                                  << "other users can change it";
        QTest::newRow("file of another user") << "file nobody"
                                              << "it belongs to another user";
        QTest::newRow("folder of another user") << "folder nobody"
                                                << "its folder belongs to another user";
        QTest::newRow("link to a good module") << "link"
                                               << "it is a symbolic link";
        QTest::newRow("FIFO") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("folder") << "dir"
                                << "it is not a regular file";
        QTest::newRow("missing") << "none"
                                 << "No such file or directory";
    }
    void foreignOrOpenModuleIsRefused()
    {
        QFETCH(QString, plant);
        QFETCH(QString, reason);
        const fs::path good = m_dir.path().toStdString() + "/good.so";
        writeBytes(good, m_module);
        if (plant == "link")
            fs::create_symlink(good, m_path);
        else if (plant == "fifo")
            QCOMPARE(::mkfifo(m_path.c_str(), 0600), 0);
        else if (plant == "dir")
            fs::create_directory(m_path);
        else if (plant != "none")
            writeBytes(m_path, m_module);
        const QStringList words = plant.split(' ');
        const fs::path &target = words[0] == "folder" ? m_folder : m_path;
        if (words.size() == 2 && words[1] == "nobody") {
            if (::chown(target.c_str(), kNobody, kNobody) != 0)
                QSKIP("only root can give a file away");
        } else if (words.size() == 2) {
            QCOMPARE(::chmod(target.c_str(), mode_t(words[1].toUInt(nullptr, 8))), 0);
        }
        const CheckedModule module(m_path);
        QVERIFY(!module.loaded());
        QVERIFY(!module.symbol("kvTestAnswer"));
        QVERIFY2(module.error().find(reason.toStdString()) != std::string::npos,
                 module.error().c_str());
    }

    // A module cut short anywhere, or not one at all, is refused as damaged before the
    // loader maps it.
    void damagedModuleIsRefused_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("reason");
        const std::string whole = m_module;
        const std::string bare = withoutSectionTable(whole);
        const auto cut = [](const std::string &image, std::size_t size) {
            return QByteArray::fromStdString(image.substr(0, size));
        };
        QTest::newRow("empty") << QByteArray() << "damaged";
        QTest::newRow("text") << QByteArray("#!/bin/sh\necho planted\n") << "damaged";
        QTest::newRow("header only") << cut(whole, sizeof(ElfW(Ehdr))) << "damaged";
        QTest::newRow("cut in the program headers")
            << cut(whole, sizeof(ElfW(Ehdr)) + 8) << "damaged";
        QTest::newRow("cut in half") << cut(whole, whole.size() / 2) << "damaged";
        QTest::newRow("last byte missing") << cut(whole, whole.size() - 1) << "damaged";
        QTest::newRow("no section table, cut in the segments")
            << cut(bare, segmentsEnd(bare) - 4096) << "damaged";
        QTest::newRow("no section table, cut by one byte")
            << cut(bare, segmentsEnd(bare) - 1) << "damaged";
        std::string otherClass = whole;
        otherClass[EI_CLASS] = sizeof(void *) == 8 ? ELFCLASS32 : ELFCLASS64;
        QTest::newRow("other class")
            << QByteArray::fromStdString(otherClass) << "not a shared library of this system";
    }
    void damagedModuleIsRefused()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, reason);
        writeBytes(m_path, image.toStdString());
        const CheckedModule module(m_path);
        QVERIFY(!module.loaded());
        QVERIFY2(module.error().find(reason.toStdString()) != std::string::npos,
                 module.error().c_str());
    }

    // Without its section table the whole segments are enough: the check asks no more than
    // the file's own header says.
    void wholeSegmentsWithoutSectionTableLoad()
    {
        writeBytes(m_path, withoutSectionTable(m_module).substr(0, segmentsEnd(m_module)));
        const CheckedModule module(m_path);
        QVERIFY2(module.loaded(), module.error().c_str());
    }
};

QTEST_GUILESS_MAIN(TestCheckedModule)
#include "tst_checked_module.moc"
