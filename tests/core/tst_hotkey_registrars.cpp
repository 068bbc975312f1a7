// The registrar each hotkey kind of the session decision gets, and the words of the one for a
// desktop that lets no program register a key.

#include "core/platform/SessionKind.h"
#include "core/platform/hotkey/GnomeKeybinding.h"
#include "core/platform/hotkey/HotkeyRegistrars.h"
#include "core/platform/hotkey/KGlobalAccelHotkey.h"
#include "core/platform/hotkey/ListenerAutostart.h"
#include "core/platform/hotkey/ListenerClient.h"
#include "core/platform/hotkey/ListenerRegistrar.h"
#include "core/platform/hotkey/NoHotkeyRegistrar.h"
#include "core/platform/hotkey/SwayBinding.h"
#include "core/platform/qt/QtFileServices.h"

#include <QtTest>

using namespace kv;

// The kind travels from the data function to the test inside a QVariant, so its type is declared
// as a metatype. The macro specializes a template of Qt's own and therefore stands outside every
// namespace.
Q_DECLARE_METATYPE(kv::HotkeyKind)

namespace {

// Parts that must not be used: only the choice is looked at here.
class NoListener : public ListenerClient {
public:
    bool start(const std::filesystem::path &) override { return false; }
    HotkeyStatus status(const std::filesystem::path &, const std::string &, int) override
    {
        return {};
    }
};
class NoAutostart : public ListenerAutostart {
public:
    std::optional<QString> make(const std::filesystem::path &) override { return QString(); }
    QString remove() override { return {}; }
};

} // namespace

class TestHotkeyRegistrars : public QObject {
    Q_OBJECT
private slots:
    void eachKindGetsItsRegistrar_data()
    {
        QTest::addColumn<HotkeyKind>("kind");
        QTest::addColumn<QString>("registrar");
        QTest::newRow("X11 listener") << HotkeyKind::Listener << "listener";
        QTest::newRow("sway") << HotkeyKind::SwayBinding << "sway";
        QTest::newRow("GNOME") << HotkeyKind::GSettings << "gnome";
        QTest::newRow("KDE") << HotkeyKind::KGlobalAccel << "kde";
        QTest::newRow("none") << HotkeyKind::None << "none";
    }
    // The rows differ just in the kind: the other fields of the session keep their defaults, so
    // the registrar made can be put down to that one field.
    void eachKindGetsItsRegistrar()
    {
        QFETCH(HotkeyKind, kind);
        QFETCH(QString, registrar);
        Session session;
        session.hotkey = kind;
        const auto made = makeHotkeyRegistrar(
            session, {m_files, m_listener, m_autostart, "kvhotkey", "Keyvane.desktop"});
        QVERIFY(made);
        HotkeyRegistrar *r = made.get();
        // A dynamic_cast of a pointer gives null when the type does not fit, so the chain falls
        // through to the next one and the first fit wins. A registrar of a type not listed ends as
        // "another", which fails the comparison with a readable word.
        const QString got = dynamic_cast<ListenerRegistrar *>(r)       ? "listener"
            : dynamic_cast<sway::SwayBinding *>(r)                     ? "sway"
            : dynamic_cast<gnome::GnomeKeybinding *>(r)                ? "gnome"
            : dynamic_cast<kde::KGlobalAccelHotkey *>(r)               ? "kde"
            : dynamic_cast<NoHotkeyRegistrar *>(r)                     ? "none"
                                                                       : "another";
        QCOMPARE(got, registrar);
    }

    // Nothing is registered; the user is told which key to bind to which program.
    void noRegistrarTellsWhatToBind()
    {
        NoHotkeyRegistrar none;
        // The letter alone is passed in; the words name the whole combination, so 'Q' becomes
        // Ctrl+Alt+Q. The path holds a space and is expected in the sentence as it stands, without
        // quotes or escapes.
        const HotkeyRegistration made = none.registerKey('Q', "/home/a/my Kvane/Kvane");
        QCOMPARE(made.problems,
                 QStringList {"This desktop binds its keys itself, and Setup cannot register "
                              "them here: bind Ctrl+Alt+Q to /home/a/my Kvane/Kvane in your "
                              "desktop's settings."});
        QCOMPARE(made.registered, QString());
        QVERIFY(!made.restartHelps);
        // Nothing was registered, so there is nothing to undo, and the answer is an empty string.
        QCOMPARE(none.unregisterKey(), QString());
    }

private:
    // The fixture owns the parts handed to the factory, so they outlive each registrar, which ends
    // with its row.
    QtFileServices m_files;
    NoListener m_listener;
    NoAutostart m_autostart;
};

QTEST_GUILESS_MAIN(TestHotkeyRegistrars)
#include "tst_hotkey_registrars.moc"
