#pragma once

#include "core/platform/Printers.h"

#include <memory>

class QPrinter;

namespace kv {

// The system's printers as Qt sees them (CUPS queues on Linux), Qt's print dialog, and one
// QPrinter as the program's current printer, made when first needed.
class QtPrinters : public Printers {
public:
    QtPrinters();
    ~QtPrinters() override;

    PrinterSetup current() override;
    QStringList installed() override;
    bool makeCurrent(const QString &deviceName) override;
    bool setCopies(int copies) override;
    bool setDuplex(int duplex) override;
    bool setOrientation(int orientation) override;
    PrintDialogAnswer showPrintDialog(const PrintDialogRequest &request) override;
    std::unique_ptr<PrintDocument> openDocument(const PageSetup &setup, PrintError *error) override;

private:
    QPrinter &printer();

    std::unique_ptr<QPrinter> m_printer;
};

} // namespace kv
