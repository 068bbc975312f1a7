#pragma once

#include "print/PrintTarget.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::printing {

// Page geometry of the printout, in twips.
inline constexpr int kLeft = 720;
inline constexpr int kRight = 10950;
inline constexpr int kTop = 720;
inline constexpr int kPageBreak = 15000;

// The three printed items of an entry line: "• " and the description, the user line and the
// password line ("    UserID:" / "    Password:" alone when the field is empty).
std::array<std::string, 3> entryItems(std::string_view entryLine);

// Prints one item at (left, top), wrapped at right, on at most two lines: a line breaks after
// the last word that fits; a word wider than the whole line is cut where it would cross the
// right edge and goes on in the next line; text beyond the second line is dropped. A top less than
// kTop is raised to kTop. A printer failure ends the item silently.
void PrintWrapped(PrintTarget &printer, int left, int top, int right, std::string text);

// Prints every entry of the list, in order, from the printer's current position on, starting a
// new page whenever the next line's top plus twice the height of "X" would pass kPageBreak.
// The caller has opened the document and ends it. Returns the failure that stopped printing;
// the pages printed before it stay printed.
std::optional<PrintError> PrintPasswordList(PrintTarget &printer,
                                            const std::vector<std::string> &lstDesc);

// The message that reports a failure of PrintPasswordList, and its box title.
std::string printErrorMessage(const PrintError &error);
inline constexpr std::string_view kPrintErrorTitle = "An error has occured...";

} // namespace kv::printing
