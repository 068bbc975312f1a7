#pragma once

#include <string>
#include <string_view>

namespace kv {

// A printer failure, as the printout reports it: a number and what went wrong.
struct PrintError {
    int number = 0;
    std::string description;
};

// The printer as the printout lays text on it. Positions and sizes are twips (1440 per inch) on
// the printer's drawing area, from its top-left corner; texts are code-page byte strings.
// A failing call throws PrintError.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // Size of one line of text in the current font.
    virtual int textWidth(std::string_view text) = 0;
    virtual int textHeight(std::string_view text) = 0;

    virtual int currentX() const = 0;
    virtual int currentY() const = 0;
    virtual void setCurrentX(int x) = 0;
    virtual void setCurrentY(int y) = 0;

    // Prints the text with its top-left corner at the current position, then moves the position
    // to the start of the next line: X to 0, Y down by the text's height.
    virtual void printLine(std::string_view text) = 0;
    // Starts a new page; the position goes to its top-left corner (0, 0).
    virtual void newPage() = 0;
};

} // namespace kv
