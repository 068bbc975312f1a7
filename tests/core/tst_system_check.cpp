/*
 * Checks how the program names an operating system, decides whether the system is supported, and
 * shows the window for an unsupported one. Naming is a pure lookup from three numbers, while the
 * other tests first script a fake desktop and then call the real code, which has to reflect what
 * was scripted. That desktop is rebuilt around every test row, so settings and recorded events do
 * not carry over. The window test reads the modal window from inside its own event loop, and the
 * link test reads back the desktop's recorded events.
 */
#include "core/Globals.h"
#include "core/SystemCheck.h"
#include "core/UnknownOS_frm.h"
#include "support/ScriptedDesktop.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using kv::test::DesktopEvent;

namespace {

// Every desktop family the build types on, as the window lists them.
const QString kSupportedSystems = QStringLiteral(
    "Linux on X11; on Wayland: GNOME, KDE Plasma, sway, Hyprland, river, labwc, wayfire");

} // namespace

class TestSystemCheck : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_desktop = std::make_unique<kv::test::ScriptedDesktop>(m_folder.path().toStdString());
    }
    // Ends the desktop before the next init() builds another on the same folder, so two never
    // exist at once.
    void cleanup() { m_desktop.reset(); }

    void osNames_data()
    {
        QTest::addColumn<uint>("platformId");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<QString>("name");
        QTest::newRow("95") << 1u << 4u << 0u << "Windows 95";
        QTest::newRow("98") << 1u << 4u << 10u << "Windows 98";
        QTest::newRow("Me") << 1u << 4u << 90u << "Windows Me";
        // With platform 1 the minor number alone decides: 7.10 still gives "Windows 98", and 4.3
        // matches none of 0, 10 and 90, so the name is empty.
        QTest::newRow("9x major ignored") << 1u << 7u << 10u << "Windows 98";
        QTest::newRow("9x other minor") << 1u << 4u << 3u << "";
        QTest::newRow("NT 3.51") << 2u << 3u << 51u << "Windows NT 3.51";
        QTest::newRow("NT 3 any minor") << 2u << 3u << 0u << "Windows NT 3.51";
        QTest::newRow("NT 4.0") << 2u << 4u << 0u << "Windows NT 4.0";
        QTest::newRow("NT 4 any minor") << 2u << 4u << 7u << "Windows NT 4.0";
        QTest::newRow("2000") << 2u << 5u << 0u << "Windows 2000";
        QTest::newRow("XP") << 2u << 5u << 1u << "Windows XP";
        QTest::newRow("Server 2003") << 2u << 5u << 2u << "Windows XP";
        // An empty name means a known platform with an unlisted version; "Unknown" is expected for
        // platform ids 0 and 3, whatever the version.
        QTest::newRow("Vista") << 2u << 6u << 0u << "";
        QTest::newRow("10") << 2u << 10u << 0u << "";
        QTest::newRow("Win32s") << 0u << 3u << 10u << "Unknown";
        QTest::newRow("CE") << 3u << 5u << 0u << "Unknown";
    }
    void osNames()
    {
        QFETCH(uint, platformId);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(kv::GetOSName(platformId, major, minor)), name);
    }

    void supportedWhereKeysCanBeTyped_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("keystrokes") << true;
        QTest::newRow("no keystrokes") << false;
    }
    void supportedWhereKeysCanBeTyped()
    {
        QFETCH(bool, keys);
        m_desktop->setKeysAvailable(keys);
        QCOMPARE(kv::SystemSupported(), keys);
    }

    // Shown modal; the caller goes on once "&Ok" closed it. A reason the sender gives stands
    // in the window, above the web address and the button, none of it cut off or overlapping.
    void unsupportedSystemWindow_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("no reason") << QString();
        QTest::newRow("Wayland desktop without a way to type")
            << QStringLiteral("This Wayland desktop lets no program type into other programs: "
                              "its compositor offers no virtual keyboard "
                              "(zwp_virtual_keyboard_v1), and no desktop portal offers remote "
                              "desktop input.");
    }
    void unsupportedSystemWindow()
    {
        QFETCH(QString, reason);
        m_desktop->setKeysUnavailableReason(reason.toStdString());
        QStringList seen; // modality, caption and texts of the window while it is up
        // Queued before showModal() blocks, so it runs in the window's own event loop. If another
        // widget or none is modal, nothing is recorded and the final comparison fails.
        QTimer::singleShot(0, this, [&] {
            auto *os = qobject_cast<kv::UnknownOS_frm *>(QApplication::activeModalWidget());
            if (!os)
                return;
            seen << QString::number(os->windowModality()) << os->windowTitle() << os->Label1->text()
                 << os->Label2->text() << os->cmdOK->text();
            // The label may be null when there is no reason. Each layout problem adds an extra
            // entry to the list, so the comparison fails and shows which one it was.
            if (os->lblReason) {
                seen << os->lblReason->text();
                const QRect text = os->lblReason->geometry();
                // The whole reason fits its label, which ends above the lower rows.
                if (os->lblReason->heightForWidth(text.width()) > text.height())
                    seen << QStringLiteral("reason cut off");
                // QRect::bottom() is the last row inside the rectangle: a label at top 10 with
                // height 20 ends at 29, so a neighbour starting at 30 passes and one at 29
                // overlaps.
                if (text.bottom() >= os->Label3->geometry().top()
                    || text.top() <= os->Label2->geometry().bottom())
                    seen << QStringLiteral("reason overlaps");
                if (os->cmdOK->geometry().bottom() >= os->height())
                    seen << QStringLiteral("button outside the window");
            }
            // Comes last, since the click ends the modal loop and lets showModal() return.
            os->cmdOK->click();
        });
        kv::UnknownOS_frm::showModal();
        QVERIFY(!kv::IsFormLoaded(QStringLiteral("UnknownOS_frm")));
        QStringList expected {
            QString::number(Qt::ApplicationModal), QStringLiteral("Unknown OS Error 32"),
            QStringLiteral("Keyvane was designed to work on the following operating systems:"),
            kSupportedSystems, QStringLiteral("&Ok")};
        // Appended last to match the order of recording; without a reason, even an empty label
        // would be one entry too many.
        if (!reason.isEmpty())
            expected << reason;
        QCOMPARE(seen, expected);
    }

    void webLabelOpensItsAddress()
    {
        kv::UnknownOS_frm w;
        w.show();
        // Copied before the click, because the click changes the label's colour.
        const QColor before = w.lblWeb->palette().color(QPalette::WindowText);
        QTest::mouseClick(w.lblWeb, Qt::LeftButton);
        std::vector<DesktopEvent> opened;
        for (const auto &e : m_desktop->timeline())
            if (e.kind == DesktopEvent::Kind::OpenAddress)
                opened.push_back(e);
        // Must precede the index below: a failed comparison leaves the test, so an empty list is
        // never read.
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0].text, w.lblWeb->text());
        QCOMPARE(before, QColor(Qt::blue));
        QCOMPARE(w.lblWeb->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x80));
    }

private:
    // Declared before the desktop, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir m_folder;
    std::unique_ptr<kv::test::ScriptedDesktop> m_desktop;
};

QTEST_MAIN(TestSystemCheck)
#include "tst_system_check.moc"
