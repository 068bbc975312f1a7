#include "core/platform/qt/LazyPrinters.h"

#include "core/platform/Dialogs.h"
#include "core/platform/ProgramFolder.h"
#include "core/platform/posix/CheckedModule.h"
#include "core/platform/qt/PrintModule.h"

namespace kv {

// Loads nothing yet. Both references are kept, so the folder and dialogs must outlive this object.
LazyPrinters::LazyPrinters(ProgramFolder &folder, Dialogs &dialogs)
    : m_folder(folder)
    , m_dialogs(dialogs)
{
}

LazyPrinters::~LazyPrinters() = default;

Printers *LazyPrinters::loaded()
{
    if (!m_modulePath.empty())
        return m_printers.get();
    m_modulePath = m_folder.programFolder() / print_module::kFileName;
    posix::CheckedModule module(m_modulePath);
    // Never unloaded: documents and dialogs made by it may outlive any one call.
    module.keepLoaded();
    const auto make
        = reinterpret_cast<print_module::MakePrinters>(module.symbol(print_module::kEntryName));
    if (make)
        m_printers.reset(make());
    else if (!module.loaded())
        m_failure = QString::fromStdString(module.error());
    else
        m_failure = QStringLiteral("it has no entry point %1")
                        .arg(QLatin1String(print_module::kEntryName));
    return m_printers.get();
}

PrinterSetup LazyPrinters::current()
{
    Printers *printers = loaded();
    return printers ? printers->current() : PrinterSetup {};
}

QStringList LazyPrinters::installed()
{
    Printers *printers = loaded();
    return printers ? printers->installed() : QStringList {};
}

bool LazyPrinters::makeCurrent(const QString &deviceName)
{
    Printers *printers = loaded();
    return printers && printers->makeCurrent(deviceName);
}

bool LazyPrinters::setCopies(int copies)
{
    Printers *printers = loaded();
    return printers && printers->setCopies(copies);
}

bool LazyPrinters::setDuplex(int duplex)
{
    Printers *printers = loaded();
    return printers && printers->setDuplex(duplex);
}

bool LazyPrinters::setOrientation(int orientation)
{
    Printers *printers = loaded();
    return printers && printers->setOrientation(orientation);
}

PrintDialogAnswer LazyPrinters::showPrintDialog(const PrintDialogRequest &request)
{
    if (Printers *printers = loaded())
        return printers->showPrintDialog(request);
    m_dialogs.messageBox(
        {.text = QStringLiteral("Printing is not available: the print module\n%1\n"
                                "cannot be loaded:\n%2")
                     .arg(QString::fromStdString(m_modulePath.string()), m_failure),
         .title = QStringLiteral("Keyvane"),
         .buttons = MsgButtons::OK,
         .icon = MsgIcon::Critical});
    return {};
}

std::unique_ptr<PrintDocument> LazyPrinters::openDocument(const PageSetup &setup, PrintError *error)
{
    if (Printers *printers = loaded())
        return printers->openDocument(setup, error);
    // The caller may pass null when it does not want the reason; the null document alone then
    // signals failure.
    if (error)
        *error = {482, "Printer error: the print module cannot be loaded"};
    return nullptr;
}

} // namespace kv
