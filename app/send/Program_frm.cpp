/*
 * Lets the user choose what an entry opens, a program file or a web address, and writes the choice
 * into the holders it was given. The two options switch the text box between read-only with
 * browsing and free typing, and store the kind at once. The path stays in the text box until
 * onClose has checked it for its start, its characters and its length; only then is it stored and
 * the window closed. A refusal at any of these checks leaves the window open with the text as
 * typed.
 */
#include "send/Program_frm.h"

#include "core/Globals.h"
#include "core/MainLayout.h"
#include "core/platform/Platform.h"
#include "password/TypedText.h"
#include "store/CFileDialog.h"
#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace kv
{

namespace
{

const QColor kDesignGrey(0xC0, 0xC0, 0xC0);
const QColor kReadOnlyGrey(0xE0, 0xE0, 0xE0);

const QString kProgramPrompt = QStringLiteral("Select a program to load");
const QString kWebPrompt = QStringLiteral("Type in or Paste in a web page address");

void setBoxColour(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// Spaces only, at both ends, as the stored path has always been trimmed.
QString trimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    // Stopping at first keeps the length from going negative: a text of spaces only gives an empty
    // string, and "  a " gives first 2, last 3 and so "a".
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

// Taken from the entry-line format so that the check in onClose and the stored line share one
// limit; defining it here keeps EntryLine.h out of the header.
const std::size_t Program_frm::kMaxTargetLength = entryline::kMaxTargetLength;

// The holders are kept by reference and written to while the window is open, so they must outlive
// it.
Program_frm::Program_frm(Holders &holders, QWidget *parent)
    : Form(QStringLiteral("Program_frm"), parent)
    , m_holders(holders)
{
    // A fixed single border, no control box, no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Select a Program or Web Site"));
    // The frame's share is taken off because setFixedSize sets the size of the window without its
    // frame.
    setFixedSize(twips(7065 - layout::kFrameWidth), twips(2595 - layout::kFrameHeight));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kDesignGrey);
    setPalette(grey);
    setAutoFillBackground(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);

    fraProgOrWeb = new QGroupBox(this);
    fraProgOrWeb->setObjectName(QStringLiteral("fraProgOrWeb"));
    layout::place(fraProgOrWeb, 120, 60, 2295, 1035);
    const QString captions[]
        = { QStringLiteral("Load a Program"), QStringLiteral("Load a Web Page") };
    for (int i = 0; i < 2; ++i) {
        auto *option = new QRadioButton(captions[i], fraProgOrWeb);
        option->setObjectName(QStringLiteral("optProgOrWeb%1").arg(i));
        layout::place(option, 120, 240 + 360 * i, 1935, 255);
        // The index is captured by value, so each button reports its own number after the loop has
        // ended.
        connect(option, &QRadioButton::clicked, this, [this, i] { onOptionClicked(i); });
        optProgOrWeb[std::size_t(i)] = option;
    }
    optProgOrWeb[0]->setChecked(true);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cmdBrowse = button("cmdBrowse", QStringLiteral("&Browse"));
    layout::place(cmdBrowse, 2640, 180, 1215, 375);
    cmdClear = button("cmdClear", QStringLiteral("Clear &Program / Web Page"));
    layout::place(cmdClear, 4080, 180, 2295, 375);
    cmdClose = button("cmdClose", QStringLiteral("&Close"));
    layout::place(cmdClose, 4080, 660, 2295, 375);

    txtProgram = new QLineEdit(this);
    txtProgram->setObjectName(QStringLiteral("txtProgram"));
    txtProgram->setReadOnly(true);
    // This grey lasts until onOptionClicked first runs, which then sets the lighter read-only grey
    // or white.
    setBoxColour(txtProgram, kDesignGrey);
    layout::place(txtProgram, 120, 1260, 6735, 315);
    lblProgOrWeb = new QLabel(kProgramPrompt, this);
    lblProgOrWeb->setObjectName(QStringLiteral("lblProgOrWeb"));
    layout::place(lblProgOrWeb, 120, 1680, 6735, 255);

    connect(cmdBrowse, &QPushButton::clicked, this, &Program_frm::onBrowse);
    connect(cmdClear, &QPushButton::clicked, this, &Program_frm::onClear);
    connect(cmdClose, &QPushButton::clicked, this, &Program_frm::onClose);

    // Without a primary screen the window keeps its default position. Subtracting the window's own
    // centre turns the screen's centre into a top-left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The load: the path as held; the web layout when the kind is a web page (the program
    // layout is the design's own, so nothing runs for it).
    txtProgram->setText(shownText(m_holders.txtProgPath));
    // setChecked does not emit clicked, so the web layout has to be applied by a direct call. The
    // text set just before survives it, because the held kind is already "W" and onOptionClicked
    // clears the box only when the kind changes.
    if (m_holders.txtProgOrWeb == "W") {
        optProgOrWeb[1]->setChecked(true);
        onOptionClicked(1);
    }
}

// The local loop ends on the window's destroyed signal, not when it is hidden, so closing the
// window must lead to its deletion for this call to return. That also means the caller finds the
// holders in their final state.
void Program_frm::showModal(Holders &holders, QWidget *owner)
{
    auto *window = new Program_frm(holders, owner);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

void Program_frm::onOptionClicked(int index)
{
    const std::string kind = index == 0 ? "P" : "W";
    // Must compare before the new kind is stored: a path makes no sense as a web address or the
    // other way round, so a change of kind empties the box, while a click on the option already
    // held keeps the text.
    if (m_holders.txtProgOrWeb != kind)
        txtProgram->clear();
    m_holders.txtProgOrWeb = kind;
    const bool program = index == 0;
    lblProgOrWeb->setText(program ? kProgramPrompt : kWebPrompt);
    txtProgram->setReadOnly(program);
    setBoxColour(txtProgram, program ? kReadOnlyGrey : QColor(Qt::white));
    cmdBrowse->setEnabled(program);
    if (program)
        cmdBrowse->setFocus();
    else
        txtProgram->setFocus();
}

void Program_frm::onBrowse()
{
    CFileDialog dialog;
    dialog.setDialogMode(CFileDialog::ModeOpen);
    // Programs here carry no extension: no default extension, and the program filter lists
    // every file.
    dialog.setPath(QStringLiteral("C:\\"));
    dialog.setFlags(CFileDialog::Explorer | CFileDialog::FileMustExist | CFileDialog::HideReadOnly);
    dialog.setHwndOwner(this);
    dialog.setMask(QStringLiteral("Program File (*)|*|All Files (*.*)|*.*"));
    dialog.setTitle(QStringLiteral("Select a Program"));
    const QString chosen = dialog.FileName();
    // An empty name or a path that does not exist leaves the box as it was. A good one only fills
    // the box; the holder gets it in onClose.
    if (!chosen.isEmpty() && PathExists(std::filesystem::path(chosen.toStdString())))
        txtProgram->setText(chosen);
}

// Empties the box alone: the kind stays, and the held path is replaced only when onClose succeeds.
void Program_frm::onClear()
{
    txtProgram->clear();
}

bool Program_frm::refusedAddress(const QString &text) const
{
    if (!optProgOrWeb[1]->isChecked() || text.isEmpty())
        return false;
    const QString start = text.left(3).toLower();
    return start != QLatin1String("www") && start != QLatin1String("htt")
        && start != QLatin1String("ftp");
}

// The close() at the end of onClose arrives here as well, so this handler sees both the button's
// close and the window manager's; the base class handles the event whenever the helper declines
// it.
void Program_frm::closeEvent(QCloseEvent *event)
{
    if (!runWayOutOnWindowManagerClose(event, [this] { onClose(); }))
        Form::closeEvent(event);
}

void Program_frm::onClose()
{
    const QString text = txtProgram->text();
    if (refusedAddress(text)) {
        platform().msgBox(QStringLiteral("It appears that your URL isn't formatted properly.\n"
                                         "\n"
                                         "Examples of some valid URL's:\n"
                                         "\n"
                                         "    www.example.com\n"
                                         "    https://www.example.com/login"),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("URL?"));
        return;
    }
    // What the entry line cannot hold is refused here, while the user can still change it.
    const std::optional<std::string> bytes = typedText(trimSpaces(text));
    // No value means the text has characters the code page lacks; the message names the field by
    // the option chosen, and the held path stays as it was.
    if (!bytes) {
        refuseOutsideCodePage(optProgOrWeb[1]->isChecked() ? QStringLiteral("web page address")
                                                           : QStringLiteral("program path"));
        return;
    }
    // The length is that of the converted and trimmed bytes, since those are what gets stored;
    // spaces at the ends do not count. Exactly kMaxTargetLength is still accepted.
    if (bytes->size() > kMaxTargetLength) {
        platform().msgBox(QStringLiteral("This %1 is %2 characters long; Keyvane can keep at "
                                         "most %3.\n\nPlease use a shorter one.")
                              .arg(optProgOrWeb[1]->isChecked() ? QStringLiteral("web page address")
                                                                : QStringLiteral("program path"))
                              .arg(bytes->size())
                              .arg(kMaxTargetLength),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Too Long"));
        return;
    }
    // Stored before close(), because closing may end the modal loop and let the caller read the
    // holders.
    m_holders.txtProgPath = *bytes;
    close();
}

} // namespace kv
