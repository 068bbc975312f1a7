/*
 * Turns a missing or unreachable X11 display into one plain line for the user. beforeStart()
 * belongs before the toolkit's application object is made: it adds a windowless platform as
 * fallback and captures the toolkit's messages. afterStart() then looks at which platform was
 * chosen and ends the capture. The captured messages live in one process-wide store, since a Qt
 * message handler is a plain function with no object to refer to.
 */
#include "core/platform/qt/DisplayCheck.h"

#include "core/platform/SessionProbe.h"

#include <QGuiApplication>
#include <QMessageLogContext>

#include <cstdio>
#include <mutex>

namespace kv {

namespace {

// The platforms asked for: X11, else the windowless one that needs no display.
char kPlatformOption[] = "-platform";
// Qt tries the names in order, so offscreen is chosen only when xcb fails. The array is writable
// because argv holds plain char pointers.
char kPlatforms[] = "xcb;offscreen";
constexpr char kFallback[] = "offscreen";

// The toolkit's messages while it starts; it may log from its own threads.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct Held {
    std::mutex mutex;
    std::vector<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
};

Held &held()
{
    static Held instance;
    return instance;
}

void passOn(QtMessageHandler handler, const HeldMessage &message)
{
    const QMessageLogContext context(
        nullptr, 0, nullptr, message.category.isEmpty() ? nullptr : message.category.constData());
    handler(message.type, context, message.text);
}

void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Held &h = held();
    const std::lock_guard lock(h.mutex);
    if (type != QtFatalMsg) {
        // The category is copied, as the context's pointer need not outlive this call.
        h.messages.push_back({type, QByteArray(context.category), text});
        return;
    }
    // The toolkit ends the process after this one: whatever it said before goes out first.
    for (const HeldMessage &message : h.messages)
        passOn(h.previous, message);
    h.messages.clear();
    h.previous(type, context, text);
}

} // namespace

DisplayCheck::DisplayCheck(int argc, char **argv, std::string program)
    : m_program(std::move(program))
    , m_facts(environmentFacts())
    , m_argc(argc)
    , m_argv(argv, argv + argc)
{
    m_argv.push_back(nullptr);
}

DisplayCheck::~DisplayCheck()
{
    release(true);
}

std::optional<std::string> DisplayCheck::beforeStart()
{
    if (!m_facts.toolkitPlatform.empty() || !m_facts.waylandDisplay.empty())
        return std::nullopt;
    if (m_facts.x11Display.empty())
        return m_program + " needs a graphical desktop: no display was found (DISPLAY is not set).";
    m_fallback = true;
    // Placed right after the program name: {app, x} becomes {app, -platform, xcb;offscreen, x},
    // and the count grows by 2.
    m_argv.insert(m_argv.begin() + 1, {kPlatformOption, kPlatforms});
    m_argc += 2;
    Held &h = held();
    {
        const std::lock_guard lock(h.mutex);
        h.messages.clear();
    }
    h.previous = qInstallMessageHandler(hold);
    m_holding = true;
    return std::nullopt;
}

std::optional<std::string> DisplayCheck::afterStart()
{
    const bool opened = !m_fallback || QGuiApplication::platformName() != QLatin1String(kFallback);
    // When the display did not open, the captured messages are dropped and the returned line
    // stands in for them.
    release(opened);
    if (opened)
        return std::nullopt;
    return m_program + " needs a graphical desktop: the display " + m_facts.x11Display
        + " cannot be opened.";
}

bool DisplayCheck::refuses(const std::optional<std::string> &line)
{
    if (line)
        std::fprintf(stderr, "%s\n", line->c_str());
    return line.has_value();
}

void DisplayCheck::release(bool passHeldOn)
{
    // The destructor comes here again after afterStart() and finds nothing to do; if afterStart()
    // was not reached, it restores the handler and replays the messages.
    if (!m_holding)
        return;
    m_holding = false;
    Held &h = held();
    qInstallMessageHandler(h.previous);
    // Swapped out under the lock and replayed after it is released, so the previous handler runs
    // without the lock held.
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(h.mutex);
        messages.swap(h.messages);
    }
    if (!passHeldOn)
        return;
    for (const HeldMessage &message : messages)
        passOn(h.previous, message);
}

} // namespace kv
