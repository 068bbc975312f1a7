#include "print/clsPrintDialog.h"

#include "core/platform/Platform.h"

#include <algorithm>

namespace kv {

namespace {

std::int16_t nonNegative(std::int16_t value)
{
    return std::max<std::int16_t>(value, 0);
}

void raise(std::int16_t &value, std::int16_t floor)
{
    value = std::max(value, floor);
}

void lower(std::int16_t &value, std::int16_t ceiling)
{
    value = std::min(value, ceiling);
}

} // namespace

void clsPrintDialog::setMin(std::int16_t value)
{
    m_min = nonNegative(value);
    raise(m_from, m_min);
    raise(m_to, m_min);
    raise(m_max, m_min);
}

void clsPrintDialog::setFromPage(std::int16_t value)
{
    m_from = nonNegative(value);
    raise(m_to, m_from);
    raise(m_max, m_from);
    lower(m_min, m_from);
}

void clsPrintDialog::setToPage(std::int16_t value)
{
    m_to = nonNegative(value);
    raise(m_max, m_to);
    lower(m_from, m_to);
    lower(m_min, m_to);
}

void clsPrintDialog::setMax(std::int16_t value)
{
    m_max = nonNegative(value);
    lower(m_to, m_max);
    lower(m_from, m_max);
    lower(m_min, m_max);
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
    m_to = std::int16_t(std::clamp(answer.toPage, 0, 0x7FFF));
    if (answer.printer.deviceName.compare(current.deviceName, Qt::CaseSensitive) != 0) {
        const QString wanted = answer.printer.deviceName.toUpper();
        for (const QString &name : printers.installed()) {
            if (name.toUpper() == wanted) {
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
