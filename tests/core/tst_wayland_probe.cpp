// The first question to the compositor, which both programs ask before their first window: a
// compositor that answers gives its globals; a socket that takes the connection and never
// answers, or closes it at once, costs a bounded wait and gives a Wayland session where nothing
// can be typed, with the reason.
#include "core/platform/SessionProbe.h"
#include "core/platform/wayland/WaylandGlobals.h"
#include "support/MuteSocket.h"
#include "support/TinyCompositor.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace kv;
using kv::test::MuteSocket;
using kv::test::TinyCompositor;
using wayland::WaylandGlobals;

namespace {

// Long enough for any answer the probe owes; only a probe that hangs runs into it.
constexpr auto kHang = std::chrono::seconds(60);

// Runs the call on a thread of its own; false when it has not returned after kHang (the thread
// is then left to the end of the process).
template <typename Result>
bool returns(std::function<Result()> call, Result &result)
{
    auto done = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = done->get_future();
    std::thread([done, call] { done->set_value(call()); }).detach();
    if (answer.wait_for(kHang) != std::future_status::ready)
        return false;
    result = answer.get();
    return true;
}

} // namespace

class TestWaylandProbe : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void answeringCompositorListsItsGlobals()
    {
        TinyCompositor compositor;
        QVERIFY(!compositor.socket().empty());
        std::optional<WaylandGlobals> globals;
        QVERIFY(returns<std::optional<WaylandGlobals>>(
            [&] { return WaylandGlobals::ask(compositor.socket()); }, globals));
        QVERIFY(globals);
        QVERIFY(globals->offers("wl_output"));
        QVERIFY(!globals->offers("zwp_virtual_keyboard_manager_v1"));
    }

    void socketThatNeverAnswersIsLeft_data()
    {
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("takes the connection, says nothing") << false;
        QTest::newRow("closes the connection at once") << true;
    }
    void socketThatNeverAnswersIsLeft()
    {
        QFETCH(bool, hangUp);
        MuteSocket mute(m_runtime.filePath(QStringLiteral("mute-0")).toStdString(), hangUp);
        QVERIFY(mute.listening());
        std::optional<WaylandGlobals> globals;
        QVERIFY2(returns<std::optional<WaylandGlobals>>(
                     [] { return WaylandGlobals::ask("mute-0"); }, globals),
                 "the probe waited on a compositor that never answers");
        QVERIFY(!globals);
    }

    // The probe both programs run, through the program folder's own module: the session is one
    // where nothing can be typed, and the reason names the display and the wait.
    void sessionOnAMuteSocketIsUnusableWithTheReason()
    {
        MuteSocket mute(m_runtime.filePath(QStringLiteral("mute-1")).toStdString(), false);
        QVERIFY(mute.listening());
        qputenv("WAYLAND_DISPLAY", "mute-1");
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", "sway");
        qunsetenv("DISPLAY");
        Session session;
        QVERIFY2(returns<Session>([] { return probeSession(KV_PROGRAM_FOLDER); }, session),
                 "the start waited on a compositor that never answers");
        QCOMPARE(session.sender, SenderKind::None);
        const QString reason = QString::fromStdString(session.unusableReason);
        QVERIFY2(reason.contains(QStringLiteral("\"mute-1\"")), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("did not answer within 2 seconds")),
                 qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(TestWaylandProbe)
#include "tst_wayland_probe.moc"
