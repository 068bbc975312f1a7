/*
 * Handles the click that prints the password list: an empty list gets a message, while a filled
 * one goes through the printer dialog, a document opened with a fixed page set-up, the printout
 * itself and the hand-over to the printer. Failures after the dialog end in message boxes here and
 * are not returned to the caller.
 */
#include "print/PrintButton.h"

#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "print/PrintingMod.h"
#include "print/clsPrintDialog.h"

#include <QWidget>

namespace kv {

const char *const PrintButton::kFontName = "Times New Roman";

namespace {

void showPrintError(const PrintError &error)
{
    platform().msgBox(QString::fromStdString(printing::printErrorMessage(error)), MsgButtons::OK,
                      MsgIcon::Critical,
                      QString::fromLatin1(printing::kPrintErrorTitle.data(),
                                          qsizetype(printing::kPrintErrorTitle.size())));
}

void print(const std::vector<std::string> &entries)
{
    clsPrintDialog dialog;
    dialog.Flags = Printers::PD_NOSELECTION | Printers::PD_DISABLEPRINTTOFILE;
    if (!dialog.ShowPrinter())
        return;

    // The page set-up replaces what was chosen in the dialog.
    const PageSetup setup {.paper = QPageSize::Letter,
                           .orientation = QPageLayout::Portrait,
                           .fontName = QString::fromLatin1(PrintButton::kFontName),
                           .fontSize = PrintButton::kFontSize};
    PrintError error;
    const auto document = platform().printers().openDocument(setup, &error);
    if (!document) {
        showPrintError(error);
        return;
    }
    // A failure part-way does not skip endDoc: the document is still ended, so the pages printed
    // so far are handed over, and a second message can follow the first.
    if (const auto failed = printing::PrintPasswordList(*document, entries))
        showPrintError(*failed);
    if (!document->endDoc())
        showPrintError({482, "Printer error: the document could not be handed to the printer"});
}

} // namespace

void PrintButton::click(Password_frm &main, QWidget *cmdPrint, QWidget *cmdClose)
{
    // In help mode the click ends here, so nothing is printed and the focus is not moved.
    if (helpTest(cmdPrint))
        return;
    const std::vector<std::string> &entries = main.holders().lstDesc;
    if (entries.empty())
        platform().msgBox(QStringLiteral("No passwords have been entered."), MsgButtons::OK,
                          MsgIcon::Exclamation, QStringLiteral("Nothing to Print!"));
    else
        print(entries);
    if (cmdClose)
        cmdClose->setFocus();
}

} // namespace kv
