#pragma once

#include <QString>
#include <QStringList>

namespace kv::e2e {

// A real printer for journeys: a private CUPS server with one PDF queue (scripts/pdf-printer),
// kept in a folder of its own. Started by the constructor (or reused when it already runs
// there), stopped by the destructor. Programs reach it through CUPS_SERVER, which the
// constructor sets for this process and so for every child started afterwards.
class PdfPrinter {
public:
    explicit PdfPrinter(const QString &folder);
    ~PdfPrinter();
    PdfPrinter(const PdfPrinter &) = delete;
    PdfPrinter &operator=(const PdfPrinter &) = delete;

    bool isReady() const { return m_ready; }
    // The printer cannot run here at all (not root, CUPS or cups-pdf missing): skip, not fail.
    bool isUnavailable() const { return m_unavailable; }
    const QString &error() const { return m_error; }

    const QString &queue() const { return m_queue; }
    // The jobs the queue has taken so far, finished or not (their ids).
    QStringList jobs() const;
    // The PDF files the queue has written so far (full paths, oldest first).
    QStringList pdfFiles() const;
    // Waits until a PDF that is not in `before` is complete; empty when none came in time.
    QString waitForNewPdf(const QStringList &before, int timeoutMs = 90000) const;

private:
    QString m_folder;
    QString m_queue;
    QString m_error;
    bool m_ready = false;
    bool m_unavailable = false;
};

} // namespace kv::e2e
