/*
 * Lets the user pick another password file, opens it with a typed password and adds chosen entry
 * lines to the main window's list. run shows the file chooser, passes the path to a new window
 * through the hidden txtImportPath and waits for the form to close. onOKClicked reads the file
 * afresh at each try: a failure leaves the password layout up, a success fills m_lines and
 * switches to the list layout. onFinishedClicked then looks the selected rows up in m_lines by row
 * number, so the model has to be reloaded after each change of m_lines.
 */
#include "store/PasswordImport_frm.h"

#include "core/BusyWork.h"
#include "core/EntryListModel.h"
#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "password/PasswordBoxStyle.h"
#include "password/TypedText.h"
#include "store/CFileDialog.h"
#include "store/ImportReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace kv {

namespace {

// Sizes in twips, converted by twips(). Both layouts share the width; the list layout grows the
// height from 2085 to 4275.
constexpr int kWidth = 4830;
constexpr int kPasswordHeight = 2085;
constexpr int kListHeight = 4275;

void place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// T needs a constructor that takes the parent. The parent widget owns the control, so nothing here
// deletes it.
template <typename T>
T *make(QWidget *parent, const char *name)
{
    auto *control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = make<QPushButton>(parent, name);
    b->setText(caption);
    // An auto-default button in a dialog takes over Enter while it has the focus; with this off,
    // Enter is left to the button made the default.
    b->setAutoDefault(false);
    return b;
}

// The sentence that tells how many entry lines the file's reading left out (none: empty),
// following a report after a blank line.
QString skippedWords(std::size_t skipped)
{
    if (skipped == 0)
        return {};
    if (skipped == 1)
        return QStringLiteral("\n\n1 line of the file was skipped: it is damaged or is not a "
                              "valid entry.");
    return QStringLiteral("\n\n%1 lines of the file were skipped: they are damaged or are not "
                          "valid entries.")
        .arg(skipped);
}

} // namespace

// The window is built before it knows its file: run sets txtImportPath afterwards, and the path is
// first read when a password is submitted.
PasswordImport_frm::PasswordImport_frm(Password_frm &main)
    : Form(QStringLiteral("PasswordImport_frm"))
    , m_main(&main)
{
    setFixedDialogLook(QStringLiteral("Password"), kWidth, kPasswordHeight);
    buildControls();
    centreOnScreen();
}

