// kv_target: the window that end-to-end journeys type into.
//
//   kv_target --title <window title> --out <file> [--title-counts]
//
// Shows one multi-line text box with the keyboard focus. With --title-counts the window title
// ends with how many characters the box holds, so it changes with every key, as a browser's or
// an editor's caption changes while the user works in it. Snapshots of what it received are
// written atomically (temporary file, then rename):
//   <file>       the text box's content, UTF-8
//   <file>.keys  the key log, one key press per line (written before <file>)
// A snapshot is written on SIGUSR1, and on SIGTERM/SIGINT or window close just before exiting.
// SIGUSR2 clears the text box and the key log, then writes a snapshot (an acknowledgement).
// A reader deletes <file>, sends the signal and waits for <file> to appear.

#include "RecordingEdit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextDocument>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

bool writeAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
        && file.commit();
}

void snapshot(const RecordingEdit &edit, const QString &out)
{
    writeAtomically(out + QStringLiteral(".keys"),
                    edit.keyLog().join(QLatin1Char('\n')).toUtf8()
                        + (edit.keyLog().isEmpty() ? "" : "\n"));
    // The raw text keeps no-break spaces (toPlainText turns them into spaces); its paragraph
    // separators become line breaks.
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    writeAtomically(out, text.toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("title"), QStringLiteral("Window title."),
                      QStringLiteral("title"), QStringLiteral("kv_target")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Snapshot file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("title-counts"),
                      QStringLiteral("The title ends with the box's character count.")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        fprintf(stderr, "kv_target: --out <file> is required\n");
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    for (int number : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT}) {
        struct sigaction action { };
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }

    RecordingEdit edit;
    const QString title = parser.value(QStringLiteral("title"));
    edit.setWindowTitle(title);
    if (parser.isSet(QStringLiteral("title-counts")))
        QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, title] {
            edit.setWindowTitle(
                QStringLiteral("%1 (%2)").arg(title).arg(edit.document()->characterCount() - 1));
        });
    edit.resize(600, 400);

    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char number = 0;
        if (::read(g_signalPipe[0], &number, 1) != 1)
            return;
        if (number == SIGUSR2)
            edit.clearAll();
        if (number == SIGUSR1 || number == SIGUSR2) {
            snapshot(edit, out);
            return;
        }
        app.quit();
    });

    edit.show();
    edit.activateWindow();
    edit.setFocus();
    const int result = app.exec();
    snapshot(edit, out);
    return result;
}
