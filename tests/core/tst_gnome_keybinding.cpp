// Keyvane's GNOME custom keybinding: the list edit that keeps the user's other bindings, the
// command as the daemon starts it, accelerators read as GTK reads them, and a real install into a
// GSettings store (the keyfile backend in a private folder), reinstalled with another letter,
// taken back, and refused for a key another shortcut holds.

// Before Qt's headers: GIO names struct fields after Qt's keywords.
#include <gio/gio.h>

#include "core/platform/hotkey/GnomeKeybinding.h"

#include <QtTest>

using kv::gnome::GnomeKeybinding;

namespace {

// The path of Keyvane's entry is fixed, so a reinstall can find and rewrite it instead of adding a
// second one.
const QString kOwn = QString::fromLatin1(GnomeKeybinding::kPath);
// GSettings paths begin and end with a slash, so the names added to this need their own closing
// one, as in "custom0/".
const QString kBase
    = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

// Takes ownership: the array and its strings are freed here, so the caller must not use them
// again. A null array gives an empty list.
QStringList fromStrv(gchar **strv)
{
    QStringList out;
    for (gchar **p = strv; p && *p; ++p)
        out << QString::fromUtf8(*p);
    g_strfreev(strv);
    return out;
}

// Returns a reference the caller must release, or null if the schema is not installed. Looking it
// up first matters because g_settings_new() aborts the process on a missing schema. TRUE searches
// the parent sources too.
GSettingsSchema *schema(const char *id)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

} // namespace

