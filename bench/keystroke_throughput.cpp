// Keystroke throughput: characters per second that arrive correctly in a real window.
//
// Each run types 1,000 characters (three of every four from the basic Latin range, the fourth
// from the code page's upper half, many of which the layout lacks) into the recording target
// window on a private X desktop, and stops the clock when the window holds exactly that text.
// A run where anything is dropped or miscased is reported as an error, not as a speed.
// Goal: at least 100 characters per second on the us and de layouts.

#include "TargetWindow.h"
#include "XDesktop.h"

#include "core/platform/x11/X11KeystrokeSender.h"
#include "store/Cp1252.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

std::unique_ptr<kv::e2e::XDesktop> g_desktop;
std::unique_ptr<kv::e2e::TargetWindow> g_target;

// 1,000 code-page characters, mixed as described above.
std::string mixedText()
{
    std::string basic, upper;
    for (int c = 0x21; c < 0x7F; ++c)
        basic += char(c);
    for (int c = 0x80; c <= 0xFF; ++c) {
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) // unassigned
            upper += char(c);
    }
    std::string text;
    for (std::size_t i = 0; text.size() < 1000; ++i)
        text += (i % 4 == 3) ? upper[(i / 4) % upper.size()] : basic[(i * 7) % basic.size()];
    return text;
}

std::string braced(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += std::string { '{', c, '}' };
    return out;
}

void keystrokeThroughput(benchmark::State &state, const char *layout)
{
    if (!g_desktop || !g_desktop->isReady()) {
        state.SkipWithError("no X desktop (Xvfb, openbox, xdotool)");
        return;
    }
    if (!g_desktop->setLayout(QString::fromLatin1(layout))) {
        state.SkipWithError("setxkbmap failed");
        return;
    }
    kv::x11::X11KeystrokeSender sender { g_desktop->display().toStdString() };
    const std::string text = mixedText();
    const std::string keys = braced(text);
    const QString expected = QString::fromStdString(kv::cp1252::toUtf8(text));
    for (auto _ : state) {
        if (!g_target->activate() || !g_target->clear()) {
            state.SkipWithError("target window lost");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!sender.sendKeys(keys)) {
            state.SkipWithError("sender refused the text");
            return;
        }
        const QString received = g_target->waitForText(expected, 120000);
        const auto end = std::chrono::steady_clock::now();
        if (received != expected) {
            qsizetype at = 0;
            while (at < received.size() && at < expected.size() && received[at] == expected[at])
                ++at;
            const std::string why = "characters dropped or miscased from position "
                + std::to_string(at) + " (received " + std::to_string(received.size()) + ")";
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["cps"] = benchmark::Counter(
        double(text.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(keystrokeThroughput, us, "us")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeThroughput, de, "de")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (kv::e2e::XDesktop::missingTools().isEmpty()) {
        g_desktop = std::make_unique<kv::e2e::XDesktop>();
        if (g_desktop->isReady())
            g_target = std::make_unique<kv::e2e::TargetWindow>(*g_desktop);
        if (!g_target || !g_target->isReady())
            g_desktop.reset();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_target.reset();
    g_desktop.reset();
    return 0;
}
