// Printing with the real program on a real (PDF) printer: a list of 120 entries with long
// descriptions and passwords with Western characters goes from setup mode's settings window
// through the print dialog and CUPS into a PDF, which is read back: Letter pages, as many as the
// layout gives, every entry's lines in order, each page's first line half an inch from the top.
// Cancelling the dialog prints nothing.

#include "Journey.h"
#include "PdfPrinter.h"

#include "core/platform/qt/QtPrintDocument.h"
#include "print/PrintButton.h"
#include "print/PrintingMod.h"
#include "store/Cp1252.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace {

const QString kSettingsTitle = QStringLiteral("^Settings and Defaults$");
const QString kPrintTitle = QStringLiteral("^Print$");
constexpr const char *kAdmin = "printme";

// "Print Password &File" on the settings window.
const QPoint kPrint = centre(120, 4050, 2040, 345);

std::string bytes(const QString &text)
{
    return kv::cp1252::fromUtf8(text.toStdString()).value();
}

QString utf8(const std::string &codePage)
{
    return QString::fromStdString(kv::cp1252::toUtf8(codePage));
}

// 120 entries: short and long descriptions (some longer than two printed lines), user IDs now
// and then empty, passwords with Western characters, some a single word too wide for a line.
std::vector<kv::Entry> entries()
{
    const QString western = QStringLiteral("éüßÄÖñçøÆ€£¿");
    std::vector<kv::Entry> list;
    for (int i = 0; i < 120; ++i) {
        QString description = QStringLiteral("Account %1 %2").arg(i).arg(western.mid(i % 12, 3));
        if (i % 9 == 4 || i % 20 == 7)
            description += QStringLiteral(" with a description long enough to wrap onto a "
                                          "second printed line, as some users write them "
                                          "when they keep notes about their accounts here");
        if (i % 20 == 7)
            description += QStringLiteral(" and then goes on so far that even the second "
                                          "line cannot hold what is left of it: words, more "
                                          "words, and yet more words until the page edge is "
                                          "crossed once again and the rest is not printed");
        QString password = QStringLiteral("Pw%1-%2").arg(i).arg(western);
        if (i % 15 == 11)
            password += QString(150, QLatin1Char('x')) + QStringLiteral("END");
        const QString user = i % 6 == 5 ? QString() : QStringLiteral("user%1@exämple.org").arg(i);
        list.push_back({bytes(description), bytes(user), bytes(password), "{@USER@}", {}, 'P'});
    }
    return list;
}

// Forwards to a real print document and records each printed line with its page.
class PageRecorder : public kv::PrintTarget {
public:
    explicit PageRecorder(kv::PrintTarget &inner)
        : m_inner(inner)
    {
    }
    int textWidth(std::string_view t) override { return m_inner.textWidth(t); }
    int textHeight(std::string_view t) override { return m_inner.textHeight(t); }
    int currentX() const override { return m_inner.currentX(); }
    int currentY() const override { return m_inner.currentY(); }
    void setCurrentX(int x) override { m_inner.setCurrentX(x); }
    void setCurrentY(int y) override { m_inner.setCurrentY(y); }
    void printLine(std::string_view t) override
    {
        m_pages.back() << utf8(std::string(t)).simplified();
        m_inner.printLine(t);
    }
    void newPage() override
    {
        m_inner.newPage();
        m_pages.append(QStringList());
    }
    QList<QStringList> pages() const { return m_pages; }

private:
    kv::PrintTarget &m_inner;
    QList<QStringList> m_pages {QStringList()};
};

// The pages the layout gives for the list in the printout's font, laid out on a PDF printer of
// the same resolution as the real one.
QList<QStringList> predictedPages(const std::vector<std::string> &lines, const QString &scratch)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch);
    kv::QtPrintDocument document(printer,
                                 {.paper = QPageSize::Letter,
                                  .orientation = QPageLayout::Portrait,
                                  .fontName = QString::fromLatin1(kv::PrintButton::kFontName),
                                  .fontSize = kv::PrintButton::kFontSize});
    PageRecorder recorder(document);
    if (kv::printing::PrintPasswordList(recorder, lines))
        return {};
    document.endDoc();
    return recorder.pages();
}

QString tool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text, page by page: its non-empty lines with runs of spaces made one.
QList<QStringList> pdfPages(const QString &pdf)
{
    QList<QStringList> pages;
    const QString text
        = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString &page : text.split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        if (!lines.isEmpty())
            pages << lines;
    }
    return pages;
}

// The top (points) of the first word on every page, from pdftotext's word boxes.
QList<double> firstLineTops(const QString &pdf)
{
    QList<double> tops;
    const QString boxes
        = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(
        QStringLiteral("<page [^>]*>\\s*<word [^>]*yMin=\"([0-9.]+)\""));
    auto it = page.globalMatch(boxes);
    while (it.hasNext())
        tops << it.next().captured(1).toDouble();
    return tops;
}

} // namespace

class TestPrintE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsTheListThroughCups();

private:
    // Opens the print dialog from the settings window.
    std::optional<WindowId> openPrintDialog(WindowId settings);

    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
    std::unique_ptr<PdfPrinter> m_printer;
};

