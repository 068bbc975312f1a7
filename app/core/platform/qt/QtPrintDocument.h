#pragma once

#include "core/platform/Printers.h"

#include <QFontMetricsF>
#include <QPainter>

class QPrinter;

namespace kv {

// A print document on a QPrinter: twips on the printer's drawing area, converted to the
// printer's own resolution. The job goes to the printer at endDoc(); a document destroyed
// before that is aborted and prints nothing.
class QtPrintDocument : public PrintDocument {
public:
    // Sets the printer's page up and begins painting; isOpen() tells whether that worked.
    QtPrintDocument(QPrinter &printer, const PageSetup &setup);
    ~QtPrintDocument() override;
    bool isOpen() const { return m_painter.isActive(); }

    int textWidth(std::string_view text) override;
    int textHeight(std::string_view text) override;
    int currentX() const override { return m_x; }
    int currentY() const override { return m_y; }
    void setCurrentX(int x) override { m_x = x; }
    void setCurrentY(int y) override { m_y = y; }
    void printLine(std::string_view text) override;
    void newPage() override;
    bool endDoc() override;

private:
    double toDevice(int twips) const;
    int toTwips(double device) const;

    QPrinter &m_printer;
    QPainter m_painter;
    QFontMetricsF m_metrics;
    int m_x = 0;
    int m_y = 0;
};

} // namespace kv
