// The desktop portal's keystroke sender on a real KDE Plasma compositor (kwin_wayland 5.27,
// virtual backend), whose portal asks nothing for a keyboard-only session: keys with modifiers
// from the live keymap, and the refusal of a character the layout lacks.

#include "PortalDesktop.h"
#include "TargetRecording.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

using kv::e2e::PortalDesktop;
using kv::e2e::TargetRecording;

class tst_PortalKde : public QObject {
    Q_OBJECT

    std::unique_ptr<PortalDesktop> m_desktop;
    std::unique_ptr<TargetRecording> m_target;
    QProcess *m_sender = nullptr;

    QString ask(const QString &line)
    {
        m_sender->write(line.toUtf8() + '\n');
        m_sender->waitForBytesWritten(5000);
        QDeadlineTimer deadline(60000);
        while (!m_sender->canReadLine() && !deadline.hasExpired())
            m_sender->waitForReadyRead(int(deadline.remainingTime()));
        return QString::fromUtf8(m_sender->readLine()).trimmed();
    }

private slots:
    void initTestCase()
    {
        const QString missing = PortalDesktop::missingTools(PortalDesktop::Shell::Kde);
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
        m_desktop = std::make_unique<PortalDesktop>(PortalDesktop::Shell::Kde);
        QVERIFY2(m_desktop->isReady(), qPrintable(m_desktop->error()));
        m_target = std::make_unique<TargetRecording>(QStringLiteral("kde-target"));
        QVERIFY(m_desktop->startTarget(*m_target));
        m_sender = m_desktop->start(QStringLiteral(KV_KEYSDRIVER_PATH), {"--portal"},
                                    PortalDesktop::Output::Pipe);
        QVERIFY(m_sender);
    }

    void init() { QVERIFY(m_target->clear()); }

    void typesExactlyWithoutAQuestion()
    {
        const QStringList items {"{a}{@}{Z}{~}{|}", "{TAB}", "{x}", "{ENTER}", "{y}"};
        QCOMPARE(ask("begin " + items.join('\t')), QStringLiteral("ok"));
        for (const QString &keys : items)
            QCOMPARE(ask("send " + keys), QStringLiteral("ok"));
        QCOMPARE(ask("end"), QStringLiteral("ok"));
        const QString expected = QStringLiteral("a@Z~|\tx\ny");
        const QString received = m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    void refusesACharacterTheLayoutLacks()
    {
        // The compositor's layout is us: no key gives the euro sign.
        const QString refusal = ask("begin {a}{€}");
        QVERIFY2(refusal.contains("\"€\"") && refusal.contains("Nothing was typed."),
                 qPrintable(refusal));
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }

    // The focus guard asks KWin for the active window: the one remembered at start, until
    // another window takes the focus.
    void knowsTheActiveWindow()
    {
        QCOMPARE(ask("remember"), QStringLiteral("ok"));
        QCOMPARE(ask("nowindow"), QStringLiteral("no"));
        QCOMPARE(ask("remembered"), QStringLiteral("yes"));
        TargetRecording other(QStringLiteral("kde-other"));
        QVERIFY(m_desktop->startTarget(other));
        QCOMPARE(ask("remembered"), QStringLiteral("no"));
    }
};

QTEST_GUILESS_MAIN(tst_PortalKde)
#include "tst_portal_kde_e2e.moc"