void TestPrintE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
    m_printer = std::make_unique<PdfPrinter>(QStringLiteral(KV_PDF_PRINTER_FOLDER));
    if (m_printer->isUnavailable())
        QSKIP(qPrintable(QStringLiteral("no PDF printer here: ") + m_printer->error()));
    QVERIFY2(m_printer->isReady(), qPrintable(m_printer->error()));
}

void TestPrintE2E::cleanupTestCase()
{
    m_printer.reset();
}

std::optional<WindowId> TestPrintE2E::openPrintDialog(WindowId settings)
{
    if (!m_desktop->activate(settings) || !m_journey->click(settings, kPrint))
        return std::nullopt;
    return m_journey->waitAndFocus(kPrintTitle, 30000);
}

void TestPrintE2E::printsTheListThroughCups()
{
    // A program folder with the program, its print module and a password file of 120 entries.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
    QVERIFY(!program.isEmpty());
    kv::Holders h;
    h.txtAdmin = kAdmin;
    h.txtQuestion = "Pet?";
    for (const kv::Entry &e : entries())
        h.lstDesc.push_back(kv::entryline::build(e));
    const kv::SaveResult saved = writePassFile(folder.filePath(QStringLiteral("Pw.kvn")), h);
    QVERIFY2(saved.ok, saved.error.c_str());

    // Unlock, setup mode, settings window.
    QProcess *kvane = m_desktop->start(program, {});
    QVERIFY(kvane);
    const auto unlock = m_journey->waitAndFocus(kKeyvaneTitle, 15000);
    QVERIFY(unlock);
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kAdmin)));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
    const auto main = m_journey->waitAndFocus(kMainTitle, 15000);
    QVERIFY(main);
    QVERIFY(m_journey->click(*main, kSetup));
    if (const auto tip = m_journey->waitAndFocus(QStringLiteral("^Tip$"), 3000))
        QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(m_journey->click(*main, kSettings));
    const auto settings = m_journey->waitAndFocus(kSettingsTitle, 15000);
    QVERIFY(settings);

    // Cancel: no job.
    const QStringList jobsBefore = m_printer->jobs();
    const QStringList pdfsBefore = m_printer->pdfFiles();
    auto dialog = openPrintDialog(*settings);
    QVERIFY2(dialog, "no print dialog");
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kPrintTitle, XDesktop::Match::Name, 100),
                             10000);
    QTest::qWait(2000);
    QCOMPARE(m_printer->jobs(), jobsBefore);

    // OK: the dialog offers the PDF queue, and the job comes out of it as a PDF.
    dialog = openPrintDialog(*settings);
    QVERIFY2(dialog, "no print dialog");
    QTest::qWait(200);
    m_journey->shoot(*dialog, QStringLiteral("print-dialog"));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
    const QString pdf = m_printer->waitForNewPdf(pdfsBefore);
    QVERIFY2(!pdf.isEmpty(), "no PDF came out of the queue");
    QCOMPARE(m_printer->jobs().size(), jobsBefore.size() + 1);
    // The job carries the program's name as its title, so a shared queue lists no job without a
    // name (the queue's PDF file name begins with the job's title).
    QVERIFY2(QFileInfo(pdf).fileName().startsWith(QStringLiteral("Keyvane")), qPrintable(pdf));
    // The settings window's OK button has the focus again.
    QVERIFY(m_desktop->waitForFocus(*settings));

    // Letter pages, as many as the layout gives, with exactly the lines it gives.
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts"))),
             qPrintable(info));
    const QList<QStringList> predicted
        = predictedPages(h.lstDesc, folder.filePath(QStringLiteral("predicted.pdf")));
    QVERIFY(predicted.size() > 1);
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(predicted.size()))),
        qPrintable(info));
    const QList<QStringList> printed = pdfPages(pdf);
    QCOMPARE(printed.size(), predicted.size());
    for (qsizetype p = 0; p < printed.size(); ++p)
        QCOMPARE(printed[p], predicted[p]);

    // Every entry's three items in order, characters intact (the short ones whole).
    QStringList all;
    for (const QStringList &page : printed)
        all << page;
    qsizetype at = 0;
    for (const std::string &line : h.lstDesc) {
        for (const std::string &item : kv::printing::entryItems(line)) {
            const QString text = utf8(item).simplified();
            if (all.value(at) == text) {
                ++at;
                continue;
            }
            // Two lines: the first begins the item, the second is taken from what follows.
            const QString first = all.value(at);
            const QString second = all.value(at + 1);
            QVERIFY2(
                !first.isEmpty() && text.startsWith(first)
                    && text.mid(first.size()).contains(second),
                qPrintable(text + QStringLiteral(" | ") + first + QStringLiteral(" | ") + second));
            at += 2;
        }
    }
    QCOMPARE(at, all.size());

    // The first line of every page half an inch (36 points) from the top.
    const QList<double> tops = firstLineTops(pdf);
    QCOMPARE(tops.size(), predicted.size());
    for (double top : tops)
        QVERIFY2(qAbs(top - 36.0) < 1.0, qPrintable(QString::number(top)));

    // One page to look at.
    const QString pagePng = QStringLiteral(KV_SCREENSHOT_DIR "/printout-page2");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                  QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                  QStringLiteral("2"), QStringLiteral("-singlefile"), pdf, pagePng});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    QVERIFY(QFile::exists(pagePng + QStringLiteral(".png")));
}

QTEST_MAIN(TestPrintE2E)
#include "tst_print_e2e.moc"
