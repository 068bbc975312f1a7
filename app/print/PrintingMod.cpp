#include "print/PrintingMod.h"

#include "store/Cp1252.h"
#include "store/EntryLine.h"

namespace kv::printing {

std::array<std::string, 3> entryItems(std::string_view entryLine)
{
    // The description item is the line's text before the pad, bullet included.
    const std::size_t fields = entryLine.find(cp1252::kYen);
    const std::size_t head = fields == std::string_view::npos ? entryLine.size() : fields;
    const std::size_t descEnd = head > entryline::kPadLength ? head - entryline::kPadLength : 0;
    const Entry entry = entryline::decode(entryLine);
    const auto labelled = [](std::string label, const std::string &value) {
        return value.empty() ? label : label + ' ' + value;
    };
    return {std::string(entryLine.substr(0, descEnd)), labelled("    UserID:", entry.userId),
            labelled("    Password:", entry.password)};
}

void PrintWrapped(PrintTarget &printer, int left, int top, int right, std::string text)
{
    try {
        if (top < kTop)
            top = kTop;
        printer.setCurrentX(left);
        printer.setCurrentY(top);
        const int width = right - left;
        // c: 1-based position of the last space that fitted (1 at a line's start, 0 when the
        // rest fits); s: where the search for the next space starts; n: the line number.
        std::size_t c = 1;
        std::size_t s = 1;
        int n = 1;
        std::string part;
        while (c != 0) {
            const std::size_t space = text.find(' ', s - 1);
            part = space == std::string::npos ? text : text.substr(0, space);
            if (printer.textWidth(part) <= width) {
                c = space == std::string::npos ? 0 : space + 1;
                s = c + 1;
                continue;
            }
            if (c == 1) {
                // Not even the first word fits: cut it where it would cross the right edge.
                while (!part.empty() && printer.textWidth(part) >= width)
                    part.pop_back();
                c = part.size();
            } else {
                part = text.substr(0, c - 1);
            }
            printer.printLine(part);
            printer.setCurrentX(left);
            text.erase(0, c);
            if (n == 2)
                return;
            c = 1;
            s = 1;
            n = 2;
        }
        printer.printLine(part);
    } catch (const PrintError &) {
        // The item ends here; the list goes on with the next one.
    }
}

std::optional<PrintError> PrintPasswordList(PrintTarget &printer,
                                            const std::vector<std::string> &lstDesc)
{
    try {
        int y = printer.currentY() + kTop;
        for (const std::string &line : lstDesc) {
            for (std::string &item : entryItems(line)) {
                const int h = printer.textHeight("X");
                int top = y;
                if (y + 2 * h > kPageBreak) {
                    printer.newPage();
                    top = printer.currentY();
                    y = printer.currentY() + kTop;
                }
                PrintWrapped(printer, kLeft, top, kRight, std::move(item));
                if (printer.currentY() > y)
                    y = printer.currentY();
            }
        }
    } catch (const PrintError &error) {
        return error;
    }
    return std::nullopt;
}

std::string printErrorMessage(const PrintError &error)
{
    return error.description + ". Error " + std::to_string(error.number)
        + " occured in module Reports, procedure SummaryRptLines.";
}

} // namespace kv::printing
