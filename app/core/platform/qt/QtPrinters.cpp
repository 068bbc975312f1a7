/*
 * Keeps one printer for the program and lets callers read it, change it and print on it. The
 * setters and openDocument() all work on the object that printer() creates at first use, so a
 * change lasts for later documents. The print dialog works on a printer of its own and only
 * reports what the user chose. Orientation and duplex cross this interface as plain numbers,
 * translated to Qt's enums by the helpers.
 */
#include "core/platform/qt/QtPrinters.h"

#include "core/platform/qt/QtPrintDocument.h"

#include <QFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv {

namespace {

// Numbers other than 2 and 3 mean one-sided, so callers that must refuse bad values check the
// range first, as setDuplex() does.
QPrinter::DuplexMode toQtDuplex(int duplex)
{
    switch (duplex) {
    case 2:
        return QPrinter::DuplexLongSide;
    case 3:
        return QPrinter::DuplexShortSide;
    default:
        return QPrinter::DuplexNone;
    }
}

// Qt's automatic mode has no number here and is reported as 1, one-sided.
int fromQtDuplex(QPrinter::DuplexMode duplex)
{
    switch (duplex) {
    case QPrinter::DuplexLongSide:
        return 2;
    case QPrinter::DuplexShortSide:
        return 3;
    default:
        return 1;
    }
}

PrinterSetup setupOf(const QPrinter &printer)
{
    return {.deviceName = printer.printerName(),
            .orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1,
            .duplex = fromQtDuplex(printer.duplex()),
            .copies = printer.copyCount()};
}

// The device is chosen first so that the values after it apply to that printer; an empty name
// keeps the one Qt selected.
void applySetup(QPrinter &printer, const PrinterSetup &setup)
{
    if (!setup.deviceName.isEmpty())
        printer.setPrinterName(setup.deviceName);
    printer.setPageOrientation(setup.orientation == 2 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    printer.setDuplex(toQtDuplex(setup.duplex));
    printer.setCopyCount(setup.copies);
}

// Starts with every option this dialog may offer and takes away those the flags forbid; collating
// and page size stay whatever the flags are.
QAbstractPrintDialog::PrintDialogOptions dialogOptions(std::uint32_t flags)
{
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    if (flags & Printers::PD_DISABLEPRINTTOFILE)
        options &= ~QAbstractPrintDialog::PrintToFile;
    if (flags & Printers::PD_NOSELECTION)
        options &= ~QAbstractPrintDialog::PrintSelection;
    if (flags & Printers::PD_NOPAGENUMS)
        options &= ~QAbstractPrintDialog::PrintPageRange;
    return options;
}

} // namespace

// The substitution holds for the whole application, not just for printing.
QtPrinters::QtPrinters()
{
    // The printout's font where the system lacks it: its metric twin.
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}

QtPrinters::~QtPrinters() = default;

QPrinter &QtPrinters::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // No system default: the first installed printer, as the print dialog would offer.
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (m_printer->printerName().isEmpty() && !names.isEmpty())
            m_printer->setPrinterName(names.first());
    }
    return *m_printer;
}

PrinterSetup QtPrinters::current()
{
    return setupOf(printer());
}

QStringList QtPrinters::installed()
{
    return QPrinterInfo::availablePrinterNames();
}

bool QtPrinters::makeCurrent(const QString &deviceName)
{
    // The name must match an installed one exactly; otherwise the current printer stays as it was.
    if (!installed().contains(deviceName))
        return false;
    printer().setPrinterName(deviceName);
    return printer().printerName() == deviceName;
}

bool QtPrinters::setCopies(int copies)
{
    if (copies < 1)
        return false;
    printer().setCopyCount(copies);
    // Read back because the setter returns nothing, so a count that did not take is reported as
    // false.
    return printer().copyCount() == copies;
}

bool QtPrinters::setDuplex(int duplex)
{
    if (duplex < 1 || duplex > 3)
        return false;
    const QPrinter::DuplexMode mode = toQtDuplex(duplex);
    const QPrinterInfo info(printer());
    // One-sided skips the query, so duplex can be turned off even on a printer that lists no
    // modes.
    if (mode != QPrinter::DuplexNone && !info.supportedDuplexModes().contains(mode))
        return false;
    printer().setDuplex(mode);
    return true;
}

bool QtPrinters::setOrientation(int orientation)
{
    if (orientation != 1 && orientation != 2)
        return false;
    return printer().setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
}

PrintDialogAnswer QtPrinters::showPrintDialog(const PrintDialogRequest &request)
{
    // A separate printer, so neither accepting nor cancelling changes the shared one; the caller
    // gets the choice in answer.printer.
    QPrinter chosen(QPrinter::HighResolution);
    applySetup(chosen, request.printer);
    QPrintDialog dialog(&chosen);
    dialog.setOptions(dialogOptions(request.flags));
    // Without a positive maximum the dialog keeps its own page limits, and the requested pages are
    // not shown.
    if (request.maxPage > 0) {
        dialog.setMinMax(request.minPage, request.maxPage);
        dialog.setFromTo(request.fromPage, request.toPage);
    }
    if (request.flags & PD_PAGENUMS)
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    else if (request.flags & PD_SELECTION)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);

    PrintDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    answer.accepted = true;
    // Both range bits are cleared before the user's choice is set: a request with PD_PAGENUMS
    // answered by "Selection" returns PD_SELECTION alone, and "All" returns neither.
    answer.flags = request.flags & ~(PD_PAGENUMS | PD_SELECTION);
    if (dialog.printRange() == QAbstractPrintDialog::PageRange)
        answer.flags |= PD_PAGENUMS;
    else if (dialog.printRange() == QAbstractPrintDialog::Selection)
        answer.flags |= PD_SELECTION;
    const bool range = dialog.printRange() == QAbstractPrintDialog::PageRange;
    // The dialog's page numbers count only for a page range; otherwise the request's own come back
    // unchanged.
    answer.fromPage = range ? dialog.fromPage() : request.fromPage;
    answer.toPage = range ? dialog.toPage() : request.toPage;
    answer.printer = setupOf(chosen);
    return answer;
}

std::unique_ptr<PrintDocument> QtPrinters::openDocument(const PageSetup &setup, PrintError *error)
{
    // The document holds a reference to the shared printer, so this object must outlive it.
    // Opening it also sets the page up on that printer, and current() then reports the setup's
    // orientation.
    auto document = std::make_unique<QtPrintDocument>(printer(), setup);
    if (document->isOpen())
        return document;
    if (error)
        *error = {482,
                  printer().printerName().isEmpty() ? "No printer is installed"
                                                    : "Printer error: "
                          + printer().printerName().toStdString() + " cannot be opened"};
    return nullptr;
}

} // namespace kv
