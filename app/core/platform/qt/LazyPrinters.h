#pragma once

#include "core/platform/Printers.h"

#include <QString>

#include <memory>

namespace kv {

class Dialogs;

// The system's printers from the print module (PrintModule.h), loaded at the first call. Where
// the module cannot be loaded, the print dialog tells the user so (with the module's path and
// the reason) instead of opening, and there are no printers.
class LazyPrinters : public Printers {
public:
    // modulePath: the module's file; dialogs: where the failure is told.
    LazyPrinters(QString modulePath, Dialogs &dialogs);
    ~LazyPrinters() override;

    PrinterSetup current() override;
    QStringList installed() override;
    bool makeCurrent(const QString &deviceName) override;
    bool setCopies(int copies) override;
    bool setDuplex(int duplex) override;
    bool setOrientation(int orientation) override;
    PrintDialogAnswer showPrintDialog(const PrintDialogRequest &request) override;
    std::unique_ptr<PrintDocument> openDocument(const PageSetup &setup, PrintError *error) override;

private:
    // The module's printers; null when it cannot be loaded (the reason is in m_failure).
    Printers *loaded();

    QString m_modulePath;
    Dialogs &m_dialogs;
    bool m_tried = false;
    std::unique_ptr<Printers> m_printers;
    QString m_failure;
};

} // namespace kv
