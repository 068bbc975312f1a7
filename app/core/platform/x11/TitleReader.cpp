#include "core/platform/x11/TitleReader.h"

#include "core/platform/x11/WindowTitle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace kv::x11 {

namespace {

TitleEncoding encodingOf(unsigned long type, unsigned long utf8, unsigned long compound)
{
    if (type == utf8 && utf8 != None)
        return TitleEncoding::Utf8;
    if (type == XA_STRING)
        return TitleEncoding::Latin1;
    return type == compound && compound != None ? TitleEncoding::CompoundText
                                                : TitleEncoding::Other;
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T *pointer)
{
    return {pointer, &std::free};
}

} // namespace

std::string readTitle(Display *display, unsigned long window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    const Atom compound = XInternAtom(display, "COMPOUND_TEXT", True);
    const auto read = [&](Atom property, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        std::string text;
        if (property != None
            && XGetWindowProperty(display, window, property, 0, long(kTitleLimit / 4), False, type,
                                  &actual, &format, &items, &after, &data)
                == Success
            && data && format == 8)
            text = titleText(encodingOf(actual, utf8, compound),
                             std::string_view(reinterpret_cast<const char *>(data), items));
        if (data)
            XFree(data);
        return text;
    };
    std::string title
        = utf8 == None ? std::string() : read(XInternAtom(display, "_NET_WM_NAME", True), utf8);
    return title.empty() ? read(XA_WM_NAME, AnyPropertyType) : title;
}

TitleQuestion::TitleQuestion(xcb_connection_t *connection)
    : m_connection(connection)
{
    const char *const names[3] = {"_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT"};
    for (int i = 0; i < 3; ++i)
        m_cookies[i] = xcb_intern_atom(
            connection, 1, std::uint16_t(std::char_traits<char>::length(names[i])), names[i]);
}

TitleQuestion::~TitleQuestion()
{
    for (int i = 0; !m_atomsRead && i < 3; ++i)
        xcb_discard_reply(m_connection, m_cookies[i].sequence);
}

void TitleQuestion::readAtoms()
{
    xcb_atom_t *const atoms[3] = {&m_netName, &m_utf8, &m_compound};
    for (int i = 0; i < 3; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(m_connection, m_cookies[i], nullptr));
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    m_atomsRead = true;
}

std::string TitleQuestion::ask(xcb_window_t window)
{
    if (!m_atomsRead)
        readAtoms();
    const auto property = [&](xcb_atom_t name, xcb_atom_t type) {
        return xcb_get_property(m_connection, 0, window, name, type, 0,
                                std::uint32_t(kTitleLimit / 4));
    };
    const bool hasNetName = m_netName != XCB_ATOM_NONE && m_utf8 != XCB_ATOM_NONE;
    const auto netCookie = hasNetName ? property(m_netName, m_utf8) : xcb_get_property_cookie_t {};
    const auto nameCookie = property(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    // A window that closed meanwhile answers with an error, taken here (not left for the
    // connection's other user), and reads as no title.
    const auto text = [&](xcb_get_property_cookie_t cookie) {
        xcb_generic_error_t *error = nullptr;
        const auto reply = owned(xcb_get_property_reply(m_connection, cookie, &error));
        std::free(error);
        if (!reply || reply->format != 8)
            return std::string();
        const std::string_view bytes(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                     std::size_t(xcb_get_property_value_length(reply.get())));
        return titleText(encodingOf(reply->type, m_utf8, m_compound), bytes);
    };
    const std::string title = hasNetName ? text(netCookie) : std::string();
    const std::string name = text(nameCookie);
    return title.empty() ? name : title;
}

} // namespace kv::x11
