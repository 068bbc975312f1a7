#pragma once

#include "print/PrintTarget.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace kv {

// The settings of a printer that the print dialog shows and hands back. Codes are the system's
// printer-settings codes: orientation 1 portrait, 2 landscape; duplex 1 one-sided, 2 long edge
// (vertical), 3 short edge (horizontal).
struct PrinterSetup {
    QString deviceName; // the printer's (queue's) name
    int orientation = 1;
    int duplex = 1;
    int copies = 1;
};

// One run of the system's print dialog: the dialog's flags and page range, pre-set to a printer.
struct PrintDialogRequest {
    std::uint32_t flags = 0;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
    PrinterSetup printer;
};

struct PrintDialogAnswer {
    bool accepted = false; // false: cancelled or failed
    std::uint32_t flags = 0;
    int fromPage = 0;
    int toPage = 0;
    PrinterSetup printer; // the chosen printer and its settings
};

// How a document is set up on the current printer before it is printed.
struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString fontName;
    double fontSize = 10; // points
};

// An open print document: a PrintTarget whose pages go to the printer when it ends.
class PrintDocument : public PrintTarget {
public:
    // Ends the document: the job is handed to the printer. False when that failed.
    virtual bool endDoc() = 0;
};

// The printers of the system and the program's current printer (at first the system's default
// printer, else the first installed one).
class Printers {
public:
    // Flags of the print dialog that have an effect here.
    static constexpr std::uint32_t PD_SELECTION = 0x1;
    static constexpr std::uint32_t PD_PAGENUMS = 0x2;
    static constexpr std::uint32_t PD_NOSELECTION = 0x4;
    static constexpr std::uint32_t PD_NOPAGENUMS = 0x8;
    static constexpr std::uint32_t PD_DISABLEPRINTTOFILE = 0x80000;

    virtual ~Printers() = default;

    // The current printer; an empty device name when no printer is installed.
    virtual PrinterSetup current() = 0;
    // The device names of the installed printers.
    virtual QStringList installed() = 0;
    // Makes the installed printer of this name current; false when there is none of that name.
    virtual bool makeCurrent(const QString &deviceName) = 0;
    // Each sets one setting of the current printer; false when the printer refuses the value.
    virtual bool setCopies(int copies) = 0;
    virtual bool setDuplex(int duplex) = 0;
    virtual bool setOrientation(int orientation) = 0;

    // Shows the system's print dialog modally.
    virtual PrintDialogAnswer showPrintDialog(const PrintDialogRequest &request) = 0;

    // Opens a document on the current printer with this page setup; nullptr when the printer
    // cannot be opened, with the reason in *error.
    virtual std::unique_ptr<PrintDocument> openDocument(const PageSetup &setup, PrintError *error)
        = 0;
};

} // namespace kv
