// The desktop harness itself: what a user types reaches the target window, and the harness's
// keyboard controls (layout, locks) act on the private display.

#include "TargetWindow.h"
#include "XDesktop.h"

#include <QtTest>

using namespace kv::e2e;

// Checks the desktop harness against a real window on one display shared by all the tests. Qt Test
// runs initTestCase first and skips the rest if it fails, so the tests can use both pointers
// unchecked. Each test leaves an empty target, the us layout or Caps Lock off behind for whatever
// runs next.
class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With a tool missing the pointer stays null, and the macro below has to deal with that
        // before the dereference.
        if (XDesktop::missingTools().isEmpty())
            m_desktop = std::make_unique<XDesktop>();
        KV_REQUIRE_DESKTOP(m_desktop);
        m_target = std::make_unique<TargetWindow>(*m_desktop);
        QVERIFY(m_target->isReady());
    }

    void typedTextAndKeysReachTarget()
    {
        QVERIFY(m_target->clear());
        QVERIFY(m_desktop->typeText(QStringLiteral("Hello, World")));
        QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return"), QStringLiteral("F5") }));
        // Return shows up in the text as a newline, while F5 adds nothing to it and is looked for
        // among the key names instead.
        QCOMPARE(m_target->waitForText(QStringLiteral("Hello, World\n")),
            QStringLiteral("Hello, World\n"));
        const QStringList keys = m_target->keys();
        QVERIFY2(keys.endsWith(QStringLiteral("F5")), qPrintable(keys.join(u',')));
        // The capital W of "World" can only be typed with Shift held, so the modifier must reach
        // the window too.
        QVERIFY(keys.contains(QStringLiteral("Shift+W")));
        QVERIFY(m_target->clear());
        QCOMPARE(m_target->text(), QString());
    }

    void layoutAndLocksActOnThisDisplay()
    {
        const QByteArray us = m_desktop->keymap();
        QVERIFY(!us.isEmpty());
        QVERIFY(m_desktop->setLayout(QStringLiteral("de")));
        QVERIFY(m_desktop->keymap() != us);
        QVERIFY(m_desktop->setLayout(QStringLiteral("us")));
        // Switching back must restore the very same keymap, which also means the display has to
        // start out with the us layout.
        QCOMPARE(m_desktop->keymap(), us);

        QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), true));
        QVERIFY(m_desktop->lockIsOn(QStringLiteral("Caps_Lock")));
        QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), false));
        QVERIFY(!m_desktop->lockIsOn(QStringLiteral("Caps_Lock")));
    }

    void geometryAndScreenshot()
    {
        const auto rect = m_desktop->geometry(m_target->window());
        QVERIFY(rect);
        QCOMPARE(rect->size(), QSize(600, 400));
        QTemporaryDir folder;
        const QString png = folder.filePath(QStringLiteral("screen.png"));
        QVERIFY(m_desktop->screenshot(png));
        // An image that is missing or cannot be decoded loads with size 0x0, so this also proves
        // that a readable file was written.
        QVERIFY(QImage(png).size() == QSize(1280, 1024));
    }

private:
    std::unique_ptr<XDesktop> m_desktop;
    // Declared after the desktop so that it is destroyed first, while the display it was built on
    // still exists.
    std::unique_ptr<TargetWindow> m_target;
};

QTEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
