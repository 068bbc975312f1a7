// The desktop-entry rules that the library writes and the hotkey listener reads.

#include "DesktopEntry.h"
#include "ExecLine.h"

#include <QtTest>

using namespace kv::shortcut;
using Args = std::vector<std::string>;
// addColumn<Args> and QFETCH hold their values through Qt's meta-type system, so the vector type
// is declared to it here, at namespace scope and before its first use.
Q_DECLARE_METATYPE(Args)

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    // Whatever the writer quotes, the reader gives back argument for argument.
    void execRoundTrip_data()
    {
        // QFETCH finds a column by this name and checks its type, so the name, the type and the
        // variable in the test function have to change together.
        QTest::addColumn<Args>("argv");
        QTest::newRow("plain") << Args{"/usr/bin/kvane"};
        QTest::newRow("spaces") << Args{"/home/a b/  Kvane ", "x y"};
        // One argument holding quotes, a backslash and shell characters: left unquoted, such
        // characters make the reader refuse the value, as parseExec's "unquoted reserved" row
        // shows.
        QTest::newRow("reserved") << Args{"/p/\"'\\><~|&;$*?#()`=.exe"};
        // After C++ unescaping these are one backslash, two backslashes, and a\"b. A writer or
        // reader that drops one level of escaping changes their number.
        QTest::newRow("backslash runs") << Args{"\\", "\\\\", "a\\\"b"};
        // The reader drops a bare %f as a field code, so literal percent signs must be written in
        // a form that brings back "%f" and "%%U" unchanged.
        QTest::newRow("percent and field codes") << Args{"/p/100%", "%f", "%%U", "%"};
        QTest::newRow("line breaks and tabs") << Args{"/p/a\nb\tc\rd"};
        QTest::newRow("leading and trailing space") << Args{" /p", "q "};
        // The path holds real backslashes followed by letters; they must not come back as a space,
        // a newline and a tab.
        QTest::newRow("escape-like text") << Args{"/p/\\s\\n\\t"};
        QTest::newRow("empty argument") << Args{"/p", ""};
        QTest::newRow("utf-8") << Args{"/opt/€uro/Käse"};
    }

    void execRoundTrip()
    {
        QFETCH(Args, argv);
        const std::string line = execLine(argv);
        // An entry file holds one key per line, so a raw newline would cut the Exec value short.
        // The "line breaks and tabs" row depends on this check.
        QVERIFY2(line.find('\n') == std::string::npos, line.c_str());
        const auto parsed = parseExecLine(line);
        QVERIFY2(parsed, line.c_str());
        QCOMPARE(*parsed, argv);
    }

    // Exec values as other writers spell them.
    void parseExec_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Args>("argv");
        QTest::newRow("unquoted") << "/usr/bin/foo --bar baz" << true << Args{"/usr/bin/foo", "--bar", "baz"};
        QTest::newRow("field codes dropped") << "foo %U --x %f %i" << true << Args{"foo", "--x"};
        QTest::newRow("percent escape") << "foo 50%%" << true << Args{"foo", "50%"};
        // The value reads "/a b"/c x"y z". Quotes only protect what is inside them and do not end
        // an argument, so it gives "/a b/c" and "xy z".
        QTest::newRow("quoted parts join") << "\"/a b\"/c x\"y z\"" << true << Args{"/a b/c", "xy z"};
        QTest::newRow("spaced out") << "  foo \t bar  " << true << Args{"foo", "bar"};
        QTest::newRow("leading space escape") << "\\sfoo" << true << Args{"foo"};
        QTest::newRow("unterminated quote") << "\"/a b" << false << Args{};
        QTest::newRow("unquoted reserved") << "sh -c 'rm x'" << false << Args{};
        QTest::newRow("unquoted dollar") << "foo $HOME" << false << Args{};
        // The value holds two backslashes. Undoing the string escape leaves one, so the quoted
        // part reads a\qb, and \q is no escape allowed inside quotes.
        QTest::newRow("unknown quoted escape") << "\"a\\\\qb\"" << false << Args{};
        QTest::newRow("empty") << "" << false << Args{};
        QTest::newRow("field code only") << "%U" << false << Args{};
        // An empty argument is fine later in the line, as the round trip shows, but not as the
        // program.
        QTest::newRow("empty program") << "\"\" x" << false << Args{};
    }

    void parseExec()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QFETCH(Args, argv);
        const auto parsed = parseExecLine(value.toStdString());
        // Refused rows end with this check; their empty argv only fills the column.
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, argv);
    }

    void formatRoundTrip()
    {
        // The leading space and the trailing newline of the name survive only if the writer
        // escapes them.
        const DesktopEntry entry {" Key vane\n", {"/opt/a b/Kvane", "x"}, "€", false};
        const auto parsed = parseDesktopEntry(formatDesktopEntry(entry));
        QVERIFY(parsed);
        QCOMPARE(parsed->name, entry.name);
        QCOMPARE(parsed->exec, entry.exec);
        QCOMPARE(parsed->hotkey, entry.hotkey);
        QCOMPARE(parsed->hidden, false);
    }

    void parseEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<bool>("hidden");
        // Ends in a newline, so rows can append further keys or groups to a complete main group.
        const QString head = "[Desktop Entry]\nType=Application\nExec=/opt/k\n";
        QTest::newRow("ours") << head + "X-Keyvane-Hotkey=Ctrl+Alt+Q\n" << true << "Q" << false;
        QTest::newRow("spaces around equals, CRLF, comments")
            << "# c\r\n[Desktop Entry]\r\nType = Application\r\nExec = /opt/k\r\nX-Keyvane-Hotkey = Ctrl+Alt+Q\r\n"
            << true << "Q" << false;
        QTest::newRow("escaped space key") << head + "X-Keyvane-Hotkey=Ctrl+Alt+\\s\n" << true << " " << false;
        // An unusable hotkey leaves the entry valid with an empty key; only faults in the entry
        // itself, such as a broken Exec, refuse it.
        QTest::newRow("two characters") << head + "X-Keyvane-Hotkey=Ctrl+Alt+PQ\n" << true << "" << false;
        QTest::newRow("other modifiers") << head + "X-Keyvane-Hotkey=Ctrl+Shift+Q\n" << true << "" << false;
        // é takes two bytes in UTF-8, as many as the refused PQ, so the limit of one counts
        // characters and not bytes.
        QTest::newRow("multi-byte key") << head + "X-Keyvane-Hotkey=Ctrl+Alt+é\n" << true << "é" << false;
        QTest::newRow("no key") << head << true << "" << false;
        QTest::newRow("hidden") << head + "Hidden=true\nX-Keyvane-Hotkey=Ctrl+Alt+Q\n" << true << "Q" << true;
        QTest::newRow("key in an action group only")
            << head + "[Desktop Action x]\nX-Keyvane-Hotkey=Ctrl+Alt+Q\n" << true << "" << false;
        // The same main group is accepted in the "ours" row; the group before it is what makes
        // this text invalid.
        QTest::newRow("main group not first")
            << "[Other]\nA=b\n" + head + "X-Keyvane-Hotkey=Ctrl+Alt+Q\n" << false << "" << false;
        QTest::newRow("link type") << "[Desktop Entry]\nType=Link\nURL=http://x\n" << false << "" << false;
        QTest::newRow("no Exec") << "[Desktop Entry]\nType=Application\n" << false << "" << false;
        QTest::newRow("broken Exec") << "[Desktop Entry]\nType=Application\nExec=\"/opt/k\n" << false << "" << false;
    }

    void parseEntry()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, hotkey);
        QFETCH(bool, hidden);
        const auto entry = parseDesktopEntry(text.toStdString());
        QCOMPARE(entry.has_value(), valid);
        if (!valid)
            return;
        // Each valid row has the same Exec, so the expected program is fixed here and needs no
        // column.
        QCOMPARE(entry->exec, Args{"/opt/k"});
        QCOMPARE(QString::fromStdString(entry->hotkey), hotkey);
        QCOMPARE(entry->hidden, hidden);
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
