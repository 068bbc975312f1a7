#include "core/platform/x11/X11Connection.h"

#include "core/platform/x11/TitleReader.h"

#include <X11/Xlib.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kv::x11 {

namespace {

bool hasExtension(xcb_connection_t *connection, xcb_query_extension_cookie_t cookie)
{
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present;
}

template <std::size_t N>
xcb_query_extension_cookie_t queryExtension(xcb_connection_t *connection, const char (&name)[N])
{
    return xcb_query_extension(connection, N - 1, name);
}

} // namespace

X11Connection::X11Connection(std::optional<std::string> display, xcb_connection_t *shared)
    : m_displayName(std::move(display))
    , m_shared(m_displayName ? shared : nullptr)
{
}

X11Connection::~X11Connection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Display *X11Connection::display()
{
    if (!m_opened && m_displayName) {
        m_opened = true;
        m_display = XOpenDisplay(m_displayName->empty() ? nullptr : m_displayName->c_str());
    }
    return m_display;
}

bool X11Connection::available()
{
    if (!m_available)
        askStartQuestions(false);
    return *m_available;
}

std::optional<X11Connection::StartAnswers> X11Connection::askStartQuestions(bool withTitle)
{
    m_available = false;
    if (!m_displayName)
        return std::nullopt;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> own(
        m_shared ? nullptr
                 : xcb_connect(m_displayName->empty() ? nullptr : m_displayName->c_str(), nullptr),
        &xcb_disconnect);
    xcb_connection_t *const connection = m_shared ? m_shared : own.get();
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    // All asked before any answer is read: one round trip (the title's atoms with them; the
    // title itself is one more).
    const auto xtest = queryExtension(connection, "XTEST");
    const auto xkb = queryExtension(connection, "XKEYBOARD");
    const auto focusCookie = xcb_get_input_focus(connection);
    std::optional<TitleQuestion> title;
    if (withTitle)
        title.emplace(connection);
    StartAnswers answers;
    answers.extensions = hasExtension(connection, xtest) && hasExtension(connection, xkb);
    m_available = answers.extensions;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, focusCookie, nullptr), &std::free);
    if (!focus)
        return answers;
    answers.focus = focus->focus;
    answers.focusNowhere = focus->focus == XCB_NONE || focus->focus == PointerRoot;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        answers.focusNowhere = answers.focusNowhere || focus->focus == screen.data->root;
    if (withTitle && !answers.focusNowhere)
        answers.title = title->ask(focus->focus);
    return answers;
}

} // namespace kv::x11