class tst_GnomeKeybinding : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test runs none of the tests, so nothing is installed into the settings
        // of whoever runs them.
        QVERIFY(m_config.isValid());
        // A store of the test's own, before GIO picks its default backend.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    void keepsTheUsersBindings_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        const QString a = kBase + "custom0/";
        const QString b = kBase + "custom1/";
        QTest::newRow("none yet") << QStringList {} << QStringList {kOwn};
        QTest::newRow("the user's, then ours") << QStringList {a, b} << QStringList {a, b, kOwn};
        QTest::newRow("ours already: the list unchanged")
            << QStringList {a, kOwn, b} << QStringList {a, kOwn, b};
        // The later copy is dropped and the first keeps its place, so the user's entries do not
        // change their order.
        QTest::newRow("ours twice: once, where it first stood")
            << QStringList {kOwn, a, kOwn} << QStringList {kOwn, a};
        // Entries are compared as whole paths; one that only begins like ours, or lacks the
        // closing slash, belongs to the user.
        QTest::newRow("a look-alike of the user's stays")
            << QStringList {kBase + "keyvane2/", kBase + "keyvane"}
            << QStringList {kBase + "keyvane2/", kBase + "keyvane", kOwn};
    }
    void keepsTheUsersBindings()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QCOMPARE(GnomeKeybinding::withOwnEntry(toStd(before)), toStd(after));
    }

    // The command starts the program itself, launched the way the media-keys daemon (gsd 43)
    // launches it: every % doubled, then the very GLib calls it makes
    // (g_app_info_create_from_commandline, then a launch: % codes are expanded, then the words
    // split as the shell splits them), from folders whose names read otherwise.
    void commandStartsTheProgramItself_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "Kvane";
        QTest::newRow("percent codes") << "a%cb %f %u %k %%";
        QTest::newRow("a final percent") << "100%";
        QTest::newRow("spaces and quotes") << "o'neil \"a b\"";
        QTest::newRow("shell expansions") << "$HOME `id` $(id) \\n \\";
    }
    void commandStartsTheProgramItself()
    {
        QFETCH(QString, folder);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString program = base.path() + '/' + folder + "/Kvane";
        QVERIFY(QDir().mkpath(base.path() + '/' + folder));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$0\" > \"$KV_RECORD.new\"\n"
                     "mv \"$KV_RECORD.new\" \"$KV_RECORD\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString record = base.filePath("record");
        qputenv("KV_RECORD", QFile::encodeName(record));

        std::string command;
        for (const char c : GnomeKeybinding::command(program.toStdString()))
            command += c == '%' ? std::string("%%") : std::string(1, c);
        GError *error = nullptr;
        GAppInfo *info = g_app_info_create_from_commandline(command.c_str(), nullptr,
                                                            G_APP_INFO_CREATE_NONE, &error);
        QVERIFY2(info, error ? error->message : command.c_str());
        const bool launched = g_app_info_launch(info, nullptr, nullptr, &error);
        g_object_unref(info);
        QVERIFY2(launched, error ? error->message : command.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // No argument, and the program is the one at the path.
        QCOMPARE(QString::fromUtf8(recorded.readAll()), "0\n" + program);
    }

    void readsAcceleratorsAsGtkDoes_data()
    {
        QTest::addColumn<QString>("accelerator");
        QTest::addColumn<bool>("isCtrlAltT");
        QTest::newRow("ours") << "<Control><Alt>t" << true;
        // GTK reads Primary as Control here, and the case of the letter makes no difference.
        QTest::newRow("GNOME Settings' spelling") << "<Primary><Alt>T" << true;
        QTest::newRow("other order and names") << "<Alt><Ctrl>t" << true;
        QTest::newRow("Mod1 and Ctl") << "<Ctl><Mod1>t" << true;
        // An additional modifier makes it a different shortcut, so the modifiers must be exactly
        // Control and Alt.
        QTest::newRow("Shift too") << "<Control><Alt><Shift>t" << false;
        QTest::newRow("Super too") << "<Super><Control><Alt>t" << false;
        QTest::newRow("no Alt") << "<Control>t" << false;
        // The whole key name counts: Tab begins with T but is not the letter.
        QTest::newRow("another key") << "<Control><Alt>Tab" << false;
        QTest::newRow("another letter") << "<Control><Alt>r" << false;
        QTest::newRow("disabled") << "" << false;
        QTest::newRow("unclosed") << "<Control><Alt" << false;
    }
    void readsAcceleratorsAsGtkDoes()
    {
        QFETCH(QString, accelerator);
        QFETCH(bool, isCtrlAltT);
        // The letter may be passed in either case, so both calls must give the same answer.
        QCOMPARE(GnomeKeybinding::isCtrlAltLetter(accelerator.toStdString(), 'T'), isCtrlAltT);
        QCOMPARE(GnomeKeybinding::isCtrlAltLetter(accelerator.toStdString(), 't'), isCtrlAltT);
    }

    void installsReplacesAndTakesBackItsOwnEntry()
    {
        GSettingsSchema *list = schema("org.gnome.settings-daemon.plugins.media-keys");
        GSettingsSchema *entry
            = schema("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
        if (!list || !entry)
            QSKIP("gnome-settings-daemon's schemas are not installed");
        GSettings *media = g_settings_new_full(list, nullptr, nullptr);
        // The user's own binding, which must come through untouched.
        const QByteArray users = (kBase + "custom0/").toUtf8();
        GSettings *theirs = g_settings_new_full(entry, nullptr, users.constData());
        g_settings_set_string(theirs, "binding", "<Control><Alt>t");
        const gchar *before[] = {users.constData(), nullptr};
        g_settings_set_strv(media, "custom-keybindings", before);

        QVERIFY(GnomeKeybinding::install("/opt/my Kvane/Kvane", 'Q').ok);
        QVERIFY(GnomeKeybinding::install("/opt/my Kvane/Kvane", 'j').ok);

        QCOMPARE(fromStrv(g_settings_get_strv(media, "custom-keybindings")),
                 (QStringList {QString::fromUtf8(users), kOwn}));
        GSettings *ours = g_settings_new_full(entry, nullptr, GnomeKeybinding::kPath);
        const auto read = [](GSettings *s, const char *key) {
            gchar *v = g_settings_get_string(s, key);
            const QString out = QString::fromUtf8(v);
            g_free(v);
            return out;
        };
        QCOMPARE(read(ours, "binding"), QStringLiteral("<Control><Alt>j"));
        QCOMPARE(read(ours, "command"), QStringLiteral("\"/opt/my Kvane/Kvane\""));
        QCOMPARE(read(ours, "name"), QStringLiteral("Keyvane"));
        QCOMPARE(read(theirs, "binding"), QStringLiteral("<Control><Alt>t"));
        // Really stored: the keyfile holds it.
        QFile store(m_config.filePath("glib-2.0/settings/keyfile"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QVERIFY(store.readAll().contains("<Control><Alt>j"));

        // Taken back (twice is no fault): nothing of Keyvane's listed or set, the user's as it
        // was, and the key free for the user's next binding.
        GnomeKeybinding keybinding;
        QCOMPARE(keybinding.unregisterKey(), QString());
        QCOMPARE(keybinding.unregisterKey(), QString());
        QCOMPARE(fromStrv(g_settings_get_strv(media, "custom-keybindings")),
                 QStringList {QString::fromUtf8(users)});
        for (const char *key : {"name", "command", "binding"})
            QVERIFY2(!g_settings_get_user_value(ours, key), key);
        QCOMPARE(read(theirs, "binding"), QStringLiteral("<Control><Alt>t"));
        QVERIFY(GnomeKeybinding::holderOf('j').empty());
        for (GSettings *s : {media, theirs, ours})
            g_object_unref(s);
        g_settings_schema_unref(list);
        g_settings_schema_unref(entry);
    }

    // A key another shortcut holds (the user's own, or one of GNOME's) is refused with its name,
    // and nothing is written; Keyvane's own entry holding it is no obstacle.
    void refusesAKeyAnotherShortcutHolds()
    {
        GSettingsSchema *list = schema("org.gnome.settings-daemon.plugins.media-keys");
        GSettingsSchema *entry
            = schema("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
        GSettingsSchema *wm = schema("org.gnome.desktop.wm.keybindings");
        if (!list || !entry || !wm)
            QSKIP("GNOME's keybinding schemas are not installed");
        GSettings *media = g_settings_new_full(list, nullptr, nullptr);
        const QByteArray users = (kBase + "custom5/").toUtf8();
        GSettings *theirs = g_settings_new_full(entry, nullptr, users.constData());
        g_settings_set_string(theirs, "name", "Terminal");
        // Written in the other spelling on purpose of the check: asking for 't' must still find
        // it, so holders cannot be compared as plain text.
        g_settings_set_string(theirs, "binding", "<Primary><Alt>T");
        // The first entry is no valid path. The search for a holder must step over it to reach the
        // user's binding, and the list must keep it.
        const gchar *before[] = {"not a settings path", users.constData(), nullptr};
        g_settings_set_strv(media, "custom-keybindings", before);
        GSettings *windows = g_settings_new_full(wm, nullptr, nullptr);
        // A window manager key holds several accelerators. The clash is in the second, so looking
        // at the first alone would miss it.
        const gchar *close[] = {"<Alt>F4", "<Control><Alt>w", nullptr};
        g_settings_set_strv(windows, "close", close);
        GSettings *ours = g_settings_new_full(entry, nullptr, GnomeKeybinding::kPath);
        // May hold the letter left by the installing test, or the schema's default if this test
        // runs alone, so it is remembered rather than assumed.
        gchar *was = g_settings_get_string(ours, "binding");
        const QString ownBefore = QString::fromUtf8(was);
        g_free(was);

        auto made = GnomeKeybinding::install("/opt/Kvane/Kvane", 't');
        QVERIFY(!made.ok);
        QVERIFY2(made.reason.find("your custom shortcut \"Terminal\"") != std::string::npos,
                 made.reason.c_str());
        // The capital W must clash with the stored lower-case w.
        made = GnomeKeybinding::install("/opt/Kvane/Kvane", 'W');
        QVERIFY(!made.ok);
        QVERIFY2(made.reason.find("GNOME's shortcut \"Close window\"") != std::string::npos,
                 made.reason.c_str());
        // Still without kOwn: the refusal has to come before the list or the entry is written.
        QCOMPARE(fromStrv(g_settings_get_strv(media, "custom-keybindings")),
                 (QStringList {"not a settings path", QString::fromUtf8(users)}));
        was = g_settings_get_string(ours, "binding");
        QCOMPARE(QString::fromUtf8(was), ownBefore);
        g_free(was);

        // The user frees the key: it is Keyvane's now, and stays its own on a reinstall.
        g_settings_reset(windows, "close");
        QVERIFY(GnomeKeybinding::install("/opt/Kvane/Kvane", 'w').ok);
        // Keyvane's entry now holds Ctrl+Alt+W itself. Unless the search leaves that entry out,
        // every reinstall with the same letter would be refused.
        QVERIFY(GnomeKeybinding::install("/opt/Kvane/Kvane", 'w').ok);
        QVERIFY(GnomeKeybinding::holderOf('w').empty());
        // Freeing W does not affect T, which the user's binding still holds. The text is the one
        // that install() put in its reason above.
        QCOMPARE(GnomeKeybinding::holderOf('t'), std::string("your custom shortcut \"Terminal\""));
        for (GSettings *s : {media, theirs, windows, ours})
            g_object_unref(s);
        // Each GSettings object keeps its own reference to its schema, so those from schema() are
        // given back separately.
        for (GSettingsSchema *s : {list, entry, wm})
            g_settings_schema_unref(s);
    }
};

// Only a QCoreApplication is created, so the tests need no display.
QTEST_GUILESS_MAIN(tst_GnomeKeybinding)
#include "tst_gnome_keybinding.moc"
