// The Wayland module's boundary: a module file is used only when its table is of this
// program's version and whole. Any other is refused before one of its entries is called, and
// the refusal, which the unsupported-system window shows, names the file and says what to do.
// The program's own module answers across its table.
#include "core/platform/wayland/WaylandModule.h"
#include "support/TinyCompositor.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>

using kv::test::TinyCompositor;
using kv::wayland_module::Module;
namespace fs = std::filesystem;

class TestWaylandModule : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_dir;

    // The module file as the program folder's own, in a folder only the user can change (the
    // loader refuses any other).
    fs::path install(const char *module)
    {
        const fs::path folder = fs::path(m_dir.path().toStdString()) / "program";
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0755));
        const fs::path path = folder / kv::wayland_module::kFileName;
        fs::copy_file(module, path);
        fs::permissions(path, fs::perms(0755));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid() && m_dir.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void otherModuleIsRefused_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");
        const auto abi = [](unsigned version) { return QString::number(version); };
        QTest::newRow("another version")
            << KV_OTHERABI_MODULE_PATH
            << "is of another version (ABI " + abi(KV_WAYLAND_MODULE_ABI + 1)
                + "; this Keyvane needs ABI " + abi(KV_WAYLAND_MODULE_ABI) + ")";
        QTest::newRow("table cut short")
            << KV_SHORTTABLE_MODULE_PATH
            << QString("is of another version (its table has %1 bytes; this Keyvane needs ABI "
                       "%2, %3 bytes)")
                   .arg(offsetof(kv_wayland_module, read_keymap))
                   .arg(KV_WAYLAND_MODULE_ABI)
                   .arg(sizeof(kv_wayland_module));
        QTest::newRow("no entry (a module from before the table)")
            << KV_NOENTRY_MODULE_PATH
            << "is of another version (it has no kv_wayland_module_entry)";
    }
    void otherModuleIsRefused()
    {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        const fs::path path = install(module.toLocal8Bit().constData());
        const Module loaded(path);
        QVERIFY(!loaded.table());
        // Nothing of the module is called: its entries are null or of another meaning.
        QVERIFY(!loaded.globals(""));
        QVERIFY(!loaded.readSeatKeymap(""));
        const auto made = loaded.makeSenderAndGuard("", "");
        QVERIFY(!made.sender && !made.guard);
        QCOMPARE(QString::fromStdString(loaded.error()),
                 "Keyvane's Wayland module " + QString::fromStdString(path.string()) + " "
                     + reason + ": install Keyvane again.");
    }

    // A file the checked loader refuses keeps the loader's own reason, with the file's name.
    void unloadableModuleSaysWhy()
    {
        const fs::path path = install(KV_OWN_MODULE_PATH);
        fs::permissions(path, fs::perms(0777));
        const Module loaded(path);
        QVERIFY(!loaded.table());
        QCOMPARE(QString::fromStdString(loaded.error()),
                 "Keyvane's Wayland module " + QString::fromStdString(path.string())
                     + " cannot be loaded: other users can change it.");
    }

    // Which of the two globals is offered, the keymap's text and the layout cross the table
    // each as itself.
    void ownModuleAnswersAcrossItsTable_data()
    {
        QTest::addColumn<QString>("global");
        QTest::addColumn<bool>("virtualKeyboard");
        QTest::addColumn<bool>("foreignToplevels");
        QTest::addColumn<int>("layout"); // -1: the compositor does not say
        QTest::newRow("virtual keyboard, layout 2")
            << "zwp_virtual_keyboard_manager_v1" << true << false << 2;
        QTest::newRow("foreign toplevels, layout unsaid")
            << "zwlr_foreign_toplevel_manager_v1" << false << true << -1;
        QTest::newRow("neither, layout 0") << "wl_shm" << false << false << 0;
    }
    void ownModuleAnswersAcrossItsTable()
    {
        QFETCH(QString, global);
        QFETCH(bool, virtualKeyboard);
        QFETCH(bool, foreignToplevels);
        QFETCH(int, layout);
        const std::string keymap = "xkb_keymap { xkb_keycodes \"tiny\" { }; };";
        TinyCompositor compositor(
            {.globals = {global.toStdString()},
             .keymap = keymap,
             .layout = layout < 0 ? std::nullopt : std::optional<std::uint32_t>(layout)});
        QVERIFY(!compositor.socket().empty());
        const Module loaded(install(KV_OWN_MODULE_PATH));
        QVERIFY2(loaded.table(), loaded.error().c_str());
        QVERIFY(loaded.error().empty());

        const auto offers = loaded.globals(compositor.socket());
        QVERIFY(offers);
        QCOMPARE(offers->virtualKeyboard, virtualKeyboard);
        QCOMPARE(offers->foreignToplevels, foreignToplevels);
        const auto seat = loaded.readSeatKeymap(compositor.socket());
        QVERIFY(seat);
        QCOMPARE(seat->keymap, keymap);
        QCOMPARE(seat->layout.has_value(), layout >= 0);
        if (layout >= 0)
            QCOMPARE(*seat->layout, std::uint32_t(layout));

        QVERIFY(!loaded.globals("no-such-display"));
        QVERIFY(!loaded.readSeatKeymap("no-such-display"));
    }

    // The sender's and the guard's answers cross the table as themselves: availability with
    // its reason, each kind of send result, and a guard that has nothing to look at.
    void ownModuleSenderAndGuardCrossItsTable_data()
    {
        QTest::addColumn<bool>("virtualKeyboard");
        QTest::newRow("virtual keyboard offered") << true;
        QTest::newRow("no virtual keyboard") << false;
    }
    void ownModuleSenderAndGuardCrossItsTable()
    {
        QFETCH(bool, virtualKeyboard);
        TinyCompositor compositor(
            {.globals = virtualKeyboard ? std::vector<std::string> {"zwp_virtual_keyboard_manager_v1"}
                                        : std::vector<std::string> {},
             .keymap = "xkb_keymap { };",
             .layout = std::nullopt});
        const Module loaded(install(KV_OWN_MODULE_PATH));
        QVERIFY2(loaded.table(), loaded.error().c_str());
        auto made = loaded.makeSenderAndGuard(compositor.socket(), "Kvane");
        QVERIFY(made.sender && made.guard);

        const auto availability = made.sender->available();
        QCOMPARE(availability.ok, virtualKeyboard);
        QCOMPARE(availability.reason.empty(), virtualKeyboard);
        if (!virtualKeyboard)
            QVERIFY2(availability.reason.find("virtual keyboard") != std::string::npos,
                     availability.reason.c_str());
        QVERIFY(made.sender->beginSend({"{a}", "{ENTER}"}).empty());
        using Sent = kv::KeystrokeSender::Sent;
        QCOMPARE(made.sender->send("", {}), Sent::All);
        QCOMPARE(made.sender->send("{a", {}), Sent::NotTaken);
        made.sender->endSend();

        // No foreign toplevel manager: nothing is remembered, and keys go where the focus is.
        made.guard->remember();
        QVERIFY(made.guard->stillThere());
        QVERIFY(!made.guard->rememberedNoWindow());
        QVERIFY(!made.guard->rememberedOwnWindow());
        QCOMPARE(made.guard->rememberedTitle(), std::string());
        // The guard outlives the sender: their shared connection stays for it.
        made.sender.reset();
        made.guard->remember();
        QVERIFY(made.guard->stillThere());
    }
};

QTEST_GUILESS_MAIN(TestWaylandModule)
#include "tst_wayland_module.moc"
