/*
 * Builds the setup window, proposes an install folder and hands over to InstallSequence when OK is
 * clicked. setInstallFolder keeps the visible and the hidden path field in step, and the sequence
 * reads the hidden one together with the hotkey box. Because the sequence pumps events while it
 * runs, m_installing and m_leaving tell the handlers whether an install is under way and whether
 * the user has already agreed to leave.
 */
#include "setup/Setup1_frm.h"

#include "core/MainLayout.h"
#include "core/platform/Platform.h"
#include "setup/InstallFiles.h"
#include "setup/InstallRules.h"
#include "setup/InstallSequence.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace kv::installer {

namespace {

// The label belongs to its parent, which deletes it. Coordinates are relative to that parent and
// use the units of kWidth and kHeight: a frame at 240 with width 6495 ends at 6735, which leaves
// the same 240 free at the right of 6975.
QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top,
              int width, int height)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont larger = l->font();
    larger.setPointSizeF(9.75);
    l->setFont(larger);
    layout::place(l, left, top, width, height);
    return l;
}

// Changes a copy of the palette and sets it back, so the other colours stay. WindowText is the
// role a QLabel draws its text with.
void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// A plain widget without a border that groups controls; they are placed relative to its corner and
// move with it.
QWidget *frame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *f = new QWidget(parent);
    f->setObjectName(QLatin1String(name));
    layout::place(f, left, top, width, height);
    return f;
}

} // namespace