void PasswordImport_frm::buildControls()
{
    lblEnterPassword = make<QLabel>(this, "lblEnterPassword");
    lblEnterPassword->setText(QStringLiteral("Enter the Password for the file you are importing:"));
    lblEnterPassword->setFont(classicDialogFont(9.75));
    lblEnterPassword->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEnterPassword->setWordWrap(true);
    place(lblEnterPassword, 120, 120, 4455, 495);

    txtImportPassword = make<QLineEdit>(this, "txtImportPassword");
    PasswordBoxStyle::maskWithStars(txtImportPassword);
    txtImportPassword->setFont(classicDialogFont(9.75));
    place(txtImportPassword, 1200, 600, 2415, 285);

    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    place(cmdOK, 1200, 1080, 1095, 350);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Ca&ncel"));
    place(cmdCancel, 2520, 1080, 1095, 350);

    lstEntries = make<QListView>(this, "lstEntries");
    m_model = new EntryListModel(m_lines, lstEntries);
    lstEntries->setModel(m_model);
    // A click toggles the item it hits.
    lstEntries->setSelectionMode(QAbstractItemView::MultiSelection);
    lstEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per item: a long list is laid out without measuring every item.
    lstEntries->setUniformItemSizes(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    lstEntries->setFont(arial);
    place(lstEntries, 240, 800, 2775, 2790);
    lstEntries->hide();

    cmdAll = button(this, "cmdAll", QStringLiteral("Select &All"));
    place(cmdAll, 3240, 1320, 1095, 300);
    cmdNone = button(this, "cmdNone", QStringLiteral("&Clear All"));
    place(cmdNone, 3240, 1800, 1095, 300);
    cmdFinished = button(this, "cmdFinished", QStringLiteral("&OK"));
    place(cmdFinished, 3240, 2280, 1095, 300);
    // Hidden explicitly, because child widgets appear together with their window unless they were
    // hidden before.
    for (QWidget *listOnly : {cmdAll, cmdNone, cmdFinished})
        listOnly->hide();

    txtImportPath = make<QLineEdit>(this, "txtImportPath");
    txtImportPath->hide();

    connect(cmdOK, &QPushButton::clicked, this, &PasswordImport_frm::onOKClicked);
    connect(txtImportPassword, &QLineEdit::returnPressed, this, &PasswordImport_frm::onOKClicked);
    // Cancel serves both layouts. It needs no undo, since nothing reaches the main list before
    // onFinishedClicked.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAll, &QPushButton::clicked, lstEntries, &QListView::selectAll);
    connect(cmdNone, &QPushButton::clicked, lstEntries, &QListView::clearSelection);
    connect(cmdFinished, &QPushButton::clicked, this, &PasswordImport_frm::onFinishedClicked);
    txtImportPassword->setFocus();
}

void PasswordImport_frm::centreOnScreen()
{
    // Without a primary screen the window stays where it is. Otherwise half its size is taken from
    // the screen's centre: centre (959, 519) and a 322 by 285 window, whose own centre is (160,
    // 142), give the corner (799, 377).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// A one-way switch: the password box and its OK button are hidden and nothing shows them again, so
// a second password cannot replace the list. The window is centred anew because it has grown
// taller.
void PasswordImport_frm::showListLayout()
{
    m_listLayout = true;
    setFixedSize(twips(kWidth), twips(kListHeight));
    lblEnterPassword->setText(
        QStringLiteral("Select the entries you want to import,\nthen press  OK"));
    // The casts give the braces a single element type; a QLineEdit pointer beside a QPushButton
    // pointer would not compile here. The similar loop in buildControls holds push buttons only
    // and needs none.
    for (QWidget *passwordOnly :
         {static_cast<QWidget *>(txtImportPassword), static_cast<QWidget *>(cmdOK)})
        passwordOnly->hide();
    cmdOK->setDefault(false);
    cmdCancel->move(twips(3240), twips(3315));
    for (QWidget *listOnly : {static_cast<QWidget *>(lstEntries), static_cast<QWidget *>(cmdAll),
                              static_cast<QWidget *>(cmdNone), static_cast<QWidget *>(cmdFinished)})
        listOnly->show();
    cmdFinished->setFocus();
    centreOnScreen();
}

void PasswordImport_frm::refuse(const QString &why)
{
    platform().msgBox(why.isEmpty() ? QStringLiteral("Wrong password or unrecognized file format.")
                                    : why,
                      MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Can't Import"));
    txtImportPassword->setFocus();
}

void PasswordImport_frm::onOKClicked()
{
    // Each try starts from an empty list and the model learns of it at once, because the failing
    // paths below return without touching either again.
    m_lines.clear();
    m_model->reload();
    const QString shownPath = txtImportPath->text();
    const FileContents file = platform().files().readFile(
        QFile::encodeName(shownPath).toStdString(), kMaxImportFileBytes);
    switch (file.status) {
    case FileContents::Status::Read:
        break;
    case FileContents::Status::Missing:
    case FileContents::Status::NotAFile:
        // Does not go through refuse, so the focus is not sent back to the password box; the
        // window stays open.
        platform().msgBox(QStringLiteral("Nothing to Import"), MsgButtons::OK, MsgIcon::Information,
                          QStringLiteral("?"));
        return;
    case FileContents::Status::TooLarge:
        refuse();
        return;
    case FileContents::Status::Failed:
        refuse(QStringLiteral("The file %1 cannot be read: %2")
                   .arg(shownPath, QString::fromStdString(file.error)));
        return;
    }

    // A password with a character the code page cannot hold can be no file's password.
    const std::optional<std::string> password = typedText(txtImportPassword->text());
    // A protected file runs a key derivation: the window keeps painting under a wait cursor.
    ImportRead read = password
        ? whileBusy([&file, &password] { return ReadImportFile(file.bytes, *password); })
        : ImportRead {ImportRead::Status::Unrecognized, {}, 0, {}};
    switch (read.status) {
    // Ends without a message and leaves the password layout as it is.
    case ImportRead::Status::Empty:
        return;
    case ImportRead::Status::Unrecognized:
        refuse();
        return;
    case ImportRead::Status::Refused:
        refuse(QStringLiteral("The file %1 cannot be imported: %2.")
                   .arg(shownPath, QString::fromStdString(read.reason)));
        return;
    case ImportRead::Status::Listed:
        // The lines must be in place before the reload, and the reload comes before the list is
        // shown. A file whose lines were all skipped still gets the list layout, with no rows;
        // m_skipped then supplies the explanation when OK is pressed.
        m_lines = std::move(read.entryLines);
        m_skipped = read.skipped;
        m_model->reload();
        showListLayout();
        return;
    }
}

void PasswordImport_frm::onFinishedClicked()
{
    QModelIndexList selected = lstEntries->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        // A list left empty because every entry line was refused says why it is empty.
        platform().msgBox(QStringLiteral("No entries were selected for import.")
                              + (m_lines.empty() ? skippedWords(m_skipped) : QString()),
                          MsgButtons::OK, MsgIcon::Information, QStringLiteral("Import?"));
        // The window stays open, so the user can still select something or cancel.
        return;
    }
    // The selection model promises no order. Sorting by row appends in file order: rows 5, 2 and 9
    // are added as 2, 5, 9.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    if (m_main) {
        // The lines are appended as they stand, with no comparison against entries already listed,
        // so importing the same file twice adds its entries twice.
        Holders &holders = m_main->holders();
        for (const QModelIndex &index : selected)
            holders.lstDesc.push_back(m_lines[std::size_t(index.row())]);
        // The list changed: it is written at the next save whatever mode set the flag before.
        holders.chkSaveChanges = true;
        m_main->refreshList();
    }
    const qsizetype count = selected.size();
    QString report = count == 1 ? QStringLiteral("1 item has been imported.")
                                : QStringLiteral("%1 items have been imported.").arg(count);
    platform().msgBox(report + skippedWords(m_skipped), MsgButtons::OK, MsgIcon::Information,
                      QStringLiteral("Import Complete"));
    close();
}

// The button is also the connection's context object, so the captured raw pointer cannot outlive
// it. The main window is held by a QPointer instead, and a click after its destruction does
// nothing.
void PasswordImport_frm::attach(QPushButton *cmdImport, Password_frm &main)
{
    QObject::connect(cmdImport, &QPushButton::clicked, cmdImport,
                     [cmdImport, mainWindow = QPointer<Password_frm>(&main)] {
                         if (helpTest(cmdImport) || !mainWindow)
                             return;
                         run(*mainWindow, cmdImport->window());
                     });
}

void PasswordImport_frm::run(Password_frm &main, QWidget *settings)
{
    CFileDialog chooser;
    chooser.setDialogMode(CFileDialog::ModeOpen);
    chooser.setExtension(QStringLiteral("KVN"));
    chooser.setPath(QStringLiteral("C:\\"));
    chooser.setFlags(CFileDialog::Explorer | CFileDialog::FileMustExist
                     | CFileDialog::HideReadOnly);
    chooser.setHwndOwner(settings);
    chooser.setMask(QStringLiteral("Password File (*.kvn)|*.kvn|All Files (*.*)|*.*"));
    chooser.setTitle(QStringLiteral("Select Password File"));
    const QString chosen = chooser.FileName();
    // No window opens when the chooser returned no name or nothing exists at the chosen path.
    if (chosen.isEmpty() || !PathExists(QFile::encodeName(chosen).toStdString()))
        return;

    EventPump &events = platform().events();
    auto *window = new PasswordImport_frm(main);
    window->show();
    // Set before events are pumped, so that a click on OK already finds the path. After the wait
    // below the window pointer is not used again, since the form has closed by then.
    window->txtImportPath->setText(chosen);
    events.pumpEvents();
    // The settings window may be closed meanwhile (closing the main window closes it).
    const QPointer<QWidget> settingsWindow(settings);
    if (settingsWindow)
        settingsWindow->hide();
    WaitWhileFormLoaded(QStringLiteral("PasswordImport_frm"), 300);
    events.pumpEvents();
    if (settingsWindow)
        settingsWindow->show();
}

} // namespace kv
