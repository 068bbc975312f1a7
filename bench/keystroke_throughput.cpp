// Keystroke throughput: characters per second that arrive correctly in a real window.
//
// Each run types 1,000 characters (three of every four from the basic Latin range, the fourth
// from the code page's upper half, many of which the layout lacks) into the recording target
// window on a private X desktop, and stops the clock when the window holds exactly that text.
// A run where anything is dropped or miscased is reported as an error, not as a speed.
// Goal: at least 100 characters per second on the us and de layouts.
//
// The same runs go through the Wayland sender's virtual keyboard into the target running
// natively on sway headless (the sway_ benchmarks), beside the XTest figures. The _guarded
// runs type as a send does for the window it remembered: the focus is looked at before every
// key (XTest: under a server grab; the virtual keyboard: one compositor round trip).

#include "SwayDesktop.h"
#include "TargetWindow.h"
#include "XDesktop.h"

#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/ToplevelFocusGuard.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/x11/X11Connection.h"
#include "core/platform/x11/X11FocusGuard.h"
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
std::unique_ptr<kv::e2e::SwayDesktop> g_sway;
std::unique_ptr<kv::e2e::TargetWindow> g_swayTarget;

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

// Types the mixed text through the sender into the target, as often as the state asks;
// guarded, as a send types for the window it remembered (the focus looked at before every key).
void typeInto(benchmark::State &state, kv::KeystrokeSender &sender, kv::FocusGuard &guard,
              kv::e2e::TargetWindow &target, bool guarded)
{
    const std::string text = mixedText();
    const std::string keys = braced(text);
    const QString expected = QString::fromStdString(kv::cp1252::toUtf8(text));
    for (auto _ : state) {
        if (!target.activate() || !target.clear()) {
            state.SkipWithError("target window lost");
            return;
        }
        kv::KeystrokeSender::Options options;
        if (guarded) {
            guard.remember();
            options.guard = &guard;
        }
        const auto start = std::chrono::steady_clock::now();
        if (sender.send(keys, options) != kv::KeystrokeSender::Sent::All) {
            state.SkipWithError("sender refused the text");
            return;
        }
        const QString received = target.waitForText(expected, 120000);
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

void keystrokeThroughput(benchmark::State &state, const char *layout, bool guarded)
{
    if (!g_desktop || !g_desktop->isReady()) {
        state.SkipWithError("no X desktop (Xvfb, openbox, xdotool)");
        return;
    }
    if (!g_desktop->setLayout(QString::fromLatin1(layout))) {
        state.SkipWithError("setxkbmap failed");
        return;
    }
    kv::x11::X11Connection connection {g_desktop->display().toStdString()};
    kv::x11::X11FocusGuard guard {connection};
    kv::x11::X11KeystrokeSender sender {connection};
    typeInto(state, sender, guard, *g_target, guarded);
}

// The user's layout is the driver keyboard's; the sender's keymap is its own either way.
void swayThroughput(benchmark::State &state, const char *layout, bool guarded)
{
    if (!g_sway || !g_sway->isReady()) {
        state.SkipWithError("no sway desktop (sway, swaymsg, grim, Xwayland)");
        return;
    }
    if (!g_sway->setLayout(QString::fromLatin1(layout))) {
        state.SkipWithError("the driver keyboard refused the layout");
        return;
    }
    // A sender per benchmark, as per run of Keyvane: its keyboard is made at the first send.
    const auto connection = std::make_shared<kv::wayland::CompositorConnection>(
        g_sway->environment().value(QStringLiteral("WAYLAND_DISPLAY")).toStdString());
    kv::wayland::ToplevelFocusGuard guard(connection, "keystroke_throughput");
    kv::wayland::VirtualKeyboardSender sender(connection);
    typeInto(state, sender, guard, *g_swayTarget, guarded);
}

} // namespace

BENCHMARK_CAPTURE(keystrokeThroughput, us, "us", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeThroughput, us_guarded, "us", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeThroughput, de, "de", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeThroughput, de_guarded, "de", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(swayThroughput, us, "us", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(swayThroughput, us_guarded, "us", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(swayThroughput, de, "de", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(swayThroughput, de_guarded, "de", true)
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
    if (kv::e2e::SwayDesktop::missingTools().isEmpty()) {
        g_sway = std::make_unique<kv::e2e::SwayDesktop>();
        if (g_sway->isReady())
            g_swayTarget = std::make_unique<kv::e2e::TargetWindow>(
                *g_sway, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        if (!g_swayTarget || !g_swayTarget->isReady())
            g_sway.reset();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_target.reset();
    g_desktop.reset();
    g_swayTarget.reset();
    g_sway.reset();
    return 0;
}
