#pragma once

#include "core/platform/Printers.h"

#include <QString>

#include <filesystem>
#include <memory>

namespace kv {

class Dialogs;
class ProgramFolder;

// The system's printers from the print module (PrintModule.h) in the program's folder, loaded at
// the first call. Where the module cannot be loaded, the print dialog tells the user so (with
// the module's path and the reason) instead of opening, and there are no printers.
class LazyPrinters : public Printers {
public:
    // folder: where the module is; dialogs: where the failure is told.
    LazyPrinters(ProgramFolder &folder, Dialogs &dialogs);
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
    // The module's printers, loaded at the first call; null when it cannot be loaded (the reason
    // is in m_failure).
    Printers *loaded();

    ProgramFolder &m_folder;
    Dialogs &m_dialogs;
    std::unique_ptr<Printers> m_printers;
    std::filesystem::path m_modulePath; // set once loading was tried
    QString m_failure;
};

} // namespace kv
