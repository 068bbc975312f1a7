/*
 * Shows Qt's file dialog under the rules of a FileDialogRequest. showFileDialog() translates the
 * filter string and start folder, then runs a RecordDialog, whose accept() passes the typed name
 * to check(). The verdict refuses the name, asks the user or lets it through, and until a name
 * passes the dialog stays open. The path that comes back is the verdict's, which may have gained
 * an extension, not the text as typed.
 */
#include "core/platform/qt/QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace kv
{

namespace
{

// Spells each letter in both cases, so *.txt becomes *.[tT][xX][tT]. The pattern *.* becomes *
// because it would otherwise leave out names without a dot.
QString caseFreePattern(const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString free;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            free += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            free += c;
    }
    return free;
}

// Patterns may be parted by semicolons or spaces, and empty pieces are dropped. When none remains
// the filter shows every file.
QString qtFilter(const QString &description, const QString &patterns)
{
    QStringList free;
    const auto parts
        = patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
    for (const QString &p : parts)
        free << caseFreePattern(p);
    if (free.isEmpty())
        free << QStringLiteral("*");
    // Qt reads the patterns from the last parentheses; the dialog hides that part.
    return description + QStringLiteral(" (") + free.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The patterns a lone description names: its own last parentheses, else itself when it looks
// like a pattern, else every file.
QString patternsOf(const QString &description)
{
    // Anchored at the end, so "Notes (old) (*.txt)" yields *.txt and not the earlier parentheses.
    static const QRegularExpression inParens(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const auto match = inParens.match(description);
    if (match.hasMatch())
        return match.captured(1);
    if (description.contains(QLatin1Char('*')) || description.contains(QLatin1Char('?')))
        return description;
    return QStringLiteral("*");
}

class RecordDialog : public QFileDialog
{
public:
    RecordDialog(const FileDialogRequest &request, QWidget *owner)
        : QFileDialog(owner)
        , m_request(request)
    {
    }
    // Stays empty until a name has passed check() and any question was answered with Yes.
    QString chosen() const { return m_chosen; }

    void accept() override
    {
        const QStringList typed = selectedFiles();
        if (typed.isEmpty())
            return;
        // A folder is opened, as the dialog itself does.
        if (QFileInfo(typed.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        const auto verdict = QtFileDialogs::check(m_request, typed.first());
        using Kind = QtFileDialogs::Verdict::Kind;
        if (verdict.kind == Kind::Refuse) {
            QMessageBox::warning(this, windowTitle(), verdict.message);
            return;
        }
        // Any answer but Yes returns to the open dialog, where the user can type another name.
        if (verdict.kind == Kind::Ask
            && QMessageBox::question(this, windowTitle(), verdict.message) != QMessageBox::Yes)
            return;
        m_chosen = verdict.path;
        // Skips QFileDialog's own accept(), which would judge the typed name again instead of the
        // verdict's path.
        QDialog::accept();
    }

private:
    FileDialogRequest m_request;
    QString m_chosen;
};

} // namespace

// Only looks at the file system and shows nothing itself; accept() acts on the verdict. When no
// rule below applies, the kind keeps its default.
QtFileDialogs::Verdict QtFileDialogs::check(
    const FileDialogRequest &request, const QString &typedPath)
{
    Verdict verdict;
    verdict.path = typedPath;
    QFileInfo info(typedPath);
    // "report" can gain the extension, while "report.txt" keeps its own. "report." has an empty
    // suffix too, so the final dot is tested separately: it asks for no extension.
    if (!request.defaultExt.isEmpty() && info.suffix().isEmpty()
        && !typedPath.endsWith(QLatin1Char('.'))) {
        // The name as typed wins when it names a file; otherwise the default extension is
        // added, in whichever letter case a file on disk already has.
        if (request.save || !info.exists()) {
            verdict.path = typedPath + QLatin1Char('.') + request.defaultExt;
            // With the default extension Txt, "report" is tried as report.Txt, report.txt and
            // report.TXT, and the first on disk wins. If none exists the name stays report.Txt.
            for (const QString &ext : { request.defaultExt, request.defaultExt.toLower(),
                     request.defaultExt.toUpper() }) {
                const QString candidate = typedPath + QLatin1Char('.') + ext;
                if (QFileInfo::exists(candidate)) {
                    verdict.path = candidate;
                    break;
                }
            }
            // Looks again, so that the tests below judge the completed name and not the typed one.
            info = QFileInfo(verdict.path);
        }
    }

    const QString name = QDir::toNativeSeparators(verdict.path);
    // The order matters: refusals come before questions, and a missing file is reported before a
    // missing folder when the request demands both.
    if (!info.exists() && request.fileMustExist) {
        verdict.kind = Verdict::Kind::Refuse;
        verdict.message = name
            + QStringLiteral("\nFile not found.\nCheck the file name and "
                             "try again.");
    } else if (!info.dir().exists() && request.pathMustExist) {
        verdict.kind = Verdict::Kind::Refuse;
        verdict.message = name
            + QStringLiteral("\nPath does not exist.\nCheck the path and "
                             "try again.");
    } else if (!info.exists() && request.createPrompt) {
        verdict.kind = Verdict::Kind::Ask;
        verdict.message = name
            + QStringLiteral("\nThis file does not exist.\nDo you want to "
                             "create it?");
    } else if (info.exists() && request.save && request.overwritePrompt) {
        verdict.kind = Verdict::Kind::Ask;
        verdict.message = name + QStringLiteral(" already exists.\nDo you want to replace it?");
    }
    return verdict;
}

// Descriptions and patterns alternate: "Text|*.txt|All|*.*" makes two filters. A last description
// without a partner supplies its own patterns, and the empty piece after a closing bar is dropped.
QStringList QtFileDialogs::nameFilters(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString &description = parts[i];
        if (i + 1 < parts.size())
            filters << qtFilter(description, parts[i + 1]);
        else if (!description.isEmpty())
            filters << qtFilter(description, patternsOf(description));
    }
    // An empty filter string ends up here. The list is never returned empty, which
    // showFileDialog() relies on when it picks an entry.
    if (filters.isEmpty())
        filters << qtFilter(QStringLiteral("All Files (*.*)"), QStringLiteral("*"));
    return filters;
}

QString QtFileDialogs::startFolder(const QString &initialDir)
{
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:[\\\\/]?$"));
    if (driveRoot.match(initialDir).hasMatch())
        return QDir::homePath();
    if (initialDir.isEmpty() || !QFileInfo(initialDir).isDir())
        return QDir::currentPath();
    return initialDir;
}

FileDialogAnswer QtFileDialogs::showFileDialog(const FileDialogRequest &request)
{
    RecordDialog dialog(request, request.owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwriting is check()'s question, put only when the request wants it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Lets names of files that do not exist through to check(), which decides whether they are
    // allowed.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(!request.title.isEmpty() ? request.title
            : request.save                         ? QStringLiteral("Save As")
                                                   : QStringLiteral("Open"));
    const QStringList filters = nameFilters(request.filter);
    dialog.setNameFilters(filters);
    // The request counts filters from 1. With two filters, 0 or 3 is out of range and selects the
    // first.
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size()
        ? request.filterIndex
        : 1;
    dialog.selectNameFilter(filters.at(index - 1));
    dialog.setDirectory(startFolder(request.initialDir));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    FileDialogAnswer answer;
    // An acceptance without a recorded name counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = QFileInfo(dialog.chosen()).absoluteFilePath();
    // The dialog names the selected filter without its hidden patterns.
    const QString selected = dialog.selectedNameFilter();
    // Compares both the full text and the text before the last " (", so "All Files (*.*) (*)" is
    // also found as "All Files (*.*)". The answer counts from 1, like the request.
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == selected
            || filters[i].left(filters[i].lastIndexOf(QLatin1String(" ("))) == selected)
            answer.filterIndex = int(i) + 1;
    return answer;
}

} // namespace kv
