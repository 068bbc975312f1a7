/*
 * Runs a PDF print queue through a helper script and watches it with lpstat. The constructor
 * starts the script and reads the server and queue from its output; after that, jobs and finished
 * files are looked up afresh on every call. To catch one print, a caller takes pdfFiles() first,
 * prints, then passes that list to waitForNewPdf.
 */
#include "PdfPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace kv::e2e {

namespace {

struct Run {
    int exitCode = -1;
    QString out;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    // This also fails when the program could not be started. Both cases keep the exit code at -1,
    // so callers need only compare it with 0.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = QString::fromLocal8Bit(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace

PdfPrinter::PdfPrinter(const QString &folder)
    : m_folder(QDir(folder).absolutePath())
{
    const Run started
        = run(QStringLiteral(KV_PDF_PRINTER_SCRIPT), {QStringLiteral("start"), m_folder});
    if (started.exitCode != 0) {
        // The script's exit code 2 is the one that means unavailable; other codes are plain
        // errors, with the script's output as the message.
        m_unavailable = started.exitCode == 2;
        m_error = started.out.trimmed();
        return;
    }
    for (const QString &line : started.out.split(QLatin1Char('\n'))) {
        // The numbers given to mid() are the prefix lengths: 12 for "CUPS_SERVER=" and 6 for
        // "QUEUE=", so "QUEUE=pdf" yields "pdf".
        if (line.startsWith(QLatin1String("CUPS_SERVER=")))
            qputenv("CUPS_SERVER", line.mid(12).toLocal8Bit());
        else if (line.startsWith(QLatin1String("QUEUE=")))
            m_queue = line.mid(6);
    }
    m_ready = !m_queue.isEmpty() && !qEnvironmentVariableIsEmpty("CUPS_SERVER");
    if (!m_ready)
        m_error = QStringLiteral("pdf-printer said: ") + started.out;
}

PdfPrinter::~PdfPrinter()
{
    run(QStringLiteral(KV_PDF_PRINTER_SCRIPT), {QStringLiteral("stop"), m_folder});
}

QStringList PdfPrinter::jobs() const
{
    const Run listed
        = run(QStringLiteral("lpstat"),
              {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), m_queue});
    QStringList ids;
    for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << line.section(QLatin1Char(' '), 0, 0);
    return ids;
}

QStringList PdfPrinter::pdfFiles() const
{
    QStringList files;
    const QDir out(m_folder + QStringLiteral("/out"));
    for (const QFileInfo &info :
         out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << info.absoluteFilePath();
    return files;
}

QString PdfPrinter::waitForNewPdf(const QStringList &before, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The backend writes the file while the job runs; it is complete once the job is.
        const Run notDone = run(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_queue});
        // Without the exit code check, an lpstat that failed without output would look like an
        // empty queue.
        if (notDone.exitCode == 0 && notDone.out.trimmed().isEmpty()) {
            for (const QString &file : pdfFiles())
                if (!before.contains(file))
                    return file;
        }
        QThread::msleep(250);
    }
    return {};
}

} // namespace kv::e2e
