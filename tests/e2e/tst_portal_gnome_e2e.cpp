// The desktop portal's keystroke sender on a real GNOME desktop (gnome-shell 43, headless):
// keys with modifiers from the live keymap on two layouts, the refusal of a character the
// layout lacks, and the user's consent given and declined.

#include "GnomeDesktop.h"
#include "TargetRecording.h"

#include <QProcess>
#include <QtTest>

using kv::e2e::GnomeDesktop;
using kv::e2e::TargetRecording;

class tst_PortalGnome : public QObject {
    Q_OBJECT

    std::unique_ptr<GnomeDesktop> m_desktop;
    std::unique_ptr<TargetRecording> m_target;

    // The portal's sender in a process of its own on the desktop, asked one command.
    struct Sender {
        QProcess *process;
        void post(const QString &line)
        {
            process->write(line.toUtf8() + '\n');
            process->waitForBytesWritten(5000);
        }
        QString answer(int timeoutMs = 60000)
        {
            QDeadlineTimer deadline(timeoutMs);
            while (!process->canReadLine() && !deadline.hasExpired())
                process->waitForReadyRead(int(deadline.remainingTime()));
            return QString::fromUtf8(process->readLine()).trimmed();
        }
    };
    Sender sender()
    {
        return {m_desktop->start(QStringLiteral(KV_KEYSDRIVER_PATH), {QStringLiteral("--portal")},
                                 GnomeDesktop::Output::Pipe)};
    }

private slots:
    void initTestCase()
    {
        const QString missing = GnomeDesktop::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
        m_desktop = std::make_unique<GnomeDesktop>();
        QVERIFY2(m_desktop->isReady(), qPrintable(m_desktop->error()));
        m_target = std::make_unique<TargetRecording>(QStringLiteral("portal-target"));
        QVERIFY(m_desktop->startTarget(*m_target));
    }

    void init() { QVERIFY(m_target->clear()); }

    void typesExactlyOnTheLiveLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("items"); // the send's texts in the keystroke notation
        QTest::addColumn<QString>("expected");

        QTest::newRow("us with AltGr letters")
            << "us+altgr-intl"
            << QStringList {"{é}{€}{ß}{@}{A}{z}", "{TAB}", "{x}", "{ENTER}", "{~}"}
            << "é€ß@Az\tx\n~";
        QTest::newRow("de") << "de"
                            << QStringList {"{€}{ß}{@}{z}{Y}{¿}", "{TAB}", "{ä}", "{ENTER}", "{q}"}
                            << "€ß@zY¿\tä\nq";
    }
    void typesExactlyOnTheLiveLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, items);
        QFETCH(QString, expected);

        QVERIFY(m_desktop->setLayout(layout));
        QTest::qWait(500);
        Sender portal = sender();
        QVERIFY(portal.process);
        // As a send does: the whole text checked and the desktop asked first, then the keys.
        portal.post(QStringLiteral("begin ") + items.join(u'\t'));
        QProcess *consent = m_desktop->answerConsent(true);
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(consent->exitCode(), 0);
        for (const QString &keys : items) {
            portal.post(QStringLiteral("send ") + keys);
            QCOMPARE(portal.answer(), QStringLiteral("ok"));
        }
        portal.post(QStringLiteral("end"));
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        const QString received = m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    void refusesACharacterTheLayoutLacks()
    {
        QVERIFY(m_desktop->setLayout(QStringLiteral("de")));
        QTest::qWait(500);
        Sender portal = sender();
        QVERIFY(portal.process);
        portal.post(QStringLiteral("begin {a}{é}{b}"));
        const QString refusal = portal.answer();
        QVERIFY2(refusal.contains(QStringLiteral("\"é\"")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("Nothing was typed.")), qPrintable(refusal));
        // Refused before the desktop was even asked: no question comes up.
        QProcess *consent = m_desktop->answerConsent(true, 3);
        QVERIFY(consent->waitForFinished(20000));
        QCOMPARE(consent->exitCode(), 1);
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }

    void declinedConsentTypesNothing()
    {
        Sender portal = sender();
        QVERIFY(portal.process);
        portal.post(QStringLiteral("begin {a}"));
        QTest::qWait(1500);
        m_desktop->screenshot(QStringLiteral("gnome-portal-consent"));
        QProcess *consent = m_desktop->answerConsent(false);
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(consent->exitCode(), 0);
        const QString refusal = portal.answer();
        QVERIFY2(refusal.contains(QStringLiteral("declined")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("Nothing was typed.")), qPrintable(refusal));
        portal.post(QStringLiteral("send {a}"));
        // A send outside a begun one asks again; declined again, it types nothing.
        consent = m_desktop->answerConsent(false);
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(portal.answer(), QStringLiteral("refused"));
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PortalGnome)
#include "tst_portal_gnome_e2e.moc"
