// The X11 keystroke sender on a real X server: what it types is exactly what arrives in the
// focused window, on several layouts and whatever the locks and held keys are, and the
// keymap is as it was afterwards.

#include "FocusFlipper.h"
#include "KeysDriver.h"
#include "TargetWindow.h"
#include "XDesktop.h"

#include "store/Cp1252.h"

#include <QtTest>

using namespace kv::e2e;

namespace
{

// Every printable character of the code page, 32 to 255, as UTF-8.
QString printableCodePage()
{
    std::string bytes;
    for (int code = 32; code <= 255; ++code) {
        if (code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90
            || code == 0x9D)
            continue;
        bytes += char(code);
    }
    return QString::fromStdString(kv::cp1252::toUtf8(bytes));
}

// The notation for typing a text literally: every character in its own braces.
QString braced(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += QLatin1Char('{') + c + QLatin1Char('}');
    return out;
}


} // namespace

class tst_Keystrokes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (XDesktop::missingTools().isEmpty())
            m_desktop = std::make_unique<XDesktop>();
        KV_REQUIRE_DESKTOP(m_desktop);
        m_target = std::make_unique<TargetWindow>(*m_desktop);
        QVERIFY(m_target->isReady());
        m_driver = std::make_unique<KeysDriver>(*m_desktop);
        QVERIFY(m_driver->isReady());
        QCOMPARE(m_driver->command(QStringLiteral("available")), QStringLiteral("yes"));
    }

    void init()
    {
        QVERIFY(m_target->activate());
        QVERIFY(m_target->clear());
    }

    void cleanup()
    {
        m_desktop->setLock(QStringLiteral("Caps_Lock"), false);
        m_desktop->setAutoRepeat(true);
        m_desktop->setLayout(QStringLiteral("us"));
    }

    void typesWhatTheNotationSays_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastKey");

        const QString all = printableCodePage();
        const QStringList allCalls { braced(all) };
        for (const char *layout : { "us", "de", "fr" }) {
            QTest::addRow("%s: every printable character", layout)
                << layout << false << allCalls << all << QString();
            QTest::addRow("%s: every printable character, Caps Lock on", layout)
                << layout << true << allCalls << all << QString();
        }
        QTest::newRow("keys named in any letter case")
            << "us" << false << QStringList { "{a}", "{ENTER}", "{b}", "{tab}", "{c}", "{Enter}" }
            << "a\nb\tc\n"
            << "Return";
        QTest::newRow("braces, spaces and signs are literal")
            << "de" << false << QStringList { braced("{x} +^%~()[] y}") } << "{x} +^%~()[] y}"
            << QString();
        QTest::newRow("backspace and arrows edit the text")
            << "us" << false << QStringList { "{a}{b}{c}", "{BKSP}", "{LEFT}", "{X}", "{END}" }
            << "aXb"
            << "End";
        QTest::newRow("function key") << "us" << false << QStringList { "{F5}" } << ""
                                      << "F5";
        QTest::newRow("Alt with a lower-case letter")
            << "de" << false << QStringList { "%{f}" } << ""
            << "Alt+F";
        QTest::newRow("Alt with an upper-case letter, Caps Lock on")
            << "fr" << true << QStringList { "%{F}" } << ""
            << "Alt+Shift+F";
        QTest::newRow("empty text types nothing")
            << "us" << false << QStringList { "" } << "" << QString();
    }

    void typesWhatTheNotationSays()
    {
        QFETCH(QString, layout);
        QFETCH(bool, capsLock);
        QFETCH(QStringList, calls);
        QFETCH(QString, text);
        QFETCH(QString, lastKey);

        QVERIFY(m_desktop->setLayout(layout));
        QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), capsLock));
        const QByteArray keymap = m_desktop->keymap();
        QVERIFY(!keymap.isEmpty());

        for (const QString &call : calls)
            QCOMPARE(m_driver->command(QStringLiteral("send ") + call), QStringLiteral("ok"));
        const QString received = m_target->waitForText(text);
        QVERIFY2(received == text, describeDifference(received, text).constData());
        if (!lastKey.isEmpty()) {
            const QStringList keys = m_target->keys();
            QVERIFY2(!keys.isEmpty() && keys.last() == lastKey, qPrintable(keys.join(u' ')));
        }
        QCOMPARE(m_target->waitUntilQuiet(), text); // nothing arrives late
        QCOMPARE(m_desktop->keymap(), keymap);
        QCOMPARE(m_desktop->lockIsOn(QStringLiteral("Caps_Lock")), capsLock);
    }

    void refusesWhatIsNotNotation_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("bare text") << "abc";
        QTest::newRow("two characters in one pair of braces") << "{ab}";
        QTest::newRow("unknown key name") << "{PAUSE}";
        QTest::newRow("cut-off run") << "{a}{b";
    }

    void refusesWhatIsNotNotation()
    {
        QFETCH(QString, keys);
        QCOMPARE(m_driver->command(QStringLiteral("send ") + keys), QStringLiteral("refused"));
        QCOMPARE(m_driver->command(QStringLiteral("send {o}{k}")), QStringLiteral("ok"));
        QCOMPARE(m_target->waitForText(QStringLiteral("ok")), QStringLiteral("ok"));
        QCOMPARE(m_target->waitUntilQuiet(), QStringLiteral("ok"));
    }

    void heldKeysDoNotChangeTheText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("releasedWhileWaiting");
        for (const char *key : { "ctrl", "alt", "shift", "Return", "ISO_Level3_Shift" }) {
            QTest::addRow("%s held throughout", key) << key << false;
            QTest::addRow("%s let go while the sender waits", key) << key << true;
        }
    }

    void heldKeysDoNotChangeTheText()
    {
        QFETCH(QString, key);
        QFETCH(bool, releasedWhileWaiting);
        QVERIFY(m_desktop->setLayout(QStringLiteral("de")));
        QVERIFY(m_desktop->setAutoRepeat(false)); // a held Return would keep typing line breaks
        QVERIFY(m_desktop->keyDown(key));
        QVERIFY(m_target->clear()); // a held Return has already typed its line break

        const QString text = QStringLiteral("xY@1");
        m_driver->post(QStringLiteral("send ") + braced(text));
        if (releasedWhileWaiting) {
            QTest::qWait(200);
            QVERIFY(m_desktop->keyUp(key));
        }
        QCOMPARE(m_driver->answer(), QStringLiteral("ok"));
        QCOMPARE(m_target->waitForText(text), text);
        QCOMPARE(m_target->waitUntilQuiet(), text);
        if (!releasedWhileWaiting)
            QVERIFY(m_desktop->keyUp(key)); // the user's own release, now a no-op
    }

    // The focus flips to another window at the first key of a text and back and forth every
    // 20 ms: the guarded sender types no key into the other window, in 20 sends of 20. The text
    // is ten 40-character passwords: XTest types one whole before the flipper can react.
    void focusFlipsBetweenStrokes()
    {
        TargetWindow second(*m_desktop, QStringLiteral("kv_flip_second"));
        QVERIFY(second.isReady());
        const FlipRuns runs = typeWhileTheFocusFlips(*m_desktop, *m_driver, FocusFlipper::Kind::X11,
                                                     *m_target, second, 20, 10, false);
        qInfo("focus flipping from the first key: the sender stopped in %d of 20 sends, %d "
              "were typed whole before the first flip",
              runs.stopped, runs.whole);
        QVERIFY2(runs.failure.isEmpty(), qPrintable(runs.failure));
        QVERIFY(runs.stopped > 0);
    }

    void focusBelongsToTheRememberedWindow()
    {
        QCOMPARE(m_driver->command(QStringLiteral("remember")), QStringLiteral("ok"));
        QCOMPARE(m_driver->command(QStringLiteral("remembered")), QStringLiteral("yes"));
        // Another program's window, not one of Keyvane's own (tst_send_e2e starts a second
        // Keyvane over the first for that).
        QCOMPARE(m_driver->command(QStringLiteral("ownwindow")), QStringLiteral("no"));

        {
            // Another window took the focus: not ours to type into, and not ours to take back.
            TargetWindow other(*m_desktop, QStringLiteral("kv_other"));
            QVERIFY(other.isReady());
            QCOMPARE(m_driver->command(QStringLiteral("remembered")), QStringLiteral("no"));
            QCOMPARE(m_driver->command(QStringLiteral("restore")), QStringLiteral("ok"));
            QCOMPARE(m_desktop->focusedWindow(), other.window());
            QCOMPARE(m_driver->command(QStringLiteral("send {n}{o}")), QStringLiteral("ok"));
            QCOMPARE(other.waitForText(QStringLiteral("no")), QStringLiteral("no"));
        }

        // The focus fell to no window (the window manager may also fall back to the target
        // by itself): afterwards the remembered window has it, and typing reaches it.
        QVERIFY(m_desktop->dropFocus());
        QCOMPARE(m_driver->command(QStringLiteral("restore")), QStringLiteral("ok"));
        QVERIFY(m_desktop->waitForFocus(m_target->window()));
        QCOMPARE(m_driver->command(QStringLiteral("remembered")), QStringLiteral("yes"));
        QCOMPARE(m_driver->command(QStringLiteral("send {o}{k}")), QStringLiteral("ok"));
        QCOMPARE(m_target->waitForText(QStringLiteral("ok")), QStringLiteral("ok"));
    }

    void rememberedWindowThatClosedIsNoTarget()
    {
        {
            TargetWindow gone(*m_desktop, QStringLiteral("kv_gone"));
            QVERIFY(gone.isReady());
            QVERIFY(m_desktop->waitForFocus(gone.window()));
            QCOMPARE(m_driver->command(QStringLiteral("remember")), QStringLiteral("ok"));
        }
        // It closed before anything was typed: whichever window has the focus now is not the
        // one the keys were meant for.
        QVERIFY(m_target->activate());
        QVERIFY(m_desktop->waitForFocus(m_target->window()));
        QCOMPARE(m_driver->command(QStringLiteral("nowindow")), QStringLiteral("no"));
        QCOMPARE(m_driver->command(QStringLiteral("remembered")), QStringLiteral("no"));
        QCOMPARE(m_driver->command(QStringLiteral("restore")), QStringLiteral("ok"));
        QCOMPARE(m_desktop->focusedWindow(), m_target->window());
    }

    void rememberedWindowsTitle()
    {
        // The title as the window gives it: _NET_WM_NAME in UTF-8 (the target adds a unique
        // tail of its own).
        const QString title = QStringLiteral("Inbox – Café Ünïcode ✓ Mail");
        TargetWindow named(*m_desktop, title);
        QVERIFY(named.isReady());
        QVERIFY(m_desktop->waitForFocus(named.window()));
        QCOMPARE(m_driver->command(QStringLiteral("remember")), QStringLiteral("ok"));
        const QString told = m_driver->command(QStringLiteral("title"));
        QVERIFY2(told.startsWith(title + QLatin1Char('-')), qPrintable(told));

        // Only WM_NAME, in Latin-1 (an older toolkit's way).
        const QString id = QString::number(named.window());
        QVERIFY(m_desktop->run(QStringLiteral("xprop"),
                               {"-id", id, "-remove", "_NET_WM_NAME"}).ok());
        // printf makes the Latin-1 byte, which no argument of ours could carry.
        QVERIFY(m_desktop->run(QStringLiteral("sh"),
                               {"-c", "xprop -id \"$0\" -f WM_NAME 8s -set WM_NAME \"$(printf 'Caf\\351 Mail')\"", id})
                    .ok());
        QCOMPARE(m_driver->command(QStringLiteral("remember")), QStringLiteral("ok"));
        QCOMPARE(m_driver->command(QStringLiteral("title")), QStringLiteral("Café Mail"));

        // No window had the focus: no title.
        QVERIFY(m_desktop->dropFocus());
        QCOMPARE(m_driver->command(QStringLiteral("remember")), QStringLiteral("ok"));
        QCOMPARE(m_driver->command(QStringLiteral("title")), QStringLiteral("-"));
    }

private:
    std::unique_ptr<XDesktop> m_desktop;
    std::unique_ptr<TargetWindow> m_target;
    std::unique_ptr<KeysDriver> m_driver;
};

QTEST_MAIN(tst_Keystrokes)
#include "tst_keystrokes.moc"
