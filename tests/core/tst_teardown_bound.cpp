// The end of a run is bounded: a program whose teardown hangs after its work is done still ends,
// with its own exit code; one whose teardown ends in time is not cut short, nor is what runs
// after the teardown (exit handlers, a sanitizer's leak check), however long it takes.

#include "core/platform/posix/TeardownBound.h"

#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using kv::posix::TeardownBound;

namespace {

constexpr const char *kChildOption = "--end-as-child";

enum class Teardown { Hangs, HangsInExitHandlers, EndsInTime, EndsInTimeThenExitHandlersLinger };

pthread_mutex_t s_heldForEver = PTHREAD_MUTEX_INITIALIZER;

// A child of its own (this test run again, not a fork of it: a fork's copy of the parent's heap
// would be a leak to a sanitizer's check at the child's exit), ending once its bound is armed: a
// teardown that never ends; exit handlers that wait for a lock never given back (two of them: a
// second exit from elsewhere would run the other); a teardown over in time, then the end with the
// run's own code, at once or after slow exit handlers.
[[noreturn]] void runChild(Teardown teardown)
{
    std::optional<TeardownBound> bound(std::in_place);
    switch (teardown) {
    case Teardown::Hangs:
        bound->arm(7, 200ms);
        for (;;)
            ::pause();
    case Teardown::HangsInExitHandlers:
        ::pthread_mutex_lock(&s_heldForEver);
        std::atexit([] { ::pthread_mutex_lock(&s_heldForEver); });
        std::atexit([] { ::pthread_mutex_lock(&s_heldForEver); });
        bound->arm(7, 200ms);
        std::exit(0);
    case Teardown::EndsInTime:
        bound->arm(7, 60s);
        bound.reset();
        std::exit(3);
    case Teardown::EndsInTimeThenExitHandlersLinger:
        bound->arm(7, 200ms);
        bound.reset();
        std::atexit([] { ::usleep(600'000); });
        std::exit(3);
    }
    ::_exit(99);
}

} // namespace

Q_DECLARE_METATYPE(Teardown)

class TestTeardownBound : public QObject {
    Q_OBJECT

private slots:
    void theRunEndsWithItsCode_data()
    {
        QTest::addColumn<Teardown>("teardown");
        QTest::addColumn<int>("code");
        QTest::newRow("teardown hangs") << Teardown::Hangs << 7;
        QTest::newRow("teardown hangs in the exit handlers") << Teardown::HangsInExitHandlers << 7;
        QTest::newRow("teardown ends in time") << Teardown::EndsInTime << 3;
        QTest::newRow("teardown ends in time, exit handlers take longer than the bound")
            << Teardown::EndsInTimeThenExitHandlersLinger << 3;
    }
    void theRunEndsWithItsCode()
    {
        QFETCH(Teardown, teardown);
        QFETCH(int, code);
        const std::string which = std::to_string(int(teardown));
        char *const args[]
            = {const_cast<char *>("tst_teardown_bound"), const_cast<char *>(kChildOption),
               const_cast<char *>(which.c_str()), nullptr};
        pid_t child = 0;
        QCOMPARE(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ), 0);
        int status = 0;
        pid_t ended = 0;
        const QDeadlineTimer deadline(30s);
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL("the child never ended");
        }
        QVERIFY2(WIFEXITED(status),
                 qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), code);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::string_view(argv[1]) == kChildOption)
        runChild(Teardown(std::atoi(argv[2])));
    TestTeardownBound test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_teardown_bound.moc"
