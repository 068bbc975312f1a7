/*
 * Places text on numbered pages with fixed metrics; printing moves the position down, a new page
 * resets it, and a failure throws before anything changes.
 */
#include "support/RecordingPrinter.h"

namespace kv::test {

int RecordingPrinter::textWidth(std::string_view text)
{
    return int(text.size()) * kCharWidth;
}

int RecordingPrinter::textHeight(std::string_view)
{
    return kLineHeight;
}

void RecordingPrinter::printLine(std::string_view text)
{
    if (m_ended || (m_failText && text.find(*m_failText) != std::string_view::npos))
        throw PrintError {482, "Printer error"};
    m_lines.push_back({m_page, m_x, m_y, std::string(text)});
    m_x = 0;
    m_y += kLineHeight;
}

void RecordingPrinter::newPage()
{
    // After failNewPageAt(2) the call made on page 1 throws and the page stays 1; an unset
    // m_failPage equals no number.
    if (m_ended || m_failPage == m_page + 1)
        throw PrintError {482, "Printer error"};
    ++m_page;
    m_x = 0;
    m_y = 0;
}

bool RecordingPrinter::endDoc()
{
    m_ended = true;
    return true;
}

std::vector<std::string> RecordingPrinter::texts() const
{
    std::vector<std::string> texts;
    for (const PrintedLine &line : m_lines)
        texts.push_back(line.text);
    return texts;
}

} // namespace kv::test
