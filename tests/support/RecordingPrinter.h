#pragma once

#include "core/platform/Printers.h"

#include <optional>
#include <string>
#include <vector>

namespace kv::test {

// One line a printer was asked to print: its page (1-based), its top-left corner in twips and
// its text (code-page bytes).
struct PrintedLine {
    int page = 1;
    int x = 0;
    int y = 0;
    std::string text;
};

// A print document whose font is known: every character is kCharWidth wide and every line
// kLineHeight tall. It records what is printed where, and can be told to fail.
class RecordingPrinter : public PrintDocument {
public:
    static constexpr int kCharWidth = 100;
    static constexpr int kLineHeight = 240;

    int textWidth(std::string_view text) override;
    int textHeight(std::string_view text) override;
    int currentX() const override { return m_x; }
    int currentY() const override { return m_y; }
    void setCurrentX(int x) override { m_x = x; }
    void setCurrentY(int y) override { m_y = y; }
    void printLine(std::string_view text) override;
    void newPage() override;
    bool endDoc() override;

    // Failures to inject: starting page n fails; printing a line that contains the text fails.
    void failNewPageAt(int page) { m_failPage = page; }
    void failPrinting(std::string text) { m_failText = std::move(text); }

    const std::vector<PrintedLine> &lines() const { return m_lines; }
    std::vector<std::string> texts() const;
    int pages() const { return m_page; }
    bool ended() const { return m_ended; }

private:
    std::vector<PrintedLine> m_lines;
    std::optional<int> m_failPage;
    std::optional<std::string> m_failText;
    int m_x = 0;
    int m_y = 0;
    int m_page = 1;
    bool m_ended = false;
};

} // namespace kv::test
