#include "core/platform/qt/QtPrintDocument.h"

#include "store/Cp1252.h"

#include <QPrinter>

#include <cmath>

namespace kv {

namespace {

constexpr int kTwipsPerInch = 1440;
// The printer's own error number and text for a page it could not start.
const PrintError kPrinterError {482, "Printer error"};

QString fromCodePage(std::string_view text)
{
    return QString::fromStdString(cp1252::toUtf8(text));
}

QFont documentFont(const PageSetup &setup)
{
    QFont font(setup.fontName);
    font.setPointSizeF(setup.fontSize);
    return font;
}

QPrinter &preparedPrinter(QPrinter &printer, const PageSetup &setup)
{
    // The job's title: a shared queue lists the job under the program's name, not as untitled.
    printer.setDocName(QStringLiteral("Keyvane"));
    printer.setPageSize(QPageSize(setup.paper));
    printer.setPageOrientation(setup.orientation);
    // The drawing area is what the printer can print on: Qt's own default margins would move
    // every position away from where the printout places it.
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
    return printer;
}

} // namespace

QtPrintDocument::QtPrintDocument(QPrinter &printer, const PageSetup &setup)
    : m_printer(preparedPrinter(printer, setup))
    , m_metrics(documentFont(setup), &m_printer)
{
    if (m_painter.begin(&m_printer))
        m_painter.setFont(documentFont(setup));
}

QtPrintDocument::~QtPrintDocument()
{
    if (m_painter.isActive()) {
        m_printer.abort();
        m_painter.end();
    }
}

double QtPrintDocument::toDevice(int twips) const
{
    return double(twips) * m_printer.resolution() / kTwipsPerInch;
}

int QtPrintDocument::toTwips(double device) const
{
    return int(std::lround(device * kTwipsPerInch / m_printer.resolution()));
}

int QtPrintDocument::textWidth(std::string_view text)
{
    return toTwips(m_metrics.horizontalAdvance(fromCodePage(text)));
}

int QtPrintDocument::textHeight(std::string_view)
{
    // One line of text, leading included: what printing a line moves down by.
    return toTwips(m_metrics.lineSpacing());
}

void QtPrintDocument::printLine(std::string_view text)
{
    if (!m_painter.isActive())
        throw kPrinterError;
    m_painter.drawText(QPointF(toDevice(m_x), toDevice(m_y) + m_metrics.ascent()),
                       fromCodePage(text));
    m_x = 0;
    m_y += textHeight(text);
}

void QtPrintDocument::newPage()
{
    if (!m_painter.isActive() || !m_printer.newPage())
        throw kPrinterError;
    m_x = 0;
    m_y = 0;
}

bool QtPrintDocument::endDoc()
{
    return m_painter.isActive() && m_painter.end();
}

} // namespace kv
