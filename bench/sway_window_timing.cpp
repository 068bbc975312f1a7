// Exec to a window shown on sway: Keyvane's password window beside the text-window yardstick,
// both native Wayland clients of sway headless (wlroots, pixman), the same desktop as the
// Wayland journeys. A run starts the program and stops the clock when sway reports the new
// window (its IPC "window" event "new", sent when the window maps); the program then ends.
//
// Usage: sway_window_timing [runs]   (default 20 measured runs each, after 2 warm-up runs; the
// two programs in turns)
// Prints the median and the fastest run of each, in milliseconds.

#include "Journey.h"
#include "SwayDesktop.h"

#include "store/Holders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv::e2e;

namespace {

// The time from exec to sway's "new" event for the program's window, in ms; -1 when none came.
double execToWindow(SwayDesktop &desktop, QProcess &events, const QString &program,
                    const QStringList &args)
{
    events.readAll();
    QElapsedTimer clock;
    clock.start();
    QProcess *started = desktop.start(program, args);
    if (!started)
        return -1;
    double ms = -1;
    QDeadlineTimer deadline(20000);
    while (ms < 0 && !deadline.hasExpired()) {
        if (!events.canReadLine() && !events.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (events.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(events.readLine()).object();
            if (event.value(QStringLiteral("change")).toString() == QLatin1String("new")) {
                ms = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    started->terminate();
    started->waitForFinished(5000);
    return ms;
}

void report(const char *name, std::vector<double> runs)
{
    if (runs.empty()) {
        std::printf("%-16s no window\n", name);
        return;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%-16s median %6.1f ms   fastest %6.1f ms   (%zu runs)\n", name,
                runs[runs.size() / 2], runs.front(), runs.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (const QString missing = SwayDesktop::missingTools(); !missing.isEmpty()) {
        std::fprintf(stderr, "sway_window_timing: not installed: %s\n", qPrintable(missing));
        return 2;
    }
    SwayDesktop desktop;
    if (!desktop.isReady()) {
        std::fprintf(stderr, "sway_window_timing: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    QProcess events;
    events.setProcessEnvironment(desktop.environment());
    events.start(QStringLiteral("swaymsg"),
                 {QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("-t"),
                  QStringLiteral("subscribe"), QStringLiteral("[\"window\"]")});
    if (!events.waitForStarted(5000)) {
        std::fprintf(stderr, "sway_window_timing: swaymsg did not start\n");
        return 1;
    }
    // Subscribed once it has said so, or at the latest after a moment.
    events.waitForReadyRead(1000);

    // Keyvane with a password file of one entry: it shows its password window.
    QTemporaryDir folder;
    const QString kvane = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
    kv::Holders holders;
    holders.txtAdmin = "timing";
    if (kvane.isEmpty() || !writePassFile(folder.filePath(QStringLiteral("Pw.kvn")), holders).ok) {
        std::fprintf(stderr, "sway_window_timing: no program folder\n");
        return 1;
    }
    const struct {
        const char *name;
        QString program;
        QStringList args;
    } programs[]
        = {{"Kvane", kvane, {}},
           {"text_window", QStringLiteral(KV_TEXT_WINDOW_PATH), {QStringLiteral("--stay")}}};
    // Taken in turns, so both see the same load.
    std::vector<double> measured[2];
    for (int run = 0; run < runs + 2; ++run) {
        for (int i = 0; i < 2; ++i) {
            const double ms = execToWindow(desktop, events, programs[i].program, programs[i].args);
            if (ms >= 0 && run >= 2)
                measured[i].push_back(ms);
        }
    }
    for (int i = 0; i < 2; ++i)
        report(programs[i].name, measured[i]);
    events.kill();
    events.waitForFinished(1000);
    return 0;
}