Setup1_frm::Setup1_frm(QWidget *parent)
    : Form(QStringLiteral("Setup1_frm"), parent)
{
    // A title bar with a close button, but no minimize or maximize button.
    setFixedDialogLook(QStringLiteral("Keyvane Setup"), kWidth, kHeight);
    // The flags are read back after setFixedDialogLook, so the close button is added to what that
    // call set.
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint);
    // The control pointers are null until this has run, and everything below uses them.
    buildControls();

    // Load: the letters, "P", and the default folder. A Linux desktop folder is never one of the
    // Windows profile folders, so the proposal is "C:\Kvane\" with the drive root standing for
    // the home folder.
    for (char c = 'A'; c <= 'Z'; ++c)
        cboHotkey->addItem(QString(QLatin1Char(c)));
    // This has to follow the loop: the first item added to an empty box becomes current and puts
    // "A" into the edit field.
    cboHotkey->setEditText(QStringLiteral("P"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop of "/home/ann/Desktop" gives "C:\Kvane\" and, with home "/home/ann",
    // "/home/ann/Kvane/".
    const std::string proposed
        = LocalFolder(DefaultInstallFolder(desktop.toStdString()), QDir::homePath().toStdString());
    setInstallFolder(QString::fromStdString(proposed));
    moveToScreenCentre();
}

void Setup1_frm::buildControls()
{
    Frame1 = frame(this, "Frame1", 240, 360, 6495, 2415);
    Label3 = label(Frame1, "Label3",
                   QStringLiteral("Select a location to install the Keyvane folder."), 240, 120,
                   6255, 255);
    Label3->setFont(classicDialogFont(9.75));
    Label1 = label(Frame1, "Label1",
                   QStringLiteral("NOTE:  You should be installing Keyvane as the user who will be "
                                  "using the program.  You MUST choose a directory that the user "
                                  "will ALWAYS have Read and Write access to."),
                   240, 480, 6015, 735);
    setTextColour(Label1, QColor(0, 0, 128));
    cmdChangeLocation = new QPushButton(QStringLiteral("&Change Location"), Frame1);
    cmdChangeLocation->setObjectName(QStringLiteral("cmdChangeLocation"));
    layout::place(cmdChangeLocation, 240, 1440, 1455, 375);
    txtPath = new QLineEdit(Frame1);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    // The folder changes only through Change Location, so this text cannot drift from the hidden
    // txtJustPath.
    txtPath->setReadOnly(true);
    QPalette grey = txtPath->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    txtPath->setPalette(grey);
    layout::place(txtPath, 1920, 1500, 4335, 285);
    txtJustPath = new QLineEdit(Frame1);
    txtJustPath->setObjectName(QStringLiteral("txtJustPath"));
    txtJustPath->hide();

    Frame2 = frame(this, "Frame2", 240, 2880, 6495, 495);
    Label2 = label(Frame2, "Label2",
                   QStringLiteral("Select a Hotkey to bring up Keyvane       Ctrl  +  Alt  +"), 240,
                   120, 5295, 255);
    cboHotkey = new QComboBox(Frame2);
    cboHotkey->setObjectName(QStringLiteral("cboHotkey"));
    // Free typing is allowed, but NoInsert keeps typed text out of the list, which stays A to Z.
    // Whether the text is a single letter is checked only when the install starts.
    cboHotkey->setEditable(true);
    cboHotkey->setInsertPolicy(QComboBox::NoInsert);
    layout::place(cboHotkey, 5640, 120, 615, 315);

    cmdExit = addButton("cmdExit", QStringLiteral("E&xit Setup"), 240, 3720, 1095, 375);
    lblProgress = label(this, "lblProgress", QStringLiteral("Installation Progress:  0%"), 2280,
                        3720, 2655, 255);
    setTextColour(lblProgress, Qt::red);
    // InstallSequence::run() shows it once the hotkey has passed its check.
    lblProgress->hide();
    cmdOK = addButton("cmdOK", QStringLiteral("&OK"), 5640, 3720, 1095, 375);

    // Upper case as typed; the cursor stays where the user typed.
    connect(cboHotkey, &QComboBox::editTextChanged, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        // setText() below fires this signal again. Typing "k" sets "K", and the second call finds
        // nothing to change and returns here, which ends the recursion.
        if (upper == text)
            return;
        QLineEdit *edit = cboHotkey->lineEdit();
        // The position is saved first because setText() moves the cursor to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    connect(cmdChangeLocation, &QPushButton::clicked, this, &Setup1_frm::cmdChangeLocation_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Setup1_frm::cmdExit_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Setup1_frm::cmdOK_Click);
}

// For "/home/ann/Kvane/" the user sees that text, and the install works with "/home/ann/Kvane".
void Setup1_frm::setInstallFolder(const QString &folder)
{
    txtPath->setText(folder);
    txtPath->setToolTip(folder);
    txtJustPath->setText(QString::fromStdString(WithoutFinalSeparator(folder.toStdString(), '/')));
}

int Setup1_frm::CreateNewDirectory(const QString &path)
{
    // Uses the same encoding as InstallSequence does for its own folder path, so equal text means
    // the same folder.
    return CreateInstallFolder(QFile::encodeName(path).toStdString());
}

void Setup1_frm::cmdChangeLocation_Click()
{
    const QString chosen = platform().folderBrowser().browseForFolder(
        QStringLiteral("Select location to create the Kvane folder"), this);
    // Picking "/opt" gives "/opt/Kvane/". An empty choice stays empty, and the folder set before
    // is kept.
    const std::string folder = FolderFromChoice(chosen.toStdString(), '/');
    if (!folder.empty())
        setInstallFolder(QString::fromStdString(folder));
}

bool Setup1_frm::askAbort()
{
    return platform().msgBox(QStringLiteral("Do you want to Abort this Setup?"), MsgButtons::YesNo,
                             MsgIcon::Question, QStringLiteral("Abort Setup?"))
        == MsgResult::Yes;
}

void Setup1_frm::cmdExit_Click()
{
    if (!askAbort())
        return;
    m_leaving = true;
    close();
}

// A second click can arrive while run() pumps events; m_installing drops it. The flag is cleared
// afterwards because run() also returns for a bad hotkey, and OK must then work again. Each click
// makes a new sequence, so no problems carry over from the last try.
void Setup1_frm::cmdOK_Click()
{
    if (m_installing)
        return;
    m_installing = true;
    InstallSequence(*this).run();
    m_installing = false;
}

// A spontaneous event comes from the window system, a close() call from code does not. Only the
// first kind is held back: during an install it is ignored without a question, otherwise
// askAbort() decides.
void Setup1_frm::closeEvent(QCloseEvent *event)
{
    // The window's close button is the same question as "E&xit Setup"; while the install runs
    // it waits for the install to end.
    if (event->spontaneous() && !m_leaving && (m_installing || !askAbort())) {
        event->ignore();
        return;
    }
    m_leaving = true;
    Form::closeEvent(event);
}

} // namespace kv::installer
