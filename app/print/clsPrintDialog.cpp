/*
 * Holds a page range and print flags, shows the system's print dialog with them and the current
 * printer's set-up, and applies a confirmed answer to the printers service. The four page setters
 * share one routine that restores the order of the range.
 */
#include "print/clsPrintDialog.h"

#include "core/platform/Platform.h"

#include <algorithm>
#include <array>

namespace kv {

void clsPrintDialog::pin(std::size_t set, std::int16_t value)
{
    // The array order is the rule itself: each place must not exceed the next. With 1, 2, 5, 9
    // held, setFromPage(7) gives 1, 7, 7, 9; setMax(3) after that gives 1, 3, 3, 3.
    const std::array<std::int16_t *, 4> chain {&m_min, &m_from, &m_to, &m_max};
    const std::int16_t pinned = std::max<std::int16_t>(value, 0);
    *chain[set] = pinned;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (i < set)
            *chain[i] = std::min(*chain[i], pinned);
        else if (i > set)
            *chain[i] = std::max(*chain[i], pinned);
}

void clsPrintDialog::setMin(std::int16_t value)
{
    pin(0, value);
}

void clsPrintDialog::setFromPage(std::int16_t value)
{
    pin(1, value);
}

void clsPrintDialog::setToPage(std::int16_t value)
{
    pin(2, value);
}

void clsPrintDialog::setMax(std::int16_t value)
{
    pin(3, value);
}

bool clsPrintDialog::ShowPrinter()
{
    Printers &printers = platform().printers();
    const PrinterSetup current = printers.current();
    const PrintDialogAnswer answer = printers.showPrintDialog({.flags = Flags,
                                                               .fromPage = m_from,
                                                               .toPage = m_to,
                                                               .minPage = m_min,
                                                               .maxPage = m_max,
                                                               .printer = current});
    if (!answer.accepted)
        return false;

    Flags = answer.flags;
    // The dialog's range is stored as it came back, as the dialog's own record holds it.
    m_from = std::int16_t(std::clamp(answer.fromPage, 0, 0x7FFF));
    // 0x7FFF is the largest value the 16-bit field holds, so 40000 is stored as 32767 and -1 as 0
    // instead of wrapping round in the cast.
    m_to = std::int16_t(std::clamp(answer.toPage, 0, 0x7FFF));
    if (answer.printer.deviceName.compare(current.deviceName, Qt::CaseSensitive) != 0) {
        const QString wanted = answer.printer.deviceName.toUpper();
        for (const QString &name : printers.installed()) {
            if (name.toUpper() == wanted) {
                // Passes on the installed list's spelling, since the match ignores case and the
                // dialog's name may differ in it.
                printers.makeCurrent(name);
                break;
            }
        }
    }
    // A setting the printer refuses is skipped.
    printers.setCopies(answer.printer.copies);
    printers.setDuplex(answer.printer.duplex);
    printers.setOrientation(answer.printer.orientation);
    return true;
}

} // namespace kv
